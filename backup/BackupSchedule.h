// The automatic backups and the settings record behind them.
//
// The settings are the one BackupRecord record. Archive slots 0 to
// totalBackup - 1 are shared by the daily backup (made at the first start
// of a day) and the closing backup (made each time the program closes, when
// asked for); `lastBackup` is the slot written next. A daily archive of
// slot s is "<N><s>.qlb", a closing one "<N><s>T.qlb", written into each
// chosen backup folder that exists, or into the database directory when
// none of them was written.
//
// The functions change the BackupRecord in the calling thread's transaction
// and leave it open; the caller commits (the backup window does, when it is
// freed). GUI thread (the database's thread).
#pragma once

#include <string>
#include <vector>

#include "BackupArchive.h"

class queltDatabase;
class dbDateTime;

// "Brakmoor3.qlb", or "Brakmoor3T.qlb" for a closing backup.
std::string archiveFileName(const std::string& databaseName, int slot, bool closing);

// The folders an automatic backup writes into: the first and the second
// folder when ticked, not blank and existing (in that order), else the
// database directory alone.
std::vector<std::string> autoBackupFolders(bool usePath, const std::string& path, bool usePath2,
                                           const std::string& path2, const std::string& databaseDirectory);

// The number of slots a new record starts with: 3 for a database directory
// whose name ends in "db", else 7.
int defaultSlotCount(const std::string& databaseDirectory);

// Inserts the BackupRecord record with its first settings when there is
// none (last backup date `today` at 00:00, so that the first start makes
// no daily backup). Takes the exclusive lock.
void ensureBackupRecord(queltDatabase& db, const dbDateTime& today);

struct AutoBackupOutcome {
    bool ran = false;                  // a backup was due and was made (or tried)
    std::vector<std::string> written;  // archives written
    std::vector<std::string> failed;   // archives that could not be written
    std::string error;                 // the first failure's reason, for the log
    ArchiveFault fault = ArchiveFault::none;  // the first failure's kind
};

// An automatic backup that is due: the archives to write.
struct AutoBackupJob {
    bool due = false;
    std::vector<std::string> archives;
};

// Claims the daily backup, when `everyday` is set and the last one was not
// made today: the slot advances and the date becomes today at the backup
// time (in the caller's transaction); the archives of the old slot are to
// be written.
AutoBackupJob claimDailyBackup(queltDatabase& db, const dbDateTime& today);
// Claims the closing backup, when `everytime` is set: the slot advances.
AutoBackupJob claimClosingBackup(queltDatabase& db);
// Writes the archives of a claimed backup. A database that fails the
// store's check writes none (every archive counts as failed, the older
// ones stay). Takes no lock of its own but the backup's shared one: may run
// on a worker thread attached to `db`.
AutoBackupOutcome writeAutoBackup(queltDatabase& db, const AutoBackupJob& job, const ArchiveEvents& events = {});

// claimDailyBackup then writeAutoBackup, on the calling thread.
AutoBackupOutcome autoBackupOnStart(queltDatabase& db, const dbDateTime& today, const ArchiveEvents& events = {});
// claimClosingBackup then writeAutoBackup.
AutoBackupOutcome autoBackupOnExit(queltDatabase& db, const ArchiveEvents& events = {});

// At start-up, before the start-up commit: the settings record of a
// database that has none (a new one's first settings), and the temporary
// files of killed backups and restores removed from the database directory
// and the automatic backup folders. Returns the number of files removed.
int backupStartupHousekeeping(queltDatabase& db, const dbDateTime& today);

// Local file names from the Big5 texts of the record, and back.
std::string folderFromRecord(const char* big5);
