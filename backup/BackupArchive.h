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
//     one and renames them only when the whole archive is written and
//     synced, so an older archive of the same name stays whole until its
//     replacement is;
//   - a restore writes the database entry only, to a temporary file in the
//     database's folder; the entry's checksum must match, and the file must
//     open and pass the store's consistency check, before it is renamed
//     over the database. Any failure leaves the old database as it was.
//
// The copy is of a committed state: it is read under the store's lock (the
// calling thread's own, or the shared lock taken for the copy), so no
// writer can be half way through a commit while the bytes are read.
//
// No user interface here: failures come back as a text for the log, the
// windows decide what to tell the user. GUI thread (the database's thread).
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

// "<folder>/Brakmoor3.qlb" and its volumes' stem "<folder>/Brakmoor3." (the
// file name up to and including its first ".").
std::string volumeStem(const std::string& archive);
// The file of volume `disk` (2, 3, ...): the stem and three digits.
std::string volumeName(const std::string& archive, int disk);

// Writes the committed state of `db`'s file into `archive`. `maxSize` is
// the largest size of one volume in bytes (0 or archiveNoLimit: one file).
// Refuses an archive name that is the database file itself. On failure
// returns false with a reason in `error` and leaves any older archive of
// that name (and its volumes) untouched.
// REQUIRES: `db` is open; the calling thread holds no lock or its own.
bool backupDatabase(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                    std::string* error = nullptr);

// Replaces the file `databaseFile` with the database entry of `archive`
// (the entry whose base name is the database file's). Refuses an archive
// with an entry that names an absolute path or climbs out with "..", one
// without the entry or with two, and one whose entry is not a plain file;
// nothing but the database's temporary file is ever written. On failure
// returns false with a reason in `error`, and the old file is unchanged.
// REQUIRES: no process has `databaseFile` open (the caller closed it).
bool restoreDatabase(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                     std::string* error = nullptr);

// Is `path` the same file as `databaseFile` (or would it be, once made)?
bool isSameFile(const std::string& path, const std::string& databaseFile);
