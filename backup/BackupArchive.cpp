/*
 * Writes the database into a zip archive, which may be split into numbered volumes, and restores
 * it from one, using libarchive over POSIX files. A backup takes the store's lock, runs the
 * consistency check and reads the whole file into memory under that one hold. It then streams the
 * image through a zip writer whose bytes VolumeWriter spreads over temporary files; those are
 * renamed to their final names only after all are synced. A set of more than one volume is first
 * listed in a marker file, so that finishSetAt can complete a rename that was cut short. A restore
 * reads the volumes back in order through VolumeReader, extracts the entry named like the database
 * into a temporary file beside it and verifies it. It then keeps the old file under a dated name
 * and renames the new one into place.
 */
#include "BackupArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

#include "Schema.h"
#include "check.h"
#include "database.h"
#include "queltCursor.h"

namespace fs = std::filesystem;

// When set, called with a named point in the commit steps, so that a run can be stopped from
// outside at each step of the rename sequence.
void (*archiveFaultHook)(const char* point) = nullptr;

namespace {

// The store format this program writes (the file header's version); a file
// of a later one comes from a newer program.
constexpr int32_t storeVersionMajor = dbStoreVersionMajor;
constexpr int32_t storeVersionMinor = dbStoreVersionMinor;

// Lines of the store's check told with a refused backup: the first few say
// what kind of damage it is.
constexpr size_t faultLinesTold = 5;

void faultPoint(const char* point)
{
    if (archiveFaultHook) archiveFaultHook(point);
}

// 1 MiB: the size of each archive_write_data call and of the read buffers.
constexpr size_t chunkSize = 1 << 20;

// A limit of zero, or at or above archiveNoLimit, keeps the archive in a single volume.
bool unlimited(uint64_t maxSize) { return maxSize == 0 || maxSize >= archiveNoLimit; }

std::string directoryOf(const std::string& path)
{
    fs::path p = fs::path(path).parent_path();
    // A bare file name has an empty parent; "." keeps the later open, listing and sync in the
    // current folder.
    return p.empty() ? std::string(".") : p.string();
}

std::string baseName(const std::string& name)
{
    // Cuts after the last slash or backslash, so names written with either separator give the bare
    // name.
    size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A rename survives a power cut only once its directory is synced.
void syncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Loops because write may take fewer bytes than asked. EINTR retries; any other error returns
// false with errno left for the caller's message.
bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A temporary file beside `finalName`, created exclusively.
int makeTemporary(const std::string& finalName, std::string& tempName)
{
    // mkstemp replaces the six X's in place and creates the file exclusively, so two backups
    // cannot share a temporary file.
    std::string pattern = finalName + ".tmp.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd >= 0) tempName = buf.data();
    return fd;
}

std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Volumes an older, longer archive of this name left behind would be read
// after this one's end.
void removeVolumesAfter(const std::string& archive, int count)
{
    // Unlinks volume count+1, count+2 and so on, stopping at the first that cannot be removed.
    // Example: a new 2-volume archive over an old 4-volume one removes the stem's 003 and 004.
    for (int disk = count + 1;; ++disk) {
        std::string stale = volumeName(archive, disk);
        if (::unlink(stale.c_str()) != 0) break;
    }
}

// Finishes the set named by the marker `stem` + "set" (see commit below).
void finishSetAt(const std::string& stem)
{
    const std::string marker = stem + "set";
    // No marker means no cut-short set, and nothing is done.
    std::ifstream in(marker);
    if (!in) return;
    const std::string folder = directoryOf(marker);
    std::vector<std::pair<std::string, std::string>> moves;
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        // Lines without a tab are skipped.
        if (tab == std::string::npos) continue;
        std::string temp = line.substr(0, tab), finalName = line.substr(tab + 1);
        // Only names of this set, in this folder.
        if (temp.find('/') != std::string::npos || finalName.find('/') != std::string::npos ||
            finalName.compare(0, baseName(stem).size(), baseName(stem)) != 0)
            continue;
        moves.emplace_back(folder + "/" + temp, folder + "/" + finalName);
    }
    in.close();
    // Only temporaries that still exist are renamed. One renamed on an earlier try is passed over,
    // so finishing can be repeated after a failure.
    for (const auto& [temp, finalName] : moves) {
        struct stat st {};
        if (::stat(temp.c_str(), &st) == 0 && ::rename(temp.c_str(), finalName.c_str()) != 0) {
            std::fprintf(stderr, "brakmoor: cannot finish the archive %s: %s\n", finalName.c_str(),
                         std::strerror(errno));
            return;  // the marker stays for the next try
        }
    }
    syncDirectory(folder);
    // The first line is volume 1, whose final name is the archive itself; the number of lines kept
    // is the volume count.
    if (!moves.empty()) removeVolumesAfter(moves.front().second, int(moves.size()));
    ::unlink(marker.c_str());
    syncDirectory(folder);
}

bool isTemporarySuffix(const std::string& name, size_t at)
{
    // Matches exactly ".tmp." and six letters or digits, the shape mkstemp leaves, from `at` to
    // the end of the name.
    static const std::regex suffix(R"(\.tmp\.[A-Za-z0-9]{6})");
    return std::regex_match(name.begin() + long(at), name.end(), suffix);
}

// Removes in `folder` the files whose names `ours` accepts (the part before
// ".tmp.XXXXXX"). Returns the number removed.
int removeTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& ours)
{
    int removed = 0;
    std::error_code ec;
    // An error ends the listing quietly: a folder that cannot be read has nothing removed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        size_t at = name.rfind(".tmp.");
        // Example: "x.zip.tmp.Ab12Cd" gives the part "x.zip", which `ours` then judges. Names
        // without the exact suffix are left alone.
        if (at == std::string::npos || !isTemporarySuffix(name, at) || !ours(name.substr(0, at))) continue;
        if (!it->is_regular_file(ec)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// Before a backup of `archive`: finish its cut-short set, remove the
// temporary files a killed backup of it left.
void tidyBeforeBackup(const std::string& archive)
{
    // The order matters: the cut-short set is finished first, so its temporaries become volumes
    // before the sweep below would remove them.
    const std::string stem = volumeStem(archive);
    finishSetAt(stem);
    const std::string archiveBase = baseName(archive), stemBase = baseName(stem);
    static const std::regex volumeOrMarker(R"((\d{3}|set))");
    removeTemporaries(directoryOf(archive), [&](const std::string& name) {
        // Accepted names: the archive's own name, or the stem followed by three digits or "set",
        // which are the shapes of volume and marker names.
        return name == archiveBase || (name.compare(0, stemBase.size(), stemBase) == 0 &&
                                       std::regex_match(name.begin() + long(stemBase.size()), name.end(),
                                                        volumeOrMarker));
    });
}

uint64_t freeSpace(const std::string& folder)
{
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return UINT64_MAX;  // cannot tell: the write will
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

std::string today()
{
    // Today's local date as year-month-day, zero-padded; it names the kept databases.
    std::time_t t = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// "Brakmoor" and ".mem" of "<folder>/Brakmoor.mem".
std::pair<std::string, std::string> splitExtension(const std::string& file)
{
    std::string base = baseName(file);
    size_t dot = base.rfind('.');
    // A leading dot is not taken as an extension, so ".mem" alone gives the stem ".mem" and no
    // extension.
    if (dot == std::string::npos || dot == 0) return {base, ""};
    return {base.substr(0, dot), base.substr(dot)};
}

// Keeps the newest `keep` replaced databases beside `databaseFile`.
void pruneKeptDatabases(const std::string& databaseFile, int keep)
{
    auto [stem, ext] = splitExtension(databaseFile);
    const std::string prefix = stem + ".before-restore-";
    // After the prefix: a date, then optionally "-" and a serial. A name without a serial counts
    // as serial 1, the first of its day.
    static const std::regex dated(R"((\d{4}-\d{2}-\d{2})(-(\d+))?)");
    struct Kept {
        std::string date;
        int serial;
        fs::path path;
    };
    std::vector<Kept> found;
    std::error_code ec;
    for (fs::directory_iterator it(directoryOf(databaseFile), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        std::smatch m;
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
        if (!std::regex_match(middle, m, dated)) continue;
        found.push_back({m[1].str(), m[3].matched ? std::atoi(m[3].str().c_str()) : 1, it->path()});
    }
    // Newest first: by date text descending, which sorts correctly because the date is
    // zero-padded, then by serial descending. Example with keep 2: kept files of one date with
    // serials 3, 2 and 1 keep serials 3 and 2 and remove serial 1.
    std::sort(found.begin(), found.end(),
              [](const Kept& a, const Kept& b) { return a.date != b.date ? a.date > b.date : a.serial > b.serial; });
    for (size_t i = size_t(std::max(keep, 0)); i < found.size(); ++i) fs::remove(found[i].path, ec);
}

// Keeps the database about to be replaced under `kept`: a second name for
// the same file (the rename then gives the database name to the new one),
// or a copy where the file system has no second names.
bool keepReplaced(const std::string& databaseFile, std::string& kept, std::string& error)
{
    struct stat st {};
    // A missing database returns true with `kept` left empty: there is nothing to keep and nothing
    // to remove on a later failure.
    if (::stat(databaseFile.c_str(), &st) != 0) return true;  // nothing to keep
    kept = keptDatabaseName(databaseFile, today());
    // A hard link copies no bytes. The rename in restoreDatabase then gives the database name to
    // the new file, while this link keeps the old bytes.
    if (::link(databaseFile.c_str(), kept.c_str()) == 0) return true;
    std::error_code ec;
    if (fs::copy_file(databaseFile, kept, ec)) {
        int fd = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return true;
    }
    // A partial copy is removed and `kept` is cleared, so restoreDatabase has nothing of it to
    // unlink.
    fs::remove(kept, ec);
    error = "cannot keep the replaced database as " + kept;
    kept.clear();
    return false;
}

// ---- Writing ----------------------------------------------------------

// The byte stream of the zip writer, cut into volumes. Every volume goes to
// a temporary file; commit() renames them all once the last is synced.
class VolumeWriter {
public:
    // events is held by reference and must outlive the writer.
    VolumeWriter(std::string archive, std::string databaseFile, uint64_t maxSize, const ArchiveEvents& events)
        : archive_(std::move(archive)), databaseFile_(std::move(databaseFile)), limit_(maxSize), events_(events) {}
    // A writer destroyed before commit removes its temporaries. After a commit, the renamed
    // volumes have their temp names cleared and nothing is unlinked.
    ~VolumeWriter() { discard(); }

    bool start() { return openVolume(archive_); }

    la_ssize_t write(const void* data, size_t n)
    {
        // Once stopped, stay stopped: the library still tries to finish the
        // archive as it is freed, and the user must not be asked again.
        if (failed_) return -1;
        const char* p = static_cast<const char*>(data);
        size_t left = n;
        while (left > 0) {
            // Only when there is a limit and the volume is full: nextVolume closes it and opens
            // the next, asking needDisk for the new limit.
            if (!unlimited(limit_) && written_ >= limit_ && !nextVolume()) {
                failed_ = true;
                return -1;
            }
            // room is what still fits in the current volume. Example: a limit of 100 with 70
            // written and 50 left gives 30 here, then a new volume for the other 20.
            size_t room = unlimited(limit_) ? left : size_t(std::min<uint64_t>(left, limit_ - written_));
            if (!writeAll(fd_, p, room)) {
                error = systemError("cannot write " + volumes_.back().temp, errno);
                failed_ = true;
                return -1;
            }
            written_ += room;
            p += room;
            left -= room;
        }
        // n is returned only once all of it is written; -1 tells libarchive the write failed.
        return la_ssize_t(n);
    }

    // Syncs the last volume and gives every volume its final name. A set
    // of volumes is named by its marker first (written and synced last of
    // all), so that a cut-short rename is finished, not left half way.
    bool commit()
    {
        // This syncs the last volume; each earlier one was synced by closeVolume when nextVolume
        // moved on.
        if (!closeVolume()) return false;
        faultPoint("volumes.written");
        std::string marker;
        if (volumes_.size() > 1) {
            marker = volumeStem(archive_) + "set";
            // A single volume needs no marker, because its one rename is atomic.
            if (!writeMarker(marker)) return false;
            faultPoint("set.marked");
        }
        for (Volume& v : volumes_) {
            if (::rename(v.temp.c_str(), v.finalName.c_str()) != 0) {
                // With a marker the set is finished by the next backup,
                // restore or start; without one the old archive is whole.
                error = systemError("cannot rename " + v.temp + " to " + v.finalName, errno);
                // Clearing the list keeps discard from unlinking the temporaries the marker names.
                if (!marker.empty()) volumes_.clear();
                return false;
            }
            v.temp.clear();
            faultPoint("volume.renamed");
        }
        syncDirectory(directoryOf(archive_));
        // Old volumes beyond the new count are removed only once the new set has all its final
        // names.
        removeVolumesAfter(archive_, int(volumes_.size()));
        if (!marker.empty()) {
            ::unlink(marker.c_str());
            syncDirectory(directoryOf(archive_));
        }
        return true;
    }

    // Removes what was written (after a failure).
    void discard()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        for (const Volume& v : volumes_)
            if (!v.temp.empty()) ::unlink(v.temp.c_str());
        volumes_.clear();
    }

    std::string error;
    // Set when needDisk gave no limit; writeArchive turns it into the stopped fault.
    bool stoppedByUser = false;

private:
    struct Volume {
        std::string finalName;
        std::string temp;
    };

    // The marker: one line per volume, its temporary and final file name
    // (in the archive's folder), tab between; written whole, then renamed.
    bool writeMarker(const std::string& marker)
    {
        std::string text;
        // Only bare names are written, so finishSetAt can refuse any line that contains a slash.
        for (const Volume& v : volumes_) text += baseName(v.temp) + "\t" + baseName(v.finalName) + "\n";
        std::string temp;
        int fd = makeTemporary(marker, temp);
        if (fd < 0) {
            error = systemError("cannot create " + marker, errno);
            return false;
        }
        // errno is saved before close, which could overwrite it.
        bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
        int err = errno;
        // close runs even after a failed write, and a failed close also fails the marker.
        ok = (::close(fd) == 0) && ok;
        if (ok && ::rename(temp.c_str(), marker.c_str()) != 0) {
            err = errno;
            ok = false;
        }
        if (!ok) {
            ::unlink(temp.c_str());
            error = systemError("cannot write " + marker, err);
            return false;
        }
        syncDirectory(directoryOf(marker));
        return true;
    }

    bool closeVolume()
    {
        if (fd_ < 0) return true;
        bool ok = ::fsync(fd_) == 0;
        int err = errno;
        ok = (::close(fd_) == 0) && ok;
        fd_ = -1;
        if (!ok) error = systemError("cannot write " + volumes_.back().temp, err);
        return ok;
    }

    bool openVolume(const std::string& name)
    {
        // Checked for every volume, so no volume name can land on the database file.
        if (isSameFile(name, databaseFile_)) {
            error = "the archive would overwrite the database file " + name;
            return false;
        }
        std::string temp;
        fd_ = makeTemporary(name, temp);
        if (fd_ < 0) {
            error = systemError("cannot create " + name, errno);
            return false;
        }
        ::fchmod(fd_, 0644);
        volumes_.push_back({name, temp});
        written_ = 0;
        return true;
    }

    bool nextVolume()
    {
        // Volume 1 keeps the archive's own name, so numbering goes on from the count. Example:
        // with two volumes written, the next is disk 3, named with the stem and "003".
        const int disk = int(volumes_.size()) + 1;
        const std::string name = volumeName(archive_, disk);
        if (!closeVolume()) return false;
        std::optional<uint64_t> limit;
        // Without a needDisk callback the limit stays empty, and the backup stops as if the user
        // had declined.
        if (events_.needDisk) limit = events_.needDisk(disk, name);
        if (!limit) {
            stoppedByUser = true;
            error = "stopped before volume " + std::to_string(disk);
            return false;
        }
        // Each volume may get its own limit from the callback.
        limit_ = *limit;
        return openVolume(name);
    }

    std::string archive_;
    std::string databaseFile_;
    uint64_t limit_;
    const ArchiveEvents& events_;
    std::vector<Volume> volumes_;
    int fd_ = -1;
    uint64_t written_ = 0;
    bool failed_ = false;
};

// The write callback: the client pointer is the VolumeWriter given to archive_write_open2.
la_ssize_t writeCallback(struct archive*, void* self, const void* data, size_t n)
{
    return static_cast<VolumeWriter*>(self)->write(data, n);
}

// Deleters for unique_ptr, so every return frees the libarchive handle.
struct ArchiveWriteFree {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct ArchiveReadFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

// Holds the store's lock over the copy: the calling thread's own if it has
// one, else the shared lock, taken here and released at the end.
class CommittedStateLock {
public:
    explicit CommittedStateLock(dbDatabase& db) : db_(db)
    {
        dbDatabaseThreadContext* ctx = db.getThreadContext();
        // A thread already inside a transaction keeps its own lock, and nothing is begun or ended
        // here. Otherwise a shared lock is taken for the object's lifetime.
        owned_ = !(ctx && (ctx->readAccess || ctx->writeAccess));
        if (owned_) db.beginTransaction(dbDatabase::dbSharedLock);
    }
    ~CommittedStateLock()
    {
        if (owned_) db_.endTransaction();
    }
    CommittedStateLock(const CommittedStateLock&) = delete;
    CommittedStateLock& operator=(const CommittedStateLock&) = delete;

private:
    dbDatabase& db_;
    bool owned_;
};

// Under one hold of the lock: the store's check, then the file's bytes.
bool snapshot(dbDatabase& db, std::vector<char>& image, std::string& error, ArchiveFault& fault)
{
    const std::string& dbFile = db.getFileName();
    CommittedStateLock lock(db);
    // The check and the read run under the same hold, so the bytes copied are the ones that were
    // checked. The lock is released when snapshot returns, before the archive is written.
    std::vector<std::string> faults = checkDatabase(db);
    if (!faults.empty()) {
        fault = ArchiveFault::damagedDatabase;
        error.clear();
        // Example: with 8 fault lines, the first 5 are told, followed by "(3 more)".
        for (size_t i = 0; i < faults.size() && i < faultLinesTold; ++i) error += (i ? "\n" : "") + faults[i];
        if (faults.size() > faultLinesTold)
            error += "\n(" + std::to_string(faults.size() - faultLinesTold) + " more)";
        return false;
    }
    int fd = ::open(dbFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot read " + dbFile, errno);
        return false;
    }
    struct stat st {};
    ::fstat(fd, &st);
    image.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < image.size()) {
        // pread at an explicit offset, looping over short reads. A zero return before the size
        // taken from fstat means the file ended early.
        ssize_t r = ::pread(fd, image.data() + done, image.size() - done, off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error = r < 0 ? systemError("cannot read " + dbFile, errno) : "the database file ended early";
            ::close(fd);
            return false;
        }
        done += size_t(r);
    }
    ::close(fd);
    return true;
}

bool writeArchive(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                  std::string& error, ArchiveFault& fault)
{
    const std::string& dbFile = db.getFileName();
    // cannotWrite is the starting fault; snapshot can change it to damagedDatabase, and a stop by
    // the user turns it into stopped.
    fault = ArchiveFault::cannotWrite;
    if (isSameFile(archive, dbFile)) {
        error = "the archive name is the database file " + archive;
        return false;
    }
    // Before the snapshot, a cut-short set of this archive is finished and the leftover
    // temporaries of earlier runs are removed.
    tidyBeforeBackup(archive);

    std::vector<char> image;
    if (!snapshot(db, image, error, fault)) return false;
    const uint64_t total = image.size();

    VolumeWriter out(archive, dbFile, maxSize, events);
    std::unique_ptr<struct archive, ArchiveWriteFree> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    // The fastest deflate; an older library without the option deflates at
    // its default level, which is only slower.
    archive_write_set_options(a.get(), "zip:compression=deflate");
    archive_write_set_options(a.get(), "zip:compression-level=1");
    // With zero bytes per block, each write reaches the callback as produced, without padding to a
    // block size.
    archive_write_set_bytes_per_block(a.get(), 0);
    // The first volume's temporary is opened before archive_write_open2, which may already write
    // through the callback.
    if (!out.start()) {
        error = out.error;
        return false;
    }
    if (archive_write_open2(a.get(), &out, nullptr, writeCallback, nullptr, nullptr) != ARCHIVE_OK) {
        // The writer's own error is preferred, since it names the file and the system's reason.
        error = out.error.empty() ? archive_error_string(a.get()) : out.error;
        return false;
    }

    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), baseName(dbFile).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), la_int64_t(total));
    archive_entry_set_mtime(entry.get(), time(nullptr), 0);

    bool ok = archive_write_header(a.get(), entry.get()) == ARCHIVE_OK;
    uint64_t done = 0;
    int shown = -1;
    while (ok && done < total) {
        const size_t n = size_t(std::min<uint64_t>(chunkSize, total - done));
        if (archive_write_data(a.get(), image.data() + done, n) != la_ssize_t(n)) ok = false;
        done += n;
        // Example: a 3 MiB image gives 33, 66 and 100 after its three chunks. A percent is
        // reported only when it changes.
        int percent = int(done * 100 / total);
        if (percent != shown && events.progress) events.progress(shown = percent);
    }
    // Closing writes the zip's trailing records through the callback, so a volume change or a
    // write failure can still happen here.
    if (ok) ok = archive_write_close(a.get()) == ARCHIVE_OK;
    if (!ok) {
        if (out.stoppedByUser) fault = ArchiveFault::stopped;
        error = !out.error.empty() ? out.error : archive_error_string(a.get()) ? archive_error_string(a.get()) : "";
        return false;
    }
    // Volumes get their final names only after libarchive has written everything.
    if (!out.commit()) {
        error = out.error;
        return false;
    }
    fault = ArchiveFault::none;
    // An empty database skips the loop, so 100 is reported here instead.
    if (events.progress && shown != 100) events.progress(100);
    return true;
}

// ---- Reading ----------------------------------------------------------

// The volumes of an archive read in order as one stream.
class VolumeReader {
public:
    // Adds up the sizes of the archive and its numbered volumes, stopping at the first missing
    // one, to give percent its total.
    explicit VolumeReader(std::string archive) : archive_(std::move(archive))
    {
        total_ = 0;
        for (int disk = 1;; ++disk) {
            std::string name = disk == 1 ? archive_ : volumeName(archive_, disk);
            struct stat st {};
            if (::stat(name.c_str(), &st) != 0) break;
            total_ += uint64_t(st.st_size);
        }
    }
    ~VolumeReader()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    la_ssize_t read(const void** data)
    {
        for (;;) {
            if (fd_ < 0) {
                std::string name = disk_ == 1 ? archive_ : volumeName(archive_, disk_);
                fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
                // A volume that does not open ends the stream as end of file; the zip reader then
                // decides whether the data was complete.
                if (fd_ < 0) return 0;  // no more volumes
            }
            ssize_t r = ::read(fd_, buf_.data(), buf_.size());
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            if (r > 0) {
                *data = buf_.data();
                consumed_ += uint64_t(r);
                return r;
            }
            ::close(fd_);
            fd_ = -1;
            ++disk_;
        }
    }

    // Example: 30 MiB consumed of 120 MiB gives 25. A zero total gives 0 rather than a division.
    int percent() const { return total_ ? int(std::min<uint64_t>(100, consumed_ * 100 / total_)) : 0; }

private:
    std::string archive_;
    std::vector<char> buf_ = std::vector<char>(chunkSize);
    int fd_ = -1;
    int disk_ = 1;
    uint64_t total_ = 0;
    uint64_t consumed_ = 0;
};

la_ssize_t readCallback(struct archive*, void* self, const void** data)
{
    return static_cast<VolumeReader*>(self)->read(data);
}

// An entry name that is absolute, carries a drive, or climbs with "..".
bool escapesFolder(const std::string& name)
{
    // Examples: "/x", "\x" and "C:x" are refused here. "a/../b" is refused by the loop below,
    // while "a/b..c" passes, since only a whole ".." component counts.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t start = 0;
    // After a trailing separator, start reaches name.size(), so the empty last component is tested
    // too; it is never "..".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// Opens the restored file as the program will at its next start (recovery,
// and any table this program has that the file lacks) and runs the store's
// consistency check on it. Opened read-only, a file from before a table was
// added would be refused though the program opens it.
bool verifyDatabase(const std::string& file, std::string& error, ArchiveFault& fault)
{
    fault = ArchiveFault::damagedArchive;
    // A writable open would format an empty or unformatted file as a new,
    // empty database, which would then pass the check: only a formatted
    // database file may replace the user's.
    dbHeader header {};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The first bytes must read as a header with initialized equal to 1. A short read, or a file
    // that does not open, counts as unformatted.
    const bool formatted = fd >= 0 && ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
                           header.initialized == 1;
    if (fd >= 0) ::close(fd);
    if (!formatted) {
        error = "the restored file is not a database";
        return false;
    }
    // A newer program's file is not opened at all: this store would take
    // what it does not know for damage, or change it.
    if (header.versionMajor > storeVersionMajor ||
        (header.versionMajor == storeVersionMajor && header.versionMinor > storeVersionMinor)) {
        fault = ArchiveFault::newerVersion;
        error = "the database is of store version " + std::to_string(header.versionMajor) + "." +
                std::to_string(header.versionMinor) + ", newer than this program's";
        return false;
    }
    // Opened with all access, as the comment above explains. The file opened here is the
    // temporary, not the user's database.
    dbDatabase db(dbDatabase::dbAllAccess);
    try {
        if (!db.open("Brakmoor", file.c_str())) {
            error = "the restored file does not open as a database";
            return false;
        }
        std::vector<std::string> faults = checkDatabase(db);
        int schemaVersion = 0;
        if (faults.empty()) {
            queltCursor<Config> config(&db);
            // The schema version is read from the Config row only when the check found no faults.
            if (config.select() > 0) schemaVersion = config->version;
            db.commit();
        }
        db.close();
        if (!faults.empty()) {
            error = "the restored file fails the consistency check: " + faults.front();
            return false;
        }
        // Example: a file whose Config version is one above currentSchemaVersion is refused as
        // newerVersion, even though the store opened it.
        if (schemaVersion > currentSchemaVersion) {
            fault = ArchiveFault::newerVersion;
            error = "the database is of schema version " + std::to_string(schemaVersion) + ", newer than this program's";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = std::string("the restored file is damaged: ") + e.what();
    } catch (...) {
        error = "the restored file is damaged";
    }
    // After an exception the database may still be open. One close is tried, and its own failure
    // is ignored.
    if (db.isOpen()) {
        try {
            db.close();
        } catch (...) {
        }
    }
    return false;
}

bool readArchive(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                 std::string& temp, std::string& error, ArchiveFault& fault)
{
    fault = ArchiveFault::notAnArchive;
    // A cut-short set is finished first, so every volume carries its final name before the reading
    // starts.
    finishSetAt(volumeStem(archive));
    struct stat ast {};
    if (::stat(archive.c_str(), &ast) != 0 || !S_ISREG(ast.st_mode)) {
        error = "no archive " + archive;
        return false;
    }
    // The room the restored file may take: the bound, and the free space
    // of the database's folder less a margin for the program's own writes.
    constexpr uint64_t margin = 16 << 20;
    const uint64_t room = freeSpace(directoryOf(databaseFile));
    struct stat current {};
    const uint64_t replaced = ::stat(databaseFile.c_str(), &current) == 0 ? uint64_t(current.st_size) : 0;
    // limit is the smaller of restoreSizeLimit for the current file and the free space less 16
    // MiB. Example: with a current file of 100 MiB and 300 MiB free, restoreSizeLimit gives at
    // least 400 MiB, the free space gives 284 MiB, so the limit is 284 MiB.
    const uint64_t limit = std::min(restoreSizeLimit(replaced), room > margin ? room - margin : 0);
    VolumeReader in(archive);
    std::unique_ptr<struct archive, ArchiveReadFree> a(archive_read_new());
    // The streamable zip reader takes entries in stream order, which suits the sequential
    // VolumeReader.
    archive_read_support_format_zip_streamable(a.get());
    if (archive_read_open(a.get(), &in, nullptr, readCallback, nullptr) != ARCHIVE_OK) {
        error = std::string("not an archive: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
        return false;
    }
    const std::string wanted = baseName(databaseFile);
    bool found = false;
    std::vector<char> buf(chunkSize);
    int shown = -1;
    for (;;) {
        archive_entry* entry = nullptr;
        int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
            // A header error before the database entry was found means the file is not an archive;
            // after it was found, the archive is damaged.
            fault = found ? ArchiveFault::damagedArchive : ArchiveFault::notAnArchive;
            error = std::string("damaged archive: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
            return false;
        }
        // From the first readable header on, a failure counts as a damaged archive unless a later
        // branch sets another fault.
        fault = ArchiveFault::damagedArchive;
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        if (escapesFolder(name)) {
            error = "an entry names a place outside the folder: " + name;
            return false;
        }
        // Only the bare name is compared, so the entry may sit in a subfolder of the archive.
        // Entries with other names are skipped.
        if (baseName(name) != wanted) {
            archive_read_data_skip(a.get());
            continue;
        }
        // A second matching entry is refused rather than letting one copy overwrite the other.
        if (found) {
            error = "the archive holds the database twice";
            return false;
        }
        if (archive_entry_filetype(entry) != AE_IFREG) {
            error = "the database entry is not a plain file";
            return false;
        }
        found = true;
        const bool sizeStated = archive_entry_size_is_set(entry);
        const uint64_t stated = sizeStated ? uint64_t(archive_entry_size(entry)) : 0;
        // A stated size over the limit is refused before any byte is written.
        if (sizeStated && stated > limit) {
            fault = ArchiveFault::tooLarge;
            error = "the database in the archive is " + std::to_string(stated) + " bytes, more than the " +
                    std::to_string(limit) + " it may take";
            return false;
        }
        // temp is set here and left to the caller, which unlinks it on any failure.
        int fd = makeTemporary(databaseFile, temp);
        if (fd < 0) {
            fault = ArchiveFault::cannotReplace;
            error = systemError("cannot create a file beside " + databaseFile, errno);
            return false;
        }
        struct stat old {};
        ::fchmod(fd, ::stat(databaseFile.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
        uint64_t size = 0;
        for (;;) {
            la_ssize_t n = archive_read_data(a.get(), buf.data(), buf.size());
            if (n == 0) break;
            // A wrong checksum comes back as a warning: as damaging as an error.
            if (n < 0) {
                error = std::string("damaged archive: ") +
                        (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
                ::close(fd);
                return false;
            }
            // Stopped before the bytes that pass what the entry stated, or
            // what it may take, are written.
            if (sizeStated && size + uint64_t(n) > stated) {
                error = "the database entry is longer than recorded";
                ::close(fd);
                return false;
            }
            if (size + uint64_t(n) > limit) {
                fault = ArchiveFault::tooLarge;
                error = "the database in the archive is more than the " + std::to_string(limit) +
                        " bytes it may take";
                ::close(fd);
                return false;
            }
            if (!writeAll(fd, buf.data(), size_t(n))) {
                fault = ArchiveFault::cannotReplace;
                error = systemError("cannot write " + temp, errno);
                ::close(fd);
                return false;
            }
            size += uint64_t(n);
            int percent = in.percent();
            if (percent != shown && events.progress) events.progress(shown = percent);
        }
        // Once the data ends, the written size must equal the stated one; this catches an entry
        // shorter than it states.
        if (archive_entry_size_is_set(entry) && uint64_t(archive_entry_size(entry)) != size) {
            error = "the database entry is shorter or longer than recorded";
            ::close(fd);
            return false;
        }
        // errno is saved before close can change it.
        bool synced = ::fsync(fd) == 0;
        int err = errno;
        synced = (::close(fd) == 0) && synced;
        if (!synced) {
            fault = ArchiveFault::cannotReplace;
            error = systemError("cannot write " + temp, err);
            return false;
        }
    }
    // An archive whose entries include none named like the database does not count as an archive
    // of it.
    if (!found) {
        fault = ArchiveFault::notAnArchive;
        error = "the archive holds no " + wanted;
        return false;
    }
    return true;
}

}  // namespace

// Four times the replaced file's size, but at least restoreSizeBound and at most 4 GiB. Example: a
// 1.5 GiB database gives 6 GiB, which is capped to 4 GiB.
uint64_t restoreSizeLimit(uint64_t replacedSize)
{
    constexpr uint64_t storeLimit = uint64_t(4) << 30;
    return std::min(storeLimit, std::max(restoreSizeBound, replacedSize * 4));
}

// Examples: "dir.v2/backup.zip" gives "dir.v2/backup.", and a name without a dot, "dir/backup",
// gives "dir/backup.".
std::string volumeStem(const std::string& archive)
{
    // The first "." of the file name: a dot in a folder's name must not
    // send the volumes into another folder.
    size_t nameStart = archive.find_last_of("/\\");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = archive.find('.', nameStart);
    return dot == std::string::npos ? archive + "." : archive.substr(0, dot + 1);
}

// Example: disk 3 of "backup.zip" is "backup.003".
std::string volumeName(const std::string& archive, int disk)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", disk);
    return volumeStem(archive) + digits;
}

bool isSameFile(const std::string& path, const std::string& databaseFile)
{
    // When both files exist they are compared by device and inode, so hard links and different
    // spellings of one file match.
    struct stat a {}, b {};
    if (::stat(path.c_str(), &a) == 0 && ::stat(databaseFile.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // Otherwise the normalized absolute paths are compared; an error on either side counts as
    // different files.
    std::error_code ec1, ec2;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec1);
    fs::path q = fs::weakly_canonical(fs::absolute(databaseFile), ec2);
    return !ec1 && !ec2 && p == q;
}

// Wraps writeArchive so that an exception becomes a false return carrying its text. Both
// out-parameters may be null.
bool backupDatabase(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                    std::string* error, ArchiveFault* fault)
{
    std::string why;
    ArchiveFault kind = ArchiveFault::cannotWrite;
    bool ok = false;
    try {
        ok = writeArchive(db, archive, maxSize, events, why, kind);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (fault) *fault = ok ? ArchiveFault::none : kind;
    // An empty reason is replaced by a general text.
    if (!ok && error) *error = why.empty() ? "the archive could not be written" : why;
    return ok;
}

// Reads the archive, verifies the result, keeps the old database, then renames the new file over
// it. Each step runs only if the previous one succeeded. On failure the temporary and any kept
// name are removed; the rename is the last step, so the database file is not replaced.
bool restoreDatabase(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                     std::string* error, ArchiveFault* fault, std::string* kept)
{
    std::string temp, why, keptName;
    ArchiveFault kind = ArchiveFault::damagedArchive;
    bool ok = false;
    try {
        ok = readArchive(archive, databaseFile, events, temp, why, kind) && verifyDatabase(temp, why, kind);
        if (ok && !keepReplaced(databaseFile, keptName, why)) {
            kind = ArchiveFault::cannotReplace;
            ok = false;
        }
        // The rename switches the database name to the new file in one step, while the kept link
        // or copy holds the old contents.
        if (ok && ::rename(temp.c_str(), databaseFile.c_str()) != 0) {
            why = systemError("cannot replace " + databaseFile, errno);
            kind = ArchiveFault::cannotReplace;
            ok = false;
        }
    } catch (const std::exception& e) {
        why = e.what();
        ok = false;
    }
    if (ok) {
        syncDirectory(directoryOf(databaseFile));
        // Pruning runs only after a successful replacement and keeps keptBeforeRestore of the
        // dated files.
        pruneKeptDatabases(databaseFile, keptBeforeRestore);
        if (fault) *fault = ArchiveFault::none;
        if (kept) *kept = keptName;
        if (events.progress) events.progress(100);
        return true;
    }
    if (!temp.empty()) ::unlink(temp.c_str());
    // The database was not replaced, so the kept name is no longer needed and is removed.
    if (!keptName.empty()) ::unlink(keptName.c_str());
    if (fault) *fault = kind;
    if (error) *error = why.empty() ? "the archive could not be read" : why;
    return false;
}

void finishVolumeSet(const std::string& archive) { finishSetAt(volumeStem(archive)); }

int removeStaleTemporaries(const std::string& folder, const std::string& databaseName)
{
    // Cut-short sets first: their temporary files are volumes to keep.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names that start with databaseName and end in ".set" are markers. The trailing "set" is
        // cut off to give the stem finishSetAt expects, so their temporaries become volumes before
        // the sweep.
        if (name.size() > databaseName.size() + 4 && name.compare(0, databaseName.size(), databaseName) == 0 &&
            name.compare(name.size() - 4, 4, ".set") == 0)
            finishSetAt(it->path().string().substr(0, it->path().string().size() - 3));
    }
    // What may follow the database name: ".mem", or digits with an optional "T" followed by
    // ".qlb", three digits or ".set".
    static const std::regex oursAfterName(R"(\.mem|\d+T?\.(qlb|\d{3}|set))");
    return removeTemporaries(folder, [&](const std::string& name) {
        return name.compare(0, databaseName.size(), databaseName) == 0 &&
               std::regex_match(name.begin() + long(databaseName.size()), name.end(), oursAfterName);
    });
}

// Example: with the date's plain name and its "-3" name present, highest is 3 and the result
// carries "-4". With none present, serial 1 is returned with no suffix.
std::string keptDatabaseName(const std::string& databaseFile, const std::string& date)
{
    // After the highest serial of the day, not in a gap the pruning left:
    // the serial orders the day's kept files.
    auto [stem, ext] = splitExtension(databaseFile);
    const std::string prefix = stem + ".before-restore-" + date;
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(directoryOf(databaseFile), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string serial = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
        // A name with nothing between the date and the extension is serial 1.
        if (serial.empty())
            highest = std::max(highest, 1);
        else if (serial.size() > 1 && serial[0] == '-' && serial.find_first_not_of("0123456789", 1) == std::string::npos)
            highest = std::max(highest, std::atoi(serial.c_str() + 1));
    }
    const std::string base = directoryOf(databaseFile) + "/" + prefix;
    for (int serial = highest + 1;; ++serial) {
        std::string name = base + (serial > 1 ? "-" + std::to_string(serial) : std::string()) + ext;
        struct stat st {};
        // lstat makes a dangling link count as taken. The first free serial from highest+1 on is
        // returned.
        if (::lstat(name.c_str(), &st) != 0) return name;
    }
}
