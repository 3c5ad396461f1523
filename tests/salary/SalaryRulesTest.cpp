// The salary arithmetic: period bounds, the divisor, the brackets with their
// strict comparisons, and the grid rows with the last-row rounding.
#include "salaryRules.h"

#include <gtest/gtest.h>

namespace {

const Brackets example{100, 0, 900, 5, 45};

TEST(PayPeriod, HalvesMeetAtOneSecondPastTheFifteenth)
{
    const PayPeriod first = payPeriod(2024, 2, PayPart::firstHalf);
    const PayPeriod second = payPeriod(2024, 2, PayPart::secondHalf);
    const PayPeriod whole = payPeriod(2024, 2, PayPart::wholeMonth);
    const dbDateTime fifteenth(2024, 2, 15), sixteenth(2024, 2, 16);
    EXPECT_EQ(first.start, dbDateTime(2024, 2, 1));
    EXPECT_EQ(first.end, dbDateTime(2024, 2, 15, 0, 0, 1));
    EXPECT_TRUE(fifteenth.stamp <= first.end.stamp && fifteenth.stamp < second.start.stamp);
    EXPECT_TRUE(sixteenth.stamp > first.end.stamp && sixteenth.stamp >= second.start.stamp);
    EXPECT_EQ(second.end, dbDateTime(2024, 2, 29));
    EXPECT_EQ(second.cutoff, second.end);
    EXPECT_EQ(first.cutoff, first.end);
    EXPECT_EQ(whole.start, dbDateTime(2024, 2, 1));
    EXPECT_EQ(whole.end, dbDateTime(2024, 2, 29));
    EXPECT_TRUE(first.dailyPaidOnly && second.dailyPaidOnly);
    EXPECT_FALSE(whole.dailyPaidOnly);
    // December's last day is in the same year.
    EXPECT_EQ(payPeriod(2023, 12, PayPart::wholeMonth).end, dbDateTime(2023, 12, 31));
    for (PayPart part : {PayPart::firstHalf, PayPart::secondHalf, PayPart::wholeMonth})
        EXPECT_EQ(payPeriod(2024, 2, part).monthStart, dbDateTime(2024, 2, 1));
}

TEST(DayDivisor, ByMonthLengthAndTyped)
{
    EXPECT_EQ(dayDivisorFor(2023, 2), 24);
    EXPECT_EQ(dayDivisorFor(2024, 2), 24);
    EXPECT_EQ(dayDivisorFor(2024, 4), 26);
    EXPECT_EQ(dayDivisorFor(2024, 12), 27);
    EXPECT_EQ(parseDayDivisor(" 26 "), 26);
    for (const char* bad : {"", "0", "-3", "2.5", "abc"})
        EXPECT_EQ(parseDayDivisor(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(Contribution, BracketsCompareStrictly)
{
    const Brackets b{4000, 0, 30000, 5, 1500};
    struct Case {
        int category;
        double base, expected;
    } cases[] = {
        {1, 3999.99, 0},          // below: 0 percent
        {1, 4000, 200},           // exactly belowAmount: the middle bracket
        {1, 29999, 1499.95},      // middle
        {1, 30000, 1500},         // exactly betweenAmount: the fixed value
        {1, 90000, 1500},
        {0, 10000, 0},            // self-employed: none whatever the base
        {0, 90000, 0},
        {3, 10000, 500},          // apprentices contribute as employees
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contributionFor(c.category, c.base, b), c.expected, 1e-9) << c.category << " " << c.base;
    EXPECT_NEAR(contributionFor(1, 50, Brackets{100, 2, 900, 5, 45}), 1.0, 1e-9);  // the lowest bracket's rate
}

WorkerSalaryInput exampleWorker()
{
    WorkerSalaryInput w;
    w.id = 7;
    w.hkid = QStringLiteral("A123456(7)");
    w.name = QStringLiteral("陳大文");
    w.category = 1;
    w.salary = 50;
    w.days = 3.75;
    w.advances = 30;
    w.charges = 5;
    return w;
}

TEST(SalaryRows, WorkedExampleToTheCent)
{
    WorkerSalaryInput other = exampleWorker();
    other.id = 8;
    const auto rows = salaryRows({exampleWorker(), other}, example, 25);
    ASSERT_EQ(rows.size(), 3u);
    const QStringList expected{"7", "A123456(7)", "陳大文", "", "", "3.75", "50.00", "187.50", "30.00", "5.00",
                               "9.38", "203.13"};
    EXPECT_EQ(rows[0], expected);
    // The last worker row nets from the contribution as shown.
    EXPECT_EQ(rows[1][colMpf], "9.38");
    EXPECT_EQ(rows[1][colNet], "203.12");
    const QStringList totals{"", "", "", "", "總數: ", "7.50", "100.00", "375.00", "60.00", "10.00", "18.76",
                             "406.25"};
    EXPECT_EQ(rows[2], totals);
    EXPECT_TRUE(salaryRows({}, example, 25).empty());
}

TEST(SalaryRows, SecondHalfDeductsWhatWasContributed)
{
    // The first half paid 203.12 with 9.38 contributed; the second half's
    // 3.75 days make a base of 390.62.
    WorkerSalaryInput w = exampleWorker();
    w.advances = 0;
    w.charges = 0;
    w.paidAmount = 203.12f;
    w.paidMpf = 9.38f;
    const auto rows = salaryRows({w}, example, 25);
    EXPECT_EQ(rows[0][colMpf], "10.15");  // 5% of 390.62 = 19.531, less 9.38
    EXPECT_EQ(rows[0][colNet], "177.35");
}

TEST(SalaryRows, CasesOfTheRow)
{
    struct Case {
        const char* what;
        int category;
        double salary, days, advances, charges, paidAmount, paidMpf;
        const char *wage, *mpf, *net;
    } cases[] = {
        {"advance adds, charge subtracts", 1, 100, 5, 200, 30, 0, 0, "500.00", "25.00", "645.00"},
        {"self-employed contributes nothing", 0, 100, 5, 0, 0, 0, 0, "500.00", "0", "500.00"},
        {"apprentice: days x salary / divisor", 2, 9000, 9, 0, 0, 0, 0, "4500.00", "45.00", "4455.00"},
        {"contribution below what was paid shows negative", 1, 10, 2, 0, 0, 0, 100, "20.00", "-100.00",
         "120.00"},
        {"top bracket: fixed value", 1, 500, 2, 0, 0, 0, 0, "1000.00", "45.00", "955.00"},
    };
    for (const Case& c : cases) {
        WorkerSalaryInput w;
        w.id = 1;
        w.category = c.category;
        w.salary = c.salary;
        w.days = c.days;
        w.advances = c.advances;
        w.charges = c.charges;
        w.paidAmount = c.paidAmount;
        w.paidMpf = c.paidMpf;
        const auto rows = salaryRows({w}, example, 18);
        EXPECT_EQ(rows[0][colWage], c.wage) << c.what;
        EXPECT_EQ(rows[0][colMpf], c.mpf) << c.what;
        EXPECT_EQ(rows[0][colNet], c.net) << c.what;
    }
}

TEST(WageShare, SharesAddUpToTheWagePaid)
{
    // 1.375 days at 50: the wage shows 68.75 while the days show 1.38.
    double sum = 0;
    for (double period : {1.0, 0.375})
        sum += wageShare(period, 68.75, 1.375);
    EXPECT_DOUBLE_EQ(sum, 68.75);
    EXPECT_DOUBLE_EQ(wageShare(1, 187.5, 3.75), 50);
    EXPECT_DOUBLE_EQ(wageShare(0.75, 187.5, 3.75), 37.5);
    EXPECT_DOUBLE_EQ(wageShare(-1, 187.5, 3.75), 50);  // paid leave counts
    EXPECT_DOUBLE_EQ(wageShare(0, 187.5, 3.75), 0);    // sick leave stays open
}

}  // namespace
