// BackupHooks: the automatic backups the main window asks for at start-up
// (after the start-up commit; their housekeeping before it) and at every closing (whatever the answer to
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

    // Start-up housekeeping of the backups, inside the start-up transaction
    // (before its commit): the settings of a database without them, and
    // what killed backups left behind.
    virtual void startUp(QWidget* owner, queltDatabase& db) {}
    // The daily backup, if one is due. It may go on after this returns (the
    // main window is usable meanwhile); autoBackupOnExit waits for it.
    virtual void autoBackupOnStart(QWidget* owner, queltDatabase& db) {}
    // The closing backup, if the settings ask for one.
    virtual void autoBackupOnExit(QWidget* owner, queltDatabase& db) {}
};
