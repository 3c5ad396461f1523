// The automatic backups as the main window runs them: at start-up after the
// start-up commit, and at every closing whatever the answer.
#include "AutoBackup.h"
#include "BackupTestSupport.h"
#include "Big5Text.h"
#include "OwnerCompany.h"
#include "TMainForm.h"
#include "check.h"
#include "child_process.h"

#include <cstring>
#include <optional>

#include <QtTest/QTest>

#include "ModalDriver.h"
#include "QtTestApp.h"
#include "commonDialogs.h"

using namespace backup_test;

namespace {

class AutoBackupWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameTables();
        folder = scratch("auto");
        previous = fs::current_path();
        fs::current_path(folder);
        seam.emplace();
    }
    void TearDown() override
    {
        stop();
        seam.reset();
        fs::current_path(previous);
    }
    int start()
    {
        db = std::make_unique<queltDatabase>(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
        form = std::make_unique<TMainForm>(*db, hooks);
        form->show();
        return form->FormShow();
    }
    void stop()
    {
        hooks.waitForBackup(form.get());
        form.reset();
        if (db && db->isOpen()) {
            db->rollback();
            EXPECT_EQ(checkDatabase(*db), std::vector<std::string>{});
            db->close();
        }
        db.reset();
    }
    // Changes the backup settings of the running program and commits.
    void settings(const std::function<void(BackupRecord&)>& change)
    {
        queltCursor<BackupRecord> r(db.get(), dbCursorForUpdate);
        ASSERT_GT(r.select(), 0);
        change(*r.get());
        r.update();
        db->commit();
    }
    std::set<std::string> archives()
    {
        std::set<std::string> found;
        for (const std::string& f : listing(folder))
            if (f.size() > 4 && f.compare(f.size() - 4, 4, ".qlb") == 0) found.insert(f);
        return found;
    }

    fs::path folder, previous;
    std::optional<DialogSeam> seam;
    AutoBackupHooks hooks;
    std::unique_ptr<queltDatabase> db;
    std::unique_ptr<TMainForm> form;
};

}  // namespace

TEST_F(AutoBackupWindow, StartAndClosingBackupsOfTheProgram)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(archives().empty()) << "no daily backup on the very first start";
    settings([](BackupRecord& r) { r.everytime = true; });

    // Closing, answered no: the window stays, the closing backup is made.
    seam->answerYesNo(false);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(archives(), (std::set<std::string>{"Brakmoor0T.qlb"}));
    seam->answerYesNo(true);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(archives(), (std::set<std::string>{"Brakmoor0T.qlb", "Brakmoor1T.qlb"}));
    stop();

    // A start on the same day makes no daily backup.
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(archives().size(), 2u);
    // The last daily backup was yesterday: this start makes one.
    settings([](BackupRecord& r) { r.lastBackupDate = dbDateTime(dbDateTime::today().stamp - 86400); });
    stop();
    ASSERT_EQ(start(), 0);
    // The daily backup runs beside the usable main window; closing waits for it.
    hooks.waitForBackup(form.get());
    EXPECT_FALSE(hooks.backupRunning());
    EXPECT_EQ(archives(), (std::set<std::string>{"Brakmoor0T.qlb", "Brakmoor1T.qlb", "Brakmoor2.qlb"}));
    EXPECT_TRUE(seam->messages().isEmpty()) << seam->messages().join(QLatin1Char('|')).toStdString();

    // What the start-up committed is in the archive.
    stop();
    const fs::path into = scratch("into");
    writeFile(into / "Brakmoor.mem", "");
    ASSERT_TRUE(restoreDatabase((folder / "Brakmoor2.qlb").string(), (into / "Brakmoor.mem").string(), {}));
}

TEST_F(AutoBackupWindow, AFailedClosingBackupIsToldBeforeTheProgramEnds)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    const fs::path locked = scratch("locked");
    const std::string path = *toBig5(locked.string());
    settings([&](BackupRecord& r) {
        r.everytime = true;
        r.backupPath = true;
        r.path = path.c_str();
    });
    // A folder in the archive's place: the archive cannot be renamed there.
    fs::create_directory(locked / "Brakmoor0T.qlb");
    seam->answerYesNo(true);
    form->close();
    ASSERT_EQ(seam->messages().size(), 1);
    EXPECT_TRUE(seam->messages()[0].startsWith(
        QStringLiteral("自動備份失敗: %1.\n不能寫入備份檔").arg(QString::fromStdString((locked / "Brakmoor0T.qlb").string()))))
        << seam->messages()[0].toStdString();
    EXPECT_EQ(listing(locked), std::set<std::string>{"Brakmoor0T.qlb"});
}

TEST_F(AutoBackupWindow, ADamagedDatabaseIsToldAndNoGoodSlotIsReplaced)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    addCompanies(*db, 50);
    const auto yesterday = [](BackupRecord& r) {
        r.lastBackupDate = dbDateTime(dbDateTime::today().stamp - 86400);
        r.totalBackup = 1;  // every daily backup goes to the one slot
        r.lastBackup = 0;
    };
    settings(yesterday);
    hooks.autoBackupOnStart(form.get(), *db);
    hooks.waitForBackup(form.get());
    ASSERT_EQ(archives(), std::set<std::string>{"Brakmoor0.qlb"});
    const std::string good = readFile(folder / "Brakmoor0.qlb");

    // The next day the file is damaged under the store (a stray write).
    settings(yesterday);
    oid_t id;
    {
        queltCursor<Company> c(db.get());
        ASSERT_GT(c.select(), 0);
        id = c.getOid();
    }
    db->commit();
    dbRecord* row = db->getRow(id);
    const oid_t next = row->next;
    row->next = 0x00fffff0;
    const std::vector<std::string> faults = checkDatabase(*db);
    ASSERT_FALSE(faults.empty());
    hooks.autoBackupOnStart(form.get(), *db);
    hooks.waitForBackup(form.get());
    row->next = next;  // mended, so that the fixture's own check passes

    EXPECT_TRUE(readFile(folder / "Brakmoor0.qlb") == good) << "the good slot was replaced";
    EXPECT_EQ(archives(), std::set<std::string>{"Brakmoor0.qlb"});
    ASSERT_EQ(seam->messages().size(), 1);
    const QString told = seam->messages()[0];
    EXPECT_TRUE(told.contains(QStringLiteral("資料庫檢查發現損壞, 這次沒有備份, 舊的備份檔沒有被取代.")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(faults.front()))) << "the check's own words";
    EXPECT_TRUE(told.contains(QStringLiteral("執行修復"))) << "what to do";
}

TEST_F(AutoBackupWindow, WhatAKilledBackupLeftIsGoneAfterTheNextStart)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    stop();
    // A backup killed with its archive written but not yet named.
    ChildProcess child([&](int) {
        queltDatabase d;
        if (!openIn(d, folder)) return 10;
        archiveFaultHook = [](const char* point) {
            if (std::strcmp(point, "volumes.written") == 0) ::_exit(0);
        };
        backupDatabase(d, (folder / "Brakmoor2.qlb").string(), archiveNoLimit, {});
        return 11;
    });
    const int status = child.wait(60000);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // And a restore killed while it wrote the database's replacement.
    writeFile(folder / "Brakmoor.mem.tmp.Ab12Cd", std::string(100000, 'x'));
    writeFile(folder / "notes.tmp.Ab12Cd", "not ours");
    size_t leftovers = 0;
    for (const std::string& f : listing(folder)) leftovers += f.find(".tmp.") != std::string::npos;
    ASSERT_EQ(leftovers, 3u);

    ASSERT_EQ(start(), 0);
    std::set<std::string> left;
    for (const std::string& f : listing(folder))
        if (f.find(".tmp.") != std::string::npos) left.insert(f);
    EXPECT_EQ(left, std::set<std::string>{"notes.tmp.Ab12Cd"});
}

// The demo writer's database has no backup settings: the first start gives
// it a new database's, so that its daily backup runs from the next day on.
TEST_F(AutoBackupWindow, ADatabaseWithoutBackupSettingsGetsThemAtStart)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    {
        queltCursor<BackupRecord> r(db.get(), dbCursorForUpdate);
        ASSERT_GT(r.select(), 0);
        r.removeAllSelected();
    }
    db->commit();
    stop();
    ASSERT_EQ(start(), 0);
    queltCursor<BackupRecord> r(db.get());
    ASSERT_EQ(r.select(), 1);
    EXPECT_TRUE(r->everyday);
    EXPECT_EQ(r->lastBackupDate.stamp, dbDateTime::today().stamp);
    EXPECT_EQ(r->totalBackup, defaultSlotCount(folder.string()));
    db->commit();
}
