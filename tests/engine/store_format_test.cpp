// The file a new database starts with, and files the store must refuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "check.h"
#include "database.h"
#include "test_util.h"

namespace {

// Returns the whole file as bytes; if the file cannot be opened, nothing is copied and the result
// is an empty string.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Replaces the whole file with `data`; the file is truncated first, so a shorter `data` also
// shrinks it.
void writeFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

// Reads a T from any byte offset through memcpy, so unaligned offsets work; the caller must keep
// offset + sizeof(T) within `data`.
template <class T>
T at(const std::string& data, size_t offset) {
    T v;
    memcpy(&v, data.data() + offset, sizeof v);
    return v;
}

// A committed, cleanly closed database file.
std::string makeCleanFile(const std::string& name) {
    // Opening a missing path creates a new database, and close clears its dirty word, so the file
    // on disk is a clean one.
    std::string path = testPath(name);
    dbDatabase db;
    EXPECT_TRUE(db.open("t", path.c_str()));
    db.close();
    return path;
}

TEST(StoreFormat, NewFileMatchesTheLayout) {
    std::string path = testPath("new.mem");
    dbDatabase db;
    ASSERT_TRUE(db.open("t", path.c_str()));
    // Pushes the mapped pages to the file so that reading it through ifstream sees what the store
    // holds in memory.
    db.flushMapping();
    std::string f = readFile(path);
    ASSERT_EQ(f.size(), 1048576u);
    EXPECT_EQ(at<uint32_t>(f, 0), 1048576u);  // size
    EXPECT_EQ(at<uint32_t>(f, 4), 0u);        // curr
    EXPECT_EQ(at<uint32_t>(f, 8), 1u);        // dirty
    EXPECT_EQ(at<uint32_t>(f, 12), 1u);       // initialized
    for (int r = 0; r < 2; r++) {
        // Each root is six 32-bit words starting at 16 + 24 * r. The two roots name the same two
        // index copies in crossed order: 266240 - 4096 = 262144 bytes, which is 65536 four-byte
        // entries, matching the size words.
        size_t root = 16 + 24 * r;
        EXPECT_EQ(at<uint32_t>(f, root + 0), r == 0 ? 4096u : 266240u);
        EXPECT_EQ(at<uint32_t>(f, root + 4), r == 0 ? 266240u : 4096u);
        EXPECT_EQ(at<uint32_t>(f, root + 8), 65536u);
        EXPECT_EQ(at<uint32_t>(f, root + 12), 65536u);
        EXPECT_EQ(at<uint32_t>(f, root + 16), 8194u);
        EXPECT_EQ(at<uint32_t>(f, root + 20), 0u);
    }
    EXPECT_EQ(at<uint32_t>(f, 64), 2u);
    EXPECT_EQ(at<uint32_t>(f, 68), 86u);
    // 528384 is 266240 + 262144, the first byte after the second index copy.
    EXPECT_EQ(at<uint32_t>(f, 72), 528384u);  // used: the first bitmap page
    for (size_t indexPos : {size_t(4096), size_t(266240)}) {
        EXPECT_EQ(at<uint32_t>(f, indexPos + 0), 0x80000000u);
        // Entries 2 and 3 point at the two bitmap pages, 528384 and 532480, which are 4096 bytes
        // apart, each with its low bit set.
        EXPECT_EQ(at<uint32_t>(f, indexPos + 4 * 2), 528384u | 1);
        EXPECT_EQ(at<uint32_t>(f, indexPos + 4 * 3), 532480u | 1);
        EXPECT_EQ(at<uint32_t>(f, indexPos + 4 * 4), 0x80000000u);
        EXPECT_EQ(at<uint32_t>(f, indexPos + 4 * 8193), 0x80000000u);
    }
    // The bitmap covers the header, both indexes and the two bitmap pages.
    size_t usedBytes = (2 * 4096 + 528384) / 128;
    // The bitmap has one byte per 128 bytes of file. The header page, both index copies and the
    // two bitmap pages end at 536576, and 536576 / 128 = 4192 leading bytes, all of them full.
    for (size_t i = 0; i < usedBytes; i++) ASSERT_EQ(uint8_t(f[528384 + i]), 0xFF) << i;

    // The metatable record.
    uint32_t metaPos = at<uint32_t>(f, 4096 + 4);
    ASSERT_EQ(metaPos & 7, 0u);
    std::string meta = f.substr(metaPos, at<uint32_t>(f, metaPos));
    EXPECT_EQ(at<uint32_t>(meta, 4), 0u);  // next
    EXPECT_EQ(at<uint32_t>(meta, 8), 0u);  // prev
    // The words at 12 and 16 are the name's size and offset. Offsets are counted from the start of
    // the record, so 752 here points into the same record.
    EXPECT_STREQ(meta.data() + at<uint32_t>(meta, 16), "Metatable");
    EXPECT_EQ(at<uint32_t>(meta, 16), 752u);
    EXPECT_EQ(at<uint32_t>(meta, 20), 16u);  // field count
    EXPECT_EQ(at<uint32_t>(meta, 24), 48u);  // fields offset
    EXPECT_EQ(at<uint32_t>(meta, 28), 48u);  // fixedSize
    EXPECT_EQ(at<uint32_t>(meta, 32), 0u);   // nRows
    EXPECT_EQ(at<uint32_t>(meta, 36), 5u);   // nColumns
    // One descriptor per metatable field, as the file must hold them. Each descriptor takes 44
    // bytes, and they start at offset 48.
    struct Expected {
        const char* name;
        uint32_t type, offset, size;
    } fields[16] = {{"name", 7, 12, 8},
                    {"fields", 9, 20, 8},
                    {"fields[]", 19, 0, 44},
                    {"fields[].name", 7, 0, 8},
                    {"fields[].tableName", 7, 8, 8},
                    {"fields[].inverse", 7, 16, 8},
                    {"fields[].type", 3, 24, 4},
                    {"fields[].offset", 3, 28, 4},
                    {"fields[].size", 3, 32, 4},
                    {"fields[].hashTable", 8, 36, 4},
                    {"fields[].tTree", 8, 40, 4},
                    {"fixedSize", 3, 28, 4},
                    {"nRows", 3, 32, 4},
                    {"nColumns", 3, 36, 4},
                    {"firstRow", 8, 40, 4},
                    {"lastRow", 8, 44, 4}};
    // 752 = 48 + 16 * 44, the end of the descriptors. "Metatable" takes 10 bytes with its
    // terminator, so the first field name starts at 762.
    size_t expectedStrings = 752 + 10;
    for (int i = 0; i < 16; i++) {
        size_t e = 48 + 44 * i;
        SCOPED_TRACE(fields[i].name);
        // Offsets inside a descriptor count from the descriptor's own start, so `e` is added to
        // find the string.
        EXPECT_EQ(e + at<uint32_t>(meta, e + 4), expectedStrings);
        EXPECT_STREQ(meta.data() + e + at<uint32_t>(meta, e + 4), fields[i].name);
        expectedStrings += strlen(fields[i].name) + 1;
        EXPECT_EQ(at<uint32_t>(meta, e + 8), 1u);
        EXPECT_EQ(meta[e + at<uint32_t>(meta, e + 12)], '\0');
        EXPECT_EQ(at<uint32_t>(meta, e + 24), fields[i].type);
        EXPECT_EQ(at<uint32_t>(meta, e + 28), fields[i].offset);
        EXPECT_EQ(at<uint32_t>(meta, e + 32), fields[i].size);
        EXPECT_EQ(at<uint32_t>(meta, e + 36), 0u);
        EXPECT_EQ(at<uint32_t>(meta, e + 40), 0u);
        // Each name is followed by two more bytes, so the next name starts strlen + 3 further on.
        // For example, "name" at 762 puts "fields" at 769.
        expectedStrings += 2;
    }
    // The record ends exactly where the last string ends, so the size word must equal the final
    // running position.
    EXPECT_EQ(at<uint32_t>(meta, 0), expectedStrings);
    EXPECT_TRUE(checkDatabase(db).empty());
    db.close();
}

TEST(StoreFormat, CleanCloseAndReopen) {
    std::string path = makeCleanFile("clean.mem");
    std::string f = readFile(path);
    EXPECT_EQ(at<uint32_t>(f, 8), 0u);  // dirty cleared by close
    dbDatabase db;
    ASSERT_TRUE(db.open("t", path.c_str()));
    EXPECT_TRUE(checkDatabase(db).empty());
    db.close();
}

// One refused-file case. `damage` rewrites a clean file, `message` must appear on stderr, and
// `access` is the mode the open uses.
struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* message;
    dbDatabase::dbAccessType access = dbDatabase::dbAllAccess;
};

// Each case damages a new clean file, then opens it. The open must fail and print its message, and
// must leave the file's size, modification time and, below 64 MiB, its bytes unchanged.
TEST(StoreFormat, BadFilesAreRefusedAndLeftAlone) {
    std::vector<BadFile> cases = {
        {"curr 2",
         [](const std::string& p) {
             std::string f = readFile(p);
             uint32_t two = 2;
             // Only roots 0 and 1 exist, so 2 is out of range.
             memcpy(&f[4], &two, 4);
             writeFile(p, f);
         },
         "Database file was corrupted: invalid root index"},
        {"clean file longer than its header says",
         [](const std::string& p) { truncate(p.c_str(), 1048576 + 4096); },
         "Database file was corrupted: file size in header differs from actual file size"},
        {"truncated clean file", [](const std::string& p) { truncate(p.c_str(), 300000); },
         "Database file was corrupted: file size in header differs from actual file size"},
        {"truncated dirty file",
         [](const std::string& p) {
             // A dirty file whose size word is wrong is accepted (see the test further down), so
             // this case expects the header check to fail instead.
             std::string f = readFile(p).substr(0, 200000);
             uint32_t one = 1;
             memcpy(&f[8], &one, 4);
             writeFile(p, f);
         },
         "Database file was corrupted: invalid header"},
        {"tiny file", [](const std::string& p) { writeFile(p, "xy"); },
         "Database file was corrupted: file size in header differs from actual file size"},
        {"text file",
         [](const std::string& p) {
             std::string text;
             for (int i = 0; i < 2000; i++) text += "Worker,Name,薪金\n";
             writeFile(p, text);
         },
         "Database file was corrupted"},
        {"garbage",
         [](const std::string& p) {
             std::mt19937 rng(7);
             std::string g(1 << 20, '\0');
             for (auto& ch : g) ch = static_cast<char>(rng());
             g[4] = 1;  // a plausible curr, so the deeper checks are reached
             g[5] = g[6] = g[7] = 0;
             writeFile(p, g);
         },
         "Database file was corrupted"},
        {"dirty file opened read-only",
         [](const std::string& p) {
             std::string f = readFile(p);
             uint32_t one = 1;
             memcpy(&f[8], &one, 4);
             writeFile(p, f);
         },
         "Can not open dirty file in read only moode", dbDatabase::dbReadOnly},
        {"over 4 GiB", [](const std::string& p) { truncate(p.c_str(), (1ll << 32) + 4096); },
         "Database file is larger than 4 GiB"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = makeCleanFile("bad.mem");
        c.damage(path);
        struct stat before {};
        stat(path.c_str(), &before);
        std::string content = before.st_size < (1 << 26) ? readFile(path) : "";
        dbDatabase db(c.access);
        // The store reports refusals on stderr, which is captured here to match `message`.
        testing::internal::CaptureStderr();
        bool opened = db.open("t", path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        struct stat after {};
        stat(path.c_str(), &after);
        EXPECT_EQ(after.st_size, before.st_size);
        // The modification time is compared down to the nanosecond, so any write by the failed
        // open would show.
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (!content.empty()) EXPECT_TRUE(readFile(path) == content);
        // Removed so that the next case's makeCleanFile creates a new file instead of opening this
        // one.
        unlink(path.c_str());
    }
}

// When the dirty word is set, a wrong size word (12345) is not a refusal. The open takes the
// actual file size, 1048576, into the header.
TEST(StoreFormat, DirtyFileWithWrongSizeIsAcceptedAndCorrected) {
    std::string path = makeCleanFile("dirty-size.mem");
    std::string f = readFile(path);
    uint32_t one = 1, wrong = 12345;
    memcpy(&f[8], &one, 4);
    memcpy(&f[0], &wrong, 4);
    writeFile(path, f);
    dbDatabase db;
    ASSERT_TRUE(db.open("t", path.c_str()));
    EXPECT_EQ(db.getHeader()->size, 1048576u);
    EXPECT_TRUE(checkDatabase(db).empty());
    db.close();
}

TEST(StoreFormat, ReadOnlyOpenOfMissingOrCleanFile) {
    std::string missing = testPath("missing.mem");
    dbDatabase ro(dbDatabase::dbReadOnly);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ro.open("t", missing.c_str()));
    testing::internal::GetCapturedStderr();
    // A read-only open must not create the file it fails to find.
    EXPECT_NE(access(missing.c_str(), F_OK), 0);  // not created

    std::string path = makeCleanFile("ro.mem");
    std::string content = readFile(path);
    dbDatabase db(dbDatabase::dbReadOnly);
    ASSERT_TRUE(db.open("t", path.c_str()));
    EXPECT_TRUE(checkDatabase(db).empty());
    db.beginTransaction(dbDatabase::dbSharedLock);
    testing::internal::CaptureStderr();
    // Allocating an id would change the file, so in read-only mode it throws. Its stderr report is
    // captured to keep the output quiet.
    EXPECT_THROW(db.allocateId(), dbException);
    testing::internal::GetCapturedStderr();
    db.close();
    // The byte-for-byte comparison shows that neither the read-only open nor the refused
    // allocation wrote anything.
    EXPECT_TRUE(readFile(path) == content);
}

}  // namespace
