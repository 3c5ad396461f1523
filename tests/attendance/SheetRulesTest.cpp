// The work sheet's rules without store or window: what a click does on a
// day, the calendar layout, the day values, colours and labels, and the
// advance amount.
#include "sheetRules.h"

#include <gtest/gtest.h>

namespace {

const QString worker = QStringLiteral("陳大文");

// Builds an unpaid record: the second field is 0, while paid() puts 350 there, and the cases below
// treat that record as a paid day.
DayRecord open(double period, const char* place = "荃灣廣場")
{
    return {period, 0, QString::fromUtf8(place)};
}
DayRecord paid(double period) { return {period, 350, QStringLiteral("荃灣廣場")}; }

// One row of the planDay table; `code` is checked only for insert, `holidayAfter` only for insert
// and clearDay, and `text` only for refuse and askSecondSite, so unused fields are left at 0 or
// empty.
struct PlanCase {
    const char* what;
    std::vector<DayRecord> records;
    DayEntry entry;
    double holiday;
    DayAction action;
    double code;          // insert
    double holidayAfter;  // clearDay, insert
    QString text;         // message or question
    // Defaults to no marks; only the holiday cases set them, with designated initialisers.
    DayMarks marks{};
};

// Lets gtest print the case's `what` in place of its bytes when a parameterised case fails.
std::ostream& operator<<(std::ostream& os, const PlanCase& c) { return os << c.what; }

class PlanDay : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanDay, DoesWhatTheClickAsks)
{
    const PlanCase& c = GetParam();
    // The overtime amount is fixed at 0.25, which is why "overtime from its box" expects code
    // 0.25; false means the second-site question has not yet been answered.
    const DayPlan plan = planDay(c.records, c.entry, 0.25, c.holiday, worker, false, c.marks);
    EXPECT_EQ(plan.action, c.action);
    if (c.action == DayAction::refuse) {
        EXPECT_EQ(plan.message, c.text);
    }
    if (c.action == DayAction::askSecondSite) {
        EXPECT_EQ(plan.question, c.text);
    }
    if (c.action == DayAction::insert) {
        EXPECT_DOUBLE_EQ(plan.code, c.code);
    }
    if (c.action == DayAction::insert || c.action == DayAction::clearDay) {
        EXPECT_DOUBLE_EQ(plan.holidayAfter, c.holidayAfter);
    }
}

// Worked examples: half-day leave takes the balance from 0.5 to 0; rest on a -0.5 record returns
// half a day, so 1 becomes 1.5; rest on a -1 record returns one day, so 0 becomes 1; injury leave
// (-0.8) neither takes from nor returns to the balance; with a paid record first, the paid refusal
// wins over the leave that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanDay,
    ::testing::Values(
        PlanCase{"whole day on an empty day", {}, DayEntry::oneDay, 3, DayAction::insert, 1, 3, {}},
        PlanCase{"half day", {}, DayEntry::halfDay, 3, DayAction::insert, 0.5, 3, {}},
        PlanCase{"injury leave leaves the balance", {}, DayEntry::oneDayHurt, 0, DayAction::insert, -0.8, 0, {}},
        PlanCase{"sick leave", {}, DayEntry::oneDayIll, 0, DayAction::insert, 0, 0, {}},
        PlanCase{"overtime from its box", {}, DayEntry::ot, 0, DayAction::insert, 0.25, 0, {}},
        PlanCase{"half-day leave down to 0", {}, DayEntry::halfDayRest, 0.5, DayAction::insert, -0.5, 0, {}},
        PlanCase{"half-day leave at 0 refused", {}, DayEntry::halfDayRest, 0, DayAction::refuse, 0, 0,
                 sheetText::noLeave},
        PlanCase{"day leave with half a day left refused", {}, DayEntry::oneDayRest, 0.5, DayAction::refuse, 0, 0,
                 sheetText::noLeave},
        PlanCase{"rest on an empty day writes nothing", {}, DayEntry::rest, 2, DayAction::nothing, 0, 2, {}},
        PlanCase{"second site asks, naming the last record's site",
                 {open(0.5, "荃灣廣場"), open(0.5, "沙田第一城")}, DayEntry::oneDay, 0,
                 DayAction::askSecondSite, 0, 0,
                 QStringLiteral("工人'陳大文'已在沙田第一城工作過. 繼續加入嗎")},
        PlanCase{"a paid day is refused, even to rest", {paid(1)}, DayEntry::rest, 0, DayAction::refuse, 0, 0,
                 sheetText::paid},
        PlanCase{"paid before leave in store order", {paid(1), open(-1)}, DayEntry::oneDay, 0, DayAction::refuse,
                 0, 0, sheetText::paid},
        PlanCase{"leave blocks work", {open(-1)}, DayEntry::oneDay, 5, DayAction::refuse, 0, 0,
                 sheetText::leaveBlocks},
        PlanCase{"sick leave blocks overtime", {open(0)}, DayEntry::ot, 5, DayAction::refuse, 0, 0,
                 sheetText::leaveBlocks},
        PlanCase{"leave blocks more leave", {open(-0.5)}, DayEntry::halfDayRest, 5, DayAction::refuse, 0, 0,
                 sheetText::leaveBlocks},
        PlanCase{"rest on leave and work returns the leave", {open(-1), open(0.5)}, DayEntry::rest, 0,
                 DayAction::clearDay, 0, 1, {}},
        PlanCase{"rest on injury leave returns nothing", {open(-0.8)}, DayEntry::rest, 2, DayAction::clearDay, 0,
                 2, {}},
        PlanCase{"rest on half-day leave returns half", {open(-0.5)}, DayEntry::rest, 1, DayAction::clearDay, 0,
                 1.5, {}},
        PlanCase{"a statutory holiday marked", {}, DayEntry::holiday, 2, DayAction::markHoliday, 0, 2, {},
                 {.statutory = true}},
        PlanCase{"a holiday on another day refused", {}, DayEntry::holiday, 2, DayAction::refuse, 0, 2,
                 sheetText::notHoliday},
        PlanCase{"a holiday on a day with work refused", {open(1)}, DayEntry::holiday, 2, DayAction::refuse, 0, 2,
                 sheetText::holidayBlocked, {.statutory = true}},
        PlanCase{"a marked holiday blocks work", {}, DayEntry::oneDay, 2, DayAction::refuse, 0, 2,
                 sheetText::leaveBlocks, {.holiday = true, .statutory = true}},
        PlanCase{"rest clears a marked holiday", {}, DayEntry::rest, 2, DayAction::clearDay, 0, 2, {},
                 {.holiday = true, .statutory = true}},
        PlanCase{"a paid holiday cannot be cleared", {}, DayEntry::rest, 2, DayAction::refuse, 0, 2, sheetText::paid,
                 {.holiday = true, .holidayPaid = true, .statutory = true}},
        PlanCase{"a certificate on a sick day", {open(0)}, DayEntry::certificate, 2, DayAction::toggleCertificate,
                 0, 2, {}},
        PlanCase{"a certificate on a work day refused", {open(1)}, DayEntry::certificate, 2, DayAction::refuse, 0,
                 2, sheetText::noSickDay},
        PlanCase{"a paid sick day's certificate stays", {paid(0)}, DayEntry::certificate, 2, DayAction::refuse, 0,
                 2, sheetText::paid}));

TEST(PlanDayConfirmed, YesToTheQuestionAddsTheEntry)
{
    // The same input that would raise the second-site question inserts the entry once the
    // confirmed argument is true.
    const DayPlan plan = planDay({open(1)}, DayEntry::oneDay, 0.25, 0, worker, true);
    EXPECT_EQ(plan.action, DayAction::insert);
    EXPECT_DOUBLE_EQ(plan.code, 1);
}

TEST(PlanDayOvertime, NothingOrLessIsRefused)
{
    // 0 would be stored as sick leave and -1 as paid leave that took no day
    // off the balance.
    for (double bad : {0.0, -1.0}) {
        const DayPlan plan = planDay({}, DayEntry::ot, bad, 5, worker);
        EXPECT_EQ(plan.action, DayAction::refuse) << bad;
        EXPECT_EQ(plan.message, sheetText::badOvertime);
    }
}

TEST(MonthLayoutTest, LeapFebruaryStartingOnSundayLeavesRowSixEmpty)
{
    // Row 0 holds no days and column 0 is Sunday: the 1st, 8th, 15th, 22nd and 29th fall in column
    // 0 of rows 1 to 5, so row 6 stays empty.
    const MonthLayout l = monthLayout(2004, 2);  // 1 Feb 2004 was a Sunday
    EXPECT_EQ(l[1][0], 1);
    EXPECT_EQ(l[5][0], 29);
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(l[5][c], 0);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(l[6][c], 0);
}

TEST(MonthLayoutTest, ThirtyOneDaysFromSaturdayUseRowSix)
{
    // With the 1st in column 6, the Sundays 2, 9, 16, 23 and 30 fill rows 2 to 6, which puts 31 in
    // row 6, column 1; dayCell must give the same cell.
    const MonthLayout l = monthLayout(2026, 8);  // 1 Aug 2026 is a Saturday
    EXPECT_EQ(l[1][6], 1);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(l[1][c], 0);
    EXPECT_EQ(l[6][0], 30);
    EXPECT_EQ(l[6][1], 31);
    EXPECT_EQ(l[6][2], 0);
    int col, row;
    dayCell(2026, 8, 31, col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 6);
}

// Each period is added to the running text: whole sums are written bare and fractions with three
// decimals.
TEST(DayValueTest, SumsAsTheSheetWritesThem)
{
    const struct {
        std::vector<double> periods;
        const char* text;
    } cases[] = {
        {{1}, "1"},
        {{0.5}, "0.500"},
        {{-0.8f}, "-0.800"},  // stored as a 4-byte real
        {{0}, "0"},
        {{1, 0.375}, "1.375"},
        {{1, 1}, "2"},
        {{-1, 0.5}, "-0.500"},
        {{0.5f, 0.25f, 0.125f}, "0.875"},
    };
    for (const auto& c : cases) {
        QString text;
        for (double p : c.periods)
            text = addToDayValue(text, p);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

// rgb() carries an alpha byte, so both sides are masked to the colour bits before comparing.
TEST(DayColoursTest, EachCodeHasItsColour)
{
    const struct {
        const char* value;
        QRgb fill;
        QRgb text;
    } cases[] = {
        {"0.500", 0xFFFF00, 0x000000}, {"1", 0x00FF00, 0x000000},      {"-0.500", 0xFF80FF, 0x000000},
        {"-1", 0xFF0000, 0x000000},    {"-0.800", 0x000000, 0xFFFFFF}, {"0", 0x808080, 0xFFFFFF},
        {"1.375", 0x00FFFF, 0x000000}, {"2", 0x00FFFF, 0x000000},      {"0.250", 0x00FFFF, 0x000000},
        {"假日", 0xFFA040, 0x000000},  {"0 證", 0x808080, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        const DayColours colours = dayColours(QString::fromUtf8(c.value));
        EXPECT_TRUE(colours.filled) << c.value;
        EXPECT_EQ(colours.fill.rgb() & 0xFFFFFF, c.fill) << c.value;
        EXPECT_EQ(colours.text.rgb() & 0xFFFFFF, c.text) << c.value;
    }
    // An empty cell is not filled at all.
    EXPECT_FALSE(dayColours(QString()).filled);
    EXPECT_EQ(dayCodeName(sheetText::holidayValue), QStringLiteral("法定假日"));
    EXPECT_EQ(dayCodeName(QStringLiteral("0") + sheetText::certificateMark), QStringLiteral("病假(證明)"));
}

// Days 1 to 15 count toward the first half and later days toward the second, each by its absolute
// value.
TEST(HalfMonthTotalsTest, CountAbsoluteDaysByHalf)
{
    HalfMonthTotals t;
    t.add(15, 1);
    t.add(15, 0.375);
    t.add(3, -0.8f);
    t.add(16, -1);
    t.add(20, 0);
    // First half: 1 + 0.375 + |-0.8| = 2.175; the second half adds only day 16's |-1| = 1, because
    // day 20's 0 adds nothing; the month's total is 3.175.
    EXPECT_EQ(firstWorkingDayLabel(t), QStringLiteral("15日前上班日數: 2.175"));
    EXPECT_EQ(secondWorkingDayLabel(t), QStringLiteral("16日後上班日數: 1"));
    EXPECT_EQ(totalWorkingDayLabel(t), QStringLiteral("本月上班總日數: 3.175"));
    EXPECT_EQ(workingDayLabel(15, QStringLiteral("1.375")), QStringLiteral("15 上班日數: 1.375"));
    EXPECT_EQ(prePaymentLabel(1500.5), QStringLiteral("預先支付金額: 1500.50"));
    // Nothing is written as a bare 0, as formatNumber writes it.
    EXPECT_EQ(punishmentLabel(0), QStringLiteral("雜項費用: 0"));
}

TEST(AdvanceAmountTest, AtLeastOneCent)
{
    // A thousands separator is accepted.
    EXPECT_EQ(advanceAmount(QStringLiteral("0.01")), 0.01);
    EXPECT_EQ(advanceAmount(QStringLiteral("1,500")), 1500);
    // Anything below one cent, zero or negative, empty, non-numeric or with trailing text gives a
    // false result.
    for (const char* bad : {"0.009", "0", "-5", "", "abc", "12元"})
        EXPECT_FALSE(advanceAmount(QString::fromUtf8(bad))) << bad;
}

// Regression: an advance added from a sheet showing another month was dated
// today, so the sheet's total left it out and invited a second entry.
TEST(SheetEntryMomentTest, InTheShownMonthCountedOnItsSheet)
{
    // The same clock serves both a mid-month day and the month's last day, so both branches can be
    // checked.
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 30));
    const QDateTime lastDay(QDate(2026, 12, 31), QTime(15, 0));
    struct Case {
        int year, month;
        QDateTime now, expected;
    } cases[] = {
        {2026, 12, now, now},                                              // the current month: now
        {2024, 2, now, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},        // an earlier month: its last day
        {2027, 1, now, QDateTime(QDate(2027, 1, 31), QTime(0, 0))},        // a later one too
        {2026, 12, lastDay, QDateTime(QDate(2026, 12, 31), QTime(0, 0))},  // today is the last day: at 00:00
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheetEntryMoment(c.year, c.month, c.now), c.expected) << c.year << "-" << c.month;
}

}  // namespace
