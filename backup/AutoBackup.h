// The automatic backups the main window runs at start-up and at closing
// (BackupHooks), and the texts that tell the user why a backup or restore
// failed.
//
// The daily backup does not hold up the clerk: start-up claims it (the
// slot and date advance, committed at once) and a worker thread checks and
// writes the archive while the main window is in use, its progress shown
// along the window's top. Closing the program, and opening the backup
// window, wait for it under a progress dialog. The closing backup runs on
// the GUI thread through the unseen backup window, as before. A backup that
// could not be written is told to the user at once, with the reason.
// GUI thread only (the worker is this file's own).
#pragma once

#include <QString>

#include <memory>

#include "BackupHooks.h"
#include "BackupSchedule.h"

class QWidget;

class AutoBackupHooks : public BackupHooks {
public:
    AutoBackupHooks();
    ~AutoBackupHooks() override;  // waits for a running backup (no window)

    void startUp(QWidget* owner, queltDatabase& db) override;
    void autoBackupOnStart(QWidget* owner, queltDatabase& db) override;
    void autoBackupOnExit(QWidget* owner, queltDatabase& db) override;

    // Is the daily backup still being written?
    bool backupRunning() const;
    // Waits for a running daily backup, showing a progress dialog over
    // `owner` (none when null), and tells its failure. Returns at once when
    // none runs.
    void waitForBackup(QWidget* owner);

private:
    struct Running;
    std::unique_ptr<Running> running;
    void finish(QWidget* owner);
};

// Waits for the program's running daily backup, if any (the backup window
// calls this before it takes the store's lock).
void waitForAutoBackup(QWidget* owner);

// "自動備份失敗: <archive>." for every archive that could not be written
// (one line each), then why; empty when none failed.
QString autoBackupFailureText(const AutoBackupOutcome& outcome);

// Why a backup or restore failed, as the user is told: what happened and
// what to do, with the technical detail where it helps (the store check's
// lines for a damaged database, the system's reason for a failed write).
QString archiveFaultText(ArchiveFault fault, const std::string& detail);
