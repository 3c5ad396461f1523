// Enter in every window built so far, pressed as a clerk presses it.
//
// For each window: in every edit, date box, drop-down list and check box
// that has no Enter of its own, Enter moves the focus on and does nothing
// else (no help window, no message, no other window, the window stays
// open); on a grid the selection stays and nothing runs; where the window
// gives Enter a meaning (the list's search fields, the preview's page box,
// the input dialog's edit) it does exactly that, once.
#include "SiteTestSupport.h"
#include "settingsRules.h"
#include "OwnerCompany.h"

#include "BackupHooks.h"
#include "MainCommands.h"
#include "TMainForm.h"
#include "TSettingForm.h"
#include "TIncomeForm.h"
#include "TPlaceForm.h"
#include "TPlaceSearchForm.h"
#include "TSettingPunishmentForm.h"
#include "TSourceWorkerForm.h"
#include "TSourceWorkerSearchForm.h"
#include "TWorkerForm.h"
#include "TWorkerSearchForm.h"

#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "TDatePicker.h"
#include "THelpForm.h"
#include "TInputForm.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "windowKeys.h"

namespace {

// This owner company is passed to every window that takes one.
const QString company = QStringLiteral("東方建築工程有限公司");

// Adds one for each visible help window, since the bool converts to 0 or 1.
int helpWindowsShown()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<THelpForm*>(w) && w->isVisible();
    return n;
}

// The controls of `window` in which Enter has no meaning of its own.
QList<QWidget*> plainFields(QWidget* window)
{
    QList<QWidget*> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A control is skipped if it belongs to another window, is hidden or disabled in this one,
        // has its own Enter, or cannot be reached with Tab.
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || hasOwnEnter(w) ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // An edit that is its parent's focus proxy is part of a compound control, so it is not
        // counted on its own.
        const bool inner = w->parentWidget() && w->parentWidget()->focusProxy() == w;
        if (!inner && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                       qobject_cast<QRadioButton*>(w)))
            fields << w;
    }
    return fields;
}

// Both backup hooks do nothing, so the main window starts and closes without a backup.
class NoBackup : public BackupHooks {
public:
    void autoBackupOnStart(QWidget*, queltDatabase&) override {}
    void autoBackupOnExit(QWidget*, queltDatabase&) override {}
};

class WindowKeys : public WorkerDatabase {
public:
    const char* fileName() const override { return "keys.mem"; }
    queltDatabase& database() { return db; }
    void SetUp() override
    {
        frameTables();  // the settings window keeps the company name
        WorkerDatabase::SetUp();
        // Setting up three workers, two sites and two subcontract workers makes the lists 4, 3 and
        // 3 rows with the heading.
        addSetting(9000.5f, 9200, 9400);
        WorkerWriter writer(db);
        writer.add({.hkid = "A100001", .name = "陳大文"});
        writer.add({.hkid = "A100002", .name = "李小明"});
        writer.add({.hkid = "A100003", .name = "張三"});
        SiteWriter sites(db);
        const auto east = sites.company("東方工程");
        sites.place("青衣地盤", east);
        sites.place("沙田地盤", east);
        sites.sourceWorker("C100", "判頭甲");
        sites.sourceWorker("C200", "判頭乙");
        db.commit();
    }

    // Shows `window`, then presses Enter in each of its plain fields.
    void enterInEveryPlainField(QWidget* window)
    {
        // Help windows already open are counted first, so only ones opened by Enter count against
        // a field.
        const int helps = helpWindowsShown();
        const QList<QWidget*> fields = plainFields(window);
        for (QWidget* field : fields) {
            SCOPED_TRACE(field->objectName().toStdString() + " (" + field->metaObject()->className() + ")");
            field->setFocus();
            // The assertion stops the loop if the field could not take the focus, since the Enter
            // press would then test another control.
            ASSERT_EQ(QApplication::focusWidget(), field);
            pressKey(window, Qt::Key_Return);
            EXPECT_TRUE(window->isVisible());
            EXPECT_NE(QApplication::focusWidget(), field) << "Enter moves to the next field";
            EXPECT_EQ(helpWindowsShown(), helps) << "Enter opened help";
            // Any message is printed in full, so a failing field shows what it said.
            EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(' ').toStdString();
            EXPECT_TRUE(seam.questions().isEmpty());
        }
    }

    // Enter on `grid` with `row` current: the row stays, nothing runs.
    void enterOnGrid(QWidget* window, TStringGrid* grid, int row)
    {
        grid->setCurrentRow(row);
        grid->setFocus();
        const int rows = grid->rowCount();
        pressKey(window, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        // Enter on the grid keeps the current row and the row count, so it neither searched nor
        // opened a row.
        EXPECT_EQ(grid->currentRow(), row) << "the selection is kept";
        EXPECT_EQ(grid->rowCount(), rows);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_TRUE(seam.messages().isEmpty());
    }

    DialogSeam seam;
    NoModalWindows noOtherWindow;
    // The print preview's messages, and the grid it was handed.
    QStringList previewMessages;
    // The grid is kept by the fixture so it outlives the function that built the preview from it.
    std::unique_ptr<TStringGrid> previewGrid;
};

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(WindowKeys&)> make;
    // The window's own Enter, and anything else particular to it.
    std::function<void(QWidget*, WindowKeys&)> own;
};

TEST_F(WindowKeys, EnterInEveryWindow)
{
    // The alias lets the loop pass this fixture to each case's functions.
    auto& t = *this;
    const std::vector<WindowCase> windows = {
        {"worker window 工人",
         [](WindowKeys& t) { return std::make_unique<TWorkerForm>(nullptr, t.database(), company); },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TWorkerForm*>(w);
             // A date typed in one go, then Enter: taken, and on to the next field.
             f->enterDate->setFocus();
             f->enterDate->selectAll();
             // 1/3/2020 is read day first, as 1 March 2020.
             QTest::keyClicks(f->enterDate, QStringLiteral("1/3/2020"));
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(f->enterDate->date(), QDate(2020, 3, 1));
             EXPECT_NE(QApplication::focusWidget(), f->enterDate);
             // Enter on a focused button presses that button, not help.
             f->NoButton->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_FALSE(f->isVisible());
             EXPECT_EQ(f->result(), mrCancel);
         }},
        {"worker list 工人列表",
         [](WindowKeys& t) { return std::make_unique<TWorkerSearchForm>(nullptr, t.database(), company); },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TWorkerSearchForm*>(w);
             // Four rows are the heading plus the three workers.
             ASSERT_EQ(f->grid->rowCount(), 4);
             // A criterion typed but not yet searched: Enter on the grid must
             // not search (the rows would drop to one) nor lose the row.
             f->name->setText(QStringLiteral("陳"));
             t.enterOnGrid(f, f->grid, 2);
             EXPECT_EQ(f->grid->rowCount(), 4);
             // Enter in a search field searches, once.
             f->name->setFocus();
             pressKey(f, Qt::Key_Return);
             // Only 陳大文 matches 陳, so the search leaves two rows.
             EXPECT_EQ(f->grid->rowCount(), 2);
             EXPECT_EQ(f->grid->cell(2, 1), QStringLiteral("陳大文"));
             // This salary range is refused with a message, and the focus stays in salaryTo.
             f->salaryFrom->setText(QStringLiteral("1.5"));
             f->salaryTo->setText(QStringLiteral("3"));
             f->salaryTo->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(t.seam.messages(), QStringList{QStringLiteral("工資必須是數值.")});
             EXPECT_EQ(QApplication::focusWidget(), f->salaryTo);
             t.seam.clear();
             for (QLineEdit* e : {f->hkid, f->name, f->studentNo, f->salaryFrom, f->salaryTo, f->enterFrom,
                                  f->enterTo, f->ageFrom, f->ageTo})
                 EXPECT_TRUE(hasOwnEnter(e)) << e->objectName().toStdString();
         }},
        {"settings window 設定",
         [](WindowKeys& t) { return std::make_unique<TSettingForm>(nullptr, t.database()); },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TSettingForm*>(w);
             // The second tab is shown first because hidden controls are left out of the plain
             // fields.
             f->PageControl1->setCurrentWidget(f->TabSheet2);
             t.enterInEveryPlainField(f);  // the charge tab's controls too
             // The grid is given three rows so that row 1 exists to be kept.
             f->priceGrid->setRowCount(3);
             t.enterOnGrid(f, f->priceGrid, 1);
         }},
        {"charge type window 雜費",
         [](WindowKeys&) { return std::make_unique<TPunishmentForm>(nullptr); },
         [](QWidget* w, WindowKeys&) {
             auto* f = static_cast<TPunishmentForm*>(w);
             f->amount->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_TRUE(f->isVisible()) << "Enter does not save; F4 does";
         }},
        {"print preview 列印報表",
         [](WindowKeys& t) {
             PreviewPrompts prompts;
             // The preview's messages go into the fixture, and each case checks that none are left
             // at its end.
             prompts.message = [&t](QWidget*, const QString& text) { t.previewMessages << text; };
             prompts.askYesNo = [](QWidget*, const QString&) { return false; };
             auto preview = std::make_unique<TPrintPreviewForm>(nullptr, nullptr, prompts);
             t.previewGrid = std::make_unique<TStringGrid>();
             t.previewGrid->setColCount(2);
             // Two hundred rows give the preview at least the four pages it checks for.
             t.previewGrid->setRowCount(200);
             for (int r = 0; r < 200; ++r)
                 t.previewGrid->setCell(1, r, QString::number(r));
             t.previewGrid->setColWidth(1, 200);
             preview->drawGrid(50, 150, *t.previewGrid, -1);
             return preview;
         },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TPrintPreviewForm*>(w);
             ASSERT_GE(f->document().pageCount(), 4);
             // The typed page, and it stays (最前 is not pressed after it).
             f->fromPage->setText(QStringLiteral("3"));
             f->fromPage->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(f->currentPageNumber(), 3);
             EXPECT_EQ(QApplication::focusWidget(), f->fromPage);
             EXPECT_EQ(f->fromPage->selectedText(), QStringLiteral("3"));
             // Out of range: told once, the page stays.
             for (const auto& [typed, message] :
                  {std::pair{"0", "頁數不能少過零."}, std::pair{"999", "頁數不能太過總頁數."}}) {
                 t.previewMessages.clear();
                 f->fromPage->setText(QString::fromLatin1(typed));
                 pressKey(f, Qt::Key_Return);
                 EXPECT_EQ(t.previewMessages, QStringList{QString::fromUtf8(message)}) << typed;
                 EXPECT_EQ(f->currentPageNumber(), 3) << typed;
             }
             t.previewMessages.clear();
             // A focused button is pressed once.
             f->uNext->setFocus();
             // The focused next button is pressed once, which moves from page 3 to page 4.
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(f->currentPageNumber(), 4);
             EXPECT_TRUE(f->isVisible());
         }},
        {"site list 地盤列表",
         [](WindowKeys& t) { return std::make_unique<TPlaceSearchForm>(nullptr, t.database(), company); },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TPlaceSearchForm*>(w);
             ASSERT_EQ(f->grid->rowCount(), 3);
             f->name->setText(QStringLiteral("青衣"));
             t.enterOnGrid(f, f->grid, 2);
             // Both sites' names contain 地盤, so the two matches are listed and no window opens.
             f->name->setText(QStringLiteral("地盤"));  // two matches: listed, nothing opened
             f->name->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(f->grid->rowCount(), 3);
             EXPECT_EQ(QApplication::focusWidget(), f->name);
             EXPECT_TRUE(hasOwnEnter(f->name));
         }},
        {"site window 地盤",
         [](WindowKeys& t) { return std::make_unique<TPlaceForm>(nullptr, t.database()); },
         [](QWidget* w, WindowKeys&) {
             auto* f = static_cast<TPlaceForm*>(w);
             f->NoButton->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_FALSE(f->isVisible());
             EXPECT_EQ(f->result(), mrCancel);
         }},
        {"income 已收之糧金", [](WindowKeys&) { return std::make_unique<TIncomeForm>(nullptr); },
         [](QWidget* w, WindowKeys&) {
             auto* f = static_cast<TIncomeForm*>(w);
             f->amount->setText(QStringLiteral("100"));
             f->amount->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_TRUE(f->isVisible()) << "Enter does not save; F4 does";
         }},
        {"subcontract list 判工列表",
         [](WindowKeys& t) { return std::make_unique<TSourceWorkerSearchForm>(nullptr, t.database(), company); },
         [](QWidget* w, WindowKeys& t) {
             auto* f = static_cast<TSourceWorkerSearchForm*>(w);
             ASSERT_EQ(f->grid->rowCount(), 3);
             t.enterOnGrid(f, f->grid, 1);
             // Both cards start with C, so the search keeps the same 3 rows.
             f->hkid->setText(QStringLiteral("C"));
             f->hkid->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_EQ(f->grid->rowCount(), 3);
             EXPECT_TRUE(hasOwnEnter(f->name));
             EXPECT_TRUE(hasOwnEnter(f->hkid));
         }},
        {"subcontract window 判工",
         [](WindowKeys& t) { return std::make_unique<TSourceWorkerForm>(nullptr, t.database(), company); },
         [](QWidget* w, WindowKeys&) {
             auto* f = static_cast<TSourceWorkerForm*>(w);
             f->NoButton->setFocus();
             pressKey(f, Qt::Key_Return);
             EXPECT_FALSE(f->isVisible());
         }},
        {"input dialog 輸入字串",
         [](WindowKeys&) { return std::make_unique<TInputForm>(nullptr); },
         [](QWidget* w, WindowKeys&) {
             auto* f = static_cast<TInputForm*>(w);
             f->inputText->setFocus();
             // A blank text leaves the input dialog open, while text followed by Enter closes it
             // with mrOK.
             pressKey(f, Qt::Key_Return);
             EXPECT_TRUE(f->isVisible()) << "a blank text is not taken";
             QTest::keyClicks(f->inputText, QStringLiteral("abc"));
             pressKey(f, Qt::Key_Return);
             EXPECT_FALSE(f->isVisible());
             EXPECT_EQ(f->result(), mrOK);
         }},
    };
    // For each window: it is shown and made active, no button may be default or autoDefault, every
    // plain field takes an Enter, then the window's own checks run.
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        previewMessages.clear();
        std::unique_ptr<QWidget> window = c.make(t);
        window->show();
        ASSERT_TRUE(modal_driver::activate(window.get()));
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
        enterInEveryPlainField(window.get());
        c.own(window.get(), t);
        EXPECT_TRUE(previewMessages.isEmpty()) << previewMessages.join(' ').toStdString();
        seam.clear();
        window.reset();
        // The rollback drops whatever the window changed, so every window starts from the data
        // written in SetUp.
        db.rollback();
    }
}

TEST_F(WindowKeys, EnterInTheMainWindowRunsNoCommand)
{
    // Each command's open is swapped for a counter that returns mrCancel. The saved list is put
    // back at the end for later tests.
    std::vector<CommandWindow> saved = commandWindows();
    int opened = 0;
    for (CommandWindow& c : commandWindows())
        c.open = [&opened](QWidget*, queltDatabase&) { return ++opened, int(mrCancel); };
    NoBackup backup;
    {
        TMainForm form(db, backup);
        form.show();
        ASSERT_TRUE(modal_driver::activate(&form));
        const int helps = helpWindowsShown();
        // Both the main keyboard's Return and the keypad's Enter are pressed.
        for (int key : {Qt::Key_Return, Qt::Key_Enter})
            pressKey(&form, key);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(helpWindowsShown(), helps);
        EXPECT_TRUE(form.isVisible());
        // Its buttons never hold the focus, so no Enter can press one.
        for (QPushButton* b : form.findChildren<QPushButton*>())
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    }
    commandWindows() = saved;
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(WindowKeys, ButtonsAddedLaterAreNoDefaultEither)
{
    TPunishmentForm form(nullptr);
    form.show();
    ASSERT_TRUE(modal_driver::activate(&form));
    // A hand-made button, added to a panel after the window is shown.
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 0, 100, 40);
    int clicks = 0;
    auto* late = new QPushButton(QStringLiteral("後加"), panel);
    QObject::connect(late, &QPushButton::clicked, [&clicks] { ++clicks; });
    panel->show();
    // The button is made default here, yet the test requires that Enter in the amount box does not
    // click it and that its autoDefault ends up false.
    late->setDefault(true);   // as Qt's own dialog logic might
    form.amount->setFocus();
    pressKey(&form, Qt::Key_Return);
    EXPECT_EQ(clicks, 0) << "Enter pressed a button that did not have the focus";
    EXPECT_FALSE(late->autoDefault());
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
