// Leave, statutory holiday and sick days priced at the 12-month average daily
// wage, and paid with the half they fall in.
#include "SalaryTestSupport.h"
#include "payslip.h"
#include "sheetStore.h"
#include "sheetTables.h"
#include "statutoryPay.h"

#include <map>

#include <gtest/gtest.h>

namespace {

const QDate hire(2026, 2, 2);  // a Monday

// Mondays, Wednesdays and Fridays from the hire to `last`, paid 800.00,
// except: 4 Feb worked 1.25 days for 1,000.00; 9 Feb half a day for 400.00
// (not paid in full: left out); 13 Feb sick, unpaid (left out).
std::vector<WorkDay> history(const QDate& last)
{
    std::vector<WorkDay> days;
    for (QDate d = hire; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() != 1 && d.dayOfWeek() != 3 && d.dayOfWeek() != 5)
            continue;
        WorkDay w;
        w.day = d;
        w.worked = 1;
        w.wage = 80000;
        w.paid = true;
        if (d == QDate(2026, 2, 4)) {
            w.worked = 1.25;
            w.wage = 100000;
        } else if (d == QDate(2026, 2, 9)) {
            w.worked = 0.5;
            w.wage = 40000;
        } else if (d == QDate(2026, 2, 13)) {
            w.worked = 0;
            w.sick = true;
            w.wage = 0;
            w.paid = false;
        }
        days.push_back(w);
    }
    return days;
}

WorkDay sickDay(const QDate& d, bool certified, Cents paid = 0)
{
    WorkDay w;
    w.day = d;
    w.sick = true;
    w.certified = certified;
    w.wage = paid;
    w.paid = paid != 0;
    return w;
}

}  // namespace

// To 22 May: 48 days, 46 counted (9 and 13 Feb left out), wages
// 45 × 800.00 + 1,000.00 = 37,000.00; 37,000.00 / 46 = 804.3478 → 804.35;
// 4/5 of it 643.48.
TEST(StatutoryPay, PricedByTheTwelveMonthAverage)
{
    struct Case {
        const char* what;
        QDate hire;
        std::vector<WorkDay> extra;  // added to the history
        std::vector<StatutoryDay> open;
        std::vector<Cents> pay;
        std::vector<QString> why;
    };
    const auto item = [](StatutoryKind k, int m, int d, double days = 1) {
        StatutoryDay s;
        s.kind = k;
        s.day = QDate(2026, m, d);
        s.days = days;
        return s;
    };
    const auto sick = [&](int from, int n) {
        std::vector<StatutoryDay> v;
        for (int i = 0; i < n; ++i)
            v.push_back(item(StatutoryKind::sick, 5, from + i));
        return v;
    };
    const auto sickHistory = [](int from, int n, int uncertified = 0) {
        std::vector<WorkDay> v;
        for (int i = 0; i < n; ++i)
            v.push_back(sickDay(QDate(2026, 5, from + i), from + i != uncertified));
        return v;
    };
    const QString fewer = QStringLiteral("連續病假少於4日");
    std::vector<WorkDay> taken5 = sickHistory(26, 4);
    for (int d : {14, 16, 18, 19, 21})  // five paid sick days before: 6 earned, 1 left
        taken5.push_back(sickDay(QDate(2026, 4, d), true, 64348));
    const std::vector<Case> cases = {
        {"holiday", hire, {}, {item(StatutoryKind::holiday, 5, 25)}, {80435}, {""}},
        {"half a day of leave", hire, {}, {item(StatutoryKind::leave, 5, 26, 0.5)}, {40218}, {""}},
        {"holiday under 3 months", QDate(2026, 4, 1), {}, {item(StatutoryKind::holiday, 5, 25)}, {0},
         {QStringLiteral("未有3個月連續性合約")}},
        {"3 sick days", hire, sickHistory(26, 3), sick(26, 3), {0, 0, 0}, {fewer, fewer, fewer}},
        {"4 sick days", hire, sickHistory(26, 4), sick(26, 4), {64348, 64348, 64348, 64348}, {"", "", "", ""}},
        {"4 sick days, one uncertified", hire, sickHistory(26, 4, 27), sick(26, 4), {0, 0, 0, 0},
         {fewer, QStringLiteral("沒有醫生證明"), fewer, fewer}},
        {"beyond the earned days", hire, taken5, sick(26, 4), {64348, 0, 0, 0},
         {"", QStringLiteral("有薪病假日數已用完"), QStringLiteral("有薪病假日數已用完"),
          QStringLiteral("有薪病假日數已用完")}},
    };
    for (const Case& c : cases) {
        std::vector<WorkDay> h = history(QDate(2026, 5, 22));
        h.insert(h.end(), c.extra.begin(), c.extra.end());
        std::sort(h.begin(), h.end(), [](const WorkDay& a, const WorkDay& b) { return a.day < b.day; });
        std::vector<StatutoryDay> open = c.open;
        priceDays(open, h, c.hire, 80000);
        ASSERT_EQ(open.size(), c.pay.size()) << c.what;
        for (size_t i = 0; i < open.size(); ++i) {
            EXPECT_EQ(open[i].pay, c.pay[i]) << c.what << " " << i;
            EXPECT_EQ(open[i].why, c.why[i]) << c.what << " " << i;
            if (open[i].pay) {
                EXPECT_FALSE(open[i].noAverage) << c.what;
            }
        }
    }
}

// Through the store: July's first half pays a day's work at the rate, the
// holiday of 1 July and a day's leave at the average, and a certified spell
// of 4 sick days at 4/5 of it; the second half pays its own day, and the
// month's contribution is 5% of all of it.
class StatutoryPayStore : public SalaryDatabase {
protected:
    void SetUp() override
    {
        SalaryDatabase::SetUp();
        setBrackets(100, 0, 100000, 5, 5000);
        Worker w;
        w.hkid = texts.big5("A123456(7)");
        w.name = texts.big5("陳大文");
        w.category = 1;
        w.salary = 800;
        w.employDate = dbDateTime(2026, 2, 2);
        w.holiday = 7;
        worker = queltCursor<Worker>(&db, dbCursorForUpdate).insert(w);
        // The paid history to 30 June, as history() lays it out.
        for (const WorkDay& d : history(QDate(2026, 6, 30)))
            work(worker, 2026, d.day.month(), d.day.day(), d.sick ? 0 : static_cast<float>(d.worked), siteA,
                 static_cast<float>(d.wage) / 100);
        db.commit();
    }
    QString click(int m, int d, DayEntry e)
    {
        return enterDay(db, worker, siteA, QDate(2026, m, d), e, 0, QStringLiteral("陳大文"),
                        [](const QString&) { return true; });
    }
    SalaryResult calculate(PayPart part) { return calculateSalary(db, {2026, 7, part, 27, {}}); }
    // The slip of the one pay record of a half of 2026.
    std::optional<Payslip> onlySlip(int month, PayPart part)
    {
        const std::vector<Payslip> slips = payslipsOf(db, 2026, month, part);
        EXPECT_EQ(slips.size(), 1u) << "pay records of " << month;
        return slips.size() == 1 ? std::optional<Payslip>(slips[0]) : std::nullopt;
    }
    dbReference<Worker> worker;
};

TEST_F(StatutoryPayStore, PaidWithTheirHalfAndTheContributionOnThem)
{
    // 64 days to 30 June, 62 counted: (61 × 800.00 + 1,000.00) / 62 =
    // 49,800.00 / 62 = 803.2258 → 803.23; 4/5: 642.58.
    EXPECT_EQ(click(7, 3, DayEntry::holiday), sheetText::notHoliday);
    EXPECT_EQ(click(7, 1, DayEntry::holiday), QString());
    EXPECT_EQ(click(7, 2, DayEntry::oneDay), QString());
    EXPECT_EQ(click(7, 3, DayEntry::oneDayRest), QString()) << "the balance";
    for (int d = 6; d <= 9; ++d) {
        EXPECT_EQ(click(7, d, DayEntry::oneDayIll), QString());
        EXPECT_EQ(click(7, d, DayEntry::certificate), QString());
    }
    EXPECT_EQ(click(7, 20, DayEntry::oneDay), QString());
    db.commit();

    // A payroll of many workers reads everybody's year at once: the same
    // days, priced the same.
    {
        const PayPeriod july = payPeriod(2026, 7, PayPart::firstHalf);
        const AttendanceBook year(db, july);
        const std::vector<StatutoryDay> alone = statutoryDays(db, worker, july, {}, 80000);
        const std::vector<StatutoryDay> fromBook = statutoryDays(db, worker, july, {}, 80000, &year);
        ASSERT_EQ(alone.size(), 6u);  // the holiday, the leave, the 4 sick days
        ASSERT_EQ(fromBook.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(fromBook[i].day, alone[i].day);
            EXPECT_EQ(fromBook[i].record, alone[i].record);
            EXPECT_EQ(fromBook[i].pay, alone[i].pay) << alone[i].day.toString().toStdString();
            EXPECT_EQ(fromBook[i].why, alone[i].why);
        }
        db.commit();
    }

    const auto money = [](const QString& text) { return parseNumber(text).value_or(-1); };
    // 800.00 + 803.23 + 803.23 + 4 × 642.58 = 4,976.78; 5% = 248.84.
    const SalaryResult first = calculate(PayPart::firstHalf);
    ASSERT_EQ(first.rows.size(), 2u);
    const QStringList row = first.rows[0];
    EXPECT_EQ(money(row[colDays]), 3);
    EXPECT_DOUBLE_EQ(money(row[colWage]), 4976.78);
    EXPECT_DOUBLE_EQ(money(row[colMpf]), 248.84);
    EXPECT_DOUBLE_EQ(money(row[colNet]), 4727.94);
    const WorkerDetailRows detail = workerDetailRows(db, {2026, 7, PayPart::firstHalf, 27, {}}, worker);
    QStringList texts;
    for (const QStringList& r : detail.work)
        texts << r[3];
    EXPECT_TRUE(texts.contains(QStringLiteral("法定假日 803.23 (平均日薪 803.23)"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("一日有薪假 803.23 (平均日薪 803.23)")));
    EXPECT_EQ(texts.count(QStringLiteral("病假 642.58 (4/5 平均日薪 803.23)")), 4);

    ASSERT_EQ(payWorker(db, {2026, 7, PayPart::firstHalf, 27, {}}, row, payInput()), QString());
    {
        std::map<int, float> paid;
        queltCursor<Work> w(&db);
        const dbDateTime from(2026, 7, 1), till(2026, 7, 31);
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", from, till);
        if (w.select(q) > 0) {
            do
                paid[w->transDate.day()] = w->amount;
            while (w.next());
        }
        EXPECT_FLOAT_EQ(paid[2], 800);
        EXPECT_FLOAT_EQ(paid[3], 803.23f);
        for (int d = 6; d <= 9; ++d)
            EXPECT_FLOAT_EQ(paid[d], 642.58f) << d;
        EXPECT_FLOAT_EQ(paid[20], 0) << "the second half's";
        queltCursor<SheetMark> marks(&db);
        dbQuery mq;
        const int32_t kind = markHoliday;
        mq = "kind=";
        mq, kind;
        ASSERT_EQ(marks.select(mq), 1);
        EXPECT_EQ(marks->cents, 80323);
    }
    // The slip shows what the wage is made of and adds up without a difference.
    const std::optional<Payslip> found = onlySlip(7, PayPart::firstHalf);
    ASSERT_TRUE(found);
    const Payslip& slip = *found;
    EXPECT_DOUBLE_EQ(slip.wage, 4976.78);
    EXPECT_DOUBLE_EQ(slip.leavePay, 803.23);
    EXPECT_EQ(slip.holidayDays, 1);
    EXPECT_DOUBLE_EQ(slip.holidayPay, 803.23);
    EXPECT_EQ(slip.allowanceDays, 4);
    EXPECT_DOUBLE_EQ(slip.sicknessAllowance, 2570.32);
    EXPECT_EQ(slip.difference, 0);

    EXPECT_EQ(click(7, 1, DayEntry::rest), sheetText::paid);
    EXPECT_EQ(click(7, 6, DayEntry::certificate), sheetText::paid);

    // The second half: 800.00; the month's 5,776.78 at 5% is 288.84, less
    // the 248.84 taken.
    const SalaryResult second = calculate(PayPart::secondHalf);
    ASSERT_EQ(second.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(money(second.rows[0][colWage]), 800);
    EXPECT_DOUBLE_EQ(money(second.rows[0][colMpf]), 40);
}

// A certificate brought after the half was paid: the allowance is still
// owed, so the next half pays it, even to a worker with no day in that half,
// and pays it once.
TEST_F(StatutoryPayStore, LateCertificatePaidWithTheNextHalf)
{
    EXPECT_EQ(click(7, 2, DayEntry::oneDay), QString());
    for (int d = 6; d <= 9; ++d)
        EXPECT_EQ(click(7, d, DayEntry::oneDayIll), QString());
    db.commit();
    const auto money = [](const QString& text) { return parseNumber(text).value_or(-1); };
    const SalaryResult first = calculate(PayPart::firstHalf);
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(money(first.rows[0][colWage]), 800) << "no certificate yet";
    ASSERT_EQ(payWorker(db, {2026, 7, PayPart::firstHalf, 27, {}}, first.rows[0], payInput()), QString());

    EXPECT_TRUE(calculate(PayPart::secondHalf).rows.empty()) << "nothing owed before the certificate";
    for (int d = 6; d <= 9; ++d)
        EXPECT_EQ(click(7, d, DayEntry::certificate), QString()) << "a sick day left open takes a certificate";
    db.commit();

    // The average before 6 July now counts 2 July as paid:
    // (61 × 800.00 + 1,000.00 + 800.00) / 63 = 50,600.00 / 63 = 803.17; 4/5: 642.54.
    const SalaryResult second = calculate(PayPart::secondHalf);
    ASSERT_EQ(second.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(money(second.rows[0][colDays]), 0);
    EXPECT_DOUBLE_EQ(money(second.rows[0][colWage]), 4 * 642.54);
    // The month's 800.00 + 2,570.16 at 5%, less the 40.00 taken.
    EXPECT_DOUBLE_EQ(money(second.rows[0][colMpf]), 128.51);
    const WorkerDetailRows detail = workerDetailRows(db, {2026, 7, PayPart::secondHalf, 27, {}}, worker);
    QStringList texts;
    for (const QStringList& r : detail.work)
        texts << r[1] + QLatin1Char(' ') + r[3];
    EXPECT_TRUE(texts.contains(QStringLiteral("6 病假 642.54 (4/5 平均日薪 803.17)"))) << texts.join('|').toStdString();

    ASSERT_EQ(payWorker(db, {2026, 7, PayPart::secondHalf, 27, {}}, second.rows[0], payInput()), QString());
    EXPECT_TRUE(calculate(PayPart::secondHalf).rows.empty()) << "paid once";
    EXPECT_TRUE(calculateSalary(db, {2026, 8, PayPart::firstHalf, 27, {}}).rows.empty());

    // Each slip shows what its payment paid: the day's work, then the
    // allowance with the second half.
    const std::optional<Payslip> early = onlySlip(7, PayPart::firstHalf);
    const std::optional<Payslip> late = onlySlip(7, PayPart::secondHalf);
    ASSERT_TRUE(early && late);
    EXPECT_DOUBLE_EQ(early->wage, 800);
    EXPECT_EQ(early->sickDays, 0);
    EXPECT_EQ(early->difference, 0);
    EXPECT_EQ(late->allowanceDays, 4);
    EXPECT_DOUBLE_EQ(late->sicknessAllowance, 2570.16);
    EXPECT_DOUBLE_EQ(late->wage, 2570.16);
    EXPECT_EQ(late->difference, 0);
}

// A certificate brought a month late pays with the half it comes in, dated
// as the sick day; a spell the law does not pay (under 4 days) lists nothing.
TEST_F(StatutoryPayStore, LateCertificateOfAnEarlierMonth)
{
    EXPECT_EQ(click(7, 2, DayEntry::oneDay), QString());
    for (int d : {6, 7, 8, 9, 20, 21, 22})
        EXPECT_EQ(click(7, d, DayEntry::oneDayIll), QString());
    db.commit();
    for (PayPart half : {PayPart::firstHalf, PayPart::secondHalf}) {
        const SalaryResult r = calculate(half);
        if (!r.rows.empty()) {
            ASSERT_EQ(payWorker(db, {2026, 7, half, 27, {}}, r.rows[0], payInput()), QString());
        }
    }
    for (int d : {20, 21, 22})
        EXPECT_EQ(click(7, d, DayEntry::certificate), QString());
    db.commit();
    EXPECT_TRUE(calculateSalary(db, {2026, 8, PayPart::firstHalf, 27, {}}).rows.empty()) << "a 3-day spell";

    for (int d = 6; d <= 9; ++d)
        EXPECT_EQ(click(7, d, DayEntry::certificate), QString());
    db.commit();
    const SalaryResult august = calculateSalary(db, {2026, 8, PayPart::firstHalf, 27, {}});
    ASSERT_EQ(august.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(parseNumber(august.rows[0][colWage]).value_or(-1), 4 * 642.54);
    const WorkerDetailRows detail = workerDetailRows(db, {2026, 8, PayPart::firstHalf, 27, {}}, worker);
    QStringList texts;
    for (const QStringList& r : detail.work)
        texts << r[1] + QLatin1Char(' ') + r[3];
    EXPECT_EQ(texts.size(), 4) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("6/7 病假 642.54 (4/5 平均日薪 803.17)"))) << texts.join('|').toStdString();

    // August's slip shows the allowance it paid; July's slip is as it was.
    ASSERT_EQ(payWorker(db, {2026, 8, PayPart::firstHalf, 27, {}}, august.rows[0], payInput()), QString());
    const std::optional<Payslip> late = onlySlip(8, PayPart::firstHalf);
    const std::optional<Payslip> july = onlySlip(7, PayPart::firstHalf);
    ASSERT_TRUE(late && july);
    EXPECT_EQ(late->allowanceDays, 4);
    EXPECT_DOUBLE_EQ(late->sicknessAllowance, 4 * 642.54);
    EXPECT_EQ(late->difference, 0);
    EXPECT_DOUBLE_EQ(july->wage, 800);
    EXPECT_EQ(july->allowanceDays, 0);
    EXPECT_EQ(july->difference, 0);
}
