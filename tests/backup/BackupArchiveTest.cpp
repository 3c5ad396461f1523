// Backup archives: written whole or not at all, split into volumes, read
// back record for record in a fresh process, and refused safely when
// damaged, incomplete or naming places outside the folder.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <optional>

#include "BackupArchive.h"
#include "BackupTestSupport.h"
#include "Housekeeping.h"
#include "check.h"
#include "child_process.h"

using namespace backup_test;

namespace {

// A database of a few thousand companies in its own folder.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratch("db");
        ASSERT_TRUE(openIn(db, dir));
        addCompanies(db, 3000);
        expected = companies(db);
        dbFile = (dir / "Brakmoor.mem").string();
    }
    void TearDown() override
    {
        if (db.isOpen()) db.close();
    }

    fs::path dir;
    std::string dbFile;
    queltDatabase db;
    std::vector<std::string> expected;
};

// Restores `archive` over the database of `folder` in a new process that
// first changes the database, then compares what it reads after the
// restore with `expected`. The child's exit code says what went wrong.
int restoreInFreshProcess(const fs::path& folder, const std::string& archive, const std::vector<std::string>& expected)
{
    ChildProcess child([&](int) {
        {
            queltDatabase db;
            if (!openIn(db, folder)) return 10;
            addCompanies(db, 5, "changed after the backup");
            db.close();
        }
        std::string why;
        if (!restoreDatabase(archive, (folder / "Brakmoor.mem").string(), {}, &why)) {
            std::fprintf(stderr, "restore failed: %s\n", why.c_str());
            return 11;
        }
        queltDatabase db;
        if (!openIn(db, folder)) return 12;
        if (!checkDatabase(db).empty()) return 13;
        if (companies(db) != expected) return 14;
        db.close();
        return 0;
    });
    int status = child.wait(120000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(ArchiveTest, BackupThenRestoreInAFreshProcessGivesTheSameRecords)
{
    struct Case {
        const char* what;
        uint64_t maxSize;
    } cases[] = {
        {"one file", archiveNoLimit},
        {"volumes of 4 KiB", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = (scratch("archives") / "Brakmoor0.qlb").string();
        int asked = 0;
        ArchiveEvents events;
        events.needDisk = [&](int disk, const std::string& volume) -> std::optional<uint64_t> {
            EXPECT_EQ(disk, asked + 2);
            EXPECT_EQ(volume, volumeName(archive, disk));
            ++asked;
            return c.maxSize;
        };
        std::string why;
        ASSERT_TRUE(db.isOpen() || openIn(db, dir));
        ASSERT_TRUE(backupDatabase(db, archive, c.maxSize, events, &why)) << why;
        db.close();
        if (c.maxSize == archiveNoLimit) {
            EXPECT_EQ(asked, 0);
        } else {
            ASSERT_GT(asked, 1);
            EXPECT_LE(fs::file_size(archive), c.maxSize);
            EXPECT_TRUE(fs::exists(volumeName(archive, asked + 1)));
            EXPECT_FALSE(fs::exists(volumeName(archive, asked + 2)));
        }
        EXPECT_EQ(restoreInFreshProcess(dir, archive, expected), 0);
    }
}

TEST(VolumeNames, StemIsTheFileNameUpToItsFirstDot)
{
    EXPECT_EQ(volumeStem("/b/Brakmoor3.qlb"), "/b/Brakmoor3.");
    EXPECT_EQ(volumeName("/b/Brakmoor3.qlb", 2), "/b/Brakmoor3.002");
    // A dot in a folder's name must not send the volumes elsewhere.
    EXPECT_EQ(volumeName("/home/u/.backups/x.tar.qlb", 12), "/home/u/.backups/x.012");
}

// Every refusal leaves the old database byte for byte, and writes nothing
// anywhere: not in the database's folder, not beside it.
TEST_F(ArchiveTest, RefusedArchivesLeaveTheOldDatabaseAndWriteNothing)
{
    // A nest of our own, so that what other tests write beside ours is not
    // taken for something the restore wrote.
    const fs::path nest = scratch("nest");
    const fs::path home = nest / "db", archives = nest / "archives";
    fs::create_directories(home);
    fs::create_directories(archives);
    const std::string good = (archives / "good.qlb").string();
    ASSERT_TRUE(backupDatabase(db, good, archiveNoLimit, {}));
    db.close();
    fs::copy_file(dbFile, home / "Brakmoor.mem");
    const std::string target = (home / "Brakmoor.mem").string();
    const std::string goodBytes = readFile(good);
    const std::string dbBytes = readFile(target);

    std::string damaged = goodBytes;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) damaged[i] = char(damaged[i] ^ 0x5a);
    std::string notADatabase(200000, 'x');

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"damaged in the middle", [&](const fs::path& f) { writeFile(f, damaged); }},
        {"cut short", [&](const fs::path& f) { writeFile(f, goodBytes.substr(0, goodBytes.size() / 2)); }},
        {"not an archive", [&](const fs::path& f) { writeFile(f, "hello"); }},
        {"empty", [&](const fs::path& f) { writeFile(f, ""); }},
        {"without the database", [&](const fs::path& f) { writeZip(f, {{"other.txt", "text"}}); }},
        {"escaping entry first", [&](const fs::path& f) { writeZip(f, {{"../x", "out"}, {"Brakmoor.mem", dbBytes}}); }},
        {"escaping database entry", [&](const fs::path& f) { writeZip(f, {{"../Brakmoor.mem", dbBytes}}); }},
        {"absolute entry", [&](const fs::path& f) { writeZip(f, {{(archives / "x").string(), "out"}}); }},
        {"database twice", [&](const fs::path& f) { writeZip(f, {{"Brakmoor.mem", dbBytes}, {"a/Brakmoor.mem", dbBytes}}); }},
        {"not a database", [&](const fs::path& f) { writeZip(f, {{"Brakmoor.mem", notADatabase}}); }},
        // Opened for writing, these would become a new empty database.
        {"empty database", [&](const fs::path& f) { writeZip(f, {{"Brakmoor.mem", ""}}); }},
        {"unformatted database", [&](const fs::path& f) { writeZip(f, {{"Brakmoor.mem", std::string(1 << 20, '\0')}}); }},
        {"missing file", [&](const fs::path&) {}},
        // Stored, not deflated: one changed byte of free space is caught by
        // the checksum alone (the store's check would not see it).
        {"checksum wrong", [&](const fs::path& f) {
             writeZip(f, {{"Brakmoor.mem", dbBytes}}, true);
             std::string bytes = readFile(f);
             const size_t at = 30 + std::string("Brakmoor.mem").size() + dbBytes.size() - 1000;
             ASSERT_EQ(bytes.substr(30, 12), "Brakmoor.mem");
             bytes[at] = char(bytes[at] ^ 1);
             writeFile(f, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = archives / (std::string(c.what) + ".qlb");
        c.make(bad);
        const auto before = listing(nest);
        std::string why;
        EXPECT_FALSE(restoreDatabase(bad.string(), target, {}, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(readFile(target) == dbBytes) << "the file changed";
        EXPECT_EQ(listing(nest), before);
        EXPECT_FALSE(fs::exists(nest.parent_path() / "x"));
    }
    // The good archives still restore after all of that, the stored one too
    // (so that the checksum case above fails on its checksum alone).
    writeZip(archives / "stored.qlb", {{"Brakmoor.mem", dbBytes}}, true);
    std::string why;
    EXPECT_TRUE(restoreDatabase((archives / "stored.qlb").string(), target, {}, &why)) << why;
    EXPECT_TRUE(restoreDatabase(good, target, {}, &why)) << why;
}

TEST_F(ArchiveTest, AFailedBackupLeavesTheOlderArchiveWhole)
{
    const fs::path folder = scratch("old");
    const std::string archive = (folder / "Brakmoor1.qlb").string();
    ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, {}));
    const std::string older = readFile(archive);
    addCompanies(db, 10, "newer");

    // The user cancels at the second disk: nothing of the new archive stays.
    ArchiveEvents stop;
    int asked = 0;
    stop.needDisk = [&](int, const std::string&) {
        ++asked;
        return std::optional<uint64_t>();
    };
    std::string why;
    EXPECT_FALSE(backupDatabase(db, archive, 2048, stop, &why));
    // Asked once: the archive being freed after the refusal asked again.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(readFile(archive) == older) << "the file changed";
    EXPECT_EQ(listing(folder), std::set<std::string>{"Brakmoor1.qlb"});

    // The database file itself is never a backup target.
    const std::string dbBytes = readFile(dbFile);
    EXPECT_FALSE(backupDatabase(db, dbFile, archiveNoLimit, {}, &why));
    EXPECT_FALSE(backupDatabase(db, (dir / "." / "Brakmoor.mem").string(), archiveNoLimit, {}, &why));
    EXPECT_TRUE(readFile(dbFile) == dbBytes) << "the file changed";
}

TEST_F(ArchiveTest, AShorterBackupRemovesTheVolumesOfALongerOne)
{
    const fs::path folder = scratch("vol");
    const std::string archive = (folder / "Brakmoor2.qlb").string();
    ArchiveEvents more;
    more.needDisk = [](int, const std::string&) { return std::optional<uint64_t>(8192); };
    ASSERT_TRUE(backupDatabase(db, archive, 8192, more));
    ASSERT_TRUE(fs::exists(volumeName(archive, 3)));
    ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, {}));
    EXPECT_EQ(listing(folder), std::set<std::string>{"Brakmoor2.qlb"});
    db.close();
    EXPECT_TRUE(restoreDatabase(archive, dbFile, {}));
}

// The backup takes the committed state: changes of the caller's own open
// transaction are not in it, and the copy still restores to a sound file.
TEST_F(ArchiveTest, UncommittedChangesAreNotInTheBackup)
{
    const std::string archive = (scratch("uncommitted") / "Brakmoor0.qlb").string();
    {
        queltCursor<Company> c(&db, dbCursorForUpdate);
        Company rec;
        rec.name = "not committed";
        c.insert(rec);
        ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, {}));
    }
    db.rollback();
    db.close();
    EXPECT_EQ(restoreInFreshProcess(dir, archive, expected), 0);
}

// A backup taken while another process keeps committing restores to a
// state that passes the consistency check.
TEST_F(ArchiveTest, BackupDuringAnotherProcessesCommitsRestoresSound)
{
    db.close();
    ChildProcess writer([&](int report) {
        queltDatabase w;
        if (!openIn(w, dir)) return 10;
        ChildProcess::report(report, 1);
        for (int round = 0;; ++round) {
            addCompanies(w, 50, "round" + std::to_string(round));
            queltCursor<Company> c(&w, dbCursorForUpdate);
            if (c.select() > 0 && round % 3 == 0) c.remove();
            w.commit();
            ChildProcess::report(report, uint32_t(round));
        }
    });
    uint32_t ready = 0;
    ASSERT_TRUE(writer.next(ready));
    ASSERT_TRUE(openIn(db, dir));
    std::vector<std::string> archives;
    const fs::path folder = scratch("busy");
    for (int i = 0; i < 6; ++i) {
        uint32_t round = 0;
        ASSERT_TRUE(writer.next(round));  // the writer is at work between the backups
        archives.push_back((folder / ("Brakmoor" + std::to_string(i) + ".qlb")).string());
        std::string why;
        ASSERT_TRUE(backupDatabase(db, archives.back(), archiveNoLimit, {}, &why)) << why;
    }
    db.close();
    writer.kill();
    std::set<size_t> counts;
    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        const fs::path into = scratch("restored");
        writeFile(into / "Brakmoor.mem", "placeholder");
        std::string why;
        ASSERT_TRUE(restoreDatabase(archive, (into / "Brakmoor.mem").string(), {}, &why)) << why;
        queltDatabase r;
        ASSERT_TRUE(openIn(r, into));
        EXPECT_EQ(checkDatabase(r), std::vector<std::string>{});
        counts.insert(companies(r).size());
        r.close();
    }
    EXPECT_GT(counts.size(), 1u) << "the backups did not see different committed states";
}

TEST_F(ArchiveTest, ProgressRunsToAHundred)
{
    const std::string archive = (scratch("progress") / "Brakmoor0.qlb").string();
    std::vector<int> seen;
    ArchiveEvents events;
    events.progress = [&](int p) { seen.push_back(p); };
    ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, events));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    db.close();
    seen.clear();
    ASSERT_TRUE(restoreDatabase(archive, dbFile, events));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
}

// ---- A damaged database, volume sets, leftovers, what a restore refuses ----

namespace {

// The committed row of the first company, written in place as a failing
// disk or a stray write would: the store's shadow paging never sees it.
dbRecord* firstCompanyRow(queltDatabase& db)
{
    queltCursor<Company> c(&db);
    EXPECT_GT(c.select(), 0);
    const oid_t id = c.getOid();
    db.commit();
    return db.getRow(id);
}

}  // namespace

TEST_F(ArchiveTest, ADamagedDatabaseIsNeverWrittenOverAGoodArchive)
{
    struct Case {
        const char* what;
        std::function<void(queltDatabase&)> damage;
    } cases[] = {
        {"row size beyond the file", [](queltDatabase& db) { firstCompanyRow(db)->size = 0x7fffff00; }},
        {"row chain to a missing row", [](queltDatabase& db) { firstCompanyRow(db)->next = 0x00fffff0; }},
        {"text beyond its row",
         [](queltDatabase& db) {
             dbRecord* row = firstCompanyRow(db);
             std::memset(reinterpret_cast<char*>(row) + sizeof(dbRecord), 0xff, 8);
         }},
        {"index entry outside the file",
         [](queltDatabase& db) {
             queltCursor<Company> c(&db);
             ASSERT_GT(c.select(), 0);
             const oid_t id = c.getOid();
             db.commit();
             const dbHeader* h = db.getHeader();
             auto* index = reinterpret_cast<offs_t*>(db.getBase() + h->root[h->curr].index);
             index[id] = (h->size + (1 << 20)) & ~offs_t(15);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = scratch("damaged");
        queltDatabase d;
        ASSERT_TRUE(openIn(d, home));
        addCompanies(d, 200);
        const fs::path folder = scratch("slots");
        const std::string archive = (folder / "Brakmoor0.qlb").string();
        ASSERT_TRUE(backupDatabase(d, archive, archiveNoLimit, {}));
        const std::string good = readFile(archive);
        ASSERT_EQ(checkDatabase(d), std::vector<std::string>{});

        c.damage(d);
        ASSERT_FALSE(checkDatabase(d).empty()) << "the damage is not one the check sees";
        std::string why;
        ArchiveFault fault = ArchiveFault::none;
        EXPECT_FALSE(backupDatabase(d, archive, archiveNoLimit, {}, &why, &fault));
        EXPECT_EQ(fault, ArchiveFault::damagedDatabase);
        EXPECT_EQ(why.substr(0, why.find('\n')), checkDatabase(d).front()) << "the check's own words come first";
        EXPECT_TRUE(readFile(archive) == good) << "the good archive was replaced";
        EXPECT_EQ(listing(folder), std::set<std::string>{"Brakmoor0.qlb"});
        // A new slot gets nothing either.
        EXPECT_FALSE(backupDatabase(d, (folder / "Brakmoor1.qlb").string(), archiveNoLimit, {}, &why, &fault));
        EXPECT_EQ(listing(folder), std::set<std::string>{"Brakmoor0.qlb"});
        // The damaged file is left for mending: the process ends without
        // closing it, as the program does.
        d.rollback();
    }
}

TEST_F(ArchiveTest, RestoreKeepsTheReplacedDatabases)
{
    const std::string archive = (scratch("keep") / "Brakmoor0.qlb").string();
    ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, {}));
    addCompanies(db, 3, "first change");
    db.close();
    const std::string before = readFile(dbFile);

    std::string why, kept1, kept2;
    ASSERT_TRUE(restoreDatabase(archive, dbFile, {}, &why, nullptr, &kept1)) << why;
    const std::string restored = readFile(dbFile);
    ASSERT_TRUE(restoreDatabase(archive, dbFile, {}, &why, nullptr, &kept2)) << why;

    char date[16];
    std::time_t t = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&t));
    EXPECT_EQ(kept1, (dir / ("Brakmoor.before-restore-" + std::string(date) + ".mem")).string());
    EXPECT_EQ(kept2, (dir / ("Brakmoor.before-restore-" + std::string(date) + "-2.mem")).string());
    EXPECT_TRUE(readFile(kept1) == before) << "the first kept file is the database before the first restore";
    EXPECT_TRUE(readFile(kept2) == restored);

    // Only the last few are kept.
    for (int i = 0; i < keptBeforeRestore + 2; ++i) ASSERT_TRUE(restoreDatabase(archive, dbFile, {}, &why)) << why;
    std::set<std::string> keptNames;
    for (const std::string& f : listing(dir))
        if (f.find(".before-restore-") != std::string::npos) keptNames.insert(f);
    EXPECT_EQ(keptNames.size(), size_t(keptBeforeRestore));
    EXPECT_EQ(keptNames.count(fs::path(kept1).filename().string()), 0u) << "the oldest goes first";
    EXPECT_EQ(keptNames.count("Brakmoor.before-restore-" + std::string(date) + "-" +
                              std::to_string(keptBeforeRestore + 3) + ".mem"),
              1u);
}

// A backup into volumes killed at each step of naming its set: the folder
// always holds one whole set, the old one or the new one, and no leftovers
// once the next restore or start has finished or tidied it.
TEST_F(ArchiveTest, AKilledVolumeSetLeavesOneWholeSet)
{
    db.close();
    struct Case {
        const char* point;
        int after;     // die at this call of the point
        bool newSet;   // the set that must be whole
    } cases[] = {
        {"volumes.written", 1, false},
        {"set.marked", 1, true},
        {"volume.renamed", 1, true},
        {"volume.renamed", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.point) + " #" + std::to_string(c.after));
        const fs::path home = scratch("sethome");
        fs::copy_file(dbFile, home / "Brakmoor.mem");
        const fs::path folder = scratch("set");
        const std::string archive = (folder / "Brakmoor4.qlb").string();
        ArchiveEvents volumes;
        volumes.needDisk = [](int, const std::string&) { return std::optional<uint64_t>(16384); };
        {
            queltDatabase d;
            ASSERT_TRUE(openIn(d, home));
            ASSERT_TRUE(backupDatabase(d, archive, 16384, volumes));
            d.close();
        }
        ASSERT_TRUE(fs::exists(volumeName(archive, 4)));

        static const char* diePoint;
        static int dieAfter, seen;
        diePoint = c.point;
        dieAfter = c.after;
        seen = 0;
        ChildProcess child([&](int) {
            queltDatabase d;
            if (!openIn(d, home)) return 10;
            addCompanies(d, 500, "newer set");
            archiveFaultHook = [](const char* point) {
                if (std::strcmp(point, diePoint) == 0 && ++seen == dieAfter) ::_exit(0);
            };
            backupDatabase(d, archive, 16384, volumes);
            return 11;  // did not die
        });
        int status = child.wait(120000);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        const fs::path into = scratch("setinto");
        writeFile(into / "Brakmoor.mem", "");
        std::string why;
        ASSERT_TRUE(restoreDatabase(archive, (into / "Brakmoor.mem").string(), {}, &why)) << why;
        queltDatabase r;
        ASSERT_TRUE(openIn(r, into));
        EXPECT_EQ(companies(r).size(), expected.size() + (c.newSet ? 500 : 0));
        r.close();
        // The next backup of that archive leaves nothing of the killed one.
        {
            queltDatabase d;
            ASSERT_TRUE(openIn(d, home));
            ASSERT_TRUE(backupDatabase(d, archive, 16384, volumes));
            d.close();
        }
        for (const std::string& f : listing(folder)) {
            EXPECT_EQ(f.find(".tmp."), std::string::npos) << f;
            EXPECT_NE(f, "Brakmoor4.set");
        }
    }
}

TEST(ArchiveLeftovers, OnlyOurTemporaryFilesAreRemoved)
{
    const fs::path folder = scratch("leftovers");
    const std::vector<std::string> ours = {"Brakmoor.mem.tmp.Ab12Cd", "Brakmoor3.qlb.tmp.x9Y8z7",
                                           "Brakmoor3T.qlb.tmp.QQQQQQ", "Brakmoor12.002.tmp.a1b2c3",
                                           "Brakmoor3.set.tmp.zzzzzz"};
    const std::vector<std::string> others = {"Brakmoor.mem", "Brakmoor3.qlb", "notes.tmp.Ab12Cd",
                                             "Brakmoor.mem.tmp.Ab12Cd7", "Brakmoorx.qlb.tmp.Ab12Cd",
                                             "Other3.qlb.tmp.Ab12Cd"};
    for (const auto& f : ours) writeFile(folder / f, "x");
    for (const auto& f : others) writeFile(folder / f, "x");
    EXPECT_EQ(removeStaleTemporaries(folder.string(), "Brakmoor"), int(ours.size()));
    EXPECT_EQ(listing(folder), std::set<std::string>(others.begin(), others.end()));
}

namespace {

// A zip local header for a stored entry that states `size` bytes, followed
// by `data`: what an archive that claims too much looks like.
std::string zipStating(const std::string& name, uint32_t size, const std::string& data)
{
    std::string h;
    auto u16 = [&](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [&](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
    u32(0x04034b50);
    u16(20);
    u16(0);
    u16(0);  // stored
    u16(0);
    u16(0);
    u32(0);
    u32(size);
    u32(size);
    u16(uint16_t(name.size()));
    u16(0);
    return h + name + data;
}

}  // namespace

TEST_F(ArchiveTest, OversizedAndNewerArchivesAreRefusedAndTheDatabaseKept)
{
    // A database of the newer schema: its Config says a later version.
    const fs::path newerHome = scratch("newer");
    {
        queltDatabase n;
        ASSERT_TRUE(openIn(n, newerHome));
        queltCursor<Config> config(&n, dbCursorForUpdate);
        Config rec;
        rec.version = int16_t(currentSchemaVersion + 1);
        config.insert(rec);
        n.commit();
        ASSERT_TRUE(backupDatabase(n, (newerHome / "schema.qlb").string(), archiveNoLimit, {}));
        n.close();
    }
    const fs::path nest = scratch("refused");
    const std::string good = (nest / "good.qlb").string();
    ASSERT_TRUE(backupDatabase(db, good, archiveNoLimit, {}));
    db.close();
    std::string dbBytes = readFile(dbFile);
    std::string newerStore = dbBytes;
    int32_t minor = 87;
    std::memcpy(&newerStore[offsetof(dbHeader, versionMinor)], &minor, 4);

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        ArchiveFault fault;
    } cases[] = {
        {"states 1.5 GiB", [](const fs::path& f) { writeFile(f, zipStating("Brakmoor.mem", 0x60000000u, "abc")); },
         ArchiveFault::tooLarge},
        {"newer store version", [&](const fs::path& f) { writeZip(f, {{"Brakmoor.mem", newerStore}}); },
         ArchiveFault::newerVersion},
        {"newer schema version", [&](const fs::path& f) { fs::copy_file(newerHome / "schema.qlb", f); },
         ArchiveFault::newerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = nest / (std::string(c.what) + ".qlb");
        c.make(bad);
        const auto before = listing(dir);
        std::string why;
        ArchiveFault fault = ArchiveFault::none;
        EXPECT_FALSE(restoreDatabase(bad.string(), dbFile, {}, &why, &fault));
        EXPECT_EQ(fault, c.fault) << why;
        EXPECT_TRUE(readFile(dbFile) == dbBytes) << "the database changed";
        EXPECT_EQ(listing(dir), before);
    }
    std::string why;
    EXPECT_TRUE(restoreDatabase(good, dbFile, {}, &why)) << why;
}
