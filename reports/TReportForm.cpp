// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "storeGuard.h"

#include "TReportForm.h"
#include "TLawReportForm.h"

#include <algorithm>
#include <set>

#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>

#include "TDatePicker.h"
#include "TMpfStatementForm.h"
#include "TPrintPreviewForm.h"
#include "OwnerCompany.h"
#include "TQueltExcel.h"
#include "TStringGrid.h"
#include "cellText.h"
#include "commonDialogs.h"
#include "help.h"
#include "payslip.h"
#include "reportPrint.h"

// detailOpener returns true when the detail window removed records. The empty hooks fall back to
// saveDialog and QDesktopServices.
std::function<bool(QWidget*, queltDatabase&, const DetailRequest&)> TReportForm::detailOpener = openReportDetail;
std::function<void(TPrintPreviewForm&)> TReportForm::printJob;
std::function<QString(QWidget*)> TReportForm::saveFileName;
std::function<void(const QString&)> TReportForm::openFile;

namespace {

// The grid starts below the two button rows at 8 and 42 and the header row at 78, which ends at
// 108.
constexpr int gridTop = 112;
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// The date and time parts are copied field by field, so milliseconds are dropped.
dbDateTime storedMoment(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return dbDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// The report kind a staff report shows, when its table does not say.
int staffKind(StaffReport which)
{
    // This is used only when the returned table has kind 0. Adjusted and unadjusted staff reports
    // share one kind.
    switch (which) {
    case StaffReport::adjust:
    case StaffReport::noAdjust:
        return 8;
    case StaffReport::holiday:
        return 9;
    case StaffReport::hurt:
        return 10;
    case StaffReport::discontinue:
        return 11;
    }
    return 0;
}

// The detail lists behind the summary figures: the columns with a list.
bool hasDetail(int kind, int col)
{
    // In a worker report, a double click on columns 3 to 6 opens a list, while column 7 or column
    // 2 opens nothing.
    switch (kind) {
    case siteKind:
    case sitePeriodKind:
        return col >= 4 && col <= 8;
    case workerKind:
    case workerPeriodKind:
        return col >= 3 && col <= 6;
    case sourceKind:
    case sourcePeriodKind:
        return col >= 3 && col <= 7;
    default:
        return false;
    }
}

// The columns up to this one print as text, those after it as figures.
int lastTextColumn(int kind)
{
    // Every other kind returns -1, an index before column 0.
    switch (kind) {
    case siteKind:
    case sitePeriodKind:
        return 3;
    case workerKind:
    case workerPeriodKind:
    case sourceKind:
    case sourcePeriodKind:
        return 2;
    default:
        return -1;
    }
}

// The dialog is used when saveFileName is empty. Cancelling it, or choosing nothing, returns an
// empty path, which ends saveButtonClick.
QString saveDialog(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("SaveDialog2"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Excel 試算表 (*.xlsx)"));
    // A name typed without a suffix gets ".xlsx".
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // The window asks about replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

TReportForm::TReportForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("報表"), 1060, 640), db_(db)
{
    // A report window, not a fixed dialog: it opens maximised.
    setMinimumSize(1060, 480);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(Qt::WindowMaximized);

    label("fromLabel", QStringLiteral("由:"), {8, 10, 28, 26}, captionAlign);
    fromDate = control<TDatePicker>("fromDate", {40, 10, 110, 26});
    label("transLabel", QStringLiteral("至:"), {154, 10, 28, 26}, captionAlign);
    transDate = new TDatePicker(this, true);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setGeometry(186, 10, 110, 26);
    const QDate today = QDate::currentDate();
    // The period starts at 00:00 on the first of this month and runs to 23:59:59 today, so all of
    // today's records fall in it.
    fromDate->setValue(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    transDate->setValue(QDateTime(today, QTime(23, 59, 59)));

    struct Command {
        QAction** action;
        const char* name;
        const char* caption;
        QKeySequence key;
        std::function<void()> handler;
    };
    const Command summaries[] = {
        {&placeReport, "placeReport", "地盤總檢F1", Qt::Key_F1, [this] { runReport(siteKind); }},
        {&placeMonthReport, "placeMonthReport", "地盤時檢F2", Qt::Key_F2, [this] { runReport(sitePeriodKind); }},
        {&workerReport, "workerReport", "工人總檢F3", Qt::Key_F3, [this] { runReport(workerKind); }},
        {&workerMonthReport, "workerMonthReport", "工人時檢F4", Qt::Key_F4, [this] { runReport(workerPeriodKind); }},
        {&sourceReport, "sourceReport", "判工總檢F5", Qt::Key_F5, [this] { runReport(sourceKind); }},
        {&sourceMonthReport, "sourceMonthReport", "判工時檢F6", Qt::Key_F6, [this] { runReport(sourcePeriodKind); }},
        {&salaryAction, "salaryAction", "出糧報表 F7", Qt::Key_F7, [this] { runReport(payRecordKind); }},
    };
    const Command staff[] = {
        {&discontinueAction, "discontinueAction", "非連續表F8", Qt::Key_F8,
         [this] { runStaffReport(StaffReport::discontinue); }},
        {&adjustAction, "adjustAction", "調整薪金F9", Qt::Key_F9, [this] { runStaffReport(StaffReport::adjust); }},
        {&noAdjustAction, "noAdjustAction", "未調整表F10", Qt::Key_F10,
         [this] { runStaffReport(StaffReport::noAdjust); }},
        {&hurtAction, "hurtAction", "工傷報表F11", Qt::Key_F11, [this] { runStaffReport(StaffReport::hurt); }},
    };
    // The 7 summary buttons run along the top row from x 308 in steps of 106. The last one ends at
    // 1044, in line with the grid's right edge at 1052.
    int x = 308;
    for (const Command& c : summaries) {
        *c.action = action(c.name, QString::fromUtf8(c.caption), c.key, c.handler);
        button((std::string(c.name) + "Button").c_str(), *c.action, {x, 8, 100, 30});
        x += 106;
    }
    // The 4 staff buttons start the second row, leaving x at 432 for the buttons that follow them
    // on that row.
    x = 8;
    for (const Command& c : staff) {
        *c.action = action(c.name, QString::fromUtf8(c.caption), c.key, c.handler);
        button((std::string(c.name) + "Button").c_str(), *c.action, {x, 42, 100, 30});
        x += 106;
    }
    holidayButton = control<QPushButton>("holidayButton", {x, 42, 100, 30});
    holidayButton->setText(QStringLiteral("假期到期表"));
    x += 106;
    saveButton = control<QPushButton>("saveButton", {x, 42, 80, 30});
    saveButton->setText(QStringLiteral("儲存"));
    x += 86;
    printAction = action("printAction", QStringLiteral("列印"), QKeySequence(), [this] { printActionExecute(); });
    printButton = button("printButton", printAction, {x, 42, 80, 30});
    x += 86;
    payslipButton = control<QPushButton>("payslipButton", {x, 42, 80, 30});
    payslipButton->setText(QStringLiteral("列印糧單"));
    payslipButton->setToolTip(QStringLiteral("出糧報表 (F7) 中選取的出糧記錄的糧單"));
    // The payslip button stays disabled until showTable shows a pay-record report that has rows.
    payslipButton->setEnabled(false);
    x += 86;
    mpfButton = control<QPushButton>("mpfButton", {x, 42, 80, 30});
    mpfButton->setText(QStringLiteral("強積金表"));
    x += 86;
    helpButton = control<QPushButton>("helpButton", {x, 42, 80, 30});
    helpButton->setText(QStringLiteral("說明"));
    x += 86;
    cancelAction = FormBase::cancelAction("cancelAction", QStringLiteral("退出"));
    cancelButton = button("cancelButton", cancelAction, {x, 42, 80, 30});
    // saveAction does nothing and stays disabled. The save button is wired to saveButtonClick
    // directly.
    saveAction = action("saveAction", QStringLiteral("儲存報表"), QKeySequence(), [] {});
    saveAction->setEnabled(false);

    lawButton = control<QPushButton>("lawButton", {8, 78, 100, 30});
    lawButton->setText(QStringLiteral("勞工法例"));
    headerPanel = label("headerPanel", QStringLiteral("報表"), {114, 78, 938, 30}, Qt::AlignCenter);
    headerPanel->setFrameShape(QFrame::Panel);
    headerPanel->setFrameShadow(QFrame::Raised);
    QFont heading = headerPanel->font();
    heading.setPointSize(heading.pointSize() + 3);
    heading.setBold(true);
    headerPanel->setFont(heading);

    // The grid height is the window's 640 less gridTop and an 8-pixel bottom margin. resizeEvent
    // keeps these margins.
    grid = control<TStringGrid>("grid", {8, gridTop, 1044, 640 - gridTop - 8});

    connect(holidayButton, &QPushButton::clicked, this, [this] { runStaffReport(StaffReport::holiday); });
    connect(saveButton, &QPushButton::clicked, this, &TReportForm::saveButtonClick);
    connect(payslipButton, &QPushButton::clicked, this, &TReportForm::payslipButtonClick);
    connect(mpfButton, &QPushButton::clicked, this, [this] { openMpfStatement(this, db_); });
    connect(lawButton, &QPushButton::clicked, this, [this] { openLawReport(this, db_); });
    connect(helpButton, &QPushButton::clicked, this, [] { showHelpTopic(10); });
    connect(grid, &TStringGrid::gridDoubleClicked, this, &TReportForm::gridDblClick);
}

void TReportForm::resizeEvent(QResizeEvent* event)
{
    FormBase::resizeEvent(event);
    const int width = event->size().width() - 16;
    // In a 1060-wide window the width is 1044, so the panel is 938 wide and ends at 1052, as the
    // constructor placed it.
    headerPanel->setGeometry(114, 78, width - 106, 30);
    grid->setGeometry(8, gridTop, width, event->size().height() - gridTop - 8);
}

ReportPeriod TReportForm::period() const
{
    return {storedMoment(fromDate->value()), storedMoment(transDate->value())};
}

void TReportForm::showTable(const ReportTable& table)
{
    // reportKind is what later drives the detail lists, the payslips, the figure columns and the
    // text columns.
    reportKind = table.kind;
    headerPanel->setText(table.title);
    grid->setRowCount(1);
    grid->setFixedRows(0);
    const int cols = static_cast<int>(table.columns.size());
    grid->setColCount(cols);
    // The grid remembers the column it sorted last and turns the order at
    // the next click on it. A new report sorts ascending at its first click:
    // "column 0 descending" on the empty grid makes any next click ascending.
    grid->sortRows(0, false);
    // A click on a title sorts the data rows with a totals row kept last. A
    // grid of 3 rows or fewer is not sorted: keeping its last row in place
    // leaves a single row to sort. Reports without totals sort every row.
    grid->setKeepLastRow(table.totals || table.rows.size() <= 2);
    for (int c = 0; c < cols; ++c) {
        grid->setCell(c, 0, table.columns[c].title);
        grid->setColWidth(c, table.columns[c].width);
    }
    for (const QStringList& texts : table.rows) {
        const int row = grid->appendRow();
        // Cells beyond the column count are dropped, and missing cells stay empty.
        for (int c = 0; c < cols && c < texts.size(); ++c)
            grid->setCell(c, row, texts[c]);
    }
    // Figures on the right: the columns whose every filled cell is a number.
    for (int c = 0; c < cols; ++c) {
        // A column whose cells are all blank stays left-aligned. Cells "12.50", "" and "3"
        // right-align the column, while "12.50" and "n/a" keep it left-aligned.
        bool figures = false;
        for (const QStringList& texts : table.rows) {
            const QString t = texts.value(c);
            if (t.trimmed().isEmpty())
                continue;
            // The first filled cell that is not a number decides the column and stops the scan.
            figures = cellNumber(t).has_value();
            if (!figures)
                break;
        }
        grid->setColAlignment(c, figures ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment());
    }
    grid->widenToContents();
    payslipButton->setEnabled(reportKind == payRecordKind && !table.rows.empty());
    // Row 0 is fixed only when data rows follow it.
    if (!table.rows.empty())
        grid->setFixedRows(1);
}

void TReportForm::runReport(int kind)
{
    // F1 .. F7 straight after typing a date use that date, or nothing.
    if (!commitTypedDates(this))
        return;
    const ReportPeriod p = period();
    ReportTable table;
    bool done = false;
    // done becomes true only when summaryReport ran to its end. Otherwise the grid keeps the
    // previous report.
    guardedStoreWork(db_, this, [&] {
        table = summaryReport(db_, kind, p);
        done = true;
    });
    if (done)
        showTable(table);
}

void TReportForm::runStaffReport(StaffReport which)
{
    if (!commitTypedDates(this))
        return;
    const ReportPeriod p = period();
    ReportTable table;
    bool shown = false;
    // The call goes to the free function ::runStaffReport, not to this member. shown stays false
    // if that function did not produce a table, and the grid is then left as it was.
    guardedStoreWork(db_, this, [&] { shown = ::runStaffReport(which, this, db_, p.from, p.to, table); });
    if (!shown)
        return;
    if (table.kind == 0)
        table.kind = staffKind(which);
    showTable(table);
}

void TReportForm::payslipButtonClick()
{
    if (reportKind != payRecordKind)
        return;
    // The selected rows, or the current one; column 0 holds each row's id.
    std::set<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        rows.insert(grid->currentRow());
    std::vector<oid_t> pays;
    // Rows with id 0, such as the title row, give no payslip.
    for (int row : rows)
        if (const oid_t id = grid->rowId(row))
            pays.push_back(id);
    if (pays.empty()) {
        showMessage(QStringLiteral("請先選擇出糧記錄."), this);
        return;
    }
    printPayslips(this, db_, pays);
}

void TReportForm::gridDblClick(int col, int row)
{
    // Nothing for the title row, the last (totals) row or outside the columns.
    if (col < 0 || col >= grid->colCount() || row <= 0 || row >= grid->rowCount() - 1)
        return;
    // Only the columns that hasDetail lists for the current report kind open a list.
    if (!hasDetail(reportKind, col))
        return;
    const bool site = reportKind == siteKind || reportKind == sitePeriodKind;
    DetailRequest request;
    request.reportKind = reportKind;
    request.column = col;
    // Site reports keep the record id in column 9 and the identity in column 0. Other reports use
    // columns 0 and 1. Text that is not a number gives id 0.
    request.recordId = grid->cell(site ? 9 : 0, row).toUInt();
    request.identity = grid->cell(site ? 0 : 1, row);
    request.columnTitle = grid->cell(col, 0);
    const ReportPeriod p = period();
    request.from = p.from;
    request.to = p.to;
    bool removed = false;
    guardedStoreWork(db_, this, [&] { removed = detailOpener(this, db_, request); });
    // When records were removed, the same report runs again, which reads the dates again.
    if (removed)
        runReport(reportKind);
}

void TReportForm::saveButtonClick()
{
    // A grid with fewer than 2 rows has only its titles, and nothing is saved.
    if (grid->rowCount() < 2)
        return;
    const QString path = saveFileName ? saveFileName(this) : saveDialog(this);
    if (path.isEmpty())
        return;
    // The old file is replaced only once the new one is whole (TQueltExcel
    // writes beside it and renames), so it is not deleted beforehand.
    if (QFileInfo::exists(path) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), this))
        return;

    // Only the columns that figureColumns names for the report kind are written as numbers.
    const std::vector<int> figures = figureColumns(reportKind);
    auto isFigure = [&](int c) { return std::find(figures.begin(), figures.end(), c) != figures.end(); };
    QString company;
    // The company name is read only when the database is open, and the read is committed at once.
    if (db_.isOpen()) {
        guardedStoreWork(db_, this, [&] { company = ownerCompanyName(db_); });
        db_.commit();
    }
    TQueltExcel excel(path);
    excel.setVisible(false);
    const ExcelCellFormat title{true, QString()};
    const ExcelCellFormat amount{false, QStringLiteral("#,##0.00")};
    bool written = true;
    // The company and what the report is, with its period, above the table;
    // then every visible column, packed from column A (the hidden id
    // columns take no place), each as wide as its widest text.
    int row = 1;
    for (const QString& line : {company, headerPanel->text()})
        if (!line.trimmed().isEmpty() && written)
            written = excel.setCell(1, row++, line, title);
    const int top = row + 1;
    int column = 0;
    for (int c = 0; c < grid->colCount() && written; ++c) {
        // Columns 1 pixel wide or narrower are skipped without advancing the sheet column, so grid
        // columns 1 and 2 after a hidden column 0 become A and B.
        if (grid->colWidth(c) <= 1)
            continue;
        ++column;
        double widest = 4;
        for (int r = 0; r < grid->rowCount() && written; ++r) {
            const QString text = grid->cell(c, r);
            // Only data rows in figure columns become numbers. A cell that does not parse is
            // written as text.
            const std::optional<double> number = r > 0 && isFigure(c) ? cellNumber(text) : std::nullopt;
            written = number ? excel.setNumber(column, top + r, *number, amount)
                             : excel.setCell(column, top + r, text, r == 0 ? title : ExcelCellFormat{});
            // Numbers are measured as they will show, in English format with 2 decimals: 1234.5
            // counts as "1,234.50", 8 characters.
            const QString shown = number ? QLocale(QLocale::English).toString(*number, 'f', 2) : text;
            double width = 0;
            // Characters from U+1100 upward count as 2 and the rest as 1, so "工人A" measures 5.
            for (QChar ch : shown)
                width += ch.unicode() >= 0x1100 ? 2 : 1;
            widest = std::max(widest, width);
        }
        // Each column is 2 wider than its widest text, at least 6 and at most 80.
        excel.setColumnWidth(column, std::min(widest + 2, 80.0));
    }
    // The loops stop at the first failed write, and the workbook is then not saved.
    if (!written || !excel.saveAs(path)) {
        showMessage(QStringLiteral("檔案不能寫入: %1").arg(excel.errorString()), this);
        return;
    }
    excel.close();
    if (askYesNo(QStringLiteral("檔案已建入在") + path + QStringLiteral(", 開啟嗎?"), this)) {
        // The openFile hook, when set, replaces the system's default opener.
        if (openFile)
            openFile(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void TReportForm::printActionExecute()
{
    // The report kind decides which columns print as text. For kinds with no text columns it gives
    // -1.
    printReportGrid(this, db_, headerPanel->text(), *grid, lastTextColumn(reportKind), printJob);
}

int openReportWindow(QWidget* owner, queltDatabase& db)
{
    // The window is modal and is freed when exec returns.
    TReportForm form(owner, db);
    return form.exec();
}
