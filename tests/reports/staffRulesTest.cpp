// The staff computations on small fixtures: continuity week by week, the
// holiday-expiry and not-adjusted boundaries, the leave kinds, the
// long-service payment with its twelve-month window, and the injury and
// adjustment reports over their periods, removed workers included.
#include "staffTestSupport.h"

#include "workerRemoval.h"

#include "numberText.h"
#include "officeDate.h"

namespace {

// Q: Saturday 28 March 2026 at 23:59:59; its week starts Sunday 22 March.
const dbDateTime Q = at(2026, 3, 28, 23, 59, 59);

// A record `day` days into March 2026 (day 22 is the Sunday of Q's week).
WorkHours march(int day, float period) { return {at(2026, 3, day, 8).stamp, period}; }

// workHours turns a day code into hours. Positive codes are days of 8 hours, so 0.5 gives 4 and
// 0.125 gives 1. A sick day, code 0, gives 8, and a negative code counts its size, so -0.5 gives 4
// and -1 gives 8.
TEST(StaffRules, WorkHoursByDayCode)
{
    const struct {
        float period;
        double hours;
    } cases[] = {{1, 8}, {0.5f, 4}, {0.125f, 1}, {0, 8}, {-0.5f, 4}, {-1, 8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(workHours(c.period), c.hours) << c.period;
    // -0.8f is not exact in float, so 6.4 is compared within 1e-6.
    EXPECT_NEAR(workHours(-0.8f), 6.4, 1e-6);
}

// continuityBreak walks the records, newest first, back week by week from Q's week, which starts
// on Sunday 22 March, and returns the first week under 18 hours with its hours. Where the records
// run out first, the week they reach comes back with its own hours: 24 in the continuous and gap
// cases. Only the listed flag separates employment from that Sunday, not listed, from employment a
// day earlier, listed. In the 17-hour case, 8 + 8 + 1 falls short by one hour. With no records at
// all, Q's own week is the break, at 0 hours.
TEST(StaffRules, ContinuityBreaksAtTheFirstWeekUnder18Hours)
{
    const int32_t longAgo = at(2020, 1, 1).stamp;
    const struct {
        const char* what;
        std::vector<WorkHours> newestFirst;
        int32_t employ;
        dbDateTime week;
        int hours;
        bool listed;
    } cases[] = {
        {"two whole days: a 16-hour week", {march(27, 1), march(26, 1), march(20, 1)}, longAgo, at(2026, 3, 22), 16,
         true},
        // Sick 8, half paid leave 4, injury 6.4: 12 then 18.4 cut to 18, so
        // the week holds; the week before has one day.
        {"sick, half paid, injury", {march(25, 0), march(24, -0.5f), march(23, -0.8f), march(18, 1)}, longAgo,
         at(2026, 3, 15), 8, true},
        // Three injury days: 6, 12, 18 (not 19.2): the running total is cut
        // each time.
        {"three injury days", {march(25, -0.8f), march(24, -0.8f), march(23, -0.8f)}, longAgo, at(2026, 3, 22), 18,
         true},
        {"17 hours", {march(27, 1), march(26, 1), march(25, 0.125f), march(10, 1)}, longAgo, at(2026, 3, 22), 17, true},
        // 24 hours every week back to employment on Sunday 1 March: the
        // records run out in the week that starts when employment does.
        {"continuous since a Sunday",
         {march(25, 3), march(18, 3), march(11, 3), march(4, 3)},
         at(2026, 3, 1).stamp,
         at(2026, 3, 1),
         24,
         false},
        {"continuous since the Saturday before",
         {march(25, 3), march(18, 3), march(11, 3), march(4, 3)},
         at(2026, 2, 28).stamp,
         at(2026, 3, 1),
         24,
         true},
        // A record weeks older still counts in the week just before.
        {"a gap counts one week", {march(25, 3), march(2, 3)}, longAgo, at(2026, 3, 15), 24, true},
        {"no records", {}, longAgo, at(2026, 3, 22), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ContinuityBreak b = continuityBreak(c.newestFirst, c.employ, Q.stamp);
        // The date text in the failure message makes a wrong week readable.
        EXPECT_EQ(b.weekStart, c.week.stamp) << dateTextOf(dbDateTime(b.weekStart)).toStdString();
        EXPECT_EQ(b.hours, c.hours);
        EXPECT_EQ(b.listed, c.listed);
    }
}

// discontinueDefaultDate takes the last day of the month three months before now and steps back to
// a Saturday. For 15 June the last day of March is a Tuesday, so the result is 28 March. For 28
// February it is Sunday 30 November, which gives 29 November.
TEST(StaffRules, DefaultQueryDateIsTheLastSaturdayThreeMonthsBack)
{
    const struct {
        dbDateTime now;
        const char* expected;
    } cases[] = {
        {at(2026, 6, 15, 10), "28/03/2026"},  // 31 March is a Tuesday
        {at(2026, 4, 1, 0, 0, 1), "31/01/2026"},  // 31 January is a Saturday itself
        {at(2026, 1, 20), "25/10/2025"},      // across the year
        {at(2026, 2, 28, 23), "29/11/2025"},  // 30 November is a Sunday
    };
    for (const auto& c : cases) {
        const dbDateTime d = discontinueDefaultDate(c.now);
        EXPECT_EQ(dateTextOf(d), QString::fromUtf8(c.expected)) << dateTextOf(c.now).toStdString();
        // Every result must be a Saturday, which dbDateTime::dayOfWeek numbers 7.
        EXPECT_EQ(d.dayOfWeek(), 7);
    }
}

// readAskedDate reads day/month/year with or without leading zeros, and also eight bare digits
// such as 29022028. An impossible date such as 29 February 2027, text that is no date, and empty
// text each give the today passed in, here 13 December 2026.
TEST(StaffRules, AskedDatesThatCannotBeReadAreToday)
{
    const QDate today(2026, 12, 13);
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"28/03/2026", {2026, 3, 28}}, {"1/3/2004", {2004, 3, 1}},  {"29022028", {2028, 2, 29}},
        {"29/02/2027", today},         {"下個月", today},            {"", today},
        {"01/01/2099", today},  // past what a stored date holds: it would wrap
        {"31/12/2037", {2037, 12, 31}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAskedDate(QString::fromUtf8(c.text), today), c.expected) << c.text;
}

// leaveKindText names code 0 as a sick day, -0.5 as a half paid day, -0.8 as an injury day and -1
// as a full paid day, and gives empty text for any other code. -0.504f still counts as a half day,
// while -0.78f is too far from -0.8 to count as injury.
TEST(StaffRules, LeaveKinds)
{
    const struct {
        float period;
        const char* text;
    } cases[] = {{0, "一日病假"},    {-0.5f, "半日有薪假"}, {-0.8f, "工傷假"}, {-1, "一日有薪假"},
                 {-0.3f, ""},       {-0.504f, "半日有薪假"}, {-0.78f, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(leaveKindText(c.period), QString::fromUtf8(c.text)) << c.period;
}

// fiveYears lies exactly 5 × 365 days before 28 February, and dayShort one day later counts only 4
// years, for which the payment is "0". The payment is years × 2/3 × the larger of the last month
// and a twelfth of the twelve months. For example, 12,000 against 10,000 gives 5 × 2/3 × 12,000 =
// 40,000, and 9,000 against 10,000 gives 5 × 2/3 × 10,000 = 33,333.33.
TEST(StaffRules, LongServiceAtFiveYears)
{
    const dbDateTime leaving = at(2026, 2, 28, 23, 59, 59);
    const dbDateTime fiveYears(at(2026, 2, 28).stamp - 5 * 365 * secondsPerDay);
    const dbDateTime dayShort(fiveYears.stamp + secondsPerDay);
    const struct {
        const char* what;
        dbDateTime employ;
        double s1, s12;
        int years;
        const char* average;
        const char* payment;
    } cases[] = {
        {"4 years 364 days", dayShort, 12000, 120000, 4, "10000.00", "0"},
        {"5 x 365 days, the month above the average", fiveYears, 12000, 120000, 5, "10000.00", "40000.00"},
        {"5 x 365 days, the average above the month", fiveYears, 9000, 120000, 5, "10000.00", "33333.33"},
        {"no cap on a high wage", fiveYears, 90000, 600000, 5, "50000.00", "300000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LongService s = longServicePayment(c.employ, leaving, c.s1, c.s12);
        EXPECT_EQ(s.years, c.years);
        const std::vector<QStringList> rows = longServiceRows(s);
        // The six rows are the continuity start, the leaving date, the years, the last month, the
        // twelve-month average and the payment.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[2], (QStringList{"工作年期:", QString::number(c.years)}));
        EXPECT_EQ(rows[3][1], formatNumber(c.s1));
        EXPECT_EQ(rows[4], (QStringList{"過去十二個月平均薪金:", QString::fromUtf8(c.average)}));
        EXPECT_EQ(rows[5], (QStringList{"長期服務金金額:", QString::fromUtf8(c.payment)}));
    }
}

// The twelve months begin on the day after the same date one year earlier, so 31 May 2026 gives 1
// June 2025. 29 February 2028 has no match in 2027 and also gives 1 March 2027. monthStart is
// always the first of the leaving month.
TEST(StaffRules, LongServiceWindowOfA29FebruaryLeavingDate)
{
    const LongServiceWindow w = longServiceWindow(at(2028, 2, 29, 23, 59, 59));
    EXPECT_EQ(w.start.stamp, at(2027, 3, 1).stamp);
    EXPECT_EQ(w.monthStart.stamp, at(2028, 2, 1).stamp);
    const LongServiceWindow plain = longServiceWindow(at(2026, 5, 31, 23, 59, 59));
    EXPECT_EQ(plain.start.stamp, at(2025, 6, 1).stamp);
    EXPECT_EQ(plain.monthStart.stamp, at(2026, 5, 1).stamp);
}

// Runs against the plain staff database with nothing added.
class StaffReports : public StaffDatabase {};

// The window runs from 1 March 2027 to 29 February 2028, so the year's pay is 500 + 700 + 1,000 +
// 200 = 2,400, and February alone is 1,000 + 200 = 1,200. The record from the day before the
// window, the one after leaving and the other worker's pay are all left out. That gives an average
// of 2,400 / 12 = 200 and a payment of 10 × 2/3 × 1,200 = 8,000.
TEST_F(StaffReports, LongServiceSumsTheWorkersPayOfTheTwelveMonths)
{
    const auto w = worker("A100001", "陳大文", at(2018, 3, 1));
    const auto other = worker("A100002", "李小明", at(2018, 3, 1));
    work(w, at(2027, 2, 28, 12), 1, 1000);  // the day before the window
    work(w, at(2027, 3, 1), 1, 500);
    work(w, at(2028, 1, 31), -1, 700);  // paid leave counts its amount
    work(w, at(2028, 2, 1), 1, 1000);
    work(w, at(2028, 2, 29, 23), 0.5f, 200);
    work(w, at(2028, 3, 1), 1, 9999);  // after leaving
    work(other, at(2028, 2, 10), 1, 5000);
    db.commit();

    const LongService s = longService(db, w, at(2018, 3, 1), at(2028, 2, 29, 23, 59, 59));
    EXPECT_DOUBLE_EQ(s.lastYear, 2400);
    EXPECT_DOUBLE_EQ(s.lastMonth, 1200);
    EXPECT_EQ(longServiceRows(s), (std::vector<QStringList>{
                                      {"連續性開始日期:", "01/03/2018"},
                                      {"離職日期:", "29/02/2028"},
                                      {"工作年期:", "10"},
                                      {"過去一個月薪金:", "1200.00"},
                                      {"過去十二個月平均薪金:", "200.00"},
                                      {"長期服務金金額:", "8000.00"},
                                  }));
}

// Only broken, with 16 hours in Q's week, and apprentice, with no hours by Q, are listed. steady
// works 24 hours a week back to his employment Sunday, so he is not listed. The worker made with a
// final 0 is not listed, and neither is the one with a leaving date of 31 January.
TEST_F(StaffReports, DiscontinueListsEmployedWorkersWhoseContinuityBreaks)
{
    const auto broken = worker("A100001", "陳大文", at(2020, 1, 1));
    work(broken, at(2026, 3, 27), 1);
    work(broken, at(2026, 3, 26), 1);
    const auto steady = worker("A100002", "李小明", at(2026, 3, 8));  // a Sunday
    for (int day : {9, 10, 11, 16, 17, 18, 23, 24, 25})
        work(steady, at(2026, 3, day), 1);
    work(steady, at(2026, 3, 2), 1);  // before his employment: not read
    const auto selfEmployed = worker("A100003", "張三", at(2020, 1, 1), 0);
    const auto left = worker("A100004", "李四", at(2020, 1, 1));
    change(left, [](Worker& w) { w.leaveDate = at(2026, 1, 31); });
    const auto apprentice = worker("A100005", "王五", at(2020, 1, 1), 2);
    work(apprentice, at(2026, 3, 29), 3);  // after Q: not read
    (void)selfEmployed;
    db.commit();

    const std::vector<DiscontinueRow> rows = discontinueRows(db, Q);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].worker.getOid(), broken.getOid());
    EXPECT_EQ(rows[1].worker.getOid(), apprentice.getOid());
    const ReportTable t = discontinueTable(rows);
    EXPECT_EQ(t.kind, 11);
    ASSERT_EQ(t.columns.size(), 6u);
    EXPECT_EQ(t.columns[4].title, QStringLiteral("非連續性日期"));
    EXPECT_EQ(t.columns[4].width, 200);
    // The row holds the oid, identity number, name, employment date, the break week from Sunday to
    // Saturday, and its hours.
    EXPECT_EQ(t.rows[0], (QStringList{QString::number(broken.getOid()), "A100001", "陳大文", "01/01/2020",
                                      "22/03/2026 至 28/03/2026", "16"}));
    EXPECT_EQ(t.rows[1][5], QStringLiteral("0"));
}

// On 10 April the listed workers are those still employed whose holiday date falls before that
// day. A zero date sorts first, then the dates in order, so A5 on 1 January comes before A1 on 9
// April. A2, whose date is the day itself, is not listed, and neither is A4, who has left. The
// last argument is only the text used in the title.
TEST_F(StaffReports, HolidayExpiryBeforeTheDayEntered)
{
    const auto dayBefore = worker("A1", "甲", at(2020, 1, 1));
    change(dayBefore, [](Worker& w) {
        w.holidayDate = at(2026, 4, 9);
        w.holiday = 7;
    });
    const auto onTheDay = worker("A2", "乙", at(2020, 1, 1));
    change(onTheDay, [](Worker& w) { w.holidayDate = at(2026, 4, 10); });
    const auto none = worker("A3", "丙", at(2020, 1, 1));
    change(none, [](Worker& w) {
        w.holidayDate = dbDateTime(0);
        w.holiday = 0.5f;
    });
    const auto left = worker("A4", "丁", at(2020, 1, 1));
    change(left, [](Worker& w) {
        w.holidayDate = at(2025, 1, 1);
        w.leaveDate = at(2025, 6, 1);
    });
    const auto earlier = worker("A5", "戊", at(2020, 1, 1));
    change(earlier, [](Worker& w) { w.holidayDate = at(2026, 1, 1); });
    db.commit();

    const ReportTable t = holidayTable(holidayRows(db, at(2026, 4, 10)), QStringLiteral("10/04/2026"));
    EXPECT_EQ(t.kind, 9);
    EXPECT_EQ(t.title, QStringLiteral("10/04/2026假期到期報表"));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0][1], QStringLiteral("A3"));  // no date: first
    EXPECT_EQ(t.rows[0][4], QStringLiteral("0.50"));
    EXPECT_EQ(t.rows[1][1], QStringLiteral("A5"));
    EXPECT_EQ(t.rows[2], (QStringList{QString::number(dayBefore.getOid()), "A1", "甲",
                                      "09/04/2026", "7.00"}));
}

// The cutoff is 365 days before today, so it moves with the clock. An adjustment 366 days back is
// listed, one exactly on the cutoff is not, and a zero date is listed first.
TEST_F(StaffReports, NotAdjustedAtTheDefaultDate365Or366DaysAgo)
{
    const QDate today = QDate::currentDate();
    const auto days366 = worker("A1", "甲", at(2020, 1, 1));
    change(days366, [&](Worker& w) { w.adjustDate = dayStart(today.addDays(-366)); w.salary = 850; });
    const auto days365 = worker("A2", "乙", at(2020, 1, 1));
    change(days365, [&](Worker& w) { w.adjustDate = dayStart(today.addDays(-365)); });
    const auto never = worker("A3", "丙", at(2020, 1, 1));
    change(never, [](Worker& w) { w.adjustDate = dbDateTime(0); });
    db.commit();

    const QString entered = officeDateText(today.addDays(-365));
    const ReportTable t = noAdjustTable(noAdjustRows(db, dayStart(today.addDays(-365))), entered);
    EXPECT_EQ(t.kind, 8);
    EXPECT_EQ(t.title, entered + QStringLiteral("前未調整薪金報表"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][1], QStringLiteral("A3"));
    EXPECT_EQ(t.rows[1], (QStringList{QString::number(days366.getOid()), "A1", "甲",
                                      officeDateText(today.addDays(-366)), "850.00"}));
}

// An injury belongs to the period by its start date: the one from 31 March to 9 April is listed,
// and the one that began on 28 February is not. Rows sort by start date, and a removed worker's
// records stay, with an empty identity number and WorkerDirectory::removedWorker as the name. A
// zero first amount prints as "0", and the other amounts get two decimals.
TEST_F(StaffReports, InjuriesAndAdjustmentsOfThePeriodWithRemovedWorkers)
{
    const auto w = worker("A100001", "陳大文", at(2020, 1, 1));
    const auto gone = worker("B200002", "李小明", at(2020, 1, 1));
    const auto lastDay = hurt(w, at(2026, 3, 31), at(2026, 4, 9), 1500.5f, 3000, "棚架跌傷");
    hurt(w, at(2026, 2, 28), at(2026, 3, 5), 100, 0, "began before the period");
    const auto ofGone = hurt(gone, at(2026, 3, 10), at(2026, 3, 12), 0, 200, "");
    adjust(w, at(2026, 3, 1), 900);
    adjust(gone, at(2026, 3, 2), 950);
    adjust(w, at(2026, 4, 1), 1000);  // after the period
    db.commit();
    // The removal has to succeed and be committed before the reports read the records.
    ASSERT_TRUE(removeWorkerRecords(db, gone));
    db.commit();

    const dbDateTime from = at(2026, 3, 1), to = at(2026, 3, 31, 23, 59, 59);
    const ReportTable injuries = hurtTable(hurtRows(db, from, to), from, to);
    EXPECT_EQ(injuries.kind, 10);
    EXPECT_EQ(injuries.title, QStringLiteral("由01/03/2026至31/03/2026工傷報表"));
    ASSERT_EQ(injuries.columns.size(), 8u);
    ASSERT_EQ(injuries.rows.size(), 2u);
    EXPECT_EQ(injuries.rows[0], (QStringList{QString::number(ofGone.getOid()), "", WorkerDirectory::removedWorker,
                                             "10/03/2026", "12/03/2026", "0", "200.00", ""}));
    EXPECT_EQ(injuries.rows[1], (QStringList{QString::number(lastDay.getOid()), "A100001", "陳大文", "31/03/2026",
                                             "09/04/2026", "1500.50", "3000.00", "棚架跌傷"}));

    const ReportTable adjustments = adjustTable(adjustRows(db, from, to), from, to);
    EXPECT_EQ(adjustments.kind, 8);
    EXPECT_EQ(adjustments.title, QStringLiteral("由01/03/2026至31/03/2026調整薪金報表"));
    ASSERT_EQ(adjustments.rows.size(), 2u);
    EXPECT_EQ(adjustments.rows[0].mid(1), (QStringList{"A100001", "陳大文", "01/03/2026", "900.00"}));
    EXPECT_EQ(adjustments.rows[1].mid(1), (QStringList{"", WorkerDirectory::removedWorker, "02/03/2026", "950.00"}));
}

// Only this worker's records with a code of 0 or below inside the period come back, in date order
// even though they were entered out of order. A code with no name, -0.3, still gives a row with an
// empty kind.
TEST_F(StaffReports, LeaveRowsOfThePeriod)
{
    const auto w = worker("A100001", "陳大文", at(2020, 1, 1));
    const auto other = worker("A100002", "李小明", at(2020, 1, 1));
    work(w, at(2026, 3, 7), -1);
    work(w, at(2026, 3, 3), 0);
    work(w, at(2026, 3, 2), 1);  // work, not leave
    work(w, at(2026, 3, 4), -0.5f);
    work(w, at(2026, 3, 5), -0.8f);
    work(w, at(2026, 3, 6), -0.3f);
    work(w, at(2026, 4, 1), -1);  // after the period
    work(other, at(2026, 3, 3), -1);
    db.commit();

    QStringList seen;
    for (const LeaveRow& r : leaveRows(db, w, at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59)))
        seen << dateTextOf(r.transDate) + " " + r.kind;
    EXPECT_EQ(seen, (QStringList{"03/03/2026 一日病假", "04/03/2026 半日有薪假", "05/03/2026 工傷假", "06/03/2026 ",
                                 "07/03/2026 一日有薪假"}));
}

}  // namespace
