// Today's employment rules worked by hand: continuous contract week
// patterns across the rule change, the 12-month average with the days it
// leaves out, holiday, leave and sickness pay on it, the long service
// payment in its two parts, and the minimum wage.
#include "staffTestSupport.h"

#include "employmentLaw.h"

#include "lawTestTables.h"

namespace {

WorkDay worked(const QDate& d, double days, Cents wage = 0, bool paid = false)
{
    WorkDay w;
    w.day = d;
    w.worked = days;
    w.wage = wage;
    w.paid = paid;
    return w;
}

// Weeks from the Sunday `first`, each worked Monday on in whole days and a
// last part day, so that the week holds `hours` at 8 hours a day.
std::vector<WorkDay> weeksOf(const QDate& first, std::initializer_list<double> hours)
{
    std::vector<WorkDay> out;
    QDate sunday = first;
    for (double h : hours) {
        QDate d = sunday.addDays(1);
        for (; h >= 8; h -= 8, d = d.addDays(1))
            out.push_back(worked(d, 1));
        if (h > 0)
            out.push_back(worked(d, h / 8));
        sunday = sunday.addDays(7);
    }
    return out;
}

TEST(EmploymentLaw, ContractHoursCountLeaveAsTheLawDoes)
{
    WorkDay sick, injury, half, ot, holiday;
    sick.sick = true;
    injury.injury = true;
    half.paidLeave = 0.5;
    ot.worked = 1.25;
    holiday.holiday = true;
    EXPECT_DOUBLE_EQ(contractHours(sick), 8);
    EXPECT_DOUBLE_EQ(contractHours(injury), 8);
    EXPECT_DOUBLE_EQ(contractHours(half), 4);
    EXPECT_DOUBLE_EQ(contractHours(ot), 10);
    EXPECT_DOUBLE_EQ(contractHours(holiday, 9), 9);  // the working hours setting
}

TEST(EmploymentLaw, ContinuousContractWeekPatterns)
{
    const QDate feb1(2026, 2, 1), feb28(2026, 2, 28);  // a Sunday, the Saturday 4 weeks on
    const QDate jan4(2026, 1, 4), jan31(2026, 1, 31);  // across the change on Sunday 18 January
    const struct {
        const char* what;
        QDate hire, on;
        std::vector<WorkDay> days;
        bool continuous;
        QDate since;
        std::vector<QDate> breaks;
        int saved;  // weeks kept by the 68 hours
    } cases[] = {
        {"17 hours every week", feb1, feb28, weeksOf(feb1, {17, 17, 17, 17}), true, feb1, {}, 0},
        {"a short week saved by 24+24+24+10=82", feb1, feb28, weeksOf(feb1, {24, 24, 24, 10}), true, feb1, {}, 1},
        {"a short week not saved: 17+17+17+10=61", feb1, feb28, weeksOf(feb1, {17, 17, 17, 10}), false,
         QDate(2026, 3, 1), {QDate(2026, 2, 22)}, 0},
        {"short in the second week: only 40+10 behind it", feb1, feb28, weeksOf(feb1, {40, 10, 24, 24}), false,
         QDate(2026, 2, 15), {QDate(2026, 2, 8)}, 0},
        {"short in the third week: 40+40+10=90", feb1, feb28, weeksOf(feb1, {40, 40, 10, 24}), true, feb1, {}, 1},
        {"17 hours: breaks under 18 before the change, holds after", jan4, jan31,
         weeksOf(jan4, {17, 17, 17, 17}), false, QDate(2026, 1, 18), {jan4, QDate(2026, 1, 11)}, 0},
        {"18 hours before, 68 saves after", jan4, jan31, weeksOf(jan4, {18, 24, 24, 4}), true, jan4, {}, 1},
        {"no 68-hour saving before the change", QDate(2025, 12, 7), QDate(2026, 1, 3),
         weeksOf(QDate(2025, 12, 7), {40, 40, 40, 10}), false, QDate(2026, 1, 4), {QDate(2025, 12, 28)}, 0},
        {"not yet 4 weeks", feb1, QDate(2026, 2, 27), weeksOf(feb1, {24, 24, 24}), false, feb1, {}, 0},
    };
    for (const auto& c : cases) {
        const ContinuousContract r = continuousContract(c.days, c.hire, c.on);
        EXPECT_EQ(r.continuous, c.continuous) << c.what;
        EXPECT_EQ(r.since, c.since) << c.what;
        EXPECT_EQ(r.breaks, c.breaks) << c.what;
        EXPECT_EQ(std::count_if(r.weeks.begin(), r.weeks.end(), [](const ContractWeek& w) { return w.savedBy68; }),
                  c.saved)
            << c.what;
    }
    // Hired on a Thursday: the first 2 days (16 hours) are not judged.
    std::vector<WorkDay> days = weeksOf(feb1, {0, 24, 24, 24, 24});
    days.push_back(worked(QDate(2026, 2, 5), 1));
    days.push_back(worked(QDate(2026, 2, 6), 1));
    const ContinuousContract late = continuousContract(days, QDate(2026, 2, 5), QDate(2026, 3, 7));
    EXPECT_TRUE(late.continuous);
    EXPECT_TRUE(late.breaks.empty());
    EXPECT_EQ(late.weeks.front().start, QDate(2026, 2, 5));
}

TEST(EmploymentLaw, StatutoryHolidaysByYear)
{
    const struct {
        int year, count;
        QDate has, hasNot;
    } cases[] = {
        {2026, 15, QDate(2026, 4, 6), QDate(2026, 4, 3)},  // Easter Monday, no Good Friday yet
        {2027, 15, QDate(2027, 3, 29), QDate(2027, 3, 26)},
        {2028, 16, QDate(2028, 4, 14), QDate(2028, 4, 15)},  // Good Friday from 2028
        {2029, 16, QDate(2029, 3, 30), QDate(2029, 3, 31)},
        {2030, 17, QDate(2030, 4, 20), QDate(2030, 4, 21)},  // and the day after it from 2030
        {2031, 0, QDate(), QDate(2031, 1, 1)},
    };
    for (const auto& c : cases) {
        const std::vector<StatutoryHoliday> h = statutoryHolidays(c.year);
        EXPECT_EQ(static_cast<int>(h.size()), c.count) << c.year;
        auto has = [&](const QDate& d) {
            return std::any_of(h.begin(), h.end(), [&](const StatutoryHoliday& x) { return x.day == d; });
        };
        if (c.has.isValid()) {
            EXPECT_TRUE(has(c.has)) << c.year;
        }
        EXPECT_FALSE(has(c.hasNot)) << c.year;
        for (size_t i = 0; i < h.size(); ++i) {
            EXPECT_EQ(h[i].day.year(), c.year);
            EXPECT_NE(h[i].day.dayOfWeek(), 7) << c.year;  // a Sunday passes to the next day
            if (i) {
                EXPECT_LT(h[i - 1].day, h[i].day);
            }
        }
    }
}

// The 12 months before Labour Day 2026: 1 May 2025 to 30 April 2026.
std::vector<WorkDay> yearOfWork()
{
    std::vector<WorkDay> days;
    QDate d(2025, 5, 1);
    auto next = [&] {
        const QDate t = d;
        d = d.addDays(1);
        return t;
    };
    days.push_back(worked(QDate(2025, 4, 30), 1, 500000, true));  // before the period
    for (int i = 0; i < 200; ++i)
        days.push_back(worked(next(), 1, 90000, true));
    for (int i = 0; i < 10; ++i)
        days.push_back(worked(next(), 0.5, 45000, true));  // half days: paid less than in full
    for (int i = 0; i < 5; ++i) {
        WorkDay s = worked(next(), 0, 72000, true);  // sick: 4/5
        s.sick = true;
        days.push_back(s);
    }
    for (int i = 0; i < 2; ++i) {
        WorkDay l = worked(next(), 0, 88000, true);  // paid leave in full
        l.paidLeave = 1;
        days.push_back(l);
    }
    days.push_back(worked(next(), 1.25, 112500, true));  // a day and overtime
    days.push_back(worked(next(), 1, 0, false));         // not paid yet
    return days;
}

TEST(EmploymentLaw, AverageDailyWageLeavesOutDaysNotPaidInFull)
{
    const AverageDailyWage a = averageDailyWage(yearOfWork(), QDate(2026, 5, 1), QDate(2024, 1, 1));
    EXPECT_EQ(a.from, QDate(2025, 5, 1));
    EXPECT_EQ(a.to, QDate(2026, 4, 30));
    EXPECT_EQ(a.days, 203);            // 200 + 2 leave + 1 with overtime
    EXPECT_EQ(a.excluded, 16);         // 10 half, 5 sick, 1 unpaid
    EXPECT_EQ(a.wages, 18288500);      // 180,000 + 1,760 + 1,125
    EXPECT_EQ(a.average, 90091);       // 182,885 / 203 = 900.911… → 900.91
    EXPECT_EQ(leavePay(a.average, 1), 90091);      // holiday pay for Labour Day
    EXPECT_EQ(leavePay(a.average, 1.5), 135137);   // 1,351.365 → 1,351.37
    EXPECT_EQ(leavePay(a.average, 0.5), 45046);    // 450.455 → 450.46

    // Hired within the year: the period starts at hire.
    const AverageDailyWage late = averageDailyWage(yearOfWork(), QDate(2026, 5, 1), QDate(2025, 11, 1));
    EXPECT_EQ(late.from, QDate(2025, 11, 1));
    EXPECT_EQ(averageDailyWage({}, QDate(2026, 5, 1), QDate()).average, 0);

    EXPECT_TRUE(holidayPayDue(QDate(2026, 2, 1), QDate(2026, 5, 1), true));
    EXPECT_FALSE(holidayPayDue(QDate(2026, 2, 2), QDate(2026, 5, 1), true));  // under 3 months
    EXPECT_FALSE(holidayPayDue(QDate(2025, 1, 1), QDate(2026, 5, 1), false));
}

TEST(EmploymentLaw, SicknessAllowance)
{
    auto spell = [](int n, int uncertified = -1) {
        std::vector<WorkDay> s;
        for (int i = 0; i < n; ++i) {
            WorkDay d;
            d.day = QDate(2026, 6, 1).addDays(i);
            d.sick = true;
            d.certified = i != uncertified;
            s.push_back(d);
        }
        return s;
    };
    const Cents average = 90091;  // 4/5: 720.728 → 720.73
    const struct {
        const char* what;
        std::vector<WorkDay> spell;
        double earned;
        bool continuous;
        int paid;
        Cents amount;
    } cases[] = {
        {"3 days: none", spell(3), 30, true, 0, 0},
        {"4 days: all", spell(4), 30, true, 4, 288292},
        {"6 days, 5 earned", spell(6), 5, true, 5, 360365},
        {"4 days, no continuous contract", spell(4), 30, false, 0, 0},
        {"no certificate on the 3rd day", spell(5, 2), 30, true, 0, 0},
    };
    for (const auto& c : cases) {
        const SicknessAllowance s = sicknessAllowance(c.spell, c.earned, average, c.continuous);
        EXPECT_EQ(s.daily, 72073) << c.what;
        EXPECT_EQ(s.paidDays, c.paid) << c.what;
        EXPECT_EQ(s.amount, c.amount) << c.what;
    }
    const QDate hire(2025, 1, 15);
    EXPECT_EQ(sickDaysEarned(hire, QDate(2025, 2, 13)), 0);
    EXPECT_EQ(sickDaysEarned(hire, QDate(2025, 2, 14)), 2);
    EXPECT_EQ(sickDaysEarned(hire, QDate(2026, 1, 14)), 24);
    EXPECT_EQ(sickDaysEarned(hire, QDate(2026, 3, 14)), 32);  // 4 a month in the second year
    EXPECT_EQ(sickDaysEarned(QDate(2010, 1, 1), QDate(2026, 1, 1)), 120);
    EXPECT_EQ(sickDaysEarned(QDate(2010, 1, 1), QDate(2026, 1, 1), 30), 90);
}

TEST(EmploymentLaw, LongServiceInTwoParts)
{
    // Hired 1 March 2015, dismissed with 28 February 2026 the last day.
    // Before: 1/3/2015–30/4/2025, 10 years and 61 days on 2/3 of 27,000.
    // After: 1/5/2025–28/2/2026, 304 days on 2/3 of 36,000 = 24,000, capped.
    const LongServiceWorksheet w = longServiceWorksheet(QDate(2015, 3, 1), QDate(2026, 2, 28),
                                                        twoThirdsOfMonth(2700000), twoThirdsOfMonth(3600000), 6000000);
    EXPECT_TRUE(w.due);
    EXPECT_EQ(w.pre.wholeYears, 10);
    EXPECT_EQ(w.pre.extraDays, 61);
    EXPECT_EQ(w.pre.basis, 1800000);
    EXPECT_EQ(w.pre.amount, 18300822);  // 18,000 × 3711/365 = 183,008.219…
    EXPECT_EQ(w.post.wholeYears, 0);
    EXPECT_EQ(w.post.extraDays, 304);
    EXPECT_EQ(w.post.basis, 2250000);
    EXPECT_EQ(w.post.amount, 1873973);  // 22,500 × 304/365 = 18,739.726…
    EXPECT_EQ(w.total, 20174795);
    EXPECT_EQ(w.capCut, 0);
    EXPECT_EQ(w.offset, 6000000);  // the MPF only against the first part
    EXPECT_EQ(w.payable, 14174795);
    EXPECT_EQ(w.steps.size(), 6);

    // 21 years before on 18,000 and one after on 22,500: 400,500, of which
    // 10,500 over the cap comes off the second part; an MPF balance larger
    // than the first part offsets no more than it.
    const LongServiceWorksheet cap =
        longServiceWorksheet(QDate(2004, 5, 1), QDate(2026, 4, 30), 1800000, 2250000, 50000000);
    EXPECT_EQ(cap.pre.amount, 37800000);
    EXPECT_EQ(cap.post.amount, 2250000);
    EXPECT_EQ(cap.capCut, 1050000);
    EXPECT_EQ(cap.offset, 37800000);
    EXPECT_EQ(cap.payable, 1200000);

    // Hired after the offsetting ended: no first part, nothing offset.
    const LongServiceWorksheet late = longServiceWorksheet(QDate(2025, 6, 1), QDate(2026, 5, 31), 0, 1500000, 900000);
    EXPECT_EQ(late.pre.amount, 0);
    EXPECT_EQ(late.post.amount, 1500000);
    EXPECT_EQ(late.offset, 0);
    EXPECT_FALSE(late.due);
}

TEST(EmploymentLaw, DailyRatedEighteenDays)
{
    std::vector<Cents> last30(20, 90000);
    last30.insert(last30.begin() + 7, 10, 100000);
    EXPECT_EQ(eighteenDays(last30), 1720000);  // 10 × 1,000 + 8 × 900
    EXPECT_EQ(dailyRatedBasis(last30, 2400000), 1720000);  // better than 2/3 × 24,000 = 16,000
    EXPECT_EQ(dailyRatedBasis(last30, 3000000), 2000000);  // 2/3 × 30,000 is better
    EXPECT_EQ(eighteenDays(std::vector<Cents>(30, 130000)), 2250000);  // 23,400 capped
}

TEST(EmploymentLaw, MinimumWage)
{
    const struct {
        QDate day;
        Cents pay;
        double hours;
        bool below;
    } cases[] = {
        {QDate(2026, 4, 30), 33680, 8, false},  // 8 × 42.10
        {QDate(2026, 4, 30), 33679, 8, true},
        {QDate(2026, 5, 1), 33680, 8, true},  // 8 × 43.10 = 344.80
        {QDate(2026, 5, 1), 34480, 8, false},
        {QDate(2026, 5, 1), 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(belowMinimumWage(c.pay, c.hours, c.day), c.below) << c.day.toString().toStdString() << c.pay;
    EXPECT_EQ(minimumWageOn(QDate(2025, 4, 30)), 4000);
}

TEST(EmploymentLaw, RoundingHalfAwayFromZero)
{
    EXPECT_EQ(mulDivRound(5, 1, 2), 3);
    EXPECT_EQ(mulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(mulDivRound(4, 1, 3), 1);
    EXPECT_EQ(centsText(123456789), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(centsText(-5), QStringLiteral("-0.05"));
}

class EmploymentLawStore : public StaffDatabase {
protected:
    const char* fileName() const override { return "employment-law.mem"; }
    void SetUp() override
    {
        registerLawTables();
        StaffDatabase::SetUp();
    }
};

TEST_F(EmploymentLawStore, TheClerkCorrectsHolidaysAndRates)
{
    EXPECT_EQ(holidaysOf(db, 2026).size(), 15u);  // nothing stored: the built-in
    QString refusal;
    const struct {
        const char* text;
        const char* refusal;
    } bad[] = {
        {"01/01/2026 一月一日\n32/01/2026 錯", "第2行「32/01/2026 錯」不是日期 (日/月/年 名稱)."},
        {"01/01/2027 一月一日", "第1行「01/01/2027 一月一日」不在2026年."},
        {"01/01/2026", "第1行「01/01/2026」沒有假日名稱."},
        {"01/01/2026 甲\n\n1/1/2026 乙", "第3行「1/1/2026 乙」日期重複."},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(readHolidayLines(QString::fromUtf8(b.text), 2026, &refusal)) << b.text;
        EXPECT_EQ(refusal, QString::fromUtf8(b.refusal));
    }
    // The clerk moves the Winter Solstice in for Christmas.
    QString lines = holidayLines(holidaysOf(db, 2026));
    lines.replace(QStringLiteral("25/12/2026 聖誕節"), QStringLiteral("22/12/2026 冬節"));
    const auto corrected = readHolidayLines(lines, 2026, &refusal);
    ASSERT_TRUE(corrected);
    ASSERT_TRUE(setHolidays(db, 2026, *corrected, &refusal));
    const std::vector<StatutoryHoliday> stored = holidaysOf(db, 2026);
    ASSERT_EQ(stored.size(), 15u);
    EXPECT_EQ(stored[13].day, QDate(2026, 12, 22));
    EXPECT_EQ(stored[13].name, QStringLiteral("冬節"));
    EXPECT_EQ(holidaysOf(db, 2027).size(), 15u);  // other years untouched
    EXPECT_FALSE(setHolidays(db, 2026, {{QDate(2026, 1, 2), QStringLiteral("😀")}}, &refusal));
    EXPECT_EQ(holidaysOf(db, 2026).size(), 15u);  // refused: nothing changed
    ASSERT_TRUE(setHolidays(db, 2026, {}, &refusal));
    EXPECT_EQ(holidaysOf(db, 2026)[13].day, QDate(2026, 12, 25));  // cleared: the built-in again

    EXPECT_FALSE(readRateLines(QStringLiteral("01/05/2026 四十"), &refusal));
    EXPECT_EQ(refusal, QStringLiteral("第1行「01/05/2026 四十」每小時工資須為 0.01 至 999.99."));
    const auto rates = readRateLines(QStringLiteral("01/05/2027 44.50\n") + rateLines(minimumWageRates()), &refusal);
    ASSERT_TRUE(rates);
    setMinimumWageRates(db, *rates);
    const std::vector<MinimumWageRate> now = minimumWageRatesOf(db);
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(minimumWageOn(QDate(2027, 5, 1), now), 4450);
    EXPECT_EQ(minimumWageOn(QDate(2027, 4, 30), now), 4310);
    EXPECT_TRUE(belowMinimumWage(35599, 8, QDate(2027, 5, 1), now));  // 8 × 44.50 = 356.00
}

TEST_F(EmploymentLawStore, ContinuousContractReportReadsTheSheet)
{
    const auto steady = worker("A123456(7)", "陳大文", at(2026, 2, 1));
    const auto broken = worker("B123456(7)", "李小明", at(2026, 2, 1));
    for (int week = 0; week < 4; ++week) {
        const QDate monday = QDate(2026, 2, 2).addDays(7 * week);
        for (int d = 0; d < 3; ++d) {
            const QDate day = monday.addDays(d);
            if (d < 2)
                work(steady, at(day.year(), day.month(), day.day()), 1, 900);
            if (week != 2)
                work(broken, at(day.year(), day.month(), day.day()), 1, 900);
        }
        const QDate third = monday.addDays(2);
        work(steady, at(third.year(), third.month(), third.day()), 0.125f, 112.5f);  // 17 hours a week
    }
    const std::vector<WorkDay> days = workDays(db, steady, QDate(2026, 2, 2), QDate(2026, 2, 4));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[2].wage, 11250);
    EXPECT_DOUBLE_EQ(days[2].worked, 0.125);
    EXPECT_TRUE(days[0].paid);

    const std::vector<ContractRow> rows = continuousContractRows(db, QDate(2026, 2, 28));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].contract.continuous);
    EXPECT_FALSE(rows[1].contract.continuous);
    const ReportTable t = continuousContractTable(rows, QDate(2026, 2, 28));
    EXPECT_EQ(t.rows[0][4], QStringLiteral("是"));
    EXPECT_EQ(t.rows[1][4], QStringLiteral("否"));
    EXPECT_EQ(t.rows[1][6], QStringLiteral("15/02/2026(0小時)"));
}

}  // namespace
