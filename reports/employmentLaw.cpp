// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "workerQuery.h"
#include "workerSpan.h"
#include "Big5Text.h"
#include "lawTables.h"

#include "employmentLaw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QRegularExpression>

#include "TransactionGuard.h"
#include "officeDate.h"


namespace {

// An empty stored date becomes an invalid QDate, which callers read as "not set" (the hire date
// fallback, the leave date check).
QDate dateOf(const dbDateTime& d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }

// The start and end of a day as stored stamps, so a range from startOf(from) to endOf(to) takes in
// both end days whole.
dbDateTime startOf(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day(), 0, 0, 0); }
dbDateTime endOf(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day(), 23, 59, 59); }

// The Sunday on or before `d`.
QDate sundayOf(const QDate& d) { return d.addDays(-(d.dayOfWeek() % 7)); }

// Whole years from `from` (its anniversaries) to `to` inclusive, and the days past them.
void serviceOf(const QDate& from, const QDate& to, int& years, int& days)
{
    // Counts anniversaries of `from` up to the day after `to`, since service runs to the end of
    // `to`. From 1 March 2020 to 28 February 2025: the fifth anniversary, 1 March 2025, equals to
    // + 1, so that is 5 years.
    years = 0;
    while (from.addYears(years + 1) <= to.addDays(1))
        ++years;
    // The days past the last anniversary count both ends. In the example above this is −1 + 1 = 0;
    // ending on 10 March 2025 instead gives 10.
    days = static_cast<int>(from.addYears(years).daysTo(to)) + 1;
    if (days < 0)
        days = 0;
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Rounds a × num / den to the nearest cent, halves away from zero, whatever the signs. 5 × 1 / 2
// gives 3 and −5 × 1 / 2 gives −3: C++ division truncates toward zero, so the remainder decides
// the outward step.
Cents mulDivRound(Cents a, int64_t num, int64_t den)
{
    // 128-bit product: a 390,000.00 cap times a day count stays far inside,
    // but the rounding must not depend on that.
    const __int128 p = static_cast<__int128>(a) * num;
    const __int128 q = p / den, r = p % den;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    const __int128 d = den < 0 ? -den : den;
    // Twice the remainder is compared with the divisor, so a remainder of exactly half the divisor
    // still rounds outward.
    if (twice >= d)
        return static_cast<Cents>(q + (((p < 0) != (den < 0)) ? -1 : 1));
    return static_cast<Cents>(q);
}

// Cents as money with thousands commas: 123456789 gives "1,234,567.89" and −5 gives "-0.05".
QString centsText(Cents c)
{
    const bool minus = c < 0;
    const Cents a = minus ? -c : c;
    QString whole = QString::number(a / 100);
    // Commas go in from the right every three digits and stop before the first digit, so no
    // leading comma appears.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (minus ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------

double contractHours(const WorkDay& d, double dayHours)
{
    // Work and paid leave both count. Half a day worked plus a sick mark gives one day, while 0.5
    // days worked alone stays 0.5.
    double days = d.worked + d.paidLeave;
    // Sick leave, work-injury leave and a statutory holiday stand for the
    // day the worker would have worked; never more than a whole day with
    // the work of that day.
    if (d.sick || d.injury || d.holiday)
        days = std::max(days, 1.0);
    return days * dayHours;
}

void markHolidays(std::vector<WorkDay>& days, const std::vector<StatutoryHoliday>& holidays)
{
    // One day each, oldest first (of days given twice, the later), the
    // holidays merged in: two sorted lists merged, not a map of every day
    // of a worker's years.
    const auto byDay = [](const auto& a, const auto& b) { return a.day < b.day; };
    // The sort is stable so that records of one date keep their order, and the later one wins just
    // below.
    std::stable_sort(days.begin(), days.end(), byDay);
    std::vector<WorkDay> oncePerDay;
    oncePerDay.reserve(days.size());
    for (const WorkDay& d : days) {
        if (!oncePerDay.empty() && oncePerDay.back().day == d.day)
            oncePerDay.back() = d;
        else
            oncePerDay.push_back(d);
    }
    std::vector<QDate> holidayDays;
    holidayDays.reserve(holidays.size());
    for (const StatutoryHoliday& h : holidays)
        holidayDays.push_back(h.day);
    std::sort(holidayDays.begin(), holidayDays.end());
    // A holiday listed twice is marked once.
    holidayDays.erase(std::unique(holidayDays.begin(), holidayDays.end()), holidayDays.end());
    days.clear();
    days.reserve(oncePerDay.size() + holidayDays.size());
    size_t i = 0;
    // This is the merge step. Days before each holiday pass through unchanged. The holiday keeps
    // that date's work if there is any, otherwise it starts from an empty WorkDay, and then it is
    // flagged. The result stays sorted by day with one entry per date.
    for (const QDate& h : holidayDays) {
        while (i < oncePerDay.size() && oncePerDay[i].day < h)
            days.push_back(oncePerDay[i++]);
        WorkDay d;
        if (i < oncePerDay.size() && oncePerDay[i].day == h)
            d = oncePerDay[i++];
        d.day = h;
        d.holiday = true;
        days.push_back(d);
    }
    while (i < oncePerDay.size())
        days.push_back(oncePerDay[i++]);
}

// The first Sunday from which a week may meet the 17-hour or four-week 68-hour test instead of the
// 18-hour one.
QDate rule468Start() { return QDate(2026, 1, 18); }

ContinuousContract continuousContract(const std::vector<WorkDay>& days, const QDate& hire, const QDate& on,
                                      double dayHours)
{
    ContinuousContract c;
    // Missing dates, or a hire date after `on`, give the default result with no weeks.
    if (!hire.isValid() || !on.isValid() || hire > on)
        return c;
    // The hours of each week (by its Sunday), oldest first.
    std::vector<std::pair<QDate, double>> hoursByWeek;
    // Only days from hire to `on` count; several entries for one week are added up below.
    for (const WorkDay& d : days)
        if (d.day >= hire && d.day <= on)
            hoursByWeek.emplace_back(sundayOf(d.day), contractHours(d, dayHours));
    std::stable_sort(hoursByWeek.begin(), hoursByWeek.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The last Saturday on or before `on`: a Saturday maps to itself and a Sunday to the day
    // before, so only complete Sunday-to-Saturday weeks are judged.
    const QDate lastSaturday = on.addDays(-((on.dayOfWeek() + 1) % 7));
    c.since = hire;
    size_t next = 0;
    // The loop goes week by week from the Sunday of the hire week. `next` only moves forward, so
    // each week's hours are found in one pass over the sorted list.
    for (QDate sunday = sundayOf(hire); sunday.addDays(6) <= lastSaturday; sunday = sunday.addDays(7)) {
        ContractWeek w;
        // A first week cut by the hire date starts at hire, and that is the date shown for a break
        // in it.
        w.start = std::max(sunday, hire);
        while (next < hoursByWeek.size() && hoursByWeek[next].first < sunday)
            ++next;
        for (; next < hoursByWeek.size() && hoursByWeek[next].first == sunday; ++next)
            w.hours += hoursByWeek[next].second;
        w.rule468 = sunday >= rule468Start();
        // This week plus up to three earlier weeks, whether those met the test or not; fewer are
        // added while the list is still short.
        w.fourWeeks = w.hours;
        for (size_t k = 1; k <= 3 && k <= c.weeks.size(); ++k)
            w.fourWeeks += c.weeks[c.weeks.size() - k].hours;
        if (sunday < hire)
            w.meets = true;  // a first week of fewer than 7 days is not judged
        else if (w.rule468) {
            w.meets = w.hours >= 17 || w.fourWeeks >= 68;
            w.savedBy68 = w.hours < 17 && w.meets;
        } else
            w.meets = w.hours >= 18;
        // A failed week restarts the count at the next Sunday; earlier breaks stay listed.
        if (!w.meets) {
            c.breaks.push_back(w.start);
            c.since = sunday.addDays(7);
        }
        c.weeks.push_back(w);
    }
    // The contract is continuous when at least 28 days, counting both ends, run from the last
    // restart to `on`. A restart on the day after a Saturday `on` fails the first test.
    c.continuous = c.since <= on && c.since.daysTo(on) >= 27;
    return c;
}

// ---------------------------------------------------------------------------

std::vector<StatutoryHoliday> statutoryHolidays(int year)
{
    // Moved days follow the rule that a holiday on a Sunday passes to the
    // next day that is not itself a holiday. Christmas Day is kept rather
    // than the Winter Solstice (the employer's choice).
    struct Fill {
        int y, m, d;
        const char* name;
    };
    // Built-in holidays exist only for the years in this table; any other year gives an empty list
    // unless holidays are stored for it (holidaysOf).
    static const Fill fill[] = {
        {2026, 1, 1, "一月一日"}, {2026, 2, 17, "農曆年初一"}, {2026, 2, 18, "農曆年初二"},
        {2026, 2, 19, "農曆年初三"}, {2026, 4, 6, "復活節星期一"}, {2026, 4, 7, "清明節翌日"},
        {2026, 5, 1, "勞動節"}, {2026, 5, 25, "佛誕翌日"}, {2026, 6, 19, "端午節"},
        {2026, 7, 1, "香港特別行政區成立紀念日"}, {2026, 9, 26, "中秋節翌日"}, {2026, 10, 1, "國慶日"},
        {2026, 10, 19, "重陽節翌日"}, {2026, 12, 25, "聖誕節"}, {2026, 12, 26, "聖誕節後第一個周日"},

        {2027, 1, 1, "一月一日"}, {2027, 2, 6, "農曆年初一"}, {2027, 2, 8, "農曆年初三"},
        {2027, 2, 9, "農曆年初四"}, {2027, 3, 29, "復活節星期一"}, {2027, 4, 5, "清明節"},
        {2027, 5, 1, "勞動節"}, {2027, 5, 13, "佛誕"}, {2027, 6, 9, "端午節"},
        {2027, 7, 1, "香港特別行政區成立紀念日"}, {2027, 9, 16, "中秋節翌日"}, {2027, 10, 1, "國慶日"},
        {2027, 10, 8, "重陽節"}, {2027, 12, 25, "聖誕節"}, {2027, 12, 27, "聖誕節後第一個周日"},

        {2028, 1, 1, "一月一日"}, {2028, 1, 26, "農曆年初一"}, {2028, 1, 27, "農曆年初二"},
        {2028, 1, 28, "農曆年初三"}, {2028, 4, 4, "清明節"}, {2028, 4, 14, "耶穌受難節"},
        {2028, 4, 17, "復活節星期一"}, {2028, 5, 1, "勞動節"}, {2028, 5, 2, "佛誕"},
        {2028, 5, 29, "端午節翌日"}, {2028, 7, 1, "香港特別行政區成立紀念日"}, {2028, 10, 2, "國慶日翌日"},
        {2028, 10, 4, "中秋節翌日"}, {2028, 10, 26, "重陽節"}, {2028, 12, 25, "聖誕節"},
        {2028, 12, 26, "聖誕節後第一個周日"},

        {2029, 1, 1, "一月一日"}, {2029, 2, 13, "農曆年初一"}, {2029, 2, 14, "農曆年初二"},
        {2029, 2, 15, "農曆年初三"}, {2029, 3, 30, "耶穌受難節"}, {2029, 4, 2, "復活節星期一"},
        {2029, 4, 4, "清明節"}, {2029, 5, 1, "勞動節"}, {2029, 5, 21, "佛誕翌日"},
        {2029, 6, 16, "端午節"}, {2029, 7, 2, "香港特別行政區成立紀念日翌日"}, {2029, 9, 24, "中秋節翌日（順延）"},
        {2029, 10, 1, "國慶日"}, {2029, 10, 16, "重陽節"}, {2029, 12, 25, "聖誕節"},
        {2029, 12, 26, "聖誕節後第一個周日"},

        {2030, 1, 1, "一月一日"}, {2030, 2, 4, "農曆年初二"}, {2030, 2, 5, "農曆年初三"},
        {2030, 2, 6, "農曆年初四"}, {2030, 4, 5, "清明節"}, {2030, 4, 19, "耶穌受難節"},
        {2030, 4, 20, "耶穌受難節翌日"}, {2030, 4, 22, "復活節星期一"}, {2030, 5, 1, "勞動節"},
        {2030, 5, 10, "佛誕"}, {2030, 6, 5, "端午節"}, {2030, 7, 1, "香港特別行政區成立紀念日"},
        {2030, 9, 13, "中秋節翌日"}, {2030, 10, 1, "國慶日"}, {2030, 10, 5, "重陽節"},
        {2030, 12, 25, "聖誕節"}, {2030, 12, 26, "聖誕節後第一個周日"},
    };
    std::vector<StatutoryHoliday> out;
    // A linear scan of the whole table, keeping table order.
    for (const Fill& f : fill)
        if (f.y == year)
            out.push_back({QDate(f.y, f.m, f.d), QString::fromUtf8(f.name)});
    return out;
}

// ---------------------------------------------------------------------------

AverageDailyWage averageDailyWage(const std::vector<WorkDay>& days, const QDate& before, const QDate& hire)
{
    // The window is the 12 months before `before`: `to` is the day before, and `from` is the same
    // date twelve months earlier, moved forward to the hire date when the worker started later.
    AverageDailyWage a;
    a.to = before.addDays(-1);
    a.from = before.addMonths(-12);
    if (hire.isValid() && hire > a.from)
        a.from = hire;
    for (const WorkDay& d : days) {
        if (d.day < a.from || d.day > a.to)
            continue;
        // A day counts only if it is paid, neither sick nor injury, has a positive wage, and is
        // either a whole day of work and paid leave (with a small tolerance for float sums) or a
        // holiday. Other days are counted in `excluded` and left out of both the sum and the
        // count.
        const bool full = d.paid && !d.sick && !d.injury && d.wage > 0 &&
                          (d.worked + d.paidLeave >= 1 - 1e-6 || d.holiday);
        if (!full) {
            ++a.excluded;
            continue;
        }
        ++a.days;
        a.wages += d.wage;
    }
    // With no counted day the average is 0, not a division by zero; otherwise the quotient is
    // rounded to the cent.
    a.average = a.days ? mulDivRound(a.wages, 1, a.days) : 0;
    return a;
}

// An average of 500.00 for 1.5 days: llround(3.0) = 3, so 50000 × 3 / 2 = 75000 cents. Any other
// fraction is first rounded to the nearest half day.
Cents leavePay(Cents average, double days)
{
    // Days come in halves: twice the days is whole.
    return mulDivRound(average, std::llround(days * 2), 2);
}

bool holidayPayDue(const QDate& hire, const QDate& holiday, bool continuous)
{
    // Needs a continuous contract and three months from hire reached on or before the holiday: for
    // a hire on 15 January, a holiday on 15 April qualifies and one on 14 April does not.
    return continuous && hire.isValid() && hire.addMonths(3) <= holiday;
}

double sickDaysEarned(const QDate& hire, const QDate& on, double taken)
{
    if (!hire.isValid() || !on.isValid() || hire > on)
        return 0;
    int months = 0;
    // Completed months of service, counted the same way serviceOf counts years.
    while (hire.addMonths(months + 1) <= on.addDays(1))
        ++months;
    // Two days per month for the first 12 months and four per month after that, never over 120.
    // For example, 18 months gives 24 + 24 = 48, less the days already taken, and never below 0.
    const double earned = std::min(120, 2 * std::min(months, 12) + 4 * std::max(months - 12, 0));
    return std::max(0.0, earned - taken);
}

SicknessAllowance sicknessAllowance(const std::vector<WorkDay>& spell, double earnedDays, Cents average,
                                    bool continuous)
{
    SicknessAllowance s;
    // The daily allowance is four fifths of the average daily wage, to the cent.
    s.daily = mulDivRound(average, 4, 5);
    QDate expected;
    for (const WorkDay& d : spell) {
        // Only the leading run of consecutive certified sick days counts; the first gap,
        // uncertified day or non-sick day ends the spell. The spell must be given in date order.
        if (!d.sick || !d.certified || (expected.isValid() && d.day != expected))
            break;
        ++s.spellDays;
        expected = d.day.addDays(1);
    }
    // Nothing is paid for a spell under four days or without a continuous contract. Otherwise the
    // paid days are at most the whole earned days: 5.5 days earned and a 7-day spell pay 5 days.
    if (continuous && s.spellDays >= 4)
        s.paidDays = std::min(s.spellDays, static_cast<int>(std::floor(earnedDays + 1e-9)));
    s.amount = s.daily * s.paidDays;
    return s;
}

// ---------------------------------------------------------------------------

QDate offsettingEnd() { return QDate(2025, 5, 1); }

// Takes its copy by value so it can sort it: the sum of the 18 highest wages (fewer if fewer are
// given), capped at yearCap.
Cents eighteenDays(std::vector<Cents> last30)
{
    std::sort(last30.begin(), last30.end(), std::greater<Cents>());
    Cents sum = 0;
    for (size_t i = 0; i < last30.size() && i < 18; ++i)
        sum += last30[i];
    return std::min(sum, yearCap);
}

// The month's wages are capped before the two thirds are taken.
Cents twoThirdsOfMonth(Cents monthWages) { return mulDivRound(std::min(monthWages, monthlyWageCap), 2, 3); }

Cents dailyRatedBasis(const std::vector<Cents>& last30, Cents averageDaily)
{
    // The worker's other choice is 18 days at his 12-month average daily
    // wage, not 2/3 of an average month: 2/3 of 26 days' wages is under 18
    // days' for a worker paid every working day.
    return std::max(eighteenDays(last30), std::min(averageDaily * 18, yearCap));
}

namespace {

// Invalid or reversed dates leave the part with its dates and basis but with zero years, days and
// amount.
LongServicePart partOf(const QDate& from, const QDate& to, Cents basis)
{
    LongServicePart p;
    p.from = from;
    p.to = to;
    p.basis = basis;
    if (!from.isValid() || !to.isValid() || from > to)
        return p;
    serviceOf(from, to, p.wholeYears, p.extraDays);
    // basis × (years + days / 365) with a single rounding: 2 years and 73 days on a basis of
    // 100.00 gives 100.00 × 803 / 365 = 220.00.
    p.amount = mulDivRound(basis, int64_t(p.wholeYears) * 365 + p.extraDays, 365);
    return p;
}

QString partLine(const char* title, const LongServicePart& p)
{
    return QString::fromUtf8(title) + QStringLiteral("：%1至%2，%3年又%4日；%5 × (%3 + %4/365) = %6")
                                          .arg(dayText(p.from), dayText(p.to))
                                          .arg(p.wholeYears)
                                          .arg(p.extraDays)
                                          .arg(centsText(p.basis), centsText(p.amount));
}

}  // namespace

LongServiceWorksheet longServiceWorksheet(const QDate& hire, const QDate& end, Cents preBasis, Cents postBasis,
                                          Cents mpf)
{
    LongServiceWorksheet w;
    const QDate cut = offsettingEnd();
    // Service before the cut date gets a first part ending the day before it, and service from the
    // cut date gets a second part. Service wholly on one side leaves the other part at its
    // default.
    if (hire < cut)
        w.pre = partOf(hire, std::min(end, cut.addDays(-1)), std::min(preBasis, yearCap));
    if (end >= cut)
        w.post = partOf(std::max(hire, cut), end, std::min(postBasis, yearCap));
    // The first part alone is held to the overall cap. Any excess of the two parts together is
    // then taken off as capCut, which can never be more than the second part.
    w.pre.amount = std::min(w.pre.amount, overallCap);
    w.total = w.pre.amount + w.post.amount;
    w.capCut = std::max<Cents>(0, w.total - overallCap);
    // The offset is never negative and never more than the first part.
    w.offset = std::clamp<Cents>(mpf, 0, w.pre.amount);
    w.payable = w.total - w.capCut - w.offset;
    // Five years, or 24 months, are reached when the anniversary falls on or before the day after
    // the last day: a hire on 1 June 2020 with service ending 31 May 2025 is due.
    w.due = hire.isValid() && hire.addYears(5) <= end.addDays(1);
    w.severanceDue = hire.isValid() && hire.addMonths(24) <= end.addDays(1);
    w.kind = w.due ? EndOfServicePay::longService
             : w.severanceDue ? EndOfServicePay::severance
                              : EndOfServicePay::none;
    w.kindText = w.due ? QStringLiteral("長期服務金 (服務滿五年; 因裁員被解僱則為遣散費, 兩者只得其一)")
                 : w.severanceDue ? QStringLiteral("遣散費 (服務滿24個月, 只限因裁員或停工被解僱); 未滿五年, 沒有長期服務金")
                                  : QStringLiteral("不適用 (服務未滿24個月: 沒有遣散費, 亦沒有長期服務金)");

    w.steps << QStringLiteral("適用：%1").arg(w.kindText)
            << QStringLiteral("每年服務的計算基數上限：2/3 × 月薪上限 %1 = %2 (按日計工人的18日工資亦同)")
                   .arg(centsText(monthlyWageCap), centsText(yearCap))
            << partLine("一、2025年5月1日前的服務", w.pre) << partLine("二、2025年5月1日起的服務", w.post)
            << QStringLiteral("三、兩部分合計：%1").arg(centsText(w.total))
            << QStringLiteral("四、超出上限 %1 之數，從第二部分扣除：%2")
                   .arg(centsText(overallCap), centsText(w.capCut))
            << QStringLiteral("五、僱主強積金強制性供款只抵銷第一部分：%1").arg(centsText(w.offset))
            << QStringLiteral("六、應付：%1 − %2 − %3 = %4")
                   .arg(centsText(w.total), centsText(w.capCut), centsText(w.offset), centsText(w.payable));
    // The subsidy is worked out from the second part net of the cap cut, at the end date's scheme
    // year. It only adds lines and leaves payable unchanged.
    const OffsettingSubsidy sub = offsettingSubsidy(w.post.amount - w.capCut, end);
    // Two lines, so that each fits the sheet's width.
    if (sub.schemeYear > 0)
        w.steps << QStringLiteral("七、政府資助 (只供參考, 由僱主申領, 不影響應付數目)：計劃第%1年，以第二部分 %2 計，約 %3")
                       .arg(sub.schemeYear)
                       .arg(centsText(w.post.amount - w.capCut), centsText(sub.subsidy))
                << QStringLiteral("　　首 %1 由僱主承擔；%1 至 %2 資助 %3%；%2 至 %4 資助 %5%")
                       .arg(centsText(sub.band.employerOwn), centsText(sub.band.middleTop),
                            QString::number(sub.band.middlePermille / 10.0), centsText(sub.band.upperTop),
                            QString::number(sub.band.upperPermille / 10.0));
    return w;
}

// ---------------------------------------------------------------------------

const std::vector<SubsidyBand>& subsidyBands()
{
    // The government's subsidy scheme for the end of the MPF offsetting, as
    // announced with the amending Ordinance of 2022 and in force from
    // 1 May 2025 (the figures of the scheme's start, 2025): per employee and
    // scheme year the employer bears the first 3,000; of the amount from
    // 3,000 to 50,000 the government pays 50% in years 1 to 3, falling by 5
    // points every 3 years to 15% in years 22 to 25; of the amount from
    // 50,000 to 500,000 half as much (25% down to 7.5%). Nothing after year 25.
    static const std::vector<SubsidyBand> bands{
        {1, 3, 300000, 5000000, 500, 50000000, 250},    {4, 6, 300000, 5000000, 450, 50000000, 225},
        {7, 9, 300000, 5000000, 400, 50000000, 200},    {10, 12, 300000, 5000000, 350, 50000000, 175},
        {13, 15, 300000, 5000000, 300, 50000000, 150},  {16, 18, 300000, 5000000, 250, 50000000, 125},
        {19, 21, 300000, 5000000, 200, 50000000, 100},  {22, 25, 300000, 5000000, 150, 50000000, 75},
    };
    return bands;
}

OffsettingSubsidy offsettingSubsidy(Cents postPart, const QDate& due)
{
    OffsettingSubsidy s;
    // No subsidy for a missing date or for one before the offsetting ended.
    if (!due.isValid() || due < offsettingEnd())
        return s;
    int year = 1;
    // Scheme year 1 runs from the offsetting end to the day before its first anniversary: 30 April
    // 2026 is year 1 and 1 May 2026 is year 2.
    while (offsettingEnd().addYears(year) <= due)
        ++year;
    // The last band covering the year wins. Past the last band's year none covers it, and
    // schemeYear stays 0.
    for (const SubsidyBand& b : subsidyBands())
        if (year >= b.firstYear && year <= b.lastYear) {
            s.schemeYear = year;
            s.band = b;
        }
    if (s.schemeYear == 0)
        return s;
    // The part of postPart that falls between two amounts: 10,000.00 has 7,000.00 between 3,000.00
    // and 50,000.00, and nothing above 50,000.00.
    const auto within = [postPart](Cents low, Cents high) {
        return std::clamp<Cents>(postPart, low, high) - low;
    };
    // Each slice is taken at its own per-thousand rate and rounded separately: at 500 per
    // thousand, that 7,000.00 gives 3,500.00.
    s.subsidy = mulDivRound(within(s.band.employerOwn, s.band.middleTop), s.band.middlePermille, 1000) +
                mulDivRound(within(s.band.middleTop, s.band.upperTop), s.band.upperPermille, 1000);
    return s;
}

// ---------------------------------------------------------------------------

const std::vector<MinimumWageRate>& minimumWageRates()
{
    // Built-in hourly rates in cents, in ascending start order as minimumWageOn needs; used when
    // no rates are stored.
    static const std::vector<MinimumWageRate> rates{
        {QDate(2023, 5, 1), 4000}, {QDate(2025, 5, 1), 4210}, {QDate(2026, 5, 1), 4310}};
    return rates;
}

Cents minimumWageOn(const QDate& day, const std::vector<MinimumWageRate>& rates)
{
    // Takes the last rate started on or before the day, so the list must be in ascending start
    // order, as minimumWageRatesOf and readRateLines return it. Before the first rate the result
    // is 0, so no pay counts as below the minimum then.
    Cents rate = 0;
    for (const MinimumWageRate& r : rates)
        if (r.from <= day)
            rate = r.hourly;
    return rate;
}

bool belowMinimumWage(Cents pay, double hours, const QDate& day, const std::vector<MinimumWageRate>& rates)
{
    // Written as !(hours > 0) so that zero, negative and NaN hours never count as below the
    // minimum.
    if (!(hours > 0))
        return false;
    // The pay due for the hours, to the cent (half away from zero).
    const Cents due = std::llround(hours * static_cast<double>(minimumWageOn(day, rates)));
    return pay < due;
}

bool periodBelowMinimumWage(const PeriodPay& p, double dayHours, const std::vector<MinimumWageRate>& rates)
{
    if (!(p.days > 0) || !p.from.isValid() || !p.to.isValid())
        return false;
    // The rate of the period's first day, and any rate starting inside it.
    QDate highest = p.from;
    // The period is judged at the highest rate in force on any of its days: the first day's rate,
    // or one starting inside the period. A period from 20 April to 10 May 2026 is held to the rate
    // from 1 May.
    Cents top = minimumWageOn(p.from, rates);
    for (const MinimumWageRate& r : rates)
        if (r.from > p.from && r.from <= p.to && r.hourly > top) {
            top = r.hourly;
            highest = r.from;
        }
    // The pay is compared with days × dayHours hours at that rate.
    return belowMinimumWage(p.wage, p.days * dayHours, highest, rates);
}

// ---------------------------------------------------------------------------

std::vector<StatutoryHoliday> holidaysOf(dbDatabase& db, int year)
{
    std::vector<StatutoryHoliday> out;
    dbQuery q;
    // Bound by address: the dates must outlive the select.
    const dbDateTime yearStart = startOf(QDate(year, 1, 1)), yearEnd = endOf(QDate(year, 12, 31));
    q = dbDateTime::between("day", yearStart, yearEnd);
    q.addText(" order by day.stamp");
    queltCursor<LawHoliday> stored(&db);
    // Stored holidays of the year replace the built-in list entirely. A year with none stored
    // falls back to statutoryHolidays, so saving an empty list for a year brings the built-in days
    // back.
    if (stored.select(q) == 0)
        return statutoryHolidays(year);
    // Names are stored as Big5 and converted back; a null name reads as empty.
    do out.push_back({dateOf(stored->day), QString::fromStdString(fromBig5(stored->name ? stored->name : ""))});
    while (stored.next());
    return out;
}

std::vector<MinimumWageRate> minimumWageRatesOf(dbDatabase& db)
{
    std::vector<MinimumWageRate> out;
    if (!dbFindTable(&db, &dbDescribeTable<LawMinimumWage>))
        return minimumWageRates();  // a program part that registers no law tables
    queltCursor<LawMinimumWage> stored(&db);
    // An empty table also falls back to the built-in rates.
    if (stored.select() == 0)
        return minimumWageRates();
    do out.push_back({dateOf(stored->start), stored->cents});
    while (stored.next());
    // Sorted by start date, as minimumWageOn needs.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    return out;
}

double dayHoursOf(dbDatabase& db)
{
    if (!dbFindTable(&db, &dbDescribeTable<LawSetting>))
        return defaultDayHours;
    queltCursor<LawSetting> stored(&db);
    // Only the first stored setting is read. A missing setting, or a value outside 1 to 24 hours
    // (100 to 2400 hundredths), gives defaultDayHours.
    if (stored.select() == 0 || stored->dayHundredths < 100 || stored->dayHundredths > 2400)
        return defaultDayHours;
    return stored->dayHundredths / 100.0;
}

NumberField dayHoursField()
{
    NumberField f;
    f.name = QStringLiteral("每日工作時數");
    f.min = 1;
    f.max = 24;
    return f;
}

QString setDayHours(dbDatabase& db, double hours)
{
    // The value is clamped to 1 to 24 hours and kept in hundredths: 8.5 hours is stored as 850,
    // and 30 as 2400.
    const int32_t hundredths = static_cast<int32_t>(std::llround(std::clamp(hours, 1.0, 24.0) * 100));
    return runInTransaction(db, [&] {
        queltCursor<LawSetting> stored(&db, dbCursorForUpdate);
        // There is one setting record: the first one selected is updated, or one is inserted when
        // none exists. The result is runInTransaction's text, empty on success.
        if (stored.select() == 0) {
            LawSetting r;
            r.dayHundredths = hundredths;
            stored.insert(r);
        } else {
            stored->dayHundredths = hundredths;
            stored.update();
        }
        return QString();
    });
}

namespace {

// Splits "dd/MM/yyyy rest" on its first blank; false when there is no date.
bool splitLine(const QString& line, QDate& day, QString& rest)
{
    const QString t = line.trimmed();
    // The date is the text up to the first whitespace; a line without whitespace is all date, with
    // an empty rest.
    const int blank = t.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const std::optional<QDate> d = readOfficeDate(blank < 0 ? t : t.left(blank));
    if (!d)
        return false;
    day = *d;
    rest = blank < 0 ? QString() : t.mid(blank).trimmed();
    return true;
}

QString lineRefusal(int n, const QString& line, const QString& why)
{
    return QStringLiteral("第%1行「%2」%3").arg(n).arg(line.trimmed(), why);
}

}  // namespace

std::optional<std::vector<StatutoryHoliday>> readHolidayLines(const QString& text, int year, QString* refusal)
{
    std::vector<StatutoryHoliday> out;
    std::set<QDate> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped but still counted, so the line number in a refusal matches the
        // text as typed.
        if (lines[i].trimmed().isEmpty())
            continue;
        QDate day;
        QString name;
        QString why;
        // The first bad line refuses the whole text and nothing is returned. The checks run in
        // order, so a line in the wrong year is not also checked for a name.
        if (!splitLine(lines[i], day, name))
            why = QStringLiteral("不是日期 (日/月/年 名稱).");
        else if (day.year() != year)
            why = QStringLiteral("不在%1年.").arg(year);
        else if (name.isEmpty())
            why = QStringLiteral("沒有假日名稱.");
        else if (!seen.insert(day).second)
            why = QStringLiteral("日期重複.");
        if (!why.isEmpty()) {
            if (refusal)
                *refusal = lineRefusal(i + 1, lines[i], why);
            return std::nullopt;
        }
        out.push_back({day, name});
    }
    // The result is sorted by day, whatever order the lines were typed in.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.day < b.day; });
    return out;
}

std::optional<std::vector<MinimumWageRate>> readRateLines(const QString& text, QString* refusal)
{
    std::vector<MinimumWageRate> out;
    std::set<QDate> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QDate day;
        QString rest;
        bool ok = false;
        QString why;
        double rate = 0;
        // A rate must parse as a number from 0.01 to 999.99, and its start year must lie in 1970
        // to 2037. The comma expression assigns `rate` before it is tested.
        if (!splitLine(lines[i], day, rest))
            why = QStringLiteral("不是日期 (日/月/年 每小時工資).");
        else if (rate = rest.toDouble(&ok), !ok || rate < 0.01 || rate > 999.99)
            why = QStringLiteral("每小時工資須為 0.01 至 999.99.");
        else if (day.year() < 1970 || day.year() > 2037)
            why = QStringLiteral("日期須在1970至2037年.");
        else if (!seen.insert(day).second)
            why = QStringLiteral("日期重複.");
        if (!why.isEmpty()) {
            if (refusal)
                *refusal = lineRefusal(i + 1, lines[i], why);
            return std::nullopt;
        }
        // Kept in cents, rounded: "42.1" becomes 4210.
        out.push_back({day, std::llround(rate * 100)});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    return out;
}

QString holidayLines(const std::vector<StatutoryHoliday>& holidays)
{
    QStringList lines;
    // One line per holiday: the date, one space, then the name.
    for (const StatutoryHoliday& h : holidays)
        lines << dayText(h.day) + QLatin1Char(' ') + h.name;
    return lines.join(QLatin1Char('\n'));
}

QString rateLines(const std::vector<MinimumWageRate>& rates)
{
    QStringList lines;
    // Rates of at most 999.99 never reach a thousands comma in centsText, so each line is the
    // date, a space and a plain amount such as "42.10".
    for (const MinimumWageRate& r : rates)
        lines << dayText(r.from) + QLatin1Char(' ') + centsText(r.hourly);
    return lines.join(QLatin1Char('\n'));
}

bool setHolidays(dbDatabase& db, int year, const std::vector<StatutoryHoliday>& holidays, QString* refusal)
{
    std::vector<std::string> names;
    // Every name is converted to Big5 before the store is touched, so a name that cannot be stored
    // refuses the whole list with nothing changed.
    for (const StatutoryHoliday& h : holidays) {
        std::string bad;
        const std::optional<std::string> big5 = toBig5(h.name.toStdString(), &bad);
        if (!big5) {
            if (refusal)
                *refusal = QString::fromStdString(big5RefusalMessage(bad));
            return false;
        }
        names.push_back(*big5);
    }
    const QString failure = runInTransaction(db, [&] {
        dbQuery q;
        // Bound by address: the dates must outlive the select.
        const dbDateTime yearStart = startOf(QDate(year, 1, 1)), yearEnd = endOf(QDate(year, 12, 31));
        q = dbDateTime::between("day", yearStart, yearEnd);
        queltCursor<LawHoliday> stored(&db, dbCursorForUpdate);
        // The year's stored holidays are removed and the new list inserted in the same
        // transaction.
        if (stored.select(q) > 0)
            stored.removeAllSelected();
        for (size_t i = 0; i < holidays.size(); ++i) {
            LawHoliday r;
            r.day = startOf(holidays[i].day);
            // The name comes from `names`, which outlives the transaction; names[i] belongs to
            // holidays[i] because both were filled in the same order.
            r.name = names[i].c_str();
            stored.insert(r);
        }
        return QString();
    });
    // An empty failure text means the transaction committed.
    if (failure.isEmpty())
        return true;
    if (refusal)
        *refusal = failure;
    return false;
}

QString setMinimumWageRates(dbDatabase& db, const std::vector<MinimumWageRate>& rates)
{
    return runInTransaction(db, [&] {
        queltCursor<LawMinimumWage> stored(&db, dbCursorForUpdate);
        // Every stored rate is replaced, not only those for the given dates; the values are not
        // checked here, as readRateLines checks the typed text.
        if (stored.select() > 0)
            stored.removeAllSelected();
        for (const MinimumWageRate& rate : rates) {
            LawMinimumWage r;
            r.start = startOf(rate.from);
            r.cents = static_cast<int32_t>(rate.hourly);
            stored.insert(r);
        }
        return QString();
    });
}

// ---------------------------------------------------------------------------

void WorkDayTally::add(const Work& record)
{
    // The Work record's date decides the day; days_ is kept sorted, with one entry per date.
    const QDate d = dateOf(record.transDate);
    bool first = false;
    std::vector<WorkDay>::iterator at;
    // Records usually arrive in date order, so a later date is appended and the same date is
    // merged into the last entry. An earlier date is found by binary search and inserted if it is
    // new.
    if (days_.empty() || days_.back().day < d) {
        at = days_.insert(days_.end(), WorkDay{});
        first = true;
    } else if (days_.back().day == d) {
        at = days_.end() - 1;
    } else {
        at = std::lower_bound(days_.begin(), days_.end(), d,
                              [](const WorkDay& w, const QDate& day) { return w.day < day; });
        if (at->day != d) {
            at = days_.insert(at, WorkDay{});
            first = true;
        }
    }
    WorkDay& w = *at;
    w.day = d;
    // The period code: a positive value is days worked, 0 is a sick day, −0.8 is injury leave, and
    // any other negative value is paid leave in days (−0.5 adds half a day).
    const float p = record.period;
    if (p > 0)
        w.worked += p;
    else if (p == 0)
        w.sick = true;
    else if (std::fabs(p + 0.8f) < 1e-4f)
        w.injury = true;
    else
        w.paidLeave += -p;
    // Wage shares are stored as 4-byte reals: to the cent here.
    w.wage += std::llround(double(record.amount) * 100);
    // A day is paid when every record of it is.
    const bool paid = record.amount != 0;
    // A new day starts from its own record's paid state; later records of the same day can only
    // clear it.
    w.paid = first ? paid : w.paid && paid;
}

// Returns a copy, so the tally can go on taking records.
std::vector<WorkDay> WorkDayTally::days() const { return days_; }

std::vector<WorkDay> workDays(dbDatabase& db, dbReference<Worker> worker, const QDate& from, const QDate& to)
{
    // Only this worker's Work records dated from the start of `from` to the end of `to`.
    WorkerSpan span(worker, "transDate", startOf(from), endOf(to));
    queltCursor<Work> work(&db);
    WorkDayTally tally;
    if (work.select(span.query) > 0) {
        do
            tally.add(*work.get());
        while (work.next());
    }
    return tally.days();
}

Cents dailyRatedBasisOf(const std::vector<WorkDay>& days, const QDate& last)
{
    std::vector<Cents> last30;
    // Walks back from the newest day and takes at most 30 days on or before `last` that are paid,
    // fully worked, and neither sick nor injury. Later days and all other days are skipped without
    // counting toward the 30.
    for (auto it = days.rbegin(); it != days.rend() && last30.size() < 30; ++it) {
        if (it->day > last || !it->paid)
            continue;
        if (it->worked >= 1 - 1e-6 && !it->sick && !it->injury)
            last30.push_back(it->wage);
    }
    // The average is over the 12 months ending `last`, with no hire date limit.
    return dailyRatedBasis(last30, averageDailyWage(days, last.addDays(1), QDate()).average);
}

LongServiceWorksheet longServiceOf(dbDatabase& db, dbReference<Worker> worker, const QDate& hire, const QDate& end,
                                   Cents mpf)
{
    // The first part's basis comes from wages up to the day before the offsetting end, and only
    // when hire was on or before that day. The 13 months read cover the 12-month average window
    // before it.
    const QDate preLast = offsettingEnd().addDays(-1);
    const Cents pre = hire <= preLast
                          ? dailyRatedBasisOf(workDays(db, worker, preLast.addMonths(-13), preLast), preLast)
                          : 0;
    // The second part's basis comes from the 13 months ending on the last day.
    const Cents post = dailyRatedBasisOf(workDays(db, worker, end.addMonths(-13), end), end);
    return longServiceWorksheet(hire, end, pre, post, mpf);
}

std::vector<ContractRow> continuousContractRows(dbDatabase& db, const QDate& on)
{
    std::vector<ContractRow> rows;
    queltCursor<Worker> workers(&db);
    if (workers.select() == 0)
        return rows;
    do {
        const Worker& w = *workers.get();
        // The hire date is employDate if set, otherwise enterDate. A worker with neither, one
        // hired after `on`, or one who left before `on` is not listed.
        QDate hire = dateOf(w.employDate);
        if (!hire.isValid())
            hire = dateOf(w.enterDate);
        const QDate left = dateOf(w.leaveDate);
        if (!hire.isValid() || hire > on || (left.isValid() && left < on))
            continue;
        rows.push_back({workers.currentId(), storedText(w.hkid), storedText(w.name), hire, {}});
    } while (workers.next());
    const double dayHours = dayHoursOf(db);
    // Every statutory holiday of the years the rows cover, read once.
    QDate first = on;
    // The earliest hire date sets the first year whose holidays are read.
    for (const ContractRow& r : rows)
        first = std::min(first, r.hire);
    std::vector<StatutoryHoliday> holidays;
    // Each year's holidays are read once for all rows, not once per worker.
    for (int y = first.year(); y <= on.year() && !rows.empty(); ++y)
        for (const StatutoryHoliday& h : holidaysOf(db, y))
            holidays.push_back(h);
    for (ContractRow& r : rows) {
        std::vector<WorkDay> days = workDays(db, r.worker, r.hire, on);
        // Holidays are merged into each worker's days before the weeks are judged, so a holiday
        // counts as a day under contractHours.
        markHolidays(days, holidays);
        r.contract = continuousContract(days, r.hire, on, dayHours);
    }
    return rows;
}

ReportTable continuousContractTable(const std::vector<ContractRow>& rows, const QDate& on)
{
    ReportTable t;
    t.kind = 0;
    t.title = dayText(on) + QStringLiteral("連續性合約");
    // Column titles and widths in row order; the worker id is column 0.
    for (const auto& [title, width] : std::initializer_list<std::pair<const char*, int>>{
             {"ID", 1}, {"身份證", 100}, {"名稱", 160}, {"受僱日期", 80}, {"連續性合約", 80}, {"連續起計", 80},
             {"中斷週次", 400}})
        t.columns.push_back({QString::fromUtf8(title), width});
    for (const ContractRow& r : rows) {
        QStringList broken;
        // Only weeks that failed are shown, each as its start date with its hours. Five failures,
        // for example, show as the count 5 and the latest two.
        for (const ContractWeek& w : r.contract.weeks)
            if (!w.meets)
                broken << QStringLiteral("%1(%2小時)").arg(dayText(w.start), QString::number(w.hours, 'g', 6));
        // A long list would be cut in its column: the count and the latest.
        if (broken.size() > 2)
            broken = QStringList{QStringLiteral("共%1週，最近：").arg(broken.size()) +
                                 broken.mid(broken.size() - 2).join(QStringLiteral("、"))};
        // The ID column holds the worker's object id as text.
        t.rows.push_back({QString::number(static_cast<qint64>(r.worker.getOid())), r.hkid, r.name, dayText(r.hire),
                          r.contract.continuous ? QStringLiteral("是") : QStringLiteral("否"),
                          dayText(r.contract.since), broken.join(QStringLiteral("、"))});
    }
    return t;
}
