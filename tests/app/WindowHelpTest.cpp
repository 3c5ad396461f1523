// Help in every window: each window the main window's commands open, and
// the child windows that open on their own, shows its page when asked
// (F1, or the 說明 button where F1 runs a report), from the installed help.
#include "WorkerTestSupport.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"

#include "MainCommands.h"
#include "OwnerCompany.h"
#include "TAdjustForm.h"
#include "TAdjustListForm.h"
#include "THelpForm.h"
#include "THurtForm.h"
#include "THurtListForm.h"
#include "TPlaceForm.h"
#include "TSourceForm.h"
#include "TSourceWorkerForm.h"
#include "TWorkerForm.h"
#include "TWorkerReportForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "installedWindows.h"

namespace {

// The owner company's name: SetUp stores it with setOwnerCompanyName, and the child windows that
// take an owner are built with it.
const QString owner = QStringLiteral("東方建築工程有限公司");

}  // namespace

// Declared at global scope, where QString lives, so Google Test finds it by argument-dependent
// lookup and failure messages show QString values as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The page of the help window shown, or empty when none is.
QString shownHelpPage()
{
    QString page;
    // Walks every widget, so if several help windows were visible the last one listed would win;
    // only the file name is kept, so the expected pages do not depend on the help directory.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<THelpForm*>(w); f && f->isVisible())
            page = QFileInfo(f->pagePath()).fileName();
    return page;
}

void closeHelpWindows()
{
    QList<THelpForm*> found;  // first found, then deleted with their children
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<THelpForm*>(w))
            found << f;
    // Deleting the windows rather than hiding them means the next case's shownHelpPage cannot see
    // a page left from an earlier window.
    qDeleteAll(found);
}

// Asks the window in front for help as its user would, notes the page shown
// and the window's caption, and closes both.
struct HelpAsked {
    // The dialog's caption and the file name of the help page it showed; page stays empty when no
    // help window appeared.
    QString title, page;
};
// Runs from the whenModal hook while the dialog sits in exec; byButton clicks the child named
// helpButton, otherwise F1 goes to the dialog.
void askHelp(QDialog* d, bool byButton, HelpAsked& seen)
{
    seen.title = d->windowTitle();
    if (byButton) {
        auto* help = d->findChild<QPushButton*>(QStringLiteral("helpButton"));
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
    } else {
        pressKey(d, Qt::Key_F1);
    }
    seen.page = shownHelpPage();
    closeHelpWindows();
    // Rejecting ends the dialog's exec, which lets the command's open or the test's exec call
    // return.
    d->reject();
}

class WindowHelp : public WorkerDatabase {
protected:
    const char* fileName() const override { return "window-help.mem"; }
    void SetUp() override
    {
        // Called before the base SetUp, as the number-box test does for the settings window, which
        // reads the owner company's name.
        frameTables();
        WorkerDatabase::SetUp();
        setHelpDirectory(QString());  // the installed pages only
        Place p;
        p.name = texts.big5("荃灣廣場");
        p.builder = p.worker = p.manager = texts.big5("");
        // One place row, so windows that list places have something to show.
        queltCursor<Place>(&db, dbCursorForUpdate).insert(p);
        texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 800});
        ASSERT_TRUE(setOwnerCompanyName(db, owner));
        // Committed so that each case's rollback brings the database back to this state.
        db.commit();
        // Fills the table that commandWindows and findCommandWindow read in the first test.
        installCommandWindows();
    }
    void TearDown() override
    {
        // Removes help windows left behind when an assertion ended a case early.
        closeHelpWindows();
        db.rollback();
        WorkerDatabase::TearDown();
    }

    // Collects the messages the windows would show; both tests expect it to stay empty.
    DialogSeam seam;
    WorkerWriter texts{db};
};

TEST_F(WindowHelp, EveryCommandWindowShowsItsPage)
{
    const struct {
        const char* action;
        const char* title;
        const char* page;
        bool byButton;  // F1 is the report centre's 地盤總檢F1
    } windows[] = {
        {"workerAction", "工人列表", "topic6.htm", false},
        {"workAction", "上班", "topic9.htm", false},
        {"workSalaryAction", "工人出糧", "topic8.htm", false},
        {"sourceWorkerAction", "判工列表", "topic7.htm", false},
        {"outSourceAction", "外判工作", "topic11.htm", false},
        {"outSourceSalaryAction", "外判出糧", "topic12.htm", false},
        {"placeAction", "地盤列表", "topic5.htm", false},
        {"settingAction", "設定", "topic13.htm", false},
        {"reportAction", "報表", "topic10.htm", true},
        {"backupAction", "備份", "BackupForm.htm", false},
    };
    // Every window of the command table is in the table above.
    EXPECT_EQ(commandWindows().size(), std::size(windows));
    for (const auto& w : windows) {
        SCOPED_TRACE(w.action);
        CommandWindow* command = findCommandWindow(w.action);
        ASSERT_NE(command, nullptr);
        // The entry must have an opener before it is called below.
        ASSERT_TRUE(bool(command->open));
        HelpAsked seen;
        // The hook is set before open because open blocks in the dialog's exec until askHelp
        // rejects it.
        whenModal([&](QDialog* d) { askHelp(d, w.byButton, seen); });
        command->open(nullptr, db);
        // Drops whatever the window wrote, so each case starts from the committed SetUp state.
        db.rollback();
        EXPECT_EQ(seen.title, QString::fromUtf8(w.title));
        EXPECT_EQ(seen.page, QString::fromLatin1(w.page));
    }
    EXPECT_EQ(seam.messages(), QStringList{});
}

TEST_F(WindowHelp, ChildWindowsShowTheirPages)
{
    const struct {
        const char* name;
        // Builds the window against the database; the hurt and adjust forms ignore it.
        std::function<std::unique_ptr<QDialog>(queltDatabase&)> make;
        const char* page;
    } windows[] = {
        {"TWorkerForm", [](queltDatabase& db) { return std::make_unique<TWorkerForm>(nullptr, db, owner); },
         "topic6.htm"},
        {"TPlaceForm", [](queltDatabase& db) { return std::make_unique<TPlaceForm>(nullptr, db); }, "topic5.htm"},
        {"TSourceWorkerForm",
         [](queltDatabase& db) { return std::make_unique<TSourceWorkerForm>(nullptr, db, owner); }, "topic7.htm"},
        {"TSourceForm", [](queltDatabase& db) { return std::make_unique<TSourceForm>(nullptr, db, owner); },
         "topic11.htm"},
        {"THurtForm", [](queltDatabase&) { return std::make_unique<THurtForm>(nullptr); }, "Hurt.htm"},
        {"THurtListForm", [](queltDatabase& db) { return std::make_unique<THurtListForm>(nullptr, db, owner); },
         "Hurt.htm"},
        {"TAdjustForm", [](queltDatabase&) { return std::make_unique<TAdjustForm>(nullptr); }, "Adjust.htm"},
        {"TAdjustListForm",
         [](queltDatabase& db) { return std::make_unique<TAdjustListForm>(nullptr, db, owner); }, "Adjust.htm"},
        {"TWorkerReportForm",
         [](queltDatabase& db) { return std::make_unique<TWorkerReportForm>(nullptr, db, owner); }, "Adjust.htm"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QDialog> window = w.make(db);
        HelpAsked seen;
        // Child windows are always asked with F1.
        whenModal([&](QDialog* d) { askHelp(d, false, seen); });
        window->exec();
        // The window is destroyed before the rollback, so nothing of it outlives its case.
        window.reset();
        db.rollback();
        EXPECT_EQ(seen.page, QString::fromLatin1(w.page));
    }
    EXPECT_EQ(seam.messages(), QStringList{});
}

}  // namespace
