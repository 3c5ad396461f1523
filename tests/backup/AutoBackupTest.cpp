// The automatic backups as the main window runs them: at start-up after the
// start-up commit, and at every closing whatever the answer.
#include "AutoBackup.h"
#include "BackupTestSupport.h"
#include "Big5Text.h"
#include "OwnerCompany.h"
#include "TMainForm.h"
#include "check.h"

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
