// BackupHooks: the automatic backups the main window asks for at start-up
// (after the start-up commit) and at every closing (whatever the answer to
// the closing question). The backup window provides them once it exists;
// until then this base class does nothing. MainCommands.cpp says which
// implementation the program uses; tests pass their own to TMainForm.
// GUI thread only.
#pragma once

class QWidget;
class queltDatabase;

class BackupHooks {
public:
    virtual ~BackupHooks() = default;

    // The daily backup, if one is due.
    virtual void autoBackupOnStart(QWidget* owner, queltDatabase& db) {}
    // The closing backup, if the settings ask for one.
    virtual void autoBackupOnExit(QWidget* owner, queltDatabase& db) {}
};
