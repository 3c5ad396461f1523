// The salary arithmetic: period bounds, the divisor, the brackets with their
// strict comparisons, the month's contribution worked on wages only, and the
// grid rows to the cent.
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
    // 9.375 is deducted as 9.38 and the net follows it on every row: the
    // pay record's net and contribution add up to what the row was worth.
    const QStringList expected{"7", "A123456(7)", "陳大文", "", "", "3.75", "50.00", "187.50", "30.00", "5.00",
                               "9.38", "203.12"};
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1][colMpf], "9.38");
    EXPECT_EQ(rows[1][colNet], "203.12");
    const QStringList totals{"", "", "", "", "總數: ", "7.50", "100.00", "375.00", "60.00", "10.00", "18.76",
                             "406.24"};
    EXPECT_EQ(rows[2], totals);
    EXPECT_TRUE(salaryRows({}, example, 25).empty());
}

TEST(SalaryRows, SecondHalfDeductsWhatWasContributed)
{
    // The first half paid wages of 187.50 with 9.38 contributed; the second
    // half's 187.50 makes the month's income 375.00: 18.75, less 9.38.
    WorkerSalaryInput w = exampleWorker();
    w.advances = 0;
    w.charges = 0;
    w.paidWages = 187.5;
    w.paidMpf = 9.38f;
    const auto rows = salaryRows({w}, example, 25);
    EXPECT_EQ(rows[0][colMpf], "9.37");
    EXPECT_EQ(rows[0][colNet], "178.13");
}

// Worked by hand with today's figures (below 7,100 nothing, 5 percent up to
// 30,000, 1,500 from there): the month's contribution follows its wages
// only, whatever advances and charges the halves carried.
TEST(Contribution, TheMonthFollowsItsWagesOnly)
{
    const Brackets today{7100, 0, 30000, 5, 1500};
    struct Case {
        const char* what;
        double wage, paidWages, paidMpf, due;
    } cases[] = {
        {"first half below the minimum", 3000, 0, 0, 0},
        {"second half crosses 7,100: 5% of the month", 4500, 3000, 0, 375},
        {"exactly 7,100 over the month", 3550, 3550, 0, 355},
        {"one cent under 7,100", 3549.99, 3550, 0, 0},
        {"first half 20,000 paid 1,000", 12000, 20000, 1000, 500},   // 32,000: capped at 1,500
        {"exactly 30,000", 10000, 20000, 1000, 500},
        {"first half already at the cap", 8000, 31000, 1500, 0},
        {"half cents round half up", 7100.10, 0, 0, 355.01},         // 355.005
        {"an earlier half with a rounded contribution", 187.5, 7100.1, 355.01, 9.37},  // 364.38 - 355.01
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contributionDue(1, c.wage + c.paidWages, c.paidMpf, today), c.due, 1e-9) << c.what;
    EXPECT_EQ(contributionDue(0, 50000, 0, today), 0);  // self-employed

    // A 2,500 advance or a charge in the first half: the second half's row
    // shows the same contribution as without them.
    WorkerSalaryInput second;
    second.id = 1;
    second.category = 1;
    second.salary = 800;
    second.days = 5.5;             // 4,400.00
    second.paidWages = 6940;       // the first half's wage shares
    second.paidMpf = 347;          // 5% of 6,940
    const auto rows = salaryRows({second}, today, 26);
    EXPECT_EQ(rows[0][colMpf], "220.00");  // 5% of 11,340 = 567.00, less 347
    EXPECT_EQ(rows[0][colNet], "4180.00");
}

TEST(SalaryRows, NothingToPayListsNoRow)
{
    // The sick day an earlier payment left open: no days, no money, and the
    // month's contribution already taken in full.
    WorkerSalaryInput sick = exampleWorker();
    sick.days = 0;
    sick.advances = 0;
    sick.charges = 0;
    sick.paidWages = 187.5;
    sick.paidMpf = 9.38f;
    EXPECT_TRUE(salaryRows({sick}, example, 25).empty());
    // An open advance still lists it (the payment then refuses its 0 days).
    sick.advances = 10;
    EXPECT_EQ(salaryRows({sick}, example, 25).size(), 2u);
}

TEST(SalaryRows, CasesOfTheRow)
{
    struct Case {
        const char* what;
        int category;
        double salary, days, advances, charges, paidWages, paidMpf;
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
        w.paidWages = c.paidWages;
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
