// The checks the backup window makes before it lets itself close, in the
// order the user meets them, the keeping of its settings, and the maximum
// size of a manual backup's volume. Plain functions, tested without
// widgets. GUI thread only (QDir, the store's thread).
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

// What the window shows when it is closed.
struct BackupFormValues {
    bool everyday = true;
    bool everytime = false;
    int totalBackup = 7;
    bool backupPath = false;
    QString path;
    bool backupPath2 = false;
    QString path2;
    bool everyhour = false;
    QString hour = QStringLiteral("1");
    QString backupTime = QStringLiteral("00:00");
};

// The field the focus goes to with a refusal.
enum class BackupField { none, path, path2 };

struct BackupRefusal {
    QString message;
    BackupField focus = BackupField::none;
};

// The first check that fails, or nothing when the window may close.
std::optional<BackupRefusal> backupCloseRefusal(const BackupFormValues& v);

class dbDatabase;

// Keeps the settings `v` (checked by backupCloseRefusal) in the BackupRecord
// record, in one transaction: the one the window's lock opened, which this
// commits. Returns the text to show the clerk (transactionFailureText),
// empty when kept; without a record there is nothing to keep.
QString saveBackupSettings(dbDatabase& db, const BackupFormValues& v);

// The largest size of one volume on the file system of `folder`: its free
// space less 1024 bytes, at most the largest 32-bit integer; 0 when there
// is no room (or the folder cannot be asked).
uint64_t volumeLimitFor(const QString& folder);
