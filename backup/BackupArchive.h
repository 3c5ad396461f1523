// Backup archives of the database file: writing one, reading one back.
//
// An archive is a zip file holding one entry, the database file under its
// base name, deflated at the fastest level. It may be split into volumes:
// when the archive would pass its maximum size the following bytes go to
// the next volume, named after the archive's file name up to its first "."
// followed by the volume number in three digits ("Brakmoor0.qlb",
// "Brakmoor0.002", "Brakmoor0.003", ...). Reading takes the volumes in order
// as one stream.
//
// Nothing is ever left half-written under a final name:
//   - a backup writes every volume under a temporary name beside its final
//     one. A one-file archive is then renamed into place. A set of volumes
//     is completed first and then named by a set marker ("Brakmoor0.set",
//     the temporary and final name of every volume), written and synced
//     last; only then are the volumes renamed, and a set whose renames were
//     cut short is finished from its marker by the next backup or restore
//     of that archive (or the next start). So there is always one whole
//     set: the old one until the marker exists, the new one after;
//   - a restore writes the database entry only, to a temporary file in the
//     database's folder, refusing an entry larger than its stated size,
//     than the free space or than restoreSizeLimit before writing it; the
//     entry's checksum must match, the file must be of this program's store
//     and schema version or older, and it must open and pass the store's
//     consistency check, before it is renamed over the database. The
//     replaced database is kept beside it ("Brakmoor.before-restore-
//     2026-12-13.mem", the last keptBeforeRestore of them). Any failure
//     leaves the old database as it was.
//
// The copy is of a committed state that passed the store's consistency
// check (the same check a restore runs): check and copy run under one hold
// of the store's lock (the calling thread's own, or the shared lock taken
// for them), so no writer can be half way through a commit meanwhile. The
// lock is held only while the file is read into memory; compressing and
// writing run without it. A database that fails the check is never
// written: the older archive of that name stays as it was.
//
// Temporary files ("<name>.tmp.XXXXXX") left by a killed backup or
// restore are removed by the next backup of that archive and, in the
// folders the program writes to, by removeStaleTemporaries at start-up.
//
// No user interface here: failures come back as a kind and a text for the
// log, the windows decide what to tell the user. Any attached thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class dbDatabase;

// A maximum size that means "no volumes" (the largest 32-bit integer; 0
// means the same).
constexpr uint64_t archiveNoLimit = 0x7fffffff;

struct ArchiveEvents {
    // The share done, 0 to 100.
    std::function<void(int percent)> progress;
    // The archive is about to pass its maximum size: `disk` is the number
    // of the next volume (the archive itself is disk 1) and `volume` the
    // file it will be written to. Return the maximum size of that volume
    // (0 for no limit), or nullopt to stop: the backup then fails. Without
    // a handler the backup fails when the first volume is full.
    std::function<std::optional<uint64_t>(int disk, const std::string& volume)> needDisk;
};

// Why an archive could not be written or read.
enum class ArchiveFault {
    none,
    damagedDatabase,  // the database fails the store's check: nothing written
    cannotWrite,      // a file could not be made or written (full disk, rights)
    stopped,          // the user stopped at the request for the next disk
    notAnArchive,     // missing, not a backup archive, or without the database
    damagedArchive,   // the archive or the database in it is damaged
    tooLarge,         // the database in it is larger than the room or the bound
    newerVersion,     // the database in it is of a newer program version
    cannotReplace,    // the database file could not be replaced
};

// Replaced databases kept beside the database by restores.
constexpr int keptBeforeRestore = 3;
// The largest database a restore writes out: 1 GiB (a ten-year office
// database is well under 100 MB), or four times the database it replaces
// when that is larger, never past the store's 4 GiB; an archive that
// unpacks without end is stopped there.
constexpr uint64_t restoreSizeBound = uint64_t(1) << 30;
uint64_t restoreSizeLimit(uint64_t replacedSize);

// Test seam: called at the named steps of writing an archive ("volumes.
// written", "set.marked", "volume.renamed"), so that a test can end its
// own process exactly there. Null (and never called) otherwise.
extern void (*archiveFaultHook)(const char* point);

// "<folder>/Brakmoor3.qlb" and its volumes' stem "<folder>/Brakmoor3." (the
// file name up to and including its first ".").
std::string volumeStem(const std::string& archive);
// The file of volume `disk` (2, 3, ...): the stem and three digits.
std::string volumeName(const std::string& archive, int disk);

// Writes the committed state of `db`'s file into `archive`. `maxSize` is
// the largest size of one volume in bytes (0 or archiveNoLimit: one file).
// Refuses an archive name that is the database file itself, and a
// database that fails the store's check (ArchiveFault::damagedDatabase,
// the check's lines in `error`). On failure returns false with a reason in
// `error` and leaves any older archive of that name (and its volumes)
// untouched.
// REQUIRES: `db` is open; the calling thread is attached and holds no lock
// or its own.
bool backupDatabase(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                    std::string* error = nullptr, ArchiveFault* fault = nullptr);

// Replaces the file `databaseFile` with the database entry of `archive`
// (the entry whose base name is the database file's). Refuses an archive
// with an entry that names an absolute path or climbs out with "..", one
// without the entry or with two, and one whose entry is not a plain file;
// nothing but the database's temporary file is ever written. On failure
// returns false with a reason in `error`, and the old file is unchanged.
// On success `kept` names the copy of the replaced database ("" when there
// was none).
// REQUIRES: no process has `databaseFile` open (the caller closed it).
bool restoreDatabase(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                     std::string* error = nullptr, ArchiveFault* fault = nullptr, std::string* kept = nullptr);

// Finishes the renames of an archive's volume set that a marker names (a
// backup cut short between them); does nothing without a marker.
void finishVolumeSet(const std::string& archive);

// In `folder`: finishes every cut-short volume set of the database
// `databaseName`, then removes the temporary files of its killed backups
// and restores ("Brakmoor.mem.tmp.XXXXXX", "Brakmoor3.qlb.tmp.XXXXXX", ...).
// Returns the number removed. REQUIRES: no backup of ours is running.
int removeStaleTemporaries(const std::string& folder, const std::string& databaseName);

// The name the replaced database is kept under by a restore on `date`
// ("YYYY-MM-DD"): "<folder>/Brakmoor.before-restore-<date>.mem", with
// "-2", "-3", ... after the date when that name is taken.
std::string keptDatabaseName(const std::string& databaseFile, const std::string& date);

// Is `path` the same file as `databaseFile` (or would it be, once made)?
bool isSameFile(const std::string& path, const std::string& databaseFile);
