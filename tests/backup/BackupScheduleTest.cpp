// The automatic backups: which slot and which folders, on which days.
#include <gtest/gtest.h>

#include "BackupSchedule.h"
#include "BackupTestSupport.h"
#include "Big5Text.h"
#include "DateTime.h"

using namespace backup_test;

namespace {

// Each test gets its own scratch folder with a freshly opened database, and the database is closed
// again afterwards if the test left it open.
class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratch("sched");
        ASSERT_TRUE(openIn(db, dir));
    }
    void TearDown() override
    {
        if (db.isOpen()) db.close();
    }

    // Changes the settings record and commits.
    void settings(const std::function<void(BackupRecord&)>& change)
    {
        // The cursor is opened for update and must find the settings record, so ensureBackupRecord
        // has to run before this helper.
        queltCursor<BackupRecord> r(&db, dbCursorForUpdate);
        ASSERT_GT(r.select(), 0);
        change(*r.get());
        r.update();
        db.commit();
    }
    // Reads the settings record and returns a copy after committing.
    BackupRecord record()
    {
        queltCursor<BackupRecord> r(&db);
        EXPECT_GT(r.select(), 0);
        BackupRecord copy = *r.get();
        // The copy is returned without its two path pointers, and callers here read only its dates
        // and counters.
        copy.path = copy.path2 = nullptr;
        db.commit();
        return copy;
    }
    // day(d) is 9:15 on March d, 2024. For example, day(6) is 2024-03-06 09:15, and midnight(d) is
    // the start of that day.
    static dbDateTime day(int d, int hour = 9) { return dbDateTime(2024, 3, d, hour, 15); }
    static dbDateTime midnight(int d) { return dbDateTime(2024, 3, d); }

    // Names of the archives written, without their folders.
    static std::vector<std::string> names(const AutoBackupOutcome& o)
    {
        std::vector<std::string> n;
        for (const std::string& a : o.written) n.push_back(fs::path(a).filename().string());
        return n;
    }

    fs::path dir;
    queltDatabase db;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(ScheduleTest, DailyAndClosingArchivesShareTheSlotCycle)
{
    // The record is dated day 1, so a start on day 1 is the same day and writes no daily archive.
    ensureBackupRecord(db, midnight(1));
    db.commit();
    settings([](BackupRecord& r) {
        r.totalBackup = 3;
        r.everytime = true;
        r.lastBackupDate.setTimeOfDay("18:30");
    });

    struct Step {
        const char* what;
        bool start;  // a start on `day`, else a closing
        int day;
        Names written;
    } steps[] = {
        {"first start: the record was made today", true, 1, {}},
        {"closing", false, 1, {"Brakmoor0T.qlb"}},
        {"next day", true, 2, {"Brakmoor1.qlb"}},
        {"second start the same day", true, 2, {}},
        {"next day", true, 3, {"Brakmoor2.qlb"}},
        {"closing", false, 3, {"Brakmoor0T.qlb"}},
        {"a start after midnight", true, 4, {"Brakmoor1.qlb"}},
        {"next day", true, 5, {"Brakmoor2.qlb"}},
        {"next day", true, 6, {"Brakmoor0.qlb"}},
    };
    // Traced with 3 slots: the daily archives go 1, 2, 0 on days 2, 3 and 6. After each closing
    // archive (0T), the next daily archive takes slot 1 again, as it does on day 4. A second start
    // on a day already backed up writes nothing.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " on day " + std::to_string(s.day));
        // A start is dated by its argument, while a closing takes no date.
        AutoBackupOutcome o = s.start ? autoBackupOnStart(db, day(s.day)) : autoBackupOnExit(db);
        db.commit();
        EXPECT_EQ(names(o), s.written);
        EXPECT_TRUE(o.failed.empty()) << o.error;
        // No test step sets a folder, so every archive is expected in the database directory.
        for (const std::string& a : o.written) EXPECT_EQ(fs::path(a).parent_path(), dir);
    }
    // The daily backup keeps the backup time of day the user set.
    BackupRecord r = record();
    EXPECT_EQ(r.lastBackupDate, dbDateTime(2024, 3, 6, 18, 30));
    EXPECT_EQ(r.lastBackup, 1);
}

TEST_F(ScheduleTest, NoSettingsNoBackup)
{
    ensureBackupRecord(db, midnight(1));
    db.commit();
    settings([](BackupRecord& r) { r.everyday = false; });
    // Daily backups are off here, so a start on a later day still does nothing.
    EXPECT_FALSE(autoBackupOnStart(db, day(9)).ran);
    EXPECT_FALSE(autoBackupOnExit(db).ran);  // everytime is off in a new record
    db.commit();
    // Neither call ran, so the slot counter stays at its starting value.
    EXPECT_EQ(record().lastBackup, 0);
}

TEST_F(ScheduleTest, FoldersAndTheirFallback)
{
    const fs::path one = scratch("one"), two = scratch("two");
    // This folder is never created, so it stands for a path that does not exist.
    const std::string missing = (dir / "gone").string();
    struct Case {
        const char* what;
        bool use1;
        std::string path;
        bool use2;
        std::string path2;
        std::vector<fs::path> expected;
    } cases[] = {
        {"both folders: two copies", true, one.string(), true, two.string(), {one, two}},
        {"first missing", true, missing, true, two.string(), {two}},
        {"both missing: the database directory", true, missing, true, missing + "2", {dir}},
        {"none ticked", false, one.string(), false, two.string(), {dir}},
        {"blank ticked", true, "   ", false, "", {dir}},
        {"spaces around", true, "  " + one.string() + " ", false, "", {one}},
    };
    // Each case runs on its own later day, so the daily backup is due every time.
    int d = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pure folder choice is checked first, by count only. Order and paths are checked
        // through the real backup below.
        EXPECT_EQ(autoBackupFolders(c.use1, c.path, c.use2, c.path2, dir.string()).size(), c.expected.size());

        // The same through the record and a real backup.
        db.rollback();
        {
            queltCursor<BackupRecord> r(&db, dbCursorForUpdate);
            r.removeAll();
        }
        ensureBackupRecord(db, midnight(1));
        db.commit();
        // The strings outlive the settings call, which stores only their c_str pointers in the
        // record.
        const std::string p1 = *toBig5(c.path), p2 = *toBig5(c.path2);
        settings([&](BackupRecord& r) {
            r.backupPath = c.use1;
            r.path = p1.c_str();
            r.backupPath2 = c.use2;
            r.path2 = p2.c_str();
        });
        AutoBackupOutcome o = autoBackupOnStart(db, day(d++));
        db.commit();
        ASSERT_EQ(o.written.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Archives come back in the order of the chosen folders, each named for slot 0 of a
            // fresh record.
            EXPECT_EQ(fs::path(o.written[i]), c.expected[i] / "Brakmoor0.qlb");
            EXPECT_TRUE(fs::exists(o.written[i]));
        }
        for (const fs::path& f : {one, two, dir}) {
            if (std::find(c.expected.begin(), c.expected.end(), f) == c.expected.end()) {
                EXPECT_FALSE(fs::exists(f / "Brakmoor0.qlb")) << f;
            }
        }
        // The archives are removed so the next case's absence checks start clean.
        for (const fs::path& f : {one, two, dir}) fs::remove(f / "Brakmoor0.qlb");
    }
}

TEST_F(ScheduleTest, AFailedAutomaticBackupIsReported)
{
    ensureBackupRecord(db, midnight(1));
    db.commit();
    const fs::path locked = scratch("locked");
    const std::string p = *toBig5(locked.string());
    settings([&](BackupRecord& r) {
        r.backupPath = true;
        r.path = p.c_str();
    });
    // A folder in the archive's place: the archive cannot be renamed there.
    fs::create_directory(locked / "Brakmoor0.qlb");
    AutoBackupOutcome o = autoBackupOnStart(db, day(2));
    db.commit();
    EXPECT_TRUE(o.ran);
    EXPECT_TRUE(o.written.empty());
    ASSERT_EQ(o.failed.size(), 1u);
    EXPECT_EQ(fs::path(o.failed[0]), locked / "Brakmoor0.qlb");
    EXPECT_FALSE(o.error.empty());
    // Only the blocking directory remains, so the failed write cleaned up after itself.
    EXPECT_EQ(listing(locked), std::set<std::string>{"Brakmoor0.qlb"}) << "no temporary file is left";
}

TEST(BackupDefaults, ThreeSlotsInADbFolderElseSeven)
{
    // A trailing slash still counts as a folder named db, while a name that only starts with db,
    // such as dbx, gets 7 slots.
    EXPECT_EQ(defaultSlotCount("/srv/payroll/db"), 3);
    EXPECT_EQ(defaultSlotCount("/srv/payroll/db/"), 3);
    EXPECT_EQ(defaultSlotCount("/srv/payroll"), 7);
    EXPECT_EQ(defaultSlotCount("/srv/dbx"), 7);
}
