// The store's headers before Qt's (their METHOD macro).
#include "pickerDates.h"
#include "payslip.h"
#include "queltDatabase.h"
#include "staffRules.h"
#include "storeGuard.h"

#include "TWorkerReportForm.h"

#include <QAction>
#include <QLabel>

#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "officeDate.h"
#include "staffWindows.h"

// Builds two bar rows, the worker's name and continuity start and then the period, before the
// defaults, the grid's first three columns and the actions; each action is tied to a panel button
// of the same purpose.
TWorkerReportForm::TWorkerReportForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : ListFormBase(owner, QStringLiteral("工人報表"), 800), db_(db), ownerCompany_(ownerCompany)
{
    nameLabel = caption("nameLabel", QStringLiteral("工人名稱:"), 200);
    name = field(new QLabel, "name", 200);
    caption("employDateLabel", QStringLiteral("連續性開始日期:"), 110);
    employDate = field(new TDatePicker(nullptr, true), "employDate", 110);
    makeGreyed(employDate);  // shown, never changed here
    newBarRow();
    caption("fromDateLabel", QStringLiteral("由:"), 110);
    fromDate = field(new TDatePicker, "fromDate", 110);
    caption("transDateLabel", QStringLiteral("至:"), 110);
    transDate = field(new TDatePicker(nullptr, true), "transDate", 110);
    finishBar();

    const QDate today = QDate::currentDate();
    fromDate->setValue(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    transDate->setValue(QDateTime(today, QTime(23, 59, 59)));
    setColumns({{"ID", 1}, {"調整日期", 100}, {"薪金", 100}});

    holidayAction = action("holidayAction", QStringLiteral("假期報表 F2"), Qt::Key_F2, [this] { holidayActionExecute(); });
    longReport = action("longReport", QStringLiteral("長期服務金"), {}, [this] { longReportClick(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [] {});
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [] {});
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    payslipAction = action("payslipAction", QStringLiteral("列印糧單"), {}, [this] { payslipActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { openHelpPage(QStringLiteral("Adjust.htm")); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    panelButton("holidayButton", holidayAction);
    panelButton("longReportButton", longReport);
    panelButton("printButton", printAction);
    panelButton("payslipButton", payslipAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);
}

TWorkerReportForm::~TWorkerReportForm() = default;

// Cuts the grid back to the title row with no fixed row, so the previous report's rows go; a width
// of 1 keeps an ID column's oid in the grid while it stays out of sight.
void TWorkerReportForm::setColumns(std::initializer_list<std::pair<const char*, int>> columns)
{
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setColCount(int(columns.size()));
    int c = 0;
    for (const auto& [title, width] : columns) {
        grid->setCell(c, 0, QString::fromUtf8(title));
        grid->setColWidth(c++, width);
    }
}

void TWorkerReportForm::addRow(const QStringList& texts)
{
    // Cells are written in column order from column 0. Row 0 is fixed only here, after a data row
    // exists, so a report with no rows keeps the title row unfixed.
    const int row = grid->appendRow();
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c, row, texts[c]);
    grid->setFixedRows(1);
}

void TWorkerReportForm::holidayActionExecute()
{
    // A false return leaves the grid and the window title as they were.
    if (!commitTypedDates(this))
        return;
    const dbDateTime from = storedDate(fromDate);
    const dbDateTime to = storedDate(transDate);
    // The titles change before the store is read, so a failed read still leaves the leave-report
    // titles over an empty grid.
    setColumns({{"ID", 1}, {"日期", 100}, {"日數", 100}});
    setWindowTitle(periodTitle(from, to, QStringLiteral("假期報表")));
    guardedStoreWork(db_, this, [&] {
        for (const LeaveRow& r : leaveRows(db_, worker, from, to))
            addRow({QString::number(r.ref.getOid()), dateTextOf(r.transDate), r.kind});
    });
}

void TWorkerReportForm::payslipActionExecute()
{
    if (!commitTypedDates(this))
        return;
    // Gathered under the guard, while printing runs after it; printPayslips is called even when
    // the guarded work left pays empty.
    std::vector<oid_t> pays;
    guardedStoreWork(db_, this, [&] {
        pays = payRecordsOfWorker(db_, worker.getOid(), storedDate(fromDate), storedDate(transDate));
    });
    printPayslips(this, db_, pays);
}

void TWorkerReportForm::longReportClick()
{
    // The leaving date offered is the last day of last month: on 15 March, thisMonth is 1 March
    // and a day earlier is the last day of February.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    QString text = officeDateText(thisMonth.addDays(-1));
    // Cancelling the question leaves the grid as it was.
    if (!inputString(QStringLiteral("請輸入離職日期:"), text, this, false))
        return;
    // The typed text is read with today as the fallback date and taken to the end of that day.
    const dbDateTime leaving = dayEnd(readAskedDate(text, QDate::currentDate()));
    const dbDateTime employ = storedDate(employDate);
    // These rows carry no ID column.
    setColumns({{"摘要", 200}, {"內容", 200}});
    guardedStoreWork(db_, this, [&] {
        for (const QStringList& row : longServiceRows(longService(db_, worker, employ, leaving)))
            addRow(row);
    });
}

void TWorkerReportForm::printActionExecute()
{
    // In picker mode the action does nothing.
    if (isPicker())
        return;
    guardedStoreWork(db_, this, [this] {
        // The printed heading joins the label's text and the worker's name with a space.
        printStaffGrid(this, db_, *grid, ownerCompany_, windowTitle(), nameLabel->text() + " " + name->text());
    });
}
