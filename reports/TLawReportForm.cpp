// The store's headers before Qt's (their METHOD macro).
#include "employmentLaw.h"
#include "queltDatabase.h"

#include "TLawReportForm.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "reportPrint.h"

std::function<void(TPrintPreviewForm&)> TLawReportForm::printJob;

namespace {

constexpr int lawHelpTopic = 40;

ReportTable holidayTable(int year)
{
    ReportTable t;
    t.title = QStringLiteral("%1年法定假日").arg(year);
    t.columns = {{QStringLiteral("日期"), 100}, {QStringLiteral("星期"), 60}, {QStringLiteral("假日"), 300}};
    static const char* const weekdays[] = {"", "一", "二", "三", "四", "五", "六", "日"};
    for (const StatutoryHoliday& h : statutoryHolidays(year))
        t.rows.push_back({h.day.toString(QStringLiteral("dd/MM/yyyy")),
                          QStringLiteral("星期") + QString::fromUtf8(weekdays[h.day.dayOfWeek()]), h.name});
    return t;
}

}  // namespace

TLawReportForm::TLawReportForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("勞工法例報表"), 900, 600), db_(db)
{
    label("dateLabel", QStringLiteral("日期:"), {8, 8, 40, 30});
    onDate = control<TDatePicker>("onDate", {50, 8, 110, 30});
    onDate->setDate(QDate::currentDate());
    label("mpfLabel", QStringLiteral("強積金抵銷:"), {170, 8, 80, 30});
    mpfEdit = edit("mpfEdit", {252, 8, 100, 30});
    mpfEdit->setText(QStringLiteral("0"));
    mpfEdit->setToolTip(QStringLiteral("僱主強制性供款所得的累算權益 (0 至 9,999,999.99)"));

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
    printButton = addButton("printButton", "列印", 60);
    helpButton = addButton("helpButton", "說明", 60);
    QAction* close = cancelAction("closeAction", QStringLiteral("關閉"));
    closeButton = button("closeButton", close, {x, 8, 60, 30});
    longServiceButton->setToolTip(QStringLiteral("連續性合約表中選取的工人, 以上面日期為最後受僱日"));

    headerPanel = label("headerPanel", QStringLiteral("勞工法例報表"), {8, 44, 884, 30}, Qt::AlignCenter);
    headerPanel->setFrameShape(QFrame::Panel);
    grid = control<TStringGrid>("grid", {8, 80, 884, 512});
    grid->setRowCount(1);

    connect(contractButton, &QPushButton::clicked, this, &TLawReportForm::contractButtonClick);
    connect(holidayButton, &QPushButton::clicked, this, &TLawReportForm::holidayButtonClick);
    connect(longServiceButton, &QPushButton::clicked, this, [this] { longServiceButtonClick(); });
    connect(printButton, &QPushButton::clicked, this, &TLawReportForm::printButtonClick);
    connect(helpButton, &QPushButton::clicked, this, [] { showHelpTopic(lawHelpTopic); });
}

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
}

void TLawReportForm::contractButtonClick()
{
    onDate->commitTyped();
    rows_ = continuousContractRows(db_, onDate->date());
    sheet_ = {};
    show(continuousContractTable(rows_, onDate->date()));
}

void TLawReportForm::holidayButtonClick()
{
    onDate->commitTyped();
    rows_.clear();
    show(holidayTable(onDate->date().year()));
}

bool TLawReportForm::longServiceButtonClick()
{
    onDate->commitTyped();
    const int row = grid->currentRow();
    if (rows_.empty() || row < 1 || row > static_cast<int>(rows_.size())) {
        showMessage(QStringLiteral("請先在連續性合約表中選取工人."), this);
        return false;
    }
    bool ok = false;
    const double mpf = mpfEdit->text().remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    if (!ok || mpf < 0 || mpf > 9999999.99) {
        showMessage(QStringLiteral("強積金抵銷須為 0 至 9,999,999.99 的數目."), this);
        mpfEdit->setFocus();
        return false;
    }
    // The grid may have been sorted: the row's hidden id finds the worker.
    const oid_t id = grid->cell(0, row).toLongLong();
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [id](const ContractRow& r) { return r.worker.getOid() == id; });
    if (it == rows_.end())
        return false;
    const ContractRow r = *it;
    sheet_ = longServiceOf(db_, r.worker, r.hire, onDate->date(), std::llround(mpf * 100));
    ReportTable t;
    t.title = QStringLiteral("%1 %2 長期服務金計算表 (受僱%3至%4)")
                  .arg(r.hkid, r.name, r.hire.toString(QStringLiteral("dd/MM/yyyy")),
                       onDate->date().toString(QStringLiteral("dd/MM/yyyy")));
    t.columns = {{QStringLiteral("步驟"), 860}};
    for (const QString& s : sheet_.steps)
        t.rows.push_back({s});
    if (!sheet_.due)
        t.rows.push_back({QStringLiteral("服務未滿五年: 不合資格領取長期服務金 (遣散費另計).")});
    t.rows.push_back({QStringLiteral("政府資助計劃: 資助金額按計劃年度而定, 以勞工處公布為準 (只供參考, 不計入上列數目).")});
    rows_.clear();
    show(t);
    return true;
}

void TLawReportForm::printButtonClick()
{
    printReportGrid(this, db_, headerPanel->text(), *grid, grid->colCount() - 1, printJob);
}

void openLawReport(QWidget* owner, queltDatabase& db)
{
    TLawReportForm form(owner, db);
    form.exec();
}
