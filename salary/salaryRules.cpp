/*
 * Computes the salary grid's figures: period bounds, the day divisor, bracket contributions, the
 * Industry Scheme's casual-day parts and the rows with their totals. salaryRows drives the rest:
 * for each worker rowWage gives the wage and rowContribution the deduction, either through
 * contributionDue alone or, when casual days exist, splitting them off through casualFigures.
 * Money passes through shownMoney before it is combined, and totals are summed from the cells'
 * texts, so every shown figure agrees with its column.
 */
#include "salaryRules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "numberText.h"

#include <QDate>

PayPeriod payPeriod(int year, int month, PayPart part)
{
    const QDate first(year, month, 1);
    // The month's last day, leap years included: February 2024 gives the 29th.
    const QDate last = first.addMonths(1).addDays(-1);
    const dbDateTime m1(year, month, 1);
    const dbDateTime l(last.year(), last.month(), last.day());
    const dbDateTime h(year, month, 15, 0, 0, 1);
    PayPeriod p;
    p.monthStart = m1;
    switch (part) {
    case PayPart::firstHalf:
        p.start = m1;
        p.end = h;
        p.cutoff = h;
        break;
    case PayPart::secondHalf:
        p.start = h;
        p.end = l;
        p.cutoff = l;
        break;
    case PayPart::wholeMonth:
        p.start = m1;
        p.end = l;
        p.cutoff = l;
        // Only the whole month lets categories 2 and above be paid; both halves keep the default.
        p.dailyPaidOnly = false;
        break;
    }
    return p;
}

int dayDivisorFor(int year, int month)
{
    const int days = QDate(year, month, 1).daysInMonth();
    return days < 30 ? 24 : days == 30 ? 26 : 27;
}

std::optional<int> parseDayDivisor(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // "0", "-3" or "abc" give nullopt; " 26 " is trimmed and read as 26.
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

double contributionFor(int category, double base, const Brackets& b)
{
    if (category == 0)
        return 0;
    // A base exactly at belowAmount is not below it, so it takes the between bracket's percent.
    if (base < b.belowAmount)
        return base * b.belowPercent * 0.01;
    if (base < b.betweenAmount)
        return b.betweenPercent * base * 0.01;
    return b.moreValue;
}

double contributionDue(int category, double base, double deducted, const Brackets& b)
{
    // Base and deducted are each rounded to the cent first, so the due is a difference of cent
    // figures.
    return shownMoney(contributionFor(category, shownMoney(base), b)) - shownMoney(deducted);
}

// fabs lets a leave record's negative period (-0.5 for half a day) take a positive share: period
// -0.5, wage 600 over 3 days gives 100.
double wageShare(double period, double wage, double days) { return std::fabs(period) * wage / days; }

CasualFigures casualFigures(const std::vector<CasualRecord>& open, const std::vector<CasualRecord>& paid,
                            double wage, double days)
{
    struct Day {
        double paid = 0, added = 0;
        const CasualBandTable* bands = nullptr;
    };
    // Keyed by date, so a day's paid and open records meet in one entry and are banded once.
    std::map<QDate, Day> byDay;
    CasualFigures f;
    for (const CasualRecord& r : paid) {
        Day& d = byDay[r.date];
        d.paid += r.amount;
        d.bands = r.bands;
        f.paidShares += r.amount;
    }
    {
        for (const CasualRecord& r : open) {
            // An unpriced record without positive days is skipped, since wageShare would divide by
            // zero.
            if (!r.priced && !(days > 0))
                continue;
            const double share = r.priced ? r.amount : wageShare(r.period, wage, days);
            Day& d = byDay[r.date];
            d.added += share;
            d.bands = r.bands;
            f.newShares += share;
        }
    }
    for (const auto& [date, d] : byDay) {
        if (!d.bands)
            continue;
        const double before = casualDayContribution(shownMoney(d.paid), *d.bands).employee;
        f.paidEmployee += before;
        // Only the rise from the earlier income to the day's whole income is due: paid 300 plus
        // 200 now adds contribution(500) - contribution(300).
        f.employeeDue += casualDayContribution(shownMoney(d.paid + d.added), *d.bands).employee - before;
    }
    return f;
}

double rowContribution(const WorkerSalaryInput& w, double wage, const Brackets& brackets)
{
    // Without casual days the whole income goes through the monthly brackets.
    if (w.casualOpen.empty() && w.casualPaid.empty())
        return contributionDue(w.category, wage + w.paidWages, w.paidMpf, brackets);
    if (w.category == 0)
        return 0;
    // The rate's shares over the rate's days; priced days at their figure.
    const CasualFigures c =
        casualFigures(w.casualOpen, w.casualPaid, wage - static_cast<double>(w.statutoryCents) / 100,
                      w.days - w.statutoryDays);
    // The regular bracket sees the income and deductions left after the casual days' shares and
    // employee parts are removed.
    const double regular = contributionDue(w.category, wage - c.newShares + w.paidWages - c.paidShares,
                                           w.paidMpf - c.paidEmployee, brackets);
    return shownMoney(c.employeeDue + regular);
}

double rowWage(const WorkerSalaryInput& w, int divisor)
{
    // Floored at 0 when statutory days exceed the counted days.
    const double rated = std::max(0.0, w.days - w.statutoryDays);
    // Monthly salaries pay per day by the divisor: 13000 over 26 for 10 days gives 5000.
    const double wage = w.category < 2 ? w.salary * rated : rated * w.salary / divisor;
    // The statutory pay is added after the rated wage is rounded, then the sum is rounded again.
    return shownMoney(shownMoney(wage) + static_cast<double>(w.statutoryCents) / 100);
}

namespace {

struct Line {
    QStringList cells;
    double advances = 0, wage = 0, charges = 0, mpf = 0;
};

}  // namespace

std::vector<QStringList> salaryRows(const std::vector<WorkerSalaryInput>& workers, const Brackets& brackets,
                                    int divisor)
{
    std::vector<Line> lines;
    for (const WorkerSalaryInput& w : workers) {
        Line l;
        l.cells = QStringList{QString::number(w.id), w.hkid, w.name, w.empNo, w.studentNo,
                              formatNumber(w.days), formatNumber(w.salary)};
        l.wage = rowWage(w, divisor);
        l.cells << formatNumber(l.wage);
        l.cells << formatNumber(w.advances) << formatNumber(w.charges);
        l.advances = shownMoney(w.advances);
        l.charges = shownMoney(w.charges);
        l.mpf = rowContribution(w, l.wage, brackets);
        l.cells << formatNumber(l.mpf);
        // A worker with nothing at all to pay or deduct gets no row and adds nothing to the
        // totals.
        const bool nothing = shownMoney(w.days) == 0 && l.wage == 0 && l.advances == 0 && l.charges == 0 &&
                             amountsEqual(l.mpf, 0);
        if (!nothing)
            lines.push_back(std::move(l));
    }
    std::vector<QStringList> rows;
    if (lines.empty())
        return rows;
    double sums[salaryColumns] = {};
    for (Line& l : lines) {
        // The net uses the cent-rounded figures, so it equals the shown columns' sum exactly.
        l.cells << formatNumber(l.advances + l.wage - l.charges - l.mpf);
        for (int c = colDays; c < salaryColumns; ++c)
            sums[c] += parseNumber(l.cells[c]).value_or(0);
        rows.push_back(l.cells);
    }
    // Five cells fill columns 0 to 4, the label standing in the last, before the summed columns.
    QStringList totals{QString(), QString(), QString(), QString(), QStringLiteral("總數: ")};
    for (int c = colDays; c < salaryColumns; ++c)
        totals << formatNumber(sums[c]);
    rows.push_back(totals);
    return rows;
}

const QStringList& salaryTitles()
{
    static const QStringList titles{QStringLiteral("ID"),     QStringLiteral("身份證"),   QStringLiteral("名稱"),
                                    QStringLiteral("員工編號"), QStringLiteral("合約編號"), QStringLiteral("日數"),
                                    QStringLiteral("日薪"),   QStringLiteral("總糧金"),   QStringLiteral("預付"),
                                    QStringLiteral("雜費"),   QStringLiteral("強積金"),   QStringLiteral("應付糧金")};
    return titles;
}

QString salaryText::blacklisted(const QString& hkid)
{
    return QStringLiteral("黑名單身份證 '") + hkid + QStringLiteral("' 不能出糧.");
}
