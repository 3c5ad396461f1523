/*
 * Builds and runs the worker salary window. The constructor lays out the boxes, grid and buttons
 * and picks the pay half from today. request() turns the boxes into a SalaryRequest, and
 * calculate() runs the store's calculation, keeps it in calculation_ and shows it. Every pay,
 * detail and print handler reads that kept calculation through calculatedRow(), which finds a grid
 * row's worker by its id, so the grid's sort order never misleads. A change of year, month, day
 * divisor, half or site calls forgetCalculation(). Store errors go through guarded(), which rolls
 * back and reports them.
 */
#include "queltDatabase.h"
#include "employmentLaw.h"
#include "exception.h"
#include "mpfFigures.h"
#include "payslip.h"

#include "TWorkerSalaryForm.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DatabasePaperStore.h"
#include "TDatePicker.h"
#include "TPlaceSearchForm.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "TWorkDetailForm.h"
#include "TWorkSalaryForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"
#include "placeQuery.h"
#include "windowKeys.h"

std::function<dbReference<Place>(QWidget*, queltDatabase&, const QString&)> TWorkerSalaryForm::pickSite = pickPlace;
std::function<void(TPrintPreviewForm&)> TWorkerSalaryForm::printJob;
// The constructor and monthChange() check this before calling it and fall back to the clock when
// it is empty.
std::function<QDate()> TWorkerSalaryForm::today = [] { return QDate::currentDate(); };

namespace {

// The marked rows' text, and the legend's.
const QColor belowMinimumWageText(190, 0, 0);

// One width per grid column, applied by column index in the constructor's loop; the first column
// is only 1 pixel wide.
const std::vector<int> columnWidths{1, 85, 100, 70, 70, 45, 50, 70, 50, 50, 50, 70};

// "2026年9月 下期 工人出糧報表": the printed list and detail pages name the
// salary month and the part of it they were calculated for.
QString printedTitle(const SalaryRequest& r)
{
    // Anything that is neither half, which is the whole month, prints as 全期.
    const QString part = r.part == PayPart::firstHalf    ? QStringLiteral("上期")
                         : r.part == PayPart::secondHalf ? QStringLiteral("下期")
                                                         : QStringLiteral("全期");
    return QStringLiteral("%1年%2月 %3 工人出糧報表").arg(r.year).arg(r.month).arg(part);
}

void preparePage(TPrintPreviewForm& preview)
{
    // Applied to the salary list only; the detail pages are laid out by TWorkDetailForm.
    preview.document().setMargins(QMarginsF(11, 11, 11, 5));
}

// A store error rolls the transaction back and is told.
bool guarded(queltDatabase& db, QWidget* owner, const std::function<void()>& work)
{
    // Only dbException is caught: any other exception passes to the caller with no rollback and no
    // message.
    try {
        work();
        return true;
    } catch (const dbException& e) {
        // Rolled back before the message box, so whatever the work wrote before it threw is
        // discarded.
        db.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), owner);
        return false;
    }
}

}  // namespace

TWorkerSalaryForm::TWorkerSalaryForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("工人出糧"), 1000, 640), db_(db), ownerCompany_(ownerCompany)
{
    // If today has been emptied, the clock is used instead.
    const QDate now = today ? today() : QDate::currentDate();
    label("yearLabel", QStringLiteral("年份:"), {10, 12, 40, 26});
    year = edit("year", {52, 12, 60, 26});
    // The half a clerk pays now: after the 15th this month's first half,
    // until then the second half of last month (December's in January).
    const bool firstHalfDue = now.day() > 15;
    // For example, on the 20th firstHalfDue is true and this month's first half is chosen. On the
    // 10th of January, addMonths(-1) gives December of the year before, so the year box steps back
    // too.
    const QDate paid = firstHalfDue ? now : now.addMonths(-1);
    year->setText(QString::number(paid.year()));
    label("monthLabel", QStringLiteral("月份:"), {122, 12, 40, 26});
    month = control<QComboBox>("month", {164, 12, 60, 26});
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    // The items are 1 to 12 in order, so index = month - 1.
    month->setCurrentIndex(paid.month() - 1);
    label("dayLabel", QStringLiteral("日數:"), {234, 12, 40, 26});
    day = edit("day", {276, 12, 40, 26});
    // The divisor of the month shown, as every later change of month sets it.
    monthChange();
    firstPart = control<QRadioButton>("firstPart", {330, 12, 60, 26});
    firstPart->setText(QStringLiteral("上期"));
    firstPart->setChecked(firstHalfDue);
    secondPart = control<QRadioButton>("secondPart", {392, 12, 60, 26});
    secondPart->setText(QStringLiteral("下期"));
    secondPart->setChecked(!firstHalfDue);
    allPart = control<QRadioButton>("allPart", {454, 12, 60, 26});
    allPart->setText(QStringLiteral("全期"));
    label("placeLabel", QStringLiteral("地盤:"), {520, 12, 40, 26});
    place = edit("place", {562, 12, 250, 26});
    place->setText(salaryText::allPlaces);
    // The site is never typed; it changes only through 尋找.
    makeGreyed(place);
    searchButton = control<QPushButton>("searchButton", {818, 12, 64, 26});
    searchButton->setText(QStringLiteral("尋找"));
    label("nameSearchLabel", QStringLiteral("工人名稱尋找:"), {10, 46, 100, 26});
    nameSearch = edit("nameSearch", {112, 46, 200, 26});
    setOwnEnter(nameSearch);
    label("mpfFigures", mpfFiguresInUseText(db), {322, 46, 668, 26});  // which brackets the contribution uses

    grid = control<TStringGrid>("grid", {10, 80, 980, 480});
    minimumWageLegend = label("minimumWageLegend", QString(), {10, 562, 980, 24});
    {
        QPalette red = minimumWageLegend->palette();
        red.setColor(QPalette::WindowText, belowMinimumWageText);
        minimumWageLegend->setPalette(red);
    }
    // The colour is looked up per drawn row through calculatedRow(), so a sorted grid still marks
    // the right worker. With no calculation, no row is red.
    grid->setCellColors([this](int, int row, QColor&, QColor& text) {
        const CalculatedRow* r = calculatedRow(row);
        if (r && r->belowMinimumWage)
            text = belowMinimumWageText;
    });
    grid->setKeepLastRow(true);
    grid->setColCount(salaryColumns);
    // Row 0 is the title row filled just below.
    grid->setRowCount(1);
    for (int c = 0; c < salaryColumns; ++c) {
        grid->setCell(c, 0, salaryTitles()[c]);
        grid->setColWidth(c, columnWidths[c]);
        // Columns from colDays onward hold figures and are right-aligned.
        if (c >= colDays)
            grid->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }

    const auto pushButton = [this](const char* objectName, const QString& text, int x) {
        QPushButton* b = control<QPushButton>(objectName, {x, 592, 92, 36});
        b->setText(text);
        return b;
    };
    calculateButton = pushButton("calculateButton", QStringLiteral("計算"), 10);
    singleSalaryButton = pushButton("singleSalaryButton", QStringLiteral("個別出糧"), 108);
    salaryButton = pushButton("salaryButton", QStringLiteral("所有出糧"), 206);
    printButton = pushButton("printButton", QStringLiteral("列印"), 304);
    printButton->setToolTip(QStringLiteral("列印出糧列表 (所有)"));
    detailButton = pushButton("detailButton", QStringLiteral("詳述"), 402);
    printDetailButton = pushButton("printDetailButton", QStringLiteral("所有印詳"), 500);
    printDetailButton->setToolTip(QStringLiteral("列印出糧列表 (個人)"));
    printSingleDetailButton = pushButton("printSingleDetailButton", QStringLiteral("個別印詳"), 598);
    printSingleDetailButton->setToolTip(QStringLiteral("列印出糧列表 (個人)"));
    payslipButton = pushButton("payslipButton", QStringLiteral("列印糧單"), 696);
    payslipButton->setToolTip(QStringLiteral("列印這月份及這期已出糧工人的糧單"));
    helpButton = pushButton("helpButton", QStringLiteral("說明"), 798);
    cancelButton = pushButton("cancelButton", QStringLiteral("退出"), 896);
    // Each worker is paid through the pay record dialog (its company, cheque
    // and date), one row at a time: there is no payment of every row at once.
    salaryButton->setEnabled(false);
    // There is no calculation yet, so there is no row to pay, detail or print.
    setRowButtons(false);

    closeAction = cancelAction("closeAction", QStringLiteral("退出"));
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(8); });
    connect(month, &QComboBox::currentIndexChanged, this, [this] {
        // monthChange() rewrites the day box, whose own textChanged also calls
        // forgetCalculation(); running it twice has no further effect.
        monthChange();
        forgetCalculation();
    });
    // Whatever changes what "計算" would choose makes the shown rows stale.
    connect(year, &QLineEdit::textChanged, this, [this] { forgetCalculation(); });
    connect(day, &QLineEdit::textChanged, this, [this] { forgetCalculation(); });
    for (QRadioButton* part : {firstPart, secondPart, allPart})
        connect(part, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires both for the button turned off and for the one turned on. Only the one
            // turned on forgets, so each switch forgets once.
            if (on)
                forgetCalculation();
        });
    connect(searchButton, &QPushButton::clicked, this, &TWorkerSalaryForm::searchButtonClick);
    connect(nameSearch, &QLineEdit::returnPressed, this, &TWorkerSalaryForm::nameSearchEnter);
    connect(calculateButton, &QPushButton::clicked, this, &TWorkerSalaryForm::calculateSalary);
    connect(singleSalaryButton, &QPushButton::clicked, this, &TWorkerSalaryForm::singleSalaryButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TWorkerSalaryForm::printButtonClick);
    connect(detailButton, &QPushButton::clicked, this, &TWorkerSalaryForm::detailButtonClick);
    connect(printDetailButton, &QPushButton::clicked, this, &TWorkerSalaryForm::printDetailButtonClick);
    connect(printSingleDetailButton, &QPushButton::clicked, this, &TWorkerSalaryForm::printSingleDetailButtonClick);
    connect(payslipButton, &QPushButton::clicked, this, &TWorkerSalaryForm::payslipButtonClick);
    // The button and the help action open the same topic.
    connect(helpButton, &QPushButton::clicked, helpAction, &QAction::trigger);
    connect(cancelButton, &QPushButton::clicked, this, [this] { closeWith(mrCancel); });
    // A double-click does what 詳述 does.
    connect(grid, &TStringGrid::gridDoubleClicked, this, [this] { detailButtonClick(); });
}

TWorkerSalaryForm::~TWorkerSalaryForm() = default;

void TWorkerSalaryForm::setRowButtons(bool enabled)
{
    // printButton is in this list, so the salary list prints only from a calculation.
    // payslipButton is not, because it works from the boxes alone.
    for (QPushButton* b : {singleSalaryButton, printButton, detailButton, printDetailButton, printSingleDetailButton})
        b->setEnabled(enabled);
}

void TWorkerSalaryForm::emptyGrid()
{
    // Only the title row is kept.
    grid->setRowCount(1);
    // This undoes the setFixedRows(1) that calculate() sets once it shows a totals row.
    grid->setFixedRows(0);
}

void TWorkerSalaryForm::forgetCalculation()
{
    // The kept calculation goes first, so the colour callback finds nothing to mark.
    calculation_.reset();
    minimumWageLegend->clear();
    emptyGrid();
    setRowButtons(false);
}

const TWorkerSalaryForm::CalculatedRow* TWorkerSalaryForm::calculatedRow(int row) const
{
    if (!calculation_)
        return nullptr;
    // The grid sorts its rows; the hidden id column says whose row it is.
    const unsigned id = grid->rowId(row);
    // The title row and the totals row carry no worker id; a row whose id is not among the kept
    // rows also gives null.
    if (id == 0)
        return nullptr;
    // Linear search over the kept rows, matching on the worker's oid.
    for (const CalculatedRow& r : calculation_->rows)
        if (r.worker.getOid() == id)
            return &r;
    return nullptr;
}

std::optional<SalaryRequest> TWorkerSalaryForm::request()
{
    SalaryRequest r;
    bool ok = false;
    r.year = year->text().trimmed().toInt(&ok);
    // The text is trimmed first: " 1999 " passes, while "1900", "2038" or "abc" are refused.
    if (!ok || r.year < 1901 || r.year > 2037) {
        showMessage(QStringLiteral("年份錯誤."), this);
        return std::nullopt;
    }
    r.month = month->currentIndex() + 1;
    const std::optional<int> divisor = parseDayDivisor(day->text());
    if (!divisor) {
        showMessage(salaryText::badDivisor, this);
        return std::nullopt;
    }
    r.divisor = *divisor;
    // The whole month is taken when neither half is checked.
    r.part = firstPart->isChecked() ? PayPart::firstHalf
             : secondPart->isChecked() ? PayPart::secondHalf
                                       : PayPart::wholeMonth;
    // A null currentPlace means every site.
    r.place = currentPlace;
    return r;
}

void TWorkerSalaryForm::calculateSalary()
{
    const std::optional<SalaryRequest> r = request();
    if (r)
        calculate(*r);
}

void TWorkerSalaryForm::calculate(const SalaryRequest& r)
{
    // Forgetting first means a refused or failed calculation leaves an empty grid, not the
    // previous rows.
    forgetCalculation();
    SalaryResult result;
    if (!guarded(db_, this, [&] { result = ::calculateSalary(db_, r); }))
        return;
    if (result.noData) {
        // Committing even with no data ends the read transaction.
        db_.commit();
        showMessage(salaryText::noData, this);
        return;
    }
    // Refusals are shown one by one but do not stop the rows that were calculated.
    for (const QString& refusal : result.refusals)
        showMessage(refusal, this);
    Calculation calc;
    calc.request = r;
    // The rows' figures are the calculation's own two-decimal texts read
    // once: the amounts shown are the amounts paid.
    const auto figure = [](const QStringList& cells, int c) { return parseNumber(cells.value(c)).value_or(0); };
    // The last row of result.rows is the totals row and names no worker. With n rows, the workers
    // are rows 0 to n-2.
    for (std::size_t i = 0; i + 1 < result.rows.size(); ++i) {
        const QStringList& cells = result.rows[i];
        CalculatedRow row;
        row.worker = dbReference<Worker>(static_cast<oid_t>(cells.value(colId).toLongLong()));
        row.cells = cells;
        row.days = figure(cells, colDays);
        row.wage = figure(cells, colWage);
        row.advances = figure(cells, colAdvances);
        row.charges = figure(cells, colCharges);
        row.mpf = figure(cells, colMpf);
        row.net = figure(cells, colNet);
        calc.rows.push_back(std::move(row));
    }
    if (!result.rows.empty())
        calc.totals = result.rows.back();
    // The minimum wage mark, from the row's figures: its wage over its days
    // at the working hours setting, against the rates of the period.
    double dayHours = defaultDayHours;
    // The built-in rates and defaultDayHours are used until the store is read. On a store error
    // this returns with the grid still empty, because nothing has been shown or kept yet.
    std::vector<MinimumWageRate> rates = minimumWageRates();
    if (!guarded(db_, this, [&] {
            dayHours = dayHoursOf(db_);
            rates = minimumWageRatesOf(db_);
        }))
        return;
    const PayPeriod period = payPeriod(r.year, r.month, r.part);
    // The period's ends are turned from store dates into QDate for the minimum wage check and the
    // legend.
    const QDate from(period.start.year(), period.start.month(), period.start.day());
    const QDate to(period.end.year(), period.end.month(), period.end.day());
    int marked = 0;
    for (CalculatedRow& row : calc.rows) {
        row.belowMinimumWage =
            periodBelowMinimumWage({std::llround(row.wage * 100), row.days, from, to}, dayHours, rates);
        // Each marked row adds 1 to the count given in the legend.
        marked += row.belowMinimumWage;
    }
    const auto show = [this](const QStringList& cells) {
        const int row = grid->appendRow();
        for (int c = 0; c < salaryColumns; ++c)
            grid->setCell(c, row, cells.value(c));
    };
    for (const CalculatedRow& row : calc.rows)
        show(row.cells);
    if (!result.rows.empty()) {
        show(calc.totals);
        // This is reached only when a totals row was shown.
        grid->setFixedRows(1);
    }
    // A daily wage of 1,000 or more is wider than its 50-pixel column:
    // widened, so that no figure is cut on screen or on paper.
    grid->widenToContents();
    // The calculation is kept before refreshColors(), so the colour callback can find the rows.
    calculation_ = std::move(calc);
    if (marked > 0)
        minimumWageLegend->setText(
            QStringLiteral("紅色: %1行的每小時工資 (總糧金 ÷ 日數 ÷ 每日%2小時) 低於該期最低工資 (每小時 %3).")
                .arg(marked)
                .arg(QString::number(dayHours))
                .arg(centsText(minimumWageOn(to, rates))));
    grid->refreshColors();
    setRowButtons(true);
    // The commit comes after the grid and the kept calculation are both in place.
    db_.commit();
}

void TWorkerSalaryForm::monthChange()
{
    bool ok = false;
    int y = year->text().trimmed().toInt(&ok);
    // An invalid or out-of-range year uses the current year, so the divisor still follows the
    // month chosen.
    if (!ok || y < 1 || y > 9999)
        y = (today ? today() : QDate::currentDate()).year();
    day->setText(QString::number(dayDivisorFor(y, month->currentIndex() + 1)));
}

void TWorkerSalaryForm::searchButtonClick()
{
    // A null result means every site, so cancelling the search also clears a site chosen earlier.
    currentPlace = pickSite(this, db_, ownerCompany_);
    // The rows of the former site are not this site's, even when the
    // calculation below is refused.
    forgetCalculation();
    if (currentPlace.isNull()) {
        place->setText(salaryText::allPlaces);
    } else {
        // The name is read inside guarded(); on a store error the box keeps its former text.
        guarded(db_, this, [&] { place->setText(PlaceDirectory(db_).nameOf(currentPlace)); });
    }
    // The new site is recalculated at once. request() may refuse the boxes, which leaves the grid
    // empty.
    calculateSalary();
}

void TWorkerSalaryForm::nameSearchEnter()
{
    const QString wanted = nameSearch->text();
    // This skips the title row and the last row. The first row whose name contains the text wins,
    // and an empty text matches the first row searched.
    for (int row = 1; row < grid->rowCount() - 1; ++row) {
        if (grid->cell(colName, row).contains(wanted)) {
            grid->setCurrentRow(row);
            return;
        }
    }
}

void TWorkerSalaryForm::singleSalaryButtonClick()
{
    const CalculatedRow* shown = calculatedRow(grid->currentRow());
    if (!shown) {
        showMessage(salaryText::selectWorker, this);
        return;
    }
    // The payment is the calculation's: its request and its row.
    const SalaryRequest r = calculation_->request;
    // The request and the row are copied, because calculate() at the end resets calculation_ and
    // would leave references into it dangling.
    const CalculatedRow row = *shown;
    // A row of sick days alone has no wage to share out.
    if (row.days < 0.005) {
        showMessage(salaryText::noDays, this);
        return;
    }
    std::vector<CompanyChoice> companies;
    if (!guarded(db_, this, [&] { companies = companyChoices(db_); }))
        return;
    TWorkSalaryForm dialog(this, db_, ownerCompany_);
    dialog.year->setText(QString::number(r.year));
    dialog.month->setText(QString::number(r.month));
    dialog.hkid->setText(row.cells.value(colHkid));
    dialog.name->setText(row.cells.value(colName));
    // The opening time is kept so that the stored date-time carries it.
    const QDateTime openedAt = QDateTime::currentDateTime();
    dialog.transDate->setDate(openedAt.date());
    dialog.mpf->setText(row.cells.value(colMpf));
    dialog.amount->setText(row.cells.value(colNet));
    for (const CompanyChoice& c : companies)
        dialog.company->addItem(c.name);
    // With no companies the choice is -1, and the dialog cannot close with mrOK.
    dialog.company->setCurrentIndex(companies.empty() ? -1 : 0);
    if (dialog.exec() != mrOK)
        return;
    const int chosen = dialog.company->currentIndex();
    // This guards a company list that no longer matches the index chosen.
    if (chosen < 0 || chosen >= int(companies.size()))
        return;
    // The cheque date with the time of day at which the dialog opened.
    const PayRecordInput record{companies[chosen].ref, QDateTime(dialog.transDate->date(), openedAt.time()),
                                dialog.remark->text(), dialog.chequeNo->text()};
    // An empty text means the payment was made. Otherwise the refusal is shown and the grid stays
    // as it was.
    const QString refusal = payWorker(db_, r, row.cells, record);
    if (!refusal.isEmpty()) {
        showMessage(refusal, this);
        return;
    }
    showMessage(salaryText::paid, this);
    // The same kept request is recalculated, so the grid shows what is left after the payment.
    calculate(r);
}

bool TWorkerSalaryForm::fillWorkDetail(TWorkDetailForm& detail, int row)
{
    const CalculatedRow* shown = calculatedRow(row);
    if (!shown)
        return false;
    const SalaryRequest& r = calculation_->request;
    const QStringList& cells = shown->cells;
    detail.sourceDetail = false;
    detail.printTitle = printedTitle(r);
    detail.workGrid->setColCount(4);
    detail.workGrid->setRowCount(1);
    const QStringList titles{QStringLiteral("ID"), QStringLiteral("日"), QStringLiteral("地盤"), QStringLiteral("日數")};
    // The days column in sight without scrolling in the 600-pixel grid.
    const int widths[] = {1, 100, 360, 100};
    for (int c = 0; c < 4; ++c) {
        detail.workGrid->setCell(c, 0, titles[c]);
        detail.workGrid->setColWidth(c, widths[c]);
    }
    detail.year->setText(QString::number(r.year));
    detail.month->setText(QString::number(r.month));
    detail.hkid->setText(cells.value(colHkid));
    detail.name->setText(cells.value(colName));
    QString days = QStringLiteral("上班日數: ") + cells.value(colDays) + QStringLiteral("   總糧金: ") +
                   cells.value(colWage);
    // The contribution is added to the line only when it is above 0.
    if (shown->mpf > 0)
        days += QStringLiteral("   強積金: ") + cells.value(colMpf);
    detail.workingDay->setText(days);
    detail.totalAmount->setText(QStringLiteral("應支付金額: ") + cells.value(colNet));
    detail.prePayment->setText(QStringLiteral("預先支付金額: ") + cells.value(colAdvances));
    detail.punishment->setText(QStringLiteral("雜項費用: ") + cells.value(colCharges));
    WorkerDetailRows rows;
    // On a store error guarded() has already rolled back and told the user; the detail may be
    // partly filled.
    if (!guarded(db_, this, [&] { rows = workerDetailRows(db_, r, shown->worker); }))
        return false;
    const auto fill = [](TStringGrid* g, const std::vector<QStringList>& lines) {
        g->setRowCount(1);
        for (const QStringList& line : lines) {
            const int at = g->appendRow();
            for (int c = 0; c < line.size(); ++c)
                g->setCell(c, at, line[c]);
        }
        // With no lines the grid keeps only its title row and freezes none.
        g->setFixedRows(lines.empty() ? 0 : 1);
    };
    fill(detail.workGrid, rows.work);
    fill(detail.payGrid, rows.advances);
    fill(detail.punishGrid, rows.charges);
    return true;
}

void TWorkerSalaryForm::detailButtonClick()
{
    const int row = grid->currentRow();
    if (!calculatedRow(row))
        return;
    // The request is copied because calculate() resets calculation_ before it reads its argument.
    const SalaryRequest r = calculation_->request;
    TWorkDetailForm detail(this, db_);
    if (!fillWorkDetail(detail, row))
        return;
    // The commit comes before the modal dialog, so the transaction is not left open while it is
    // shown.
    db_.commit();
    detail.exec();
    // The window recalculates only when the detail form reports a change.
    if (detail.changed)
        calculate(r);
}

void TWorkerSalaryForm::printButtonClick()
{
    if (!calculation_)
        return;
    DatabasePaperStore paper(db_);
    // With the store closed, no paper store is passed to the preview.
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    preparePage(preview);
    preview.document().drawListTitle(ownerCompany_, printedTitle(calculation_->request));
    // The list is drawn from the grid itself, so it prints in the order the user sorted it and at
    // the widened column widths.
    preview.drawGrid(50, 90, *grid, colStudentNo);
    preview.present(printJob);
}

void TWorkerSalaryForm::printDetailButtonClick()
{
    if (!calculation_)
        return;
    TWorkDetailForm detail(this, db_);
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    // In the grid's order, as the user sees the rows: one page each, all in
    // one preview.
    int pages = 0;
    // Rows 1 to rowCount - 2 skip the title and the totals rows.
    for (int row = 1; row < grid->rowCount() - 1; ++row) {
        if (!fillWorkDetail(detail, row))
            break;  // told already; the next rows would fail alike
        detail.addPrintPage(preview);
        ++pages;
    }
    db_.commit();
    // No preview is shown when no page was added.
    if (pages > 0)
        preview.present(TWorkDetailForm::printJob);
}

void TWorkerSalaryForm::printSingleDetailButtonClick()
{
    const int row = grid->currentRow();
    if (!calculatedRow(row)) {
        showMessage(salaryText::selectWorker, this);
        return;
    }
    TWorkDetailForm detail(this, db_);
    if (!fillWorkDetail(detail, row))
        return;
    // The print runs before the commit, so the transaction spans both the filling and the
    // printing.
    detail.printActionExecute();
    db_.commit();
}

void TWorkerSalaryForm::payslipButtonClick()
{
    // The boxes are read, not the kept calculation, so payslips print even before 計算.
    const std::optional<SalaryRequest> r = request();
    if (!r)
        return;
    std::vector<Payslip> slips;
    // payslipsOf keeps only the slips whose half matches r->part.
    if (!guarded(db_, this, [&] { slips = payslipsOf(db_, r->year, r->month, r->part); }))
        return;
    db_.commit();
    // An empty list is told to the user instead of printed.
    printPayslips(this, slips);
}

int openWorkerSalaryWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TWorkerSalaryForm form(owner, db, ownerCompany);
    const int result = form.exec();
    // The commit runs after the window closes, whatever result it closed with.
    db.commit();
    return result;
}
