// The automatic backups the main window runs at start-up and at closing
// (BackupHooks). Each creates the backup window unseen, runs its automatic
// backup and frees it, which commits. A backup that could not be written is
// told to the user at once: with the main window about to close, that is
// the last moment anyone could learn of it. GUI thread only.
#pragma once

#include <QString>

#include "BackupHooks.h"
#include "BackupSchedule.h"

class AutoBackupHooks : public BackupHooks {
public:
    void autoBackupOnStart(QWidget* owner, queltDatabase& db) override;
    void autoBackupOnExit(QWidget* owner, queltDatabase& db) override;
};

// "自動備份失敗: <archive>." for every archive that could not be written
// (one line each); empty when none failed.
QString autoBackupFailureText(const AutoBackupOutcome& outcome);
