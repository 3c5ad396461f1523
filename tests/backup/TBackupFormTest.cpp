// The backup window driven as the user drives it: the closing checks, the
// manual backup and restore through the real file dialogs, the folder
// chooser.
#include "BackupArchive.h"
#include "BackupTestSupport.h"
#include "Big5Text.h"
#include "OwnerCompany.h"
#include "check.h"

#include "TBackupForm.h"
#include "TFolderSelectForm.h"

#include <cstring>
#include <optional>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include "ModalDriver.h"
#include "QtTestApp.h"
#include "commonDialogs.h"

using namespace backup_test;

namespace {

class BackupWindow : public ::testing::Test {
protected:
    // Each test starts with 500 companies and a snapshot of them to compare against later. Process
    // exit is replaced so that a restore records its exit code instead of ending the test run.
    void SetUp() override
    {
        folder = scratch("win");
        ASSERT_TRUE(openIn(db, folder));
        addCompanies(db, 500);
        expected = companies(db);
        dbFile = (folder / "Brakmoor.mem").string();
        seam.emplace();
        // Both static hooks are saved here and restored in TearDown, because tests overwrite them.
        savedEnd = TBackupForm::endProcess;
        savedLimit = TBackupForm::volumeLimit;
        TBackupForm::endProcess = [this](int code) { ended = code; };
    }
    void TearDown() override
    {
        // The hooks are restored before the seam and the database go, so later tests see the real
        // behaviour.
        TBackupForm::endProcess = savedEnd;
        TBackupForm::volumeLimit = savedLimit;
        seam.reset();
        if (db.isOpen()) db.close();
    }
    // The window as F11 shows it; `act` runs on it once it is up.
    void openWindow(const std::function<void(TBackupForm&)>& act)
    {
        TBackupForm form(nullptr, db);
        whenModal([&](QDialog*) { act(form); });
        form.exec();
    }
    // The next file dialog gets `file` typed and confirmed.
    static void answerFileDialog(const QString& file)
    {
        // The next modal dialog must be a file dialog. The name is typed into its edit box and
        // accepted directly, which skips the dialog's own event loop.
        whenModal([file](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            // Typed into the file name box, as the user would.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
    }
    // Escape sends the form through its closing checks, which may refuse to close.
    static void close(TBackupForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }

    fs::path folder;
    std::string dbFile;
    queltDatabase db;
    std::vector<std::string> expected;
    std::optional<DialogSeam> seam;
    std::function<void(int)> savedEnd;
    std::function<uint64_t(const QString&)> savedLimit;
    std::optional<int> ended;
};

}  // namespace

TEST_F(BackupWindow, ClosingChecksInTheirOrder)
{
    const QString existing = QString::fromStdString(scratch("there").string());
    const QString other = QString::fromStdString(scratch("there2").string());
    const QString nowhere = QString::fromStdString((folder / "nowhere").string());
    struct Case {
        const char* what;
        std::function<void(TBackupForm&)> set;
        // The cases also fix the order of the checks. Both folders are missing, yet only the first
        // is named. Equal folders with hour 200 report only the folders. Hour 0 reports that
        // closing backups are needed before it reports missing hours. A bad time is reported only
        // once the hour checks pass.
        QString message;  // empty: the window closes
    } cases[] = {
        {"first folder missing", [&](TBackupForm& f) {
             f.backupPath->setChecked(true);
             f.path->setText(nowhere);
             f.backupPath2->setChecked(true);
             f.path2->setText(nowhere + "2");
         }, nowhere + QStringLiteral("資料夾不存在.")},
        {"second folder missing", [&](TBackupForm& f) {
             f.backupPath->setChecked(true);
             f.path->setText(existing);
             f.backupPath2->setChecked(true);
             f.path2->setText(nowhere);
         }, nowhere + QStringLiteral("資料夾不存在.")},
        {"both the same", [&](TBackupForm& f) {
             f.backupPath->setChecked(true);
             f.path->setText(existing);
             f.backupPath2->setChecked(true);
             f.path2->setText(existing);
             f.hour->setText(QStringLiteral("200"));
         }, QStringLiteral("兩個備份位置不能相同.")},
        {"hour too large", [&](TBackupForm& f) { f.hour->setText(QStringLiteral("128")); },
         QStringLiteral("每小時必須小過128.")},
        {"hourly without closing backups", [&](TBackupForm& f) {
             f.everyhour->setChecked(true);
             f.everytime->setChecked(false);
             f.hour->setText(QStringLiteral("0"));
         }, QStringLiteral("如選擇每小時, 必須選擇每次離開")},
        {"hourly with no hours", [&](TBackupForm& f) {
             f.everyhour->setChecked(true);
             f.everytime->setChecked(true);
             f.hour->setText(QStringLiteral("0"));
             f.backupTime->setText(QStringLiteral("1:00"));
         }, QStringLiteral("每小時必須輸入-127.")},
        {"backup time not HH:MM", [&](TBackupForm& f) { f.backupTime->setText(QStringLiteral("1:00")); },
         QStringLiteral("備份時間必須是HH:MM")},
        {"unticked missing folders do not matter", [&](TBackupForm& f) {
             f.path->setText(nowhere);
             f.path2->setText(nowhere);
         }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seam->clear();
        bool stayedOpen = false;
        openWindow([&](TBackupForm& f) {
            c.set(f);
            close(f);
            // A refused close leaves the form visible, and that is how the refusal is detected.
            stayedOpen = f.isVisible();
            if (stayedOpen) {
                // Put right, the window closes.
                f.backupPath->setChecked(false);
                f.backupPath2->setChecked(false);
                f.everyhour->setChecked(false);
                f.hour->setText(QStringLiteral("1"));
                f.backupTime->setText(QStringLiteral("00:00"));
                close(f);
            }
        });
        EXPECT_EQ(stayedOpen, !c.message.isEmpty());
        // A refusal shows exactly one message, and a passing close shows none.
        EXPECT_EQ(seam->messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

TEST_F(BackupWindow, SettingsAreKeptWhenTheWindowCloses)
{
    const QString one = QString::fromStdString(scratch("one").string());
    openWindow([&](TBackupForm& f) {
        // These are the defaults of a new record. The folder is not named db, so 7 copies are
        // kept, and the kept count follows the spin box.
        EXPECT_TRUE(f.everyday->isChecked());
        EXPECT_EQ(f.totalBackup->value(), 7);
        EXPECT_EQ(f.remainEdit->text(), QStringLiteral("7"));
        EXPECT_FALSE(f.hourPanel->isVisible());
        EXPECT_FALSE(f.ProgressBar1->isVisible());
        f.everyday->setChecked(false);
        f.everytime->setChecked(true);
        f.totalBackup->setValue(3);
        EXPECT_EQ(f.remainEdit->text(), QStringLiteral("3"));
        f.backupPath->setChecked(true);
        // The surrounding spaces are typed on purpose: the second opening expects the path
        // trimmed.
        f.path->setText(QStringLiteral("  ") + one + QStringLiteral(" "));
        f.backupTime->setText(QStringLiteral("18:30"));
        close(f);
    });
    openWindow([&](TBackupForm& f) {
        EXPECT_FALSE(f.everyday->isChecked());
        EXPECT_TRUE(f.everytime->isChecked());
        EXPECT_EQ(f.totalBackup->value(), 3);
        EXPECT_TRUE(f.backupPath->isChecked());
        EXPECT_EQ(f.path->text(), one);
        EXPECT_EQ(f.backupTime->text(), QStringLiteral("18:30"));
        close(f);
    });
    // None of the settings closes was refused, so no message was shown.
    EXPECT_TRUE(seam->messages().isEmpty());
}

TEST_F(BackupWindow, ManualBackupAsksBeforeReplacingAndRefusesTheDatabaseFile)
{
    const fs::path out = scratch("manual");
    const QString archive = QString::fromStdString((out / "mine.qlb").string());
    openWindow([&](TBackupForm& f) {
        answerFileDialog(archive);
        f.backup->click();
        EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("備份完成.")});
        // The first archive's bytes are kept so that a refused replacement can be told apart from
        // an accepted one.
        const std::string first = readFile(archive.toStdString());

        // The same name again: answered no, the archive stays as it was.
        addCompanies(db, 3, "later");
        db.lock();
        answerFileDialog(archive);
        // The answer is queued before the click, for the replace question the backup will ask.
        seam->answerYesNo(false);
        f.backup->click();
        EXPECT_EQ(seam->questions(), QStringList{archive + QStringLiteral("已存在, 取代它嗎?")});
        EXPECT_TRUE(readFile(archive.toStdString()) == first) << "the file changed";

        answerFileDialog(archive);
        seam->answerYesNo(true);
        f.backup->click();
        EXPECT_TRUE(readFile(archive.toStdString()) != first) << "the file is the same";

        // The database file itself is never overwritten by a backup.
        const std::string dbBytes = readFile(dbFile);
        // The database's own file is chosen as the target, and the test expects a refusal with the
        // file untouched.
        answerFileDialog(QString::fromStdString(dbFile));
        f.backup->click();
        EXPECT_EQ(seam->messages().last(), QStringLiteral("不能備份到資料庫檔案本身."));
        EXPECT_TRUE(readFile(dbFile) == dbBytes) << "the file changed";

        // Cancelled: nothing is written, nothing said.
        const int shown = int(seam->messages().size());
        // Cancelling the file dialog ends the backup without any message.
        whenModal([](QDialog* d) { d->reject(); });
        f.backup->click();
        EXPECT_EQ(seam->messages().size(), shown);
        close(f);
    });
    // Only the one archive is left, with no temporary file beside it.
    EXPECT_EQ(listing(out), std::set<std::string>{"mine.qlb"});
}

TEST_F(BackupWindow, RestoreReplacesTheDatabaseAndEndsTheProgram)
{
    const fs::path out = scratch("restore");
    const std::string archive = (out / "Brakmoor0.qlb").string();
    // The archive is made before 7 more companies are added, so a restore must bring back exactly
    // the snapshot.
    ASSERT_TRUE(backupDatabase(db, archive, archiveNoLimit, {}));
    addCompanies(db, 7, "after the backup");

    // Refused or cancelled: the program goes on.
    openWindow([&](TBackupForm& f) {
        answerFileDialog(QString::fromStdString((out / "none.qlb").string()));
        f.restore->click();
        EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("檔案不存在.")});
        answerFileDialog(QString::fromStdString(archive));
        // Answering no to the replace warning keeps the database open and lets the program
        // continue.
        seam->answerWarning(false);
        f.restore->click();
        EXPECT_EQ(seam->warnings(), QStringList{QStringLiteral("修復會取代現有的資料庫, 確定嗎?")});
        EXPECT_TRUE(db.isOpen());
        close(f);
    });
    EXPECT_FALSE(ended);

    seam->clear();
    openWindow([&](TBackupForm& f) {
        answerFileDialog(QString::fromStdString(archive));
        seam->answerWarning(true);
        f.restore->click();
        // Hiding the dialog ends exec, because the form is not closed through Escape here.
        f.hide();
    });
    // The replaced database is kept beside it, and the message says where.
    std::set<std::string> keptFiles;
    // A successful restore keeps the replaced file beside the database under a name containing
    // before-restore-.
    for (const std::string& f : listing(folder))
        if (f.find(".before-restore-") != std::string::npos) keptFiles.insert(f);
    ASSERT_EQ(keptFiles.size(), 1u);
    const fs::path keptFile = folder / *keptFiles.begin();
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("修復完成. 原來的資料庫保存為 %1. 請重新執行程式.")
                                                .arg(QString::fromStdString(keptFile.string()))});
    // The restore asks the process to end with code 0 and closes the database.
    EXPECT_EQ(ended, 0);
    ASSERT_FALSE(db.isOpen());
    ASSERT_TRUE(openIn(db, folder));
    EXPECT_EQ(companies(db), expected);
    db.close();
    // The kept file is the database as it was, the 7 later companies too.
    const fs::path copy = scratch("kept");
    // The kept file is copied under the database's file name, so it can be opened as a database.
    fs::copy_file(keptFile, copy / "Brakmoor.mem");
    queltDatabase old;
    ASSERT_TRUE(openIn(old, copy));
    EXPECT_EQ(companies(old).size(), expected.size() + 7);
    old.close();
}

TEST_F(BackupWindow, AFailedRestoreKeepsTheDatabaseAndSaysSo)
{
    const fs::path out = scratch("bad");
    // Both entry names climb out of the target folder through a parent-directory step.
    writeZip(out / "escape.qlb", {{"../Brakmoor.mem", "x"}, {"../x", "y"}});
    openWindow([&](TBackupForm& f) {
        answerFileDialog(QString::fromStdString((out / "escape.qlb").string()));
        seam->answerWarning(true);
        f.restore->click();
        f.hide();
    });
    // The database is as it was: the program goes on with it open.
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("修復失敗, 現有資料庫沒有改變.\n備份檔已損壞, 不能修復. 請選擇另一個備份檔.")});
    EXPECT_FALSE(ended);
    ASSERT_TRUE(db.isOpen());
    // The failed restore changed nothing: the check finds no fault and the rows match the
    // snapshot.
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(companies(db), expected);
    // Neither parent folder received the escaping entry.
    EXPECT_FALSE(fs::exists(out.parent_path() / "x"));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "x"));

    // An archive of a newer program's database is refused in its own words.
    std::string newer = readFile(dbFile);
    const int32_t minor = 87;
    // The header's minor version field is overwritten in place, which makes the archive come from
    // a newer version, as the expected message shows.
    std::memcpy(&newer[offsetof(dbHeader, versionMinor)], &minor, 4);
    writeZip(out / "newer.qlb", {{"Brakmoor.mem", newer}});
    seam->clear();
    openWindow([&](TBackupForm& f) {
        answerFileDialog(QString::fromStdString((out / "newer.qlb").string()));
        seam->answerWarning(true);
        f.restore->click();
        EXPECT_TRUE(db.isOpen());
        close(f);
    });
    EXPECT_EQ(seam->messages(),
              QStringList{QStringLiteral("修復失敗, 現有資料庫沒有改變.\n這個備份來自較新的版本, 不能修復.")});
    EXPECT_FALSE(ended);
    EXPECT_EQ(companies(db), expected);
    db.close();
    // After both failed restores the folder holds only the database, with no kept copy or
    // temporary file.
    EXPECT_EQ(listing(folder), std::set<std::string>{"Brakmoor.mem"});
}

TEST_F(BackupWindow, FolderButtonsTakeTheChosenFolder)
{
    const fs::path chosen = scratch("chosen");
    openWindow([&](TBackupForm& f) {
        whenModal([&](QDialog* d) {
            auto* chooser = qobject_cast<TFolderSelectForm*>(d);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("資料"));
            // The chosen folder is confirmed with F4 and lands in the first path box.
            chooser->chooseFolder(QString::fromStdString(chosen.string()));
            QTest::keyClick(d, Qt::Key_F4);
        });
        f.pathButton->click();
        EXPECT_EQ(f.path->text(), QString::fromStdString(chosen.string()));
        whenModal([&](QDialog* d) {
            static_cast<TFolderSelectForm*>(d)->chooseFolder(QStringLiteral("/"));
            // Escape cancels the chooser, so the second path stays empty.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        f.path2Button->click();
        EXPECT_EQ(f.path2->text(), QString());
        close(f);
    });
}

TEST_F(BackupWindow, AManualBackupThatFillsItsDiskAsksForTheNext)
{
    const fs::path out = scratch("disks");
    const QString archive = QString::fromStdString((out / "Brakmoor5.qlb").string());
    // Each volume is limited to 8192 bytes, so 500 companies need several volumes.
    TBackupForm::volumeLimit = [](const QString&) { return uint64_t(8192); };
    openWindow([&](TBackupForm& f) {
        // The user puts in the second disk, then gives up at the third.
        answerFileDialog(archive);
        seam->answerYesNo(true);
        // The queued answers accept disk 2 and refuse disk 3, which stops the backup partway.
        seam->answerYesNo(false);
        f.backup->click();
        EXPECT_EQ(seam->questions().join(QLatin1Char('|')).toStdString(), "請輸入磁碟片#2|請輸入磁碟片#3");
        EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("備份失敗.\n備份已停止, 沒有寫入備份檔.")});
        // A stopped backup removes every volume it had written.
        EXPECT_TRUE(listing(out).empty()) << "nothing of a failed backup stays";

        seam->clear();
        answerFileDialog(archive);
        // The yes answers are more than the volumes this backup needs.
        for (int i = 0; i < 100; ++i) seam->answerYesNo(true);
        f.backup->click();
        EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("備份完成.")});
        EXPECT_GT(seam->questions().size(), 1);
        EXPECT_FALSE(f.ProgressBar1->isVisible());
        seam->clear();
        close(f);
    });
    // A second volume with the .002 ending sits beside the first.
    EXPECT_TRUE(fs::exists(out / "Brakmoor5.002"));
    db.close();
    std::string why;
    // The restore is given only the first volume's path and still rebuilds the full company list.
    ASSERT_TRUE(restoreDatabase(archive.toStdString(), dbFile, {}, &why)) << why;
    ASSERT_TRUE(openIn(db, folder));
    EXPECT_EQ(companies(db), expected);
}

// The checks the window's controls cannot reach by themselves.
TEST(BackupRules, RefusalsBeyondTheControls)
{
    BackupFormValues v;
    // The default values pass the checks.
    EXPECT_FALSE(backupCloseRefusal(v));
    // 128 is the first refused count. The spin box alone cannot enforce this for values set in
    // code.
    v.totalBackup = 128;
    EXPECT_EQ(backupCloseRefusal(v)->message, QStringLiteral("保留數目必須小過128."));
    v.totalBackup = 7;
    v.path = QStringLiteral("/tmp/備份😀");  // an emoji has no Big5 form
    const std::optional<BackupRefusal> r = backupCloseRefusal(v);
    ASSERT_TRUE(r);
    // The refusal points at the path field and quotes the character that cannot be written in
    // Big5.
    EXPECT_EQ(r->focus, BackupField::path);
    EXPECT_TRUE(r->message.contains(QStringLiteral("😀")));
}
