/*
 * Keeps the automatic backup schedule in the single BackupRecord and turns it into archive paths
 * to write. claimDailyBackup and claimClosingBackup each read the record through an update cursor,
 * take the current slot, advance lastBackup modulo the slot count and update the record. They then
 * build one archive path per chosen folder for the old slot, which writeAutoBackup writes with
 * backupDatabase. The record is updated through the cursor but not committed here.
 * ensureBackupRecord must run before a claim can find a record; backupStartupHousekeeping calls
 * it, then clears stale temporaries from every backup folder.
 */
#include "BackupSchedule.h"

#include <sys/stat.h>

#include <cstdio>

#include "Big5Text.h"
#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

// An empty path is rejected before stat is called, and a path that exists but is not a directory
// counts as no folder.
bool isFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Strips spaces, tabs and line ends from both ends, so "  /bk " gives "/bk"; an all-blank string
// gives an empty one.
std::string trimmed(const std::string& s)
{
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

// Adds a separator only when the folder lacks one, so "/bk/" and "/bk" both join with "a.qlb" to
// "/bk/a.qlb".
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A slot count read from a damaged or hand-edited record must not divide by
// zero, and a slot left over from a larger count starts the cycle again.
int slotCount(const BackupRecord& r) { return r.totalBackup >= 1 ? r.totalBackup : 1; }
// E.g. totalBackup 3 with lastBackup 5, left from a count of 7, gives slot 0; lastBackup 1 stays
// 1.
int currentSlot(const BackupRecord& r)
{
    int total = slotCount(r);
    return r.lastBackup >= 0 && r.lastBackup < total ? r.lastBackup : 0;
}

// Every folder gets the same file name, so ticking both folders yields two paths for one slot.
std::vector<std::string> autoArchives(queltDatabase& db, const BackupRecord& r, int slot, bool closing)
{
    std::vector<std::string> archives;
    const std::string name = archiveFileName(db.getName(), slot, closing);
    for (const std::string& folder : autoBackupFolders(r.backupPath, folderFromRecord(r.path), r.backupPath2,
                                                       folderFromRecord(r.path2), db.getPath()))
        archives.push_back(joinPath(folder, name));
    return archives;
}

}  // namespace

// E.g. name "Main" with slot 2 gives "Main2.qlb", or "Main2T.qlb" when closing, so the daily and
// closing archives of one slot never share a file.
std::string archiveFileName(const std::string& databaseName, int slot, bool closing)
{
    return databaseName + std::to_string(slot) + (closing ? "T.qlb" : ".qlb");
}

// Each path is trimmed before its existence check and stored trimmed. A ticked path that is blank
// or not a folder is skipped, and the database directory is used only when neither path was kept.
std::vector<std::string> autoBackupFolders(bool usePath, const std::string& path, bool usePath2,
                                           const std::string& path2, const std::string& databaseDirectory)
{
    std::vector<std::string> folders;
    if (usePath && isFolder(trimmed(path))) folders.push_back(trimmed(path));
    if (usePath2 && isFolder(trimmed(path2))) folders.push_back(trimmed(path2));
    if (folders.empty()) folders.push_back(databaseDirectory);
    return folders;
}

// Trailing slashes are dropped first, though a lone "/" is kept. "/data/db/" becomes "/data/db"
// and gives 3, while "/data/main" gives 7.
int defaultSlotCount(const std::string& databaseDirectory)
{
    std::string dir = databaseDirectory;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir.size() >= 2 && dir.compare(dir.size() - 2, 2, "db") == 0 ? 3 : 7;
}

// A null record text gives an empty path, which autoBackupFolders then skips as blank.
std::string folderFromRecord(const char* big5) { return big5 ? fromBig5(big5) : std::string(); }

// An existing record is left unchanged; only an empty table gets the defaults. The date is today
// at midnight, so claimDailyBackup finds the day already done and makes no daily backup until the
// next day.
void ensureBackupRecord(queltDatabase& db, const dbDateTime& today)
{
    queltCursor<BackupRecord> record(&db, dbCursorForUpdate);
    if (record.select() > 0) return;
    BackupRecord r;
    r.lastBackupDate = today;
    r.lastBackupDate.setTimeOfDay("00:00");
    r.everytime = false;
    r.everyday = true;
    r.everyhour = false;
    r.hour = 1;
    r.lastBackup = 0;
    r.totalBackup = static_cast<int8_t>(defaultSlotCount(db.getPath()));
    r.path = "";
    r.path2 = "";
    r.backupPath = false;
    r.backupPath2 = false;
    r.isEveryTime = false;
    record.insert(r);
}

AutoBackupJob claimDailyBackup(queltDatabase& db, const dbDateTime& today)
{
    queltCursor<BackupRecord> record(&db, dbCursorForUpdate);
    // With no record, or with the daily backup switched off, nothing is due and the record is not
    // touched.
    if (record.select() == 0 || !record->everyday) return {};
    dbDateTime lastDay = record->lastBackupDate;
    lastDay.setTimeOfDay("00:00");
    dbDateTime midnight = today;
    midnight.setTimeOfDay("00:00");
    // Both dates are compared at midnight, so a backup at any time on the same day counts as done.
    if (lastDay == midnight) return {};

    // The backup time the user set is the time of day of the date.
    char backupTime[8];
    const dbDateTime& last = record->lastBackupDate;
    // A negative stamp gives 00:00. E.g. a last date at 01:30 keeps 01:30 as the backup time, and
    // the new date becomes today at 01:30.
    std::snprintf(backupTime, sizeof backupTime, "%02d:%02d", last.stamp < 0 ? 0 : last.hour(),
                  last.stamp < 0 ? 0 : last.minute());
    const int slot = currentSlot(*record.get());
    record->lastBackupDate = midnight;
    record->lastBackupDate.setTimeOfDay(backupTime);
    // The slot written is the old one, and the next slot goes one up and wraps: slot 2 of 3 leaves
    // lastBackup at 0.
    record->lastBackup = static_cast<int8_t>((slot + 1) % slotCount(*record.get()));
    record->isEveryTime = false;
    record.update();
    // The archives are built after the update, but only lastBackup changed and they use the saved
    // old slot.
    return {true, autoArchives(db, *record.get(), slot, false)};
}

AutoBackupJob claimClosingBackup(queltDatabase& db)
{
    queltCursor<BackupRecord> record(&db, dbCursorForUpdate);
    // There is no date check, so every call while everytime is set claims a backup and takes the
    // next slot.
    if (record.select() == 0 || !record->everytime) return {};
    const int slot = currentSlot(*record.get());
    record->lastBackup = static_cast<int8_t>((slot + 1) % slotCount(*record.get()));
    record->isEveryTime = true;
    record.update();
    return {true, autoArchives(db, *record.get(), slot, true)};
}

AutoBackupOutcome writeAutoBackup(queltDatabase& db, const AutoBackupJob& job, const ArchiveEvents& events)
{
    AutoBackupOutcome out;
    // ran mirrors job.due even when every archive then fails. A job that is not due has no
    // archives and gives an empty outcome.
    out.ran = job.due;
    for (const std::string& archive : job.archives) {
        // A damaged database is damaged for every folder: its check is not
        // run again, and no archive of it is written anywhere.
        if (out.fault == ArchiveFault::damagedDatabase) {
            out.failed.push_back(archive);
            continue;
        }
        db.touchFile();
        std::string why;
        ArchiveFault fault = ArchiveFault::none;
        if (backupDatabase(db, archive, archiveNoLimit, events, &why, &fault)) {
            out.written.push_back(archive);
        } else {
            std::fprintf(stderr, "brakmoor: automatic backup to %s failed: %s\n", archive.c_str(), why.c_str());
            out.failed.push_back(archive);
            // Only the first failure's reason and kind are kept. That is also what lets a
            // damagedDatabase result stop the later archives.
            if (out.error.empty()) {
                out.error = why;
                out.fault = fault;
            }
        }
    }
    return out;
}

AutoBackupOutcome autoBackupOnStart(queltDatabase& db, const dbDateTime& today, const ArchiveEvents& events)
{
    return writeAutoBackup(db, claimDailyBackup(db, today), events);
}

AutoBackupOutcome autoBackupOnExit(queltDatabase& db, const ArchiveEvents& events)
{
    return writeAutoBackup(db, claimClosingBackup(db), events);
}

int backupStartupHousekeeping(queltDatabase& db, const dbDateTime& today)
{
    ensureBackupRecord(db, today);
    // The database directory is always cleaned. A folder equal to it is not added again, so the
    // fallback folder is not cleaned twice.
    std::vector<std::string> folders{db.getPath()};
    queltCursor<BackupRecord> record(&db);
    if (record.select() > 0)
        for (const std::string& folder : autoBackupFolders(record->backupPath, folderFromRecord(record->path),
                                                           record->backupPath2, folderFromRecord(record->path2),
                                                           db.getPath()))
            if (folder != db.getPath()) folders.push_back(folder);
    int removed = 0;
    for (const std::string& folder : folders) removed += removeStaleTemporaries(folder, db.getName());
    return removed;
}
