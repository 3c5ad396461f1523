// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "sourceSettlement.h"
#include "storeGuard.h"

#include "TSourceSalaryForm.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include "DatabasePaperStore.h"
#include "OwnerCompany.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"

// Empty by default; printButtonClick passes it to present.
std::function<void(TPrintPreviewForm&)> TSourceSalaryForm::printJob;
// This can be replaced by tests. If it is set to empty, the constructor falls back to
// QDate::currentDate.
std::function<QDate()> TSourceSalaryForm::today = [] { return QDate::currentDate(); };

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// Amounts right-aligned, texts left-aligned.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Columns 3 and up (總糧金 to 應付糧金) are right-aligned, and ID, 身份證 and 名稱 are left-aligned.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignVCenter | (index.column() >= 3 ? Qt::AlignRight : Qt::AlignLeft);
    }
};

}  // namespace

TSourceSalaryForm::TSourceSalaryForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("外判出糧"), 900, 600), db_(db)
{
    // A list, not a fixed dialog: it opens maximised and its grid takes the room.
    setMinimumSize(900, 500);
    // Removes any upper size limit so the maximised state and the size grip can enlarge the list.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(Qt::WindowMaximized);
    label("yearLabel", QStringLiteral("年份:"), {8, 10, 50, 26}, captionAlign);
    year = edit("year", {62, 10, 70, 26});
    // The last finished month: its completed jobs are all in, and it is the
    // month a clerk settles (December's in January).
    const QDate settled = (today ? today() : QDate::currentDate()).addMonths(-1);
    // A day in January gives the previous December, so the year box shows the previous year.
    year->setText(QString::number(settled.year()));
    label("monthLabel", QStringLiteral("月份:"), {136, 10, 50, 26}, captionAlign);
    month = control<QComboBox>("month", {190, 10, 60, 26});
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    // The combo items run from 1 to 12, so the index is the month minus one.
    month->setCurrentIndex(settled.month() - 1);

    struct Button {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Button buttons[] = {
        {&calculateButton, "calculateButton", "計算", ""},
        {&salaryButton, "salaryButton", "出糧", ""},
        {&printButton, "printButton", "列印", "列印出糧列表 (所有)"},
        {&detailButton, "detailButton", "詳述", ""},
        {&printDetailButton, "printDetailButton", "印詳", "列印出糧列表 (個人)"},
        {&helpButton, "helpButton", "說明", ""},
        {&cancelButton, "cancelButton", "退出", ""},
    };
    // Buttons are placed 90 pixels apart starting at x 262, so the seventh sits at 262 + 6 × 90 =
    // 802; their 84-pixel widths leave 6-pixel gaps.
    int x = 262;
    for (const Button& b : buttons) {
        *b.button = control<QPushButton>(b.name, {x, 8, 84, 30});
        (*b.button)->setText(QString::fromUtf8(b.caption));
        (*b.button)->setToolTip(QString::fromUtf8(b.hint));
        x += 90;
    }

    grid = control<TStringGrid>("grid", {8, 46, 884, 546});
    grid->setColCount(7);
    const char* titles[] = {"ID", "身份證", "名稱", "總糧金", "預付", "雜費", "應付糧金"};
    // The 1-pixel ID column holds the worker oid, which the pay, detail and print handlers read
    // from column 0.
    const int widths[] = {1, 100, 200, 100, 100, 100, 100};
    for (int c = 0; c < 7; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(titles[c]));
        grid->setColWidth(c, widths[c]);
    }
    grid->setKeepLastRow(true);
    grid->setItemDelegate(new AmountDelegate(grid));

    closeAction = cancelAction("closeAction", QStringLiteral("關閉 Esc"));
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(12); });
    // The result buttons stay off until a calculation lists data.
    enableResults(false);

    connect(calculateButton, &QPushButton::clicked, this, [this] { calculateButtonClick(); });
    connect(salaryButton, &QPushButton::clicked, this, &TSourceSalaryForm::salaryButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TSourceSalaryForm::printButtonClick);
    connect(detailButton, &QPushButton::clicked, this, &TSourceSalaryForm::detailButtonClick);
    connect(printDetailButton, &QPushButton::clicked, this, &TSourceSalaryForm::printDetailButtonClick);
    connect(helpButton, &QPushButton::clicked, helpAction, &QAction::trigger);
    connect(cancelButton, &QPushButton::clicked, this, [this] { closeWith(mrCancel); });
    // A double-click on any cell goes through detailButtonClick, so title and totals rows are
    // ignored there.
    connect(grid, &TStringGrid::gridDoubleClicked, this, [this](int, int) { detailButtonClick(); });
}

void TSourceSalaryForm::resizeEvent(QResizeEvent* event)
{
    FormBase::resizeEvent(event);
    // Keeps the grid 8 pixels from each side and 46 from the top: a 1280 × 800 window gives a 1264
    // × 746 grid.
    grid->setGeometry(8, 46, event->size().width() - 16, event->size().height() - 54);
}

void TSourceSalaryForm::enableResults(bool on)
{
    for (QPushButton* b : {salaryButton, printButton, detailButton, printDetailButton})
        b->setEnabled(on);
}

bool TSourceSalaryForm::shownMonth(SettlementMonth& m)
{
    bool ok = false;
    // The text is trimmed so spaces around the year still parse.
    const int y = year->text().trimmed().toInt(&ok);
    // A stored date counts seconds from 1970 in 32 bits.
    if (!ok || y < 1971 || y > 2037) {
        showMessage(QStringLiteral("年份輸入錯誤."), this);
        year->setFocus();
        return false;
    }
    // The combo index plus one is the month number.
    m = settlementMonth(y, month->currentIndex() + 1);
    return true;
}

int TSourceSalaryForm::workerRows() const
{
    // The last row is the totals row once there are worker rows.
    return grid->rowCount() > 2 ? grid->rowCount() - 2 : 0;
}

bool TSourceSalaryForm::calculateButtonClick()
{
    SettlementMonth m;
    if (!shownMonth(m))
        return false;
    Settlement s;
    bool read = false;
    // read is set only when the lambda runs to its end; when it doesn't, the calculation returns
    // false with the grid emptied and no commit.
    guardedStoreWork(db_, this, [&] {
        s = calculateSettlement(db_, m);
        read = true;
    });
    // The grid is cleared before the outcome is checked, so a failed or empty calculation leaves
    // no stale rows.
    grid->setRowCount(1);
    grid->setFixedRows(0);
    if (!read)
        return false;
    // With no data, month_ keeps the previous calculation's month and the result buttons go off.
    if (!s.anyDone) {
        showMessage(sourceSalaryText::noData, this);
        enableResults(false);
        return false;
    }
    // month_ is taken only once data is found, so detail, print and pay all use the month these
    // rows came from.
    month_ = m;
    for (const QString& refusal : s.refusals)
        showMessage(refusal, this);
    for (const SettlementRow& r : s.rows) {
        const int row = grid->appendRow();
        grid->setCell(0, row, QString::number(r.worker.getOid()));
        const QStringList texts = r.texts();
        for (int c = 0; c < texts.size(); ++c)
            grid->setCell(c + 1, row, texts[c]);
    }
    // The totals row leaves column 0 empty, which is how detailButtonClick recognises and skips
    // it.
    if (!s.rows.empty()) {
        const int row = grid->appendRow();
        const QStringList texts = s.totals().texts();
        for (int c = 0; c < texts.size(); ++c)
            grid->setCell(c + 1, row, texts[c]);
        grid->setFixedRows(1);
    }
    grid->widenToContents();
    enableResults(true);
    // Only a calculation that found data commits; the failure returns above do not.
    db_.commit();
    return true;
}

void TSourceSalaryForm::salaryButtonClick()
{
    // The list is recalculated first, so payment goes to the workers and month shown right now.
    if (!calculateButtonClick())
        return;
    if (!askYesNo(sourceSalaryText::payQuestion(month_), this)) {
        db_.commit();
        return;
    }
    std::vector<dbReference<SourceWorker>> workers;
    // Workers are read from the hidden id column of rows 1 to workerRows, which leaves out the
    // totals row.
    for (int row = 1; row <= workerRows(); ++row)
        workers.emplace_back(oid_t(grid->cell(0, row).toUInt()));
    const QString error = paySettlement(db_, month_, workers);
    if (!error.isEmpty()) {
        // Rolled back whole: nobody is half paid.
        showMessage(error, this);
        return;
    }
    showMessage(sourceSalaryText::paid, this);
    // After paying, the buttons go off and the grid is emptied, so paying again needs a new
    // calculation.
    enableResults(false);
    grid->setRowCount(1);
    grid->setFixedRows(0);
}

void TSourceSalaryForm::printButtonClick()
{
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    PrintDocument& doc = preview.document();
    doc.clear();
    doc.setMargins(QMarginsF(11, 11, 11, 5));
    // The month the grid was calculated for, with its year: "2026年9月 外判出糧報表".
    QString company;
    guardedStoreWork(db_, this, [&] { company = ownerCompanyName(db_); });
    // This commits whether or not the company read succeeded; on failure the company stays empty.
    db_.commit();
    doc.drawListTitle(company,
                      calculatedYear() + QStringLiteral("年") + calculatedMonth() + QStringLiteral("月 外判出糧報表"));
    doc.drawGrid(50, 90, *grid, 2);
    preview.present(printJob);
}

// The detail names the month the grid was calculated for, even when the
// boxes have been changed since.
QString TSourceSalaryForm::calculatedYear() const { return QString::number(month_.start.year()); }
QString TSourceSalaryForm::calculatedMonth() const { return QString::number(month_.start.month()); }

SourceDetailRow TSourceSalaryForm::detailRow(int row) const
{
    // Column 0's oid becomes the worker reference. Columns 1 to 6 map in order to hkid, name,
    // work, advances, charges and net.
    return {dbReference<SourceWorker>(oid_t(grid->cell(0, row).toUInt())),
            grid->cell(1, row),
            grid->cell(2, row),
            grid->cell(3, row),
            grid->cell(4, row),
            grid->cell(5, row),
            grid->cell(6, row)};
}

void TSourceSalaryForm::detailButtonClick()
{
    const int row = grid->currentRow();
    // Neither the title row nor the totals row (empty id) opens a detail.
    if (row < 1 || grid->cell(0, row).isEmpty())
        return;
    TSourceDetailForm detail(this, db_);
    bool filled = false;
    guardedStoreWork(db_, this, [&] {
        fillSourceDetail(detail, db_, detailRow(row), month_, calculatedYear(), calculatedMonth(), false);
        filled = true;
    });
    if (!filled)
        return;
    // The commit runs only after a successful fill and before the modal detail is shown.
    db_.commit();
    detail.exec();
    // When the detail removed records, the list is recalculated; that calculation commits only
    // when data remains.
    if (detail.changed && !calculateButtonClick()) {
        // Nothing left to list: the removals are kept all the same.
        db_.commit();
    }
}

void TSourceSalaryForm::printDetailButtonClick()
{
    // One form is refilled for each worker row. Because fillSourceDetail resets its grids through
    // titles, each page holds only its own worker's jobs.
    TSourceDetailForm detail(this, db_);
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    int pages = 0;
    guardedStoreWork(db_, this, [&] {
        // Pages follow the grid's row order, and workerRows excludes the totals row.
        for (int row = 1; row <= workerRows(); ++row) {
            fillSourceDetail(detail, db_, detailRow(row), month_, calculatedYear(), calculatedMonth(), true);
            detail.addPrintPage(preview);
            ++pages;
        }
    });
    db_.commit();
    // One preview of every page laid out, also when a store error stopped
    // the run part way (it was told).
    if (pages > 0)
        preview.present(TSourceDetailForm::printJob);
}

int openSourceSalaryWindow(QWidget* owner, queltDatabase& db)
{
    // The form lives on the stack and is destroyed when exec returns its result.
    TSourceSalaryForm form(owner, db);
    return form.exec();
}
