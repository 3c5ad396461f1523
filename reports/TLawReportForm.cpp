// The store's headers before Qt's (their METHOD macro).
#include "employmentLaw.h"
#include "queltDatabase.h"

#include "TLawReportForm.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "reportPrint.h"

// Stays empty unless a caller assigns it; printButtonClick hands it to printReportGrid.
std::function<void(TPrintPreviewForm&)> TLawReportForm::printJob;

namespace {

ReportTable holidayTable(const std::vector<StatutoryHoliday>& holidays, int year)
{
    ReportTable t;
    t.title = QStringLiteral("%1年法定假日").arg(year);
    t.columns = {{QStringLiteral("日期"), 100}, {QStringLiteral("星期"), 60}, {QStringLiteral("假日"), 300}};
    // QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, so 1 maps to "一" and 7 to "日". An
    // invalid date gives 0, which maps to the empty first entry.
    static const char* const weekdays[] = {"", "一", "二", "三", "四", "五", "六", "日"};
    for (const StatutoryHoliday& h : holidays)
        t.rows.push_back({h.day.toString(QStringLiteral("dd/MM/yyyy")),
                          QStringLiteral("星期") + QString::fromUtf8(weekdays[h.day.dayOfWeek()]), h.name});
    return t;
}

}  // namespace

TLawReportForm::TLawReportForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("勞工法例報表"), 940, 600), db_(db)
{
    label("dateLabel", QStringLiteral("日期:"), {8, 8, 40, 30});
    onDate = control<TDatePicker>("onDate", {50, 8, 110, 30});
    onDate->setDate(QDate::currentDate());
    label("mpfLabel", QStringLiteral("強積金抵銷:"), {170, 8, 80, 30});
    mpfEdit = edit("mpfEdit", {252, 8, 100, 30});
    mpfEdit->setText(QStringLiteral("0"));
    mpfEdit->setToolTip(QStringLiteral("僱主強制性供款所得的累算權益 (0 至 9,999,999.99)"));

    // `x` is the next free left edge, and each button moves it on by its width plus 6. Contract
    // sits at 362 and holiday at 458, then 544, 640, 726 and 792 for help; close lands at 858 and
    // ends at 918, inside the 940-pixel window.
    int x = 362;
    auto addButton = [&](const char* name, const char* text, int width) {
        QPushButton* b = control<QPushButton>(name, {x, 8, width, 30});
        b->setText(QString::fromUtf8(text));
        x += width + 6;
        return b;
    };
    contractButton = addButton("contractButton", "連續性合約", 90);
    holidayButton = addButton("holidayButton", "法定假日", 80);
    longServiceButton = addButton("longServiceButton", "長期服務金", 90);
    averageButton = addButton("averageButton", "平均日薪", 80);
    printButton = addButton("printButton", "列印", 60);
    QAction* help = helpAction("helpAction", [] { openHelpPage(QStringLiteral("EmploymentLaw.htm")); });
    helpButton = button("helpButton", help, {x, 8, 60, 30});
    x += 66;
    QAction* close = cancelAction("closeAction", QStringLiteral("關閉"));
    closeButton = button("closeButton", close, {x, 8, 60, 30});
    longServiceButton->setToolTip(QStringLiteral("連續性合約表中選取的工人, 以上面日期為最後受僱日"));

    editHolidaysButton = control<QPushButton>("editHolidaysButton", {8, 44, 90, 30});
    editHolidaysButton->setText(QStringLiteral("更正假日"));
    editRatesButton = control<QPushButton>("editRatesButton", {104, 44, 90, 30});
    editRatesButton->setText(QStringLiteral("最低工資"));
    editHoursButton = control<QPushButton>("editHoursButton", {200, 44, 90, 30});
    editHoursButton->setText(QStringLiteral("工作時數"));
    editHoursButton->setToolTip(QStringLiteral("一整日的工作時數 (連續性合約及最低工資用)"));
    headerPanel = label("headerPanel", QStringLiteral("勞工法例報表"), {296, 44, 636, 30}, Qt::AlignCenter);
    headerPanel->setFrameShape(QFrame::Panel);
    grid = control<TStringGrid>("grid", {8, 80, 924, 512});
    grid->setRowCount(1);

    connect(contractButton, &QPushButton::clicked, this, &TLawReportForm::contractButtonClick);
    connect(holidayButton, &QPushButton::clicked, this, &TLawReportForm::holidayButtonClick);
    connect(longServiceButton, &QPushButton::clicked, this, [this] { longServiceButtonClick(); });
    connect(averageButton, &QPushButton::clicked, this, [this] { averageButtonClick(); });
    connect(editHolidaysButton, &QPushButton::clicked, this, &TLawReportForm::editHolidaysButtonClick);
    connect(editRatesButton, &QPushButton::clicked, this, &TLawReportForm::editRatesButtonClick);
    connect(editHoursButton, &QPushButton::clicked, this, &TLawReportForm::editHoursButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TLawReportForm::printButtonClick);
}

// Each report fully replaces the grid: the title row is set from `columns`, then one row per
// entry. Extra texts past the column count are dropped, and a short row leaves its last cells
// blank.
void TLawReportForm::show(const ReportTable& t)
{
    headerPanel->setText(t.title);
    grid->setRowCount(1);
    grid->setFixedRows(0);
    const int cols = static_cast<int>(t.columns.size());
    grid->setColCount(cols);
    for (int c = 0; c < cols; ++c) {
        grid->setCell(c, 0, t.columns[c].title);
        grid->setColWidth(c, t.columns[c].width);
    }
    for (const QStringList& texts : t.rows) {
        const int row = grid->appendRow();
        for (int c = 0; c < cols && c < texts.size(); ++c)
            grid->setCell(c, row, texts[c]);
    }
    grid->setFixedRows(t.rows.empty() ? 0 : 1);
    // Nothing cut on screen or on the printed page, which follows the widths.
    grid->widenToContents();
}

void TLawReportForm::contractButtonClick()
{
    // Text still being typed in the picker is committed first, so the report uses the date shown
    // on screen.
    onDate->commitTyped();
    // `rows_` is kept for selectedWorker, which only works while the contract table is on screen;
    // clearing `sheet_` drops any earlier long-service result.
    rows_ = continuousContractRows(db_, onDate->date());
    sheet_ = {};
    show(continuousContractTable(rows_, onDate->date()));
}

void TLawReportForm::holidayButtonClick()
{
    onDate->commitTyped();
    // Clearing `rows_` makes the worker-based buttons ask for a contract table again.
    rows_.clear();
    show(holidayTable(holidaysOf(db_, onDate->date().year()), onDate->date().year()));
}

const ContractRow* TLawReportForm::selectedWorker()
{
    // The current row must be a data row, from 1 up to the number of contract rows; otherwise the
    // message asks for a selection.
    const int row = grid->currentRow();
    if (rows_.empty() || row < 1 || row > static_cast<int>(rows_.size())) {
        showMessage(QStringLiteral("請先在連續性合約表中選取工人."), this);
        return nullptr;
    }
    // The grid may have been sorted: the row's hidden id finds the worker.
    const oid_t id = grid->cell(0, row).toLongLong();
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [id](const ContractRow& r) { return r.worker.getOid() == id; });
    // The pointer points into `rows_`, so it is only valid until `rows_` changes; both callers
    // copy the row before they clear it.
    return it == rows_.end() ? nullptr : &*it;
}

bool TLawReportForm::averageButtonClick()
{
    onDate->commitTyped();
    const ContractRow* selected = selectedWorker();
    if (!selected)
        return false;
    const ContractRow r = *selected;
    const QDate on = onDate->date();
    // The window runs from 13 months before the date up to the day before it. For a date of
    // 15/03/2025 that is 15/02/2024 to 14/03/2025; averageDailyWage works out the period it
    // actually uses.
    const std::vector<WorkDay> days = workDays(db_, r.worker, on.addMonths(-13), on.addDays(-1));
    average_ = averageDailyWage(days, on, r.hire);
    const SicknessAllowance sick = sicknessAllowance({}, 0, average_.average, false);
    const auto text = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    ReportTable t;
    t.title = QStringLiteral("%1 %2 平均日薪 (%3前十二個月)").arg(r.hkid, r.name, text(on));
    t.columns = {{QStringLiteral("摘要"), 220}, {QStringLiteral("內容"), 640}};
    // The summary uses `average_`, which is kept in a member so it outlives this call.
    t.rows = {
        {QStringLiteral("期間"), text(average_.from) + QStringLiteral("至") + text(average_.to)},
        {QStringLiteral("計算日數"), QString::number(average_.days)},
        {QStringLiteral("不計日數 (未足薪/病假/工傷/未出糧)"), QString::number(average_.excluded)},
        {QStringLiteral("計算工資"), centsText(average_.wages)},
        {QStringLiteral("平均日薪"), QStringLiteral("%1 ÷ %2 = %3")
                                        .arg(centsText(average_.wages))
                                        .arg(average_.days)
                                        .arg(centsText(average_.average))},
        {QStringLiteral("假日薪酬 (每日)"),
         holidayPayDue(r.hire, on, r.contract.continuous) ? centsText(leavePay(average_.average, 1))
                                                          : QStringLiteral("不合資格 (未有三個月連續性合約)")},
        {QStringLiteral("年假薪酬 (每日 / 半日)"), centsText(leavePay(average_.average, 1)) + QStringLiteral(" / ") +
                                                 centsText(leavePay(average_.average, 0.5))},
        {QStringLiteral("疾病津貼 (每日 4/5)"), centsText(sick.daily)},
        {QStringLiteral("累積有薪病假日數 (上限120)"), QString::number(sickDaysEarned(r.hire, on))},
    };
    // The report replaces the contract table, so a new worker must be picked from a freshly shown
    // contract table.
    rows_.clear();
    show(t);
    return true;
}

bool TLawReportForm::longServiceButtonClick()
{
    onDate->commitTyped();
    const ContractRow* selected = selectedWorker();
    if (!selected)
        return false;
    // Only the name and the upper limit are set here, and the limit matches the tooltip's
    // 9,999,999.99.
    NumberField mpfField;
    mpfField.name = QStringLiteral("強積金抵銷");
    mpfField.max = 9999999.99;
    // readNumberBox shows its own message; a bad amount stops before any calculation.
    const std::optional<double> mpf = readNumberBox(mpfEdit, mpfField, this);
    if (!mpf)
        return false;
    const ContractRow r = *selected;
    // The offset is passed in cents: 1234.56 becomes 123456, and llround absorbs the binary error
    // in the product.
    sheet_ = longServiceOf(db_, r.worker, r.hire, onDate->date(), std::llround(*mpf * 100));
    ReportTable t;
    t.title = QStringLiteral("%1 %2 遣散費/長期服務金計算表 (受僱%3至%4)")
                  .arg(r.hkid, r.name, r.hire.toString(QStringLiteral("dd/MM/yyyy")),
                       onDate->date().toString(QStringLiteral("dd/MM/yyyy")));
    // The table has one wide column, holding each calculation step as a line of text.
    t.columns = {{QStringLiteral("步驟"), 860}};
    for (const QString& s : sheet_.steps)
        t.rows.push_back({s});
    // No pay on record for a part with service: say so rather than show a
    // bare 0 as if it were worked out.
    if (sheet_.pre.from.isValid() && sheet_.pre.basis == 0)
        t.rows.push_back({QStringLiteral("注意: 沒有2025年5月1日前的工資記錄, 第一部分為 0, 請核對.")});
    // This notice covers the second part, in the same way as the note above covers the first.
    if (sheet_.post.from.isValid() && sheet_.post.basis == 0)
        t.rows.push_back({QStringLiteral("注意: 沒有最後受僱日前的工資記錄, 第二部分為 0, 請核對.")});
    // Both payments need the service to be under a continuous contract.
    if (sheet_.kind != EndOfServicePay::none && !r.contract.continuous)
        t.rows.push_back({QStringLiteral("注意: 這日並非連續性合約 (見連續性合約表), 請核對是否合資格.")});
    rows_.clear();
    show(t);
    return true;
}

void TLawReportForm::printButtonClick()
{
    // The header text is passed with the grid, so the printed title matches the report on screen.
    printReportGrid(this, db_, headerPanel->text(), *grid, grid->colCount() - 1, printJob);
}

void TLawReportForm::editHolidaysButtonClick()
{
    onDate->commitTyped();
    // The holiday year is taken from the picker's date after the typed text is committed.
    const int year = onDate->date().year();
    TLawLinesForm form(this, db_, QStringLiteral("更正法定假日"),
                       QStringLiteral("%1年: 每行一日, 日/月/年 名稱; 全部清除即用原有假日.").arg(year),
                       holidayLines(holidaysOf(db_, year)), [this, year](const QString& text, QString* refusal) {
                           // The && short-circuits, so nothing is stored when the lines fail to
                           // parse; in both cases `refusal` carries the reason.
                           const auto holidays = readHolidayLines(text, year, refusal);
                           return holidays && setHolidays(db_, year, *holidays, refusal);
                       });
    // After a save the holiday table for that year is shown again, replacing whatever report was
    // on screen.
    if (form.exec() == QDialog::Accepted)
        holidayButtonClick();
}

void TLawReportForm::editRatesButtonClick()
{
    TLawLinesForm form(this, db_, QStringLiteral("更正最低工資"),
                       QStringLiteral("每行一個, 日/月/年 每小時工資 (由該日起); 全部清除即用原有工資."),
                       rateLines(minimumWageRatesOf(db_)), [this](const QString& text, QString* refusal) {
                           const auto rates = readRateLines(text, refusal);
                           if (!rates)
                               return false;
                           // An empty failure text means the rates were stored; any other text is
                           // passed back as the refusal.
                           const QString failure = setMinimumWageRates(db_, *rates);
                           if (refusal)
                               *refusal = failure;
                           return failure.isEmpty();
                       });
    // There is no rates table to show again, so the result is not checked.
    form.exec();
}

void TLawReportForm::editHoursButtonClick()
{
    TLawHoursForm form(this, db_);
    form.exec();
}

TLawHoursForm::TLawHoursForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("每日工作時數"), 360, 150), db_(db)
{
    label("hint", QStringLiteral("一整日的工作時數 (半日為一半, 加班按其時數); 用於連續性合約及最低工資."),
          {8, 8, 344, 44}, Qt::AlignLeft | Qt::AlignVCenter, true);
    label("hoursLabel", QStringLiteral("每日工作時數:"), {8, 60, 110, 30});
    hoursEdit = edit("hoursEdit", {120, 60, 80, 30});
    // The hours currently stored are shown as the starting value.
    hoursEdit->setText(QString::number(dayHoursOf(db_)));
    hoursEdit->setToolTip(QStringLiteral("1 至 24 小時"));
    label("unitLabel", QStringLiteral("小時 (1 至 24)"), {206, 60, 146, 30});
    QAction* saveIt = saveAction("saveAction", QStringLiteral("儲存 F4"), [this] { return save(); });
    QAction* cancel = cancelAction("cancelAction", QStringLiteral("取消 Esc"));
    saveButton = button("saveButton", saveIt, {132, 104, 106, 34});
    cancelButton = button("cancelButton", cancel, {246, 104, 106, 34});
}

bool TLawHoursForm::save()
{
    // Range checks and messages come from dayHoursField(), the 1 to 24 hours shown in the label.
    const std::optional<double> hours = readNumberBox(hoursEdit, dayHoursField(), this);
    if (!hours)
        return false;
    // A failed store is reported here and the false return refuses the save.
    const QString failure = setDayHours(db_, *hours);
    if (!failure.isEmpty())
        showMessage(failure, this);
    return failure.isEmpty();
}

TLawLinesForm::TLawLinesForm(QWidget* owner, queltDatabase& db, const QString& caption, const QString& hint,
                             const QString& lines, std::function<bool(const QString&, QString*)> store)
    : FormBase(owner, caption, 460, 420), db_(db), store_(std::move(store))
{
    label("hint", hint, {8, 8, 444, 40}, Qt::AlignLeft | Qt::AlignVCenter, true);
    linesEdit = control<QPlainTextEdit>("linesEdit", {8, 52, 444, 316});
    linesEdit->setPlainText(lines);
    QAction* saveIt = saveAction("saveAction", QStringLiteral("儲存 F4"), [this] { return save(); });
    QAction* cancel = cancelAction("cancelAction", QStringLiteral("取消 Esc"));
    saveButton = button("saveButton", saveIt, {232, 378, 106, 34});
    cancelButton = button("cancelButton", cancel, {346, 378, 106, 34});
}

bool TLawLinesForm::save()
{
    // `store_` keeps the lines in a transaction of its own.
    QString refusal;
    // A false return must fill `refusal`, because it is shown as the message.
    if (store_(linesEdit->toPlainText(), &refusal))
        return true;
    showMessage(refusal, this);
    return false;
}

void openLawReport(QWidget* owner, queltDatabase& db)
{
    // The report is modal and owns nothing beyond this call.
    TLawReportForm form(owner, db);
    form.exec();
}
