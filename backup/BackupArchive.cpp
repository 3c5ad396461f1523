#include "BackupArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "check.h"
#include "database.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t chunkSize = 1 << 20;

bool unlimited(uint64_t maxSize) { return maxSize == 0 || maxSize >= archiveNoLimit; }

std::string directoryOf(const std::string& path)
{
    fs::path p = fs::path(path).parent_path();
    return p.empty() ? std::string(".") : p.string();
}

std::string baseName(const std::string& name)
{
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
    std::string pattern = finalName + ".tmp.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd >= 0) tempName = buf.data();
    return fd;
}

std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// ---- Writing ----------------------------------------------------------

// The byte stream of the zip writer, cut into volumes. Every volume goes to
// a temporary file; commit() renames them all once the last is synced.
class VolumeWriter {
public:
    VolumeWriter(std::string archive, std::string databaseFile, uint64_t maxSize, const ArchiveEvents& events)
        : archive_(std::move(archive)), databaseFile_(std::move(databaseFile)), limit_(maxSize), events_(events) {}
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
            if (!unlimited(limit_) && written_ >= limit_ && !nextVolume()) {
                failed_ = true;
                return -1;
            }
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
        return la_ssize_t(n);
    }

    // Syncs the last volume and gives every volume its final name, the
    // archive itself last: its name appears only over a whole set.
    bool commit()
    {
        if (!closeVolume()) return false;
        for (auto v = volumes_.rbegin(); v != volumes_.rend(); ++v) {
            if (::rename(v->temp.c_str(), v->finalName.c_str()) != 0) {
                error = systemError("cannot rename " + v->temp + " to " + v->finalName, errno);
                return false;
            }
            v->temp.clear();
            syncDirectory(directoryOf(v->finalName));
        }
        // Volumes an older, longer archive of this name left behind would
        // be read after this one's end.
        for (int disk = int(volumes_.size()) + 1;; ++disk) {
            std::string stale = volumeName(archive_, disk);
            if (::unlink(stale.c_str()) != 0) break;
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

private:
    struct Volume {
        std::string finalName;
        std::string temp;
    };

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
        const int disk = int(volumes_.size()) + 1;
        const std::string name = volumeName(archive_, disk);
        if (!closeVolume()) return false;
        std::optional<uint64_t> limit;
        if (events_.needDisk) limit = events_.needDisk(disk, name);
        if (!limit) {
            error = "stopped before volume " + std::to_string(disk);
            return false;
        }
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

la_ssize_t writeCallback(struct archive*, void* self, const void* data, size_t n)
{
    return static_cast<VolumeWriter*>(self)->write(data, n);
}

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

bool writeArchive(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                  std::string& error)
{
    const std::string& dbFile = db.getFileName();
    if (isSameFile(archive, dbFile)) {
        error = "the archive name is the database file " + archive;
        return false;
    }
    VolumeWriter out(archive, dbFile, maxSize, events);

    std::unique_ptr<struct archive, ArchiveWriteFree> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    // The fastest deflate; an older library without the option deflates at
    // its default level, which is only slower.
    archive_write_set_options(a.get(), "zip:compression=deflate");
    archive_write_set_options(a.get(), "zip:compression-level=1");
    archive_write_set_bytes_per_block(a.get(), 0);
    if (!out.start()) {
        error = out.error;
        return false;
    }
    if (archive_write_open2(a.get(), &out, nullptr, writeCallback, nullptr, nullptr) != ARCHIVE_OK) {
        error = out.error.empty() ? archive_error_string(a.get()) : out.error;
        return false;
    }

    CommittedStateLock lock(db);
    int fd = ::open(dbFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot read " + dbFile, errno);
        return false;
    }
    struct stat st {};
    ::fstat(fd, &st);
    const uint64_t total = uint64_t(st.st_size);

    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), baseName(dbFile).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), la_int64_t(total));
    archive_entry_set_mtime(entry.get(), time(nullptr), 0);

    bool ok = archive_write_header(a.get(), entry.get()) == ARCHIVE_OK;
    std::vector<char> buf(chunkSize);
    uint64_t done = 0;
    int shown = -1;
    while (ok && done < total) {
        ssize_t r = ::pread(fd, buf.data(), std::min<uint64_t>(chunkSize, total - done), off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error = r < 0 ? systemError("cannot read " + dbFile, errno) : "the database file ended early";
            ::close(fd);
            return false;
        }
        if (archive_write_data(a.get(), buf.data(), size_t(r)) != r) ok = false;
        done += uint64_t(r);
        int percent = int(done * 100 / total);
        if (percent != shown && events.progress) events.progress(shown = percent);
    }
    ::close(fd);
    if (ok) ok = archive_write_close(a.get()) == ARCHIVE_OK;
    if (!ok) {
        error = !out.error.empty() ? out.error : archive_error_string(a.get()) ? archive_error_string(a.get()) : "";
        return false;
    }
    if (!out.commit()) {
        error = out.error;
        return false;
    }
    if (events.progress && shown != 100) events.progress(100);
    return true;
}

// ---- Reading ----------------------------------------------------------

// The volumes of an archive read in order as one stream.
class VolumeReader {
public:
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
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t start = 0;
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
bool verifyDatabase(const std::string& file, std::string& error)
{
    // A writable open would format an empty or unformatted file as a new,
    // empty database, which would then pass the check: only a formatted
    // database file may replace the user's.
    dbHeader header {};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool formatted = fd >= 0 && ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
                           header.initialized == 1;
    if (fd >= 0) ::close(fd);
    if (!formatted) {
        error = "the restored file is not a database";
        return false;
    }
    dbDatabase db(dbDatabase::dbAllAccess);
    try {
        if (!db.open("Brakmoor", file.c_str())) {
            error = "the restored file does not open as a database";
            return false;
        }
        std::vector<std::string> faults = checkDatabase(db);
        db.close();
        if (!faults.empty()) {
            error = "the restored file fails the consistency check: " + faults.front();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = std::string("the restored file is damaged: ") + e.what();
    } catch (...) {
        error = "the restored file is damaged";
    }
    if (db.isOpen()) {
        try {
            db.close();
        } catch (...) {
        }
    }
    return false;
}

bool readArchive(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                 std::string& temp, std::string& error)
{
    struct stat ast {};
    if (::stat(archive.c_str(), &ast) != 0 || !S_ISREG(ast.st_mode)) {
        error = "no archive " + archive;
        return false;
    }
    VolumeReader in(archive);
    std::unique_ptr<struct archive, ArchiveReadFree> a(archive_read_new());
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
            error = std::string("damaged archive: ") + (archive_error_string(a.get()) ? archive_error_string(a.get()) : "");
            return false;
        }
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        if (escapesFolder(name)) {
            error = "an entry names a place outside the folder: " + name;
            return false;
        }
        if (baseName(name) != wanted) {
            archive_read_data_skip(a.get());
            continue;
        }
        if (found) {
            error = "the archive holds the database twice";
            return false;
        }
        if (archive_entry_filetype(entry) != AE_IFREG) {
            error = "the database entry is not a plain file";
            return false;
        }
        found = true;
        int fd = makeTemporary(databaseFile, temp);
        if (fd < 0) {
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
            if (!writeAll(fd, buf.data(), size_t(n))) {
                error = systemError("cannot write " + temp, errno);
                ::close(fd);
                return false;
            }
            size += uint64_t(n);
            int percent = in.percent();
            if (percent != shown && events.progress) events.progress(shown = percent);
        }
        if (archive_entry_size_is_set(entry) && uint64_t(archive_entry_size(entry)) != size) {
            error = "the database entry is shorter or longer than recorded";
            ::close(fd);
            return false;
        }
        bool synced = ::fsync(fd) == 0;
        int err = errno;
        synced = (::close(fd) == 0) && synced;
        if (!synced) {
            error = systemError("cannot write " + temp, err);
            return false;
        }
    }
    if (!found) {
        error = "the archive holds no " + wanted;
        return false;
    }
    return true;
}

}  // namespace

std::string volumeStem(const std::string& archive)
{
    // The first "." of the file name: a dot in a folder's name must not
    // send the volumes into another folder.
    size_t nameStart = archive.find_last_of("/\\");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = archive.find('.', nameStart);
    return dot == std::string::npos ? archive + "." : archive.substr(0, dot + 1);
}

std::string volumeName(const std::string& archive, int disk)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", disk);
    return volumeStem(archive) + digits;
}

bool isSameFile(const std::string& path, const std::string& databaseFile)
{
    struct stat a {}, b {};
    if (::stat(path.c_str(), &a) == 0 && ::stat(databaseFile.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::error_code ec1, ec2;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec1);
    fs::path q = fs::weakly_canonical(fs::absolute(databaseFile), ec2);
    return !ec1 && !ec2 && p == q;
}

bool backupDatabase(dbDatabase& db, const std::string& archive, uint64_t maxSize, const ArchiveEvents& events,
                    std::string* error)
{
    std::string why;
    bool ok = false;
    try {
        ok = writeArchive(db, archive, maxSize, events, why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!ok && error) *error = why.empty() ? "the archive could not be written" : why;
    return ok;
}

bool restoreDatabase(const std::string& archive, const std::string& databaseFile, const ArchiveEvents& events,
                     std::string* error)
{
    std::string temp, why;
    bool ok = false;
    try {
        ok = readArchive(archive, databaseFile, events, temp, why) && verifyDatabase(temp, why);
        if (ok && ::rename(temp.c_str(), databaseFile.c_str()) != 0) {
            why = systemError("cannot replace " + databaseFile, errno);
            ok = false;
        }
    } catch (const std::exception& e) {
        why = e.what();
        ok = false;
    }
    if (ok) {
        syncDirectory(directoryOf(databaseFile));
        if (events.progress) events.progress(100);
        return true;
    }
    if (!temp.empty()) ::unlink(temp.c_str());
    if (error) *error = why.empty() ? "the archive could not be read" : why;
    return false;
}
