// The report centre's entry to the staff reports: the questions asked, the
// refusals, and the tables handed back.
#include "staffTestSupport.h"

#include "staffReports.h"

#include "../ui/QtTestApp.h"
#include "commonDialogs.h"
#include "officeDate.h"

namespace {

// Fixture for the report centre's entry point: run() asks runStaffReport for a report over all of
// March 2026, from 1 March to 31 March 23:59:59, with no parent window, and returns whether the
// table was filled. The seam records each prompt and message shown and supplies the queued answer
// or cancel to each question.
class StaffReportEntry : public StaffDatabase {
protected:
    const char* fileName() const override { return "entry.mem"; }
    bool run(StaffReport which, ReportTable& table)
    {
        return runStaffReport(which, nullptr, db, at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59), table);
    }
    DialogSeam seam;
};

// Cancelling a question, or a date that is no Saturday, leaves the table as
// it was.
TEST_F(StaffReportEntry, RefusedOrCancelledReportsLeaveTheTable)
{
    // The table starts as a different report, kind 3 with a title and one row, so that any field a
    // refused or cancelled run touched would show up in the checks.
    ReportTable table;
    table.kind = 3;
    table.title = QStringLiteral("工人出糧報表");
    table.rows = {{"1", "A1"}};
    // Each case gives the report, whether its question is cancelled, the text typed, the prompt
    // expected and the message expected, which is null when none is shown.
    const struct {
        StaffReport which;
        bool cancel;
        const char* answer;
        const char* prompt;
        const char* message;
    } cases[] = {
        {StaffReport::discontinue, false, "27/03/2026", "請輸入查詢日期 (必須是星期六):", "輸入日期必須是星期六."},
        {StaffReport::discontinue, true, "", "請輸入查詢日期 (必須是星期六):", nullptr},
        {StaffReport::holiday, true, "", "請輸入查詢日期 (工人在這日期假期到期):", nullptr},
        {StaffReport::noAdjust, true, "", "請輸入查詢日期 (工人在這日期前未調整過):", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        seam.clear();
        // The answer or cancel is queued before run(), because the question is asked inside it.
        if (c.cancel)
            seam.cancelInput();
        else
            seam.answerInput(QString::fromUtf8(c.answer));
        // Each run reports failure and shows exactly one prompt, and the table keeps its kind 3
        // and its single row.
        EXPECT_FALSE(run(c.which, table));
        EXPECT_EQ(seam.prompts(), QStringList{QString::fromUtf8(c.prompt)});
        EXPECT_EQ(seam.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(table.kind, 3);
        EXPECT_EQ(table.rows.size(), 1u);
    }
}

// One worker, employed in 2020, who has a whole day on Friday 27 March, a holiday date of 1 March,
// an injury from 31 March to 2 April and a salary adjustment on 15 March.
TEST_F(StaffReportEntry, AnsweredReportsFillTheTable)
{
    const auto w = worker("A100001", "陳大文", at(2020, 1, 1));
    work(w, at(2026, 3, 27), 1);
    change(w, [](Worker& r) { r.holidayDate = at(2026, 3, 1); });
    hurt(w, at(2026, 3, 31), at(2026, 4, 2), 0, 0, "");
    adjust(w, at(2026, 3, 15), 900);
    db.commit();

    ReportTable table;
    table.title = QStringLiteral("前一個報表");
    seam.answerInput(QStringLiteral("28/03/2026"));
    // 28/03/2026 is a Saturday, so it is accepted. The break is Q's week, 22 to 28 March, and it
    // holds the single whole day of 8 hours.
    ASSERT_TRUE(run(StaffReport::discontinue, table));
    EXPECT_EQ(table.kind, 11);
    EXPECT_EQ(table.title, QStringLiteral("28/03/2026非連續表"));  // never the previous report's title
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0][4], QStringLiteral("22/03/2026 至 28/03/2026"));
    EXPECT_EQ(table.rows[0][5], QStringLiteral("8"));

    // A text that is not a date counts as today.
    seam.answerInput(QStringLiteral("下個月"));
    // The title keeps the text as typed, not the date it was read as.
    ASSERT_TRUE(run(StaffReport::holiday, table));
    EXPECT_EQ(table.kind, 9);
    EXPECT_EQ(table.title, QStringLiteral("下個月假期到期報表"));
    EXPECT_EQ(table.rows.size(), 1u);

    // The adjustment and injury reports ask nothing: they take run()'s fixed March period, so no
    // answer is queued for them.
    ASSERT_TRUE(run(StaffReport::adjust, table));
    EXPECT_EQ(table.title, QStringLiteral("由01/03/2026至31/03/2026調整薪金報表"));
    EXPECT_EQ(table.rows.size(), 1u);
    ASSERT_TRUE(run(StaffReport::hurt, table));
    EXPECT_EQ(table.kind, 10);
    EXPECT_EQ(table.rows.size(), 1u);

    seam.answerInput(QStringLiteral("1/4/2026"));
    ASSERT_TRUE(run(StaffReport::noAdjust, table));
    EXPECT_EQ(table.kind, 8);
    // The typed 1/4/2026 stays unpadded in the title.
    EXPECT_EQ(table.title, QStringLiteral("1/4/2026前未調整薪金報表"));
    EXPECT_EQ(table.rows.size(), 1u);
    // Every queued answer has been used and no refusal message was shown.
    EXPECT_EQ(seam.unanswered(), 0);
    EXPECT_EQ(seam.messages(), QStringList{});
}

}  // namespace
