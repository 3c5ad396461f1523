// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "staffRules.h"
#include "staffStore.h"
#include "storeGuard.h"

#include "TAdjustListForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "TAdjustForm.h"
#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"
#include "staffWindows.h"

// Builds a top bar of caption and field pairs above a three-column grid; the number after each
// name is the field's width in pixels.
TAdjustListForm::TAdjustListForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : ListFormBase(owner, QStringLiteral("薪金調整列表"), 800), db_(db), ownerCompany_(ownerCompany)
{
    nameLabel = caption("nameLabel", QStringLiteral("工人名稱:"), 200);
    name = field(new QLabel, "name", 200);
    salaryLabel = caption("salaryLabel", QStringLiteral("最新薪金:"), 100);
    salary = field(new QLabel, "salary", 100);
    adjustDateLabel = caption("adjustDateLabel", QStringLiteral("對上薪金調整日期:"), 110);
    adjustDate = field(new TDatePicker(nullptr, true), "adjustDate", 110);
    makeGreyed(adjustDate);  // shown, never changed here
    finishBar();

    // Row 0 holds the headings; the ID column is 1 pixel wide, so each row's object id is kept in
    // the grid but not visible.
    grid->setColCount(3);
    grid->setRowCount(1);
    const std::pair<const char*, int> columns[] = {{"ID", 1}, {"調整日期", 100}, {"薪金", 100}};
    for (int c = 0; c < 3; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].first));
        grid->setColWidth(c, columns[c].second);
    }
    alignRight(2, 2);

    insertAction = action("insertAction", QStringLiteral("調整 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [] {});
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [] {});
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { openHelpPage(QStringLiteral("Adjust.htm")); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    panelButton("insertButton", insertAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);
}

TAdjustListForm::~TAdjustListForm() = default;

// The grid is cut back to its heading row with no fixed rows before appending, and the heading is
// fixed again only when a data row follows it; the commit ends the read inside the guarded work.
void TAdjustListForm::refresh()
{
    guardedStoreWork(db_, this, [this] {
        grid->setRowCount(1);
        grid->setFixedRows(0);
        // One row per adjustment of the current worker, in the order workerAdjustRows returns
        // them.
        for (const AdjustRow& r : workerAdjustRows(db_, worker)) {
            const int row = grid->appendRow();
            grid->setCell(0, row, QString::number(r.ref.getOid()));
            grid->setCell(1, row, dateTextOf(r.adjustDate));
            grid->setCell(2, row, formatNumber(r.salary));
        }
        grid->setFixedRows(grid->rowCount() > 1 ? 1 : 0);
        db_.commit();
    });
}

void TAdjustListForm::insertActionExecute()
{
    // A list opened as a picker neither adds adjustments nor prints.
    if (isPicker())
        return;
    TAdjustForm form(this);
    // The dialog starts from the latest salary shown in the bar instead of the "0" its constructor
    // sets.
    form.salary->setText(salary->text());
    guardedStoreWork(db_, this, [&] {
        // If the worker is not found, monthly stays false and the salary is checked as a daily
        // wage.
        queltCursor<Worker> workers(&db_);
        if (const Worker* w = workers.find(worker))
            form.monthly = w->category > 1;  // apprentices are paid by the month
    });
    if (form.exec() != mrOK)
        return;
    // storeAdjust fills only the date and the salary; the worker is set here after it succeeds.
    Adjust a;
    if (form.storeAdjust(a)) {  // else refused by the dialog already
        a.worker = worker;
        // An empty result from adjustSalary means it was stored; only then does the bar take the
        // new salary and date, so a failed adjustment leaves the bar unchanged.
        if (const QString why = adjustSalary(db_, a); !why.isEmpty()) {
            showMessage(why, this);
        } else {
            salary->setText(form.salary->text());
            adjustDate->setValue(form.adjustDate->value());
        }
    }
    // Reached after every accepted dialog, so the grid is reloaded from the store even when
    // storing failed.
    refresh();
}

void TAdjustListForm::printActionExecute()
{
    if (isPicker())
        return;
    guardedStoreWork(db_, this, [this] {
        // The third heading line of the print repeats the bar's captions and values, so the paper
        // shows the worker, the latest salary and the last adjustment date.
        const QString third = nameLabel->text() + " " + name->text() + salaryLabel->text() + " " + salary->text() +
                              " " + adjustDateLabel->text() + " " + adjustDate->text();
        printStaffGrid(this, db_, *grid, ownerCompany_, windowTitle(), third);
    });
}
