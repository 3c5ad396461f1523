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

// A statutory holiday and paid leave count as the hours of a whole day (the
// working hours setting), so a short week holding one is kept.
TEST(EmploymentLaw, ContinuousContractCountsHolidaysAndTheDayHours)
{
    const auto withHolidays = [](std::vector<WorkDay> days, std::initializer_list<QDate> holidays) {
        std::vector<StatutoryHoliday> list;
        for (const QDate& d : holidays)
            list.push_back({d, QStringLiteral("假日")});
        markHolidays(days, list);
        return days;
    };
    const QDate dec7(2025, 12, 7), jan3(2026, 1, 3);  // 4 weeks under 418, New Year's Day on Thursday 1/1
    const QDate feb1(2026, 2, 1), feb28(2026, 2, 28);  // under 468, Lunar New Year 17 to 19/2
    WorkDay leave;
    leave.day = QDate(2025, 12, 31);
    leave.paidLeave = 1;
    std::vector<WorkDay> withLeave = weeksOf(dec7, {24, 24, 24, 10});
    withLeave.push_back(leave);
    const struct {
        const char* what;
        QDate hire, on;
        std::vector<WorkDay> days;
        double dayHours;
        bool continuous;
    } cases[] = {
        {"418: 10 hours and New Year's Day = 18", dec7, jan3,
         withHolidays(weeksOf(dec7, {24, 24, 24, 10}), {QDate(2026, 1, 1)}), 8, true},
        {"418: the same week without the holiday breaks", dec7, jan3, weeksOf(dec7, {24, 24, 24, 10}), 8, false},
        {"418: 10 hours and a day of annual leave = 18", dec7, jan3, withLeave, 8, true},
        {"418: 2 days at a 9-hour day = 18", dec7, jan3, weeksOf(dec7, {24, 24, 24, 16}), 9, true},
        {"418: 2 days at an 8-hour day = 16", dec7, jan3, weeksOf(dec7, {24, 24, 24, 16}), 8, false},
        {"468: a Monday and three Lunar New Year holidays = 32", feb1, feb28,
         withHolidays(weeksOf(feb1, {24, 24, 8, 24}), {QDate(2026, 2, 17), QDate(2026, 2, 18), QDate(2026, 2, 19)}),
         8, true},
        {"468: the Monday alone: 8, and 24+24+8 = 56 under 68", feb1, feb28, weeksOf(feb1, {24, 24, 8, 24}), 8,
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(continuousContract(c.days, c.hire, c.on, c.dayHours).continuous, c.continuous) << c.what;

    // Marking keeps the day's work and adds a day for a holiday without records.
    const std::vector<WorkDay> marked =
        withHolidays({worked(QDate(2026, 2, 18), 0.5)}, {QDate(2026, 2, 17), QDate(2026, 2, 18)});
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_TRUE(marked[0].holiday && marked[1].holiday);
    EXPECT_DOUBLE_EQ(marked[1].worked, 0.5);
    EXPECT_DOUBLE_EQ(contractHours(marked[1]), 8);  // a whole day, not 4 + 8
}

// The sheet's records come mostly in date order, a corrected day late:
// each day is tallied once, in its place, its records added together.
TEST(EmploymentLaw, WorkDayTallyTakesRecordsInAnyOrder)
{
    const auto record = [](int day, float period, float amount) {
        Work w;
        w.transDate = dbDateTime(2026, 3, day);
        w.period = period;
        w.amount = amount;
        return w;
    };
    WorkDayTally tally;
    for (const Work& w : {record(3, 1, 500), record(5, 1, 0), record(1, 0.5, 250), record(3, 0.5, 260),
                          record(4, -1, 480), record(1, 0.5, 0), record(5, 0.5, 0)})
        tally.add(w);
    const std::vector<WorkDay> days = tally.days();
    ASSERT_EQ(days.size(), 4u);
    const struct {
        int day;
        double worked, paidLeave;
        Cents wage;
        bool paid;
    } expected[] = {{1, 1, 0, 25000, false}, {3, 1.5, 0, 76000, true}, {4, 0, 1, 48000, true}, {5, 1.5, 0, 0, false}};
    for (size_t i = 0; i < days.size(); i++) {
        EXPECT_EQ(days[i].day, QDate(2026, 3, expected[i].day)) << i;
        EXPECT_DOUBLE_EQ(days[i].worked, expected[i].worked) << i;
        EXPECT_DOUBLE_EQ(days[i].paidLeave, expected[i].paidLeave) << i;
        EXPECT_EQ(days[i].wage, expected[i].wage) << i;
        EXPECT_EQ(days[i].paid, expected[i].paid) << i;
    }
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
    // Worked by hand. Hired 1 March 2015, dismissed with 28 February 2026
    // the last day; the last month before 1 May 2025 paid 27,000, the last
    // month of employment 36,000: both over the 22,500 a month the law
    // counts, so each part is figured on 2/3 × 22,500 = 15,000 a year.
    // Before: 1/3/2015–30/4/2025, 10 years and 61 days:
    //   15,000 × (10 + 61/365) = 152,506.849… → 152,506.85
    // After: 1/5/2025–28/2/2026, 304 days:
    //   15,000 × 304/365 = 12,493.150… → 12,493.15
    // Total 165,000.00 (11 years × 15,000), under the 390,000 cap. The
    // employer's MPF (60,000) offsets the first part only: 105,000.00.
    const LongServiceWorksheet w = longServiceWorksheet(QDate(2015, 3, 1), QDate(2026, 2, 28),
                                                        twoThirdsOfMonth(2700000), twoThirdsOfMonth(3600000), 6000000);
    EXPECT_TRUE(w.due);
    EXPECT_EQ(w.kind, EndOfServicePay::longService);
    EXPECT_EQ(w.pre.wholeYears, 10);
    EXPECT_EQ(w.pre.extraDays, 61);
    EXPECT_EQ(w.pre.basis, 1500000);
    EXPECT_EQ(w.pre.amount, 15250685);
    EXPECT_EQ(w.post.wholeYears, 0);
    EXPECT_EQ(w.post.extraDays, 304);
    EXPECT_EQ(w.post.basis, 1500000);
    EXPECT_EQ(w.post.amount, 1249315);
    EXPECT_EQ(w.total, 16500000);
    EXPECT_EQ(w.capCut, 0);
    EXPECT_EQ(w.offset, 6000000);
    EXPECT_EQ(w.payable, 10500000);
    // The subsidy (scheme year 1): (12,493.15 − 3,000) × 50% = 4,746.575 → 4,746.58.
    ASSERT_EQ(w.steps.size(), 10);
    EXPECT_TRUE(w.steps[1].contains(QStringLiteral("= 15,000.00"))) << w.steps[1].toStdString();
    EXPECT_TRUE(w.steps[8].contains(QStringLiteral("計劃第1年")));
    EXPECT_TRUE(w.steps[8].endsWith(QStringLiteral("約 4,746.58"))) << w.steps[8].toStdString();
    EXPECT_TRUE(w.steps[9].endsWith(QStringLiteral("50,000.00 至 500,000.00 資助 25%"))) << w.steps[9].toStdString();

    // Below the wage cap the 2/3 is taken as it is: 2/3 × 18,000 = 12,000.
    EXPECT_EQ(twoThirdsOfMonth(1800000), 1200000);
    EXPECT_EQ(twoThirdsOfMonth(2250000), 1500000);

    // 27 years before on 2/3 × 21,000 = 14,000 (378,000) and one after on
    // 15,000: 393,000, of which 3,000 over the 390,000 cap comes off the
    // second part; the MPF offsets 100,000 of the first.
    const LongServiceWorksheet cap =
        longServiceWorksheet(QDate(1998, 5, 1), QDate(2026, 4, 30), twoThirdsOfMonth(2100000),
                             twoThirdsOfMonth(3000000), 10000000);
    EXPECT_EQ(cap.pre.wholeYears, 27);
    EXPECT_EQ(cap.pre.extraDays, 0);
    EXPECT_EQ(cap.pre.amount, 37800000);
    EXPECT_EQ(cap.post.amount, 1500000);
    EXPECT_EQ(cap.capCut, 300000);
    EXPECT_EQ(cap.offset, 10000000);
    EXPECT_EQ(cap.payable, 29000000);
    // An MPF balance larger than the first part offsets no more than it.
    EXPECT_EQ(longServiceWorksheet(QDate(1998, 5, 1), QDate(2026, 4, 30), 1400000, 1500000, 50000000).offset,
              37800000);

    // Hired after the offsetting ended: no first part, nothing offset.
    const LongServiceWorksheet late = longServiceWorksheet(QDate(2025, 6, 1), QDate(2026, 5, 31), 0, 1500000, 900000);
    EXPECT_EQ(late.pre.amount, 0);
    EXPECT_EQ(late.post.amount, 1500000);
    EXPECT_EQ(late.offset, 0);
    EXPECT_FALSE(late.due);
}

// Severance needs 24 months, long service 5 years; neither below 24 months.
TEST(EmploymentLaw, WhichPaymentTheServiceGives)
{
    const struct {
        QDate hire, end;
        EndOfServicePay kind;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2026, 2, 27), EndOfServicePay::none},       // a day short of 24 months
        {QDate(2024, 3, 1), QDate(2026, 2, 28), EndOfServicePay::severance},  // 24 months
        {QDate(2021, 3, 1), QDate(2026, 2, 27), EndOfServicePay::severance},  // a day short of 5 years
        {QDate(2021, 3, 1), QDate(2026, 2, 28), EndOfServicePay::longService},
    };
    for (const auto& c : cases) {
        const LongServiceWorksheet w = longServiceWorksheet(c.hire, c.end, 1200000, 1200000, 0);
        EXPECT_EQ(w.kind, c.kind) << c.end.toString().toStdString();
        EXPECT_EQ(w.severanceDue, c.kind != EndOfServicePay::none);
        EXPECT_EQ(w.due, c.kind == EndOfServicePay::longService);
        EXPECT_EQ(w.steps.front(), QStringLiteral("適用：") + w.kindText);
    }
    EXPECT_TRUE(longServiceWorksheet(QDate(2024, 3, 1), QDate(2026, 2, 27), 0, 0, 0)
                    .kindText.startsWith(QStringLiteral("不適用")));
}

TEST(EmploymentLaw, OffsettingSubsidyByTheYearThePaymentFalls)
{
    const struct {
        Cents post;
        QDate due;
        int year;
        Cents subsidy;
    } cases[] = {
        {10000000, QDate(2025, 4, 30), 0, 0},        // before the scheme
        {10000000, QDate(2025, 5, 1), 1, 3600000},   // 47,000 × 50% + 50,000 × 25%
        {60000000, QDate(2026, 4, 30), 1, 13600000}, // 23,500 + 450,000 × 25%; above 500,000 nothing
        {200000, QDate(2026, 4, 30), 1, 0},          // within the employer's first 3,000
        {10000000, QDate(2028, 4, 30), 3, 3600000},
        {10000000, QDate(2028, 5, 1), 4, 3240000},   // 47,000 × 45% + 50,000 × 22.5%
        {10000000, QDate(2049, 5, 1), 25, 1080000},  // 47,000 × 15% + 50,000 × 7.5%
        {10000000, QDate(2050, 5, 1), 0, 0},         // after 25 years
    };
    for (const auto& c : cases) {
        const OffsettingSubsidy s = offsettingSubsidy(c.post, c.due);
        EXPECT_EQ(s.schemeYear, c.year) << c.due.toString().toStdString();
        EXPECT_EQ(s.subsidy, c.subsidy) << c.due.toString().toStdString();
    }
}

TEST(EmploymentLaw, DailyRatedEighteenDays)
{
    std::vector<Cents> last30(20, 60000);
    last30.insert(last30.begin() + 7, 10, 70000);
    EXPECT_EQ(eighteenDays(last30), 1180000);              // 10 × 700 + 8 × 600
    EXPECT_EQ(dailyRatedBasis(last30, 60000), 1180000);  // better than 18 × 600 = 10,800
    EXPECT_EQ(dailyRatedBasis(last30, 72000), 1296000);  // 18 × 720 is better
    EXPECT_EQ(dailyRatedBasis(last30, 90000), 1500000);  // 18 × 900 = 16,200 capped at 15,000
    EXPECT_EQ(eighteenDays(std::vector<Cents>(30, 130000)), 1500000);  // 23,400 capped at 15,000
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

    // A salary row: its wage over its days at the working hours setting.
    const QDate apr1(2026, 4, 1), apr15(2026, 4, 15);
    const struct {
        const char* what;
        PeriodPay pay;
        double dayHours;
        bool below;
    } rows[] = {
        {"2 days at 8 × 42.10 = 673.60", {67360, 2, apr1, apr15}, 8, false},
        {"a cent short", {67359, 2, apr1, apr15}, 8, true},
        {"the same at a 9-hour day: 757.80 due", {67360, 2, apr1, apr15}, 9, true},
        {"a period across 1 May is held to 43.10", {67360, 2, QDate(2026, 4, 16), QDate(2026, 5, 15)}, 8, true},
        {"half a day: 4 hours", {16840, 0.5, apr1, apr15}, 8, false},
        {"no days", {0, 0, apr1, apr15}, 8, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(periodBelowMinimumWage(r.pay, r.dayHours, minimumWageRates()), r.below) << r.what;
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
    // Works only the Monday of the Lunar New Year week (17 to 19/2 holidays).
    const auto newYear = worker("C123456(7)", "張三", at(2026, 2, 1));
    // Two days a week: 16 hours at an 8-hour day, 18 at a 9-hour day.
    const auto twoDays = worker("D123456(7)", "李四", at(2026, 2, 1));
    for (int week = 0; week < 4; ++week) {
        const QDate monday = QDate(2026, 2, 2).addDays(7 * week);
        for (int d = 0; d < 3; ++d) {
            const QDate day = monday.addDays(d);
            const dbDateTime when = at(day.year(), day.month(), day.day());
            if (d < 2) {
                work(steady, when, 1, 900);
                work(twoDays, when, 1, 900);
            }
            if (week != 1)
                work(broken, when, 1, 900);
            if (week != 2 || d == 0)
                work(newYear, when, 1, 900);
        }
        const QDate third = monday.addDays(2);
        work(steady, at(third.year(), third.month(), third.day()), 0.125f, 112.5f);  // 17 hours a week
    }
    const std::vector<WorkDay> days = workDays(db, steady, QDate(2026, 2, 2), QDate(2026, 2, 4));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[2].wage, 11250);
    EXPECT_DOUBLE_EQ(days[2].worked, 0.125);
    EXPECT_TRUE(days[0].paid);

    EXPECT_DOUBLE_EQ(dayHoursOf(db), 8);  // not set: 8
    std::vector<ContractRow> rows = continuousContractRows(db, QDate(2026, 2, 28));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].contract.continuous);
    EXPECT_FALSE(rows[1].contract.continuous);
    EXPECT_TRUE(rows[2].contract.continuous);  // 8 + 3 holidays = 32 hours
    EXPECT_DOUBLE_EQ(rows[2].contract.weeks[2].hours, 32);
    EXPECT_FALSE(rows[3].contract.continuous);
    const ReportTable t = continuousContractTable(rows, QDate(2026, 2, 28));
    EXPECT_EQ(t.rows[0][4], QStringLiteral("是"));
    EXPECT_EQ(t.rows[1][4], QStringLiteral("否"));
    EXPECT_EQ(t.rows[1][6], QStringLiteral("08/02/2026(0小時)"));

    EXPECT_TRUE(setDayHours(db, 9).isEmpty());
    EXPECT_DOUBLE_EQ(dayHoursOf(db), 9);
    rows = continuousContractRows(db, QDate(2026, 2, 28));
    EXPECT_TRUE(rows[3].contract.continuous);
    EXPECT_DOUBLE_EQ(rows[3].contract.weeks[0].hours, 18);
    const NumberField f = dayHoursField();
    EXPECT_FALSE(readNumberField(f, QStringLiteral("0.5")));
    EXPECT_FALSE(readNumberField(f, QStringLiteral("25")));
    EXPECT_EQ(readNumberField(f, QStringLiteral("7.5")), 7.5);
}

}  // namespace
