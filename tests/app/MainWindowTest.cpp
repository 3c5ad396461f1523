// The main window on real windows, headless: start-up in a data folder (new
// database, refusals, the renewal question), the twelve commands with their
// keys and buttons, who commits after a command's window, and the closing
// question. The common dialogs answer through the DialogSeam; the test
// windows behind the commands are real modal dialogs driven by key presses.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "BackupHooks.h"
#include "Big5Text.h"
#include "FormBase.h"
#include "Housekeeping.h"
#include "MainCommands.h"
#include "ModalDriver.h"
#include "OwnerCompany.h"
#include "QtTestApp.h"
#include "Schema.h"
#include "TMainForm.h"
#include "THelpForm.h"
#include "check.h"
#include "commonDialogs.h"
#include "help.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

const QString companyPrompt = QStringLiteral("請輸入本公司名稱:");
const QString closeQuestion = QStringLiteral("關閉系統?");

// Counts the backup hooks' calls; at the start-up one, tells whether the
// start-up had been committed (a rollback there keeps the first records).
class CountingBackup : public BackupHooks {
public:
    void autoBackupOnStart(QWidget*, queltDatabase& db) override
    {
        starts++;
        db.rollback();
        committedBeforeStartBackup = hasConfig(db);
        db.rollback();  // ends the read, as the program leaves the store idle
    }
    void autoBackupOnExit(QWidget*, queltDatabase&) override { exits++; }

    int starts = 0, exits = 0;
    bool committedBeforeStartBackup = false;
};

QList<THelpForm*> helpWindows()
{
    QList<THelpForm*> found;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<THelpForm*>(w); f && f->isVisible())
            found << f;
    return found;
}

struct Command {
    Qt::Key key;
    const char* action;
    const char* button;
    const char* caption;
};
const Command commands[] = {
    {Qt::Key_F1, "helpAction", "helpButton", "說明 F1"},
    {Qt::Key_F2, "workerAction", "BitBtn2", "工人 F2"},
    {Qt::Key_F3, "workAction", "outButton", "上班 F3"},
    {Qt::Key_F4, "workSalaryAction", "workerSalary", "上班出糧 F4"},
    {Qt::Key_F5, "sourceWorkerAction", "BitBtn7", "判工 F5"},
    {Qt::Key_F6, "outSourceAction", "BitBtn8", "外判 F6"},
    {Qt::Key_F7, "outSourceSalaryAction", "sourceSalary", "外判出糧 F7"},
    {Qt::Key_F8, "placeAction", "BitBtn4", "地盤 F8"},
    {Qt::Key_F9, "settingAction", "settingButton", "設定 F9"},
    {Qt::Key_F10, "reportAction", "reportButton", "報表 F10"},
    {Qt::Key_F11, "backupAction", "backupButton", "資料庫備份 F11"},
    {Qt::Key_F12, "exitButton", "closeButton", "離開 F12"},
};

// Each test starts the program's window in a new empty data folder, which is
// the current directory (the database directory) for the test's length.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameTables();
        folder = newDataFolder("main");
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        savedCommands = commandWindows();
        seam.emplace();
    }
    void TearDown() override
    {
        for (THelpForm* f : helpWindows())
            delete f;
        stop();
        seam.reset();
        commandWindows() = savedCommands;
        queltDatabase::fileSystemProbe = &queltDatabase::isNetworkFileSystem;
        setHelpDirectory(QString());
        std::filesystem::current_path(previousDirectory);
    }

    // A start of the program in the data folder, as main() does it.
    int start()
    {
        db = std::make_unique<queltDatabase>(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
        backup = std::make_unique<CountingBackup>();
        form = std::make_unique<TMainForm>(*db, *backup);
        form->show();
        return form->FormShow();
    }
    // The end of a run (the store keeps what was committed).
    void stop()
    {
        form.reset();
        if (db && db->isOpen()) {
            db->rollback();
            EXPECT_EQ(checkDatabase(*db), std::vector<std::string>{});
            db->close();
        }
        db.reset();
    }
    // A started database of version 7 named 新輝, closed again.
    void prepareDatabase()
    {
        seam->answerInput(QStringLiteral("新輝"));
        ASSERT_EQ(start(), 0);
        stop();
        ASSERT_EQ(start(), 0);
        seam->clear();
    }
    void addSiteAndWorker(bool site, bool worker)
    {
        if (site) {
            queltCursor<Place> places(db.get(), dbCursorForUpdate);
            Place p;
            p.name = "A";
            places.insert(p);
        }
        if (worker) {
            queltCursor<Worker> workers(db.get(), dbCursorForUpdate);
            Worker w;
            w.hkid = "A123456(7)";
            w.enterDate = dbDateTime(2020, 1, 1);
            w.employDate = dbDateTime(2020, 1, 1);
            w.holidayDate = dbDateTime(2099, 1, 1);
            w.leaveDate = dbDateTime(0);
            workers.insert(w);
        }
        db->commit();
    }
    void activate()
    {
        ASSERT_TRUE(modal_driver::activate(form.get()));
    }
    void press(Qt::Key key)
    {
        activate();
        QTest::keyClick(form.get(), key);
    }
    QPushButton* button(const char* name)
    {
        return form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name)
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Puts a test window behind every command that opens one: it records
    // its action, runs `body`, then shows a real modal dialog on which the
    // user presses every function key (and the main window's too) before
    // closing it with Esc; it returns `result`.
    void installTestWindows(int result = mrCancel, std::function<void(queltDatabase&)> body = {})
    {
        for (CommandWindow& entry : commandWindows()) {
            const std::string name = entry.action;
            entry.open = [this, name, result, body](QWidget* owner, queltDatabase& database) {
                opened.push_back(name);
                if (body)
                    body(database);
                FormBase window(owner, QStringLiteral("測試視窗"), 300, 200);
                window.cancelAction("NoAction", QStringLiteral("關閉 Esc"));
                whenModal([this](QDialog* d) {
                    for (const Command& c : commands) {
                        QTest::keyClick(d, c.key);
                        QTest::keyClick(form.get(), c.key);
                        if (!d->isVisible())
                            return;
                    }
                    QTest::keyClick(d, Qt::Key_Escape);
                });
                window.exec();
                return result;
            };
        }
    }

    std::filesystem::path folder, previousDirectory;
    std::vector<CommandWindow> savedCommands;
    std::optional<DialogSeam> seam;
    std::unique_ptr<queltDatabase> db;
    std::unique_ptr<CountingBackup> backup;
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> opened;
};

TEST_F(MainWindow, FirstStartInAnEmptyFolderCreatesAndCommitsTheFirstRecords)
{
    seam->answerInput(QStringLiteral("新輝油漆工程有限公司"));
    ASSERT_EQ(start(), 0);

    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Brakmoor.mem"));
    EXPECT_EQ(seam->prompts(), QStringList{companyPrompt});
    // No worker yet: the renewal asks nothing; nothing went wrong.
    EXPECT_EQ(seam->questions(), QStringList{});
    EXPECT_EQ(seam->messages(), QStringList{});
    EXPECT_EQ(form->companyName->text(), QStringLiteral("新輝油漆工程有限公司"));
    // Help topic 0 opens on a new database.
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(helpWindows()[0]->pagePath().endsWith(QStringLiteral("topic0.htm")));
    // Committed before the start-up backup, which runs once.
    EXPECT_EQ(backup->starts, 1);
    EXPECT_TRUE(backup->committedBeforeStartBackup);
    EXPECT_EQ(backup->exits, 0);

    db->rollback();
    {
        queltCursor<Config> config(db.get());
        ASSERT_EQ(config.select(), 1);
        EXPECT_EQ(config->version, currentSchemaVersion);
        queltCursor<Setting> setting(db.get());
        EXPECT_EQ(setting.select(), 1);
        queltCursor<Punishment> charges(db.get());
        EXPECT_EQ(charges.select(), 8);
    }
    EXPECT_EQ(ownerCompanyName(*db), QStringLiteral("新輝油漆工程有限公司"));

    // The next start asks nothing and shows the stored name.
    stop();
    for (THelpForm* f : helpWindows())
        delete f;
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(seam->prompts(), QStringList{companyPrompt});
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_EQ(form->companyName->text(), QStringLiteral("新輝油漆工程有限公司"));
    queltCursor<Config> config(db.get());
    ASSERT_EQ(config.select(), 1);
    EXPECT_EQ(config->version, currentSchemaVersion);
}

// Leave days typed on the first day survive the next start (the new
// database used to be upgraded then, which made 7 days 11 and 0 days 7 and
// rewrote the leave table).
TEST_F(MainWindow, LeaveTypedOnTheFirstDayIsKeptAtTheNextStart)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    const dbDateTime today = dbDateTime::today();
    const dbDateTime nextYear(today.year() + 1, today.month(), std::min(today.day(), 28));
    {
        queltCursor<Worker> workers(db.get(), dbCursorForUpdate);
        for (auto [hkid, years, days] : {std::tuple{"FIVE", 5, 7}, std::tuple{"TWO", 2, 0}}) {
            Worker w;
            w.hkid = hkid;
            w.enterDate = w.employDate = daysBefore(today, years * 365 + 10);
            w.holidayDate = nextYear;
            w.leaveDate = dbDateTime(0);
            w.holiday = float(days);
            workers.insert(w);
        }
        queltCursor<Setting> setting(db.get(), dbCursorForUpdate);
        ASSERT_EQ(setting.select(), 1);
        setting->year1 = 5;
        setting->year10 = 20;
        setting.update();
        db->commit();
    }
    stop();
    for (THelpForm* f : helpWindows())
        delete f;

    seam->clear();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(seam->questions(), QStringList{});
    db->rollback();
    std::map<std::string, float> days;
    {
        queltCursor<Worker> workers(db.get());
        ASSERT_EQ(workers.select(), 2);
        do days[workers->hkid] = workers->holiday;
        while (workers.next());
    }
    EXPECT_EQ(days, (std::map<std::string, float>{{"FIVE", 7}, {"TWO", 0}}));
    queltCursor<Setting> setting(db.get());
    ASSERT_EQ(setting.select(), 1);
    EXPECT_EQ(std::vector<int>({setting->year1, setting->year2, setting->year3, setting->year9, setting->year10}),
              std::vector<int>({5, 7, 8, 14, 20}));
}

// Closing the main window ends the program even while the help window that
// the first start opened is still open (the program used to run on hidden,
// holding the database, so that the next start was refused).
TEST_F(MainWindow, ClosingEndsTheProgramWhileHelpIsOpen)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(helpWindows().size(), 1);
    seam->answerYesNo(true);
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    // Bounds the run only: a program that does not end fails with 99.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(seam->questions(), QStringList{closeQuestion});
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_FALSE(form->isVisible());
}

// F1 shows its topic in the one help window, however often it is pressed.
TEST_F(MainWindow, HelpKeyReusesOneHelpWindow)
{
    prepareDatabase();
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_F1);
        QTest::mouseClick(button("helpButton"), Qt::LeftButton);
    }
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(helpWindows()[0]->pagePath().endsWith(QStringLiteral("topic0.htm")));
}

// An error that escapes the start-up is told in Chinese with what to do,
// not as the store's English text; the program ends with code 3. Here the
// leave renewal meets a database without its Setting record.
TEST_F(MainWindow, ErrorEscapingStartUpIsToldInChinese)
{
    {
        queltDatabase damaged;
        ASSERT_TRUE(damaged.open("Brakmoor", (folder / "Brakmoor.mem").c_str()));
        queltCursor<Config> config(&damaged, dbCursorForUpdate);
        Config c;
        c.version = currentSchemaVersion;
        config.insert(c);
        queltCursor<Worker> workers(&damaged, dbCursorForUpdate);
        Worker w;
        w.hkid = "A";
        w.enterDate = w.employDate = dbDateTime(2015, 1, 1);
        w.holidayDate = dbDateTime(2020, 3, 10);
        w.leaveDate = dbDateTime(0);
        workers.insert(w);
        damaged.commit();
        damaged.close();
    }
    ProgramRun program(folder, QStringLiteral("text:新輝;yes"));
    EXPECT_EQ(program.exitCode(), 3) << program.errors.toStdString();
    const qsizetype at = program.errors.indexOf(QStringLiteral("message: "));
    ASSERT_GE(at, 0) << program.errors.toStdString();
    // The message and its advice, over two lines.
    const QString message = program.errors.mid(at);
    EXPECT_TRUE(message.startsWith(QStringLiteral("message: 資料庫已損壞"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("brakmoor-db check"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("從最近的備份還原資料庫"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("consistency"))) << message.toStdString();
    EXPECT_FALSE(program.errors.contains(QStringLiteral("brakmoor: started")));
}

// The name is asked for at every start until one is given; a name the
// stored encoding cannot hold is refused with the character named and asked
// again.
TEST_F(MainWindow, CompanyNameAskedUntilGiven)
{
    seam->cancelInput();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(form->companyName->text(), QString());
    stop();

    seam->clear();
    seam->answerInput(QStringLiteral("新辉"));  // 辉: simplified, no Big5 form
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(seam->prompts(), QStringList({companyPrompt, companyPrompt}));
    ASSERT_EQ(seam->messages().size(), 1);
    EXPECT_TRUE(seam->messages()[0].contains(QStringLiteral("辉"))) << seam->messages()[0].toStdString();
    EXPECT_EQ(form->companyName->text(), QStringLiteral("新輝"));
    stop();

    seam->clear();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(seam->prompts(), QStringList{});
}

TEST_F(MainWindow, NetworkFolderIsRefusedAndNothingIsCreated)
{
    queltDatabase::fileSystemProbe = [](const std::string&) { return true; };
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("資料庫開啟錯誤.")});
    EXPECT_EQ(seam->prompts(), QStringList{});
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(backup->starts, 0);
    EXPECT_TRUE(folderIsEmpty(folder));
}

// A second copy of the program, a real process in the same folder, is
// refused; this one goes on working.
TEST_F(MainWindow, SecondInstanceIsRefusedWhileTheFirstWorksOn)
{
    seam->answerInput(QStringLiteral("新輝"));
    ASSERT_EQ(start(), 0);

    ProgramRun second(folder, QStringLiteral("1"));
    EXPECT_EQ(second.exitCode(), 1) << second.errors.toStdString();
    EXPECT_TRUE(second.errors.contains(QStringLiteral("message: 資料庫不能同時開啟.\n"))) << second.errors.toStdString();
    EXPECT_FALSE(second.errors.contains(QStringLiteral("brakmoor: started")));

    // Refused at once even while this copy holds a transaction open (it
    // used to wait for it silently).
    ASSERT_TRUE(setOwnerCompanyName(*db, QStringLiteral("新輝一")));
    ProgramRun third(folder, QStringLiteral("1"));
    EXPECT_EQ(third.exitCode(), 1) << third.errors.toStdString();
    EXPECT_TRUE(third.errors.contains(QStringLiteral("message: 資料庫不能同時開啟.\n"))) << third.errors.toStdString();
    db->rollback();

    EXPECT_EQ(db->getUserCount(), 1);
    ASSERT_TRUE(setOwnerCompanyName(*db, QStringLiteral("新輝二")));
    db->commit();
    EXPECT_EQ(ownerCompanyName(*db), QStringLiteral("新輝二"));
    installTestWindows();
    press(Qt::Key_F2);
    EXPECT_EQ(opened, std::vector<std::string>{"workerAction"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindow, EachKeyAndButtonRunsItsCommandOnce)
{
    prepareDatabase();
    addSiteAndWorker(true, true);
    installTestWindows();

    for (const Command& c : commands) {
        SCOPED_TRACE(c.action);
        QAction* a = action(c.action);
        QPushButton* b = button(c.button);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->shortcut(), QKeySequence(c.key));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));

        for (const char* how : {"key", "button"}) {
            SCOPED_TRACE(how);
            opened.clear();
            seam->clear();
            const qsizetype helpBefore = helpWindows().size();
            if (c.key == Qt::Key_F12)
                seam->answerYesNo(false);
            if (std::string(how) == "key")
                press(c.key);
            else
                QTest::mouseClick(b, Qt::LeftButton);

            const bool opensWindow = findCommandWindow(c.action) != nullptr;
            EXPECT_EQ(opened, opensWindow ? std::vector<std::string>{c.action} : std::vector<std::string>{});
            EXPECT_EQ(helpWindows().size(), c.key == Qt::Key_F1 ? 1 : helpBefore);
            EXPECT_EQ(seam->questions(), c.key == Qt::Key_F12 ? QStringList{closeQuestion} : QStringList{});
            EXPECT_EQ(seam->messages(), QStringList{});
            EXPECT_EQ(seam->unanswered(), 0);
            EXPECT_TRUE(form->isVisible());
        }
    }

    // A key held down repeats: the repeats run nothing.
    opened.clear();
    activate();
    QTest::simulateEvent(form.get(), true, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(form.get(), false, Qt::Key_F2, Qt::NoModifier, QString(), true);
    EXPECT_EQ(opened, std::vector<std::string>{});
}

TEST_F(MainWindow, WorkSheetNeedsASiteAndAWorker)
{
    prepareDatabase();
    installTestWindows();
    press(Qt::Key_F3);
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("請先加入地盤.")});

    addSiteAndWorker(true, false);
    seam->clear();
    press(Qt::Key_F3);
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("請先加入工人.")});
    EXPECT_EQ(opened, std::vector<std::string>{});

    addSiteAndWorker(false, true);
    seam->clear();
    press(Qt::Key_F3);
    EXPECT_EQ(seam->messages(), QStringList{});
    EXPECT_EQ(opened, std::vector<std::string>{"workAction"});
}

TEST_F(MainWindow, CommandWithoutItsWindowSaysSo)
{
    prepareDatabase();
    findCommandWindow("placeAction")->open = {};
    press(Qt::Key_F8);
    EXPECT_EQ(seam->messages(), QStringList{QStringLiteral("無法使用這功能.")});
    EXPECT_TRUE(form->isEnabled());
}

// The work sheet, the outsourced jobs and the settings are committed by the
// main window on OK and rolled back otherwise; after the other windows it
// does neither.
TEST_F(MainWindow, MainWindowEndsTheTransactionOfThreeCommands)
{
    prepareDatabase();
    addSiteAndWorker(true, true);
    struct Case {
        Qt::Key key;
        int result;
        bool kept;
    };
    const Case cases[] = {
        {Qt::Key_F9, mrOK, true},     {Qt::Key_F9, mrCancel, false}, {Qt::Key_F3, mrOK, true},
        {Qt::Key_F3, mrCancel, false}, {Qt::Key_F6, mrOK, true},     {Qt::Key_F6, mrCancel, false},
        {Qt::Key_F2, mrOK, false},    {Qt::Key_F10, mrOK, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("公司%1").arg(++serial);
        SCOPED_TRACE(name.toStdString());
        installTestWindows(c.result, [name](queltDatabase& database) { setOwnerCompanyName(database, name); });
        press(c.key);
        // What the main window did not commit is dropped here.
        db->rollback();
        EXPECT_EQ(ownerCompanyName(*db) == name, c.kept);
        if (c.kept) {
            EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("companyName"))->text(), name);
        }
        // Put back a committed name for the next case.
        setOwnerCompanyName(*db, QStringLiteral("新輝"));
        db->commit();
    }
}

TEST_F(MainWindow, AnsweringNoToTheClosingQuestionKeepsTheWindowOpenAndEnabled)
{
    prepareDatabase();
    seam->answerYesNo(false);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(seam->questions(), QStringList{closeQuestion});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    for (QAction* a : form->ActionList1)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // The closing backup runs whatever the answer.
    EXPECT_EQ(backup->exits, 1);

    // Still working: a command runs.
    installTestWindows();
    press(Qt::Key_F2);
    EXPECT_EQ(opened, std::vector<std::string>{"workerAction"});

    seam->answerYesNo(true);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    for (QAction* a : form->ActionList1)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(backup->exits, 2);
}

// The renewal question at start-up: no changes nothing and is asked again at
// the next start; yes renews and is committed.
TEST_F(MainWindow, LeaveRenewalAskedAtStartUp)
{
    prepareDatabase();
    {
        queltCursor<Worker> workers(db.get(), dbCursorForUpdate);
        for (const char* hkid : {"A", "B", "LEFT"}) {
            Worker w;
            w.hkid = hkid;
            w.enterDate = w.employDate = dbDateTime(2015, 1, 1);
            w.holidayDate = dbDateTime(2020, 3, 10);
            w.leaveDate = std::string(hkid) == "LEFT" ? dbDateTime(2021, 1, 1) : dbDateTime(0);
            w.holiday = 2;
            workers.insert(w);
        }
        db->commit();
    }
    auto renewed = [this] {
        int n = 0;
        queltCursor<Worker> workers(db.get());
        if (workers.select() > 0) {
            do n += std::string(workers->hkid) != "LEFT" &&
                    workers->holidayDate.year() == dbDateTime::today().year() + 1 && workers->holiday == 14;
            while (workers.next());
        }
        return n;
    };
    const QString question = QStringLiteral("2個工人過了假期到期日, 自動加入假期嗎?");

    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "yes" : "no");
        stop();
        seam->clear();
        seam->answerYesNo(answer);
        ASSERT_EQ(start(), 0);
        EXPECT_EQ(seam->questions(), QStringList{question});
        db->rollback();
        EXPECT_EQ(renewed(), answer ? 2 : 0);
    }
}

}  // namespace
