// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "staffRules.h"
#include "staffStore.h"
#include "storeGuard.h"

#include "THurtListForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>

#include "THurtForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"
#include "staffWindows.h"

namespace {

// Column 0 holds the record's oid at a width of 1 pixel. rowId reads it back so the row actions
// can rebuild a dbReference<Hurt>.
const struct {
    const char* title;
    int width;
} columns[] = {{"ID", 1}, {"日期由", 100}, {"至日期", 100}, {"公司賠償", 100}, {"保險賠償", 100}, {"摘要", 300}};

}  // namespace

THurtListForm::THurtListForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : ListFormBase(owner, QStringLiteral("工傷列表"), 800), db_(db), ownerCompany_(ownerCompany)
{
    nameLabel = caption("nameLabel", QStringLiteral("工人名稱:"), 300);
    name = field(new QLabel, "name", 300);
    finishBar();

    grid->setColCount(int(std::size(columns)));
    grid->setRowCount(1);
    for (int c = 0; c < grid->colCount(); ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].title));
        grid->setColWidth(c, columns[c].width);
    }
    // Columns 3 and 4 are the two compensation amounts.
    alignRight(3, 4);
    // The filter lets Enter on the grid act like a double click; see eventFilter.
    grid->installEventFilter(this);

    insertAction = action("insertAction", QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { openHelpPage(QStringLiteral("Hurt.htm")); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    panelButton("insertButton", insertAction);
    panelButton("updateButton", updateAction);
    panelButton("deleteButton", deleteAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);
}

THurtListForm::~THurtListForm() = default;

void THurtListForm::refresh()
{
    // A worker still being entered has no record an injury could name: his
    // list shows nothing and takes nothing until he is saved.
    insertAction->setEnabled(!worker.isNull());
    guardedStoreWork(db_, this, [this] {
        // The grid is cut back to the title row with no fixed rows before the worker's injuries
        // are appended again, so each refresh starts from an empty list.
        grid->setRowCount(1);
        grid->setFixedRows(0);
        for (const HurtRow& r : workerHurtRows(db_, worker)) {
            const int row = grid->appendRow();
            // The cell order must match `columns`, with the oid first so that rowId can find the
            // record.
            const QStringList texts{QString::number(r.ref.getOid()), dateTextOf(r.fromDate), dateTextOf(r.toDate),
                                    formatNumber(r.companyAmount), formatNumber(r.insuranceAmount), r.description};
            for (int c = 0; c < texts.size(); ++c)
                grid->setCell(c, row, texts[c]);
        }
        // A fixed title row is set only when at least one injury is listed.
        grid->setFixedRows(grid->rowCount() > 1 ? 1 : 0);
        db_.commit();
    });
}

void THurtListForm::insertActionExecute()
{
    // In picker mode, or for a worker with no record yet, F2 does nothing.
    if (isPicker() || worker.isNull())
        return;
    THurtForm form(this);
    if (form.exec() != mrOK)
        return;
    Hurt h;
    queltBuffer texts;
    if (form.storeHurt(h, texts)) {  // else refused by the dialog already
        // storeHurt leaves the worker alone, so it is set here before the record is added.
        h.worker = worker;
        if (const QString why = addHurt(db_, h); !why.isEmpty())
            showMessage(why, this);
    }
    // The list refreshes even after a failed add, because the refresh ends with the commit.
    refresh();
}

void THurtListForm::updateActionExecute()
{
    if (isPicker())
        return;
    const int row = selectedRow();
    if (row < 0) {
        showMessage(QStringLiteral("沒有選擇資料."), this);
        return;
    }
    // The id is read from the selected row's hidden column 0.
    const dbReference<Hurt> ref(oid_t(rowId(row)));
    THurtForm form(this);
    bool found = false;
    guardedStoreWork(db_, this, [&] {
        queltCursor<Hurt> injuries(&db_);
        if (const Hurt* h = injuries.find(ref)) {
            form.loadHurt(*h);
            found = true;
        }
        db_.commit();  // nothing held while the dialog waits
    });
    if (!found) {
        refresh();  // removed meanwhile: show what is there
        return;
    }
    // On cancel nothing has been written, so the list is left as it is without a refresh.
    if (form.exec() != mrOK)
        return;
    Hurt entered;
    queltBuffer texts;
    // `entered` starts as a fresh record filled only from the dialog. changeHurt gets the stored
    // record's reference separately.
    if (form.storeHurt(entered, texts)) {
        if (const QString why = changeHurt(db_, ref, entered); !why.isEmpty())
            showMessage(why, this);
    }
    refresh();
}

void THurtListForm::deleteActionExecute()
{
    if (isPicker())
        return;
    const int row = selectedRow();
    if (row < 0) {
        showMessage(QStringLiteral("沒有選擇資料."), this);
        return;
    }
    const dbReference<Hurt> ref(oid_t(rowId(row)));
    // The prompt quotes column 1, the start date, so the user can tell which injury is meant.
    if (!askYesNo(QStringLiteral("刪除資料 '") + grid->cell(1, row) + QStringLiteral("' 嗎?"), this))
        return;
    if (const QString why = removeHurt(db_, ref); !why.isEmpty())
        showMessage(why, this);
    refresh();
}

void THurtListForm::printActionExecute()
{
    if (isPicker())
        return;
    guardedStoreWork(db_, this, [this] {
        // The worker's caption and name are passed to printStaffGrid together with the grid.
        printStaffGrid(this, db_, *grid, ownerCompany_, windowTitle(), nameLabel->text() + " " + name->text());
    });
}

// A double click opens the row for a change, the same as F3.
void THurtListForm::openRow(int) { updateActionExecute(); }

// In picker mode the chosen row's oid becomes `chosenHurt` for the opener to read.
void THurtListForm::chooseRow(int row) { chosenHurt = dbReference<Hurt>(oid_t(rowId(row))); }

bool THurtListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the grid does what a double click does.
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = selectedRow();
            // Row 0 is the title row, so Enter opens only a data row. Enter is still consumed when
            // nothing is selected, so it never reaches the grid.
            if (row > 0)
                gridDblClick(row);
            return true;
        }
    }
    return ListFormBase::eventFilter(watched, event);
}
