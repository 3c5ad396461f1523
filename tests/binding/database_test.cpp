// Opening the program's database in its directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "queltDatabase.h"

namespace fs = std::filesystem;

namespace {

// Gives each process and name a fresh empty directory, removing anything left from an earlier run.
fs::path scratchDir(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    fs::path p = fs::path(base ? base : "/tmp") / ("qdb-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Switches the working directory for its scope and switches back on destruction, so an ASSERT that
// returns early still restores it.
struct InDirectory {
    fs::path old = fs::current_path();
    explicit InDirectory(const fs::path& p) { fs::current_path(p); }
    ~InDirectory() { fs::current_path(old); }
};

// open with only a name creates Brakmoor.mem in the current directory and records that directory;
// a later open from another directory reuses the first one and creates nothing in the second.
TEST(QueltDatabase, OpensNameDotMemInTheProgramDirectoryAndKeepsIt) {
    fs::path dir = scratchDir("local");
    fs::path other = scratchDir("other");
    queltDatabase db;
    {
        InDirectory in(dir);
        ASSERT_TRUE(db.open("Brakmoor"));
    }
    EXPECT_EQ(db.getPath(), dir.string());
    EXPECT_EQ(db.getName(), "Brakmoor");
    EXPECT_TRUE(fs::exists(dir / "Brakmoor.mem"));
    db.close();
    {
        InDirectory in(other);  // a later open (after a restore) keeps the directory
        ASSERT_TRUE(db.open("Brakmoor"));
    }
    EXPECT_EQ(db.getPath(), dir.string());
    EXPECT_FALSE(fs::exists(other / "Brakmoor.mem"));
    db.close();
}

// With the probe replaced to report every path as a network one, open must fail and leave the
// directory empty; the saved probe is put back before the expectations run, and the local test
// folder is then reported as not a network file system.
TEST(QueltDatabase, NetworkDirectoryIsRefusedAndNothingCreated) {
    fs::path dir = scratchDir("network");
    auto saved = queltDatabase::fileSystemProbe;
    queltDatabase::fileSystemProbe = [](const std::string&) { return true; };
    queltDatabase db;
    bool opened;
    {
        InDirectory in(dir);
        opened = db.open("Brakmoor");
    }
    queltDatabase::fileSystemProbe = saved;
    EXPECT_FALSE(opened);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_FALSE(queltDatabase::isNetworkFileSystem(dir.string()));  // the test folder is local
}

}  // namespace
