// A small file system of the test's own: a size-limited tmpfs mounted on a
// fresh folder, to be filled up or made read-only. Mounting needs the
// privilege to mount; where it is missing, mounted() is false and why()
// says so, for GTEST_SKIP. The mount goes with the object, however the
// test ends.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes)
    {
        static int serial = 0;
        const char* base = std::getenv("BRAKMOOR_TEST_TMP");
        dir_ = std::filesystem::path(base ? base : "/tmp") /
               ("disk-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                   "): the full-disk cases need the privilege to mount";
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return dir_; }

    // Takes every free byte (a file written until the disk refuses more).
    void fill()
    {
        const std::string file = (dir_ / "filler").string();
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return;
        std::vector<char> block(64 * 1024, 'x');
        size_t size = block.size();
        while (size > 0) {
            if (::write(fd, block.data(), size) < 0)
                size /= 2;
        }
        ::close(fd);
    }
    void freeUp() { std::filesystem::remove(dir_ / "filler"); }

    bool makeReadOnly()
    {
        return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // A copy of `from` at `to` on this disk whose zero pages are holes, as
    // a file grown by ftruncate (or copied, or restored) may be.
    static void copySparse(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        int in = ::open(from.c_str(), O_RDONLY);
        int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> page(4096), zero(4096, 0);
        off_t at = 0;
        ssize_t n;
        while ((n = ::pread(in, page.data(), page.size(), at)) > 0) {
            if (std::memcmp(page.data(), zero.data(), size_t(n)) != 0)
                (void)!::pwrite(out, page.data(), size_t(n), at);
            at += n;
        }
        (void)!::ftruncate(out, at);
        ::close(in);
        ::close(out);
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string why_;
};
