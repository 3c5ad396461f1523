// The outsourced jobs' rules: what a completion of part of a job writes or
// refuses, the row and label texts, and the store work behind the window's
// buttons: completing 4 of 10 and then the rest, the cent tolerance, and
// the five sums.
#include "OutSourceTestSupport.h"

#include "outSourceRules.h"
#include "outSourceStore.h"
#include "workerQuery.h"

#include <QDateTime>

namespace {

// planCompletion takes what is still open and what was typed, and gives the kind, the quantity to
// record, what stays open and any refusal message.
TEST(OutSourceRules, Completion)
{
    struct Case {
        double remaining, typed;
        Completion kind;
        double quantity, remainingAfter;
        const char* message;
    };
    // For example 10 open and 9.995 typed: the shortfall is under a cent, so the whole job
    // completes and 10 is recorded, leaving 0.
    const Case cases[] = {
        {10, 4, Completion::partial, 4, 6, ""},
        {10, 10, Completion::full, 10, 0, ""},
        // Within a cent below: the whole job, recorded as its own quantity.
        {10, 9.995, Completion::full, 10, 0, ""},
        // Within a cent above is still more than is open.
        {10, 10.005, Completion::refuse, 0, 0, "完成數量不能多過 10.00."},
        {6, 7, Completion::refuse, 0, 0, "完成數量不能多過 6.00."},
        {10, 0, Completion::refuse, 0, 0, "完成數量必須大過 0."},
        {10, -2, Completion::refuse, 0, 0, "完成數量必須大過 0."},
        {0.5, 0.25, Completion::partial, 0.25, 0.25, ""},
    };
    for (const Case& c : cases) {
        const CompletionPlan p = planCompletion(c.remaining, c.typed);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_DOUBLE_EQ(p.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(p.remainingAfter, c.remainingAfter);
        EXPECT_EQ(p.message, QString::fromUtf8(c.message));
    }
}

// Regression: a completion could be dated before the job was given.
TEST(OutSourceRules, CompletionNotBeforeTheJob)
{
    // The job is given on 10 Feb 2024; a completion one day earlier is refused with the date in
    // day/month/year form, while the same day is allowed.
    const QDate given(2024, 2, 10);
    EXPECT_EQ(planCompletion(40, 4, given, given.addDays(-1)).message,
              QStringLiteral("完成日期不能早過工作日期 10/02/2024."));
    EXPECT_EQ(planCompletion(40, 4, given, given).kind, Completion::partial);
    // With the dates in order, a quantity above what is open is still refused.
    EXPECT_EQ(planCompletion(40, 41, given, given).message, QStringLiteral("完成數量不能多過 40.00."));
}

TEST(OutSourceRules, RowAndLabelTexts)
{
    // The last text is unit cost times quantity: 50 × 10 = 500.00.
    EXPECT_EQ(jobRowTexts(QStringLiteral("01/02/2024"), QStringLiteral("荃灣廣場"), QStringLiteral("外牆"), 50, 10),
              (QStringList{"01/02/2024", "荃灣廣場", "外牆", "50.00", "10.00", "500.00"}));
    SourceSums s;
    s.addOpenJob(33.333, 3);   // row shows 99.999 as 100.00
    // Quantity sums to 3 + 1.005 = 4.005, shown 4.01; value sums to 99.999 + 0.5025 = 100.5015,
    // shown 100.50.
    s.addOpenJob(0.5, 1.005);  // 0.50 (0.5025), quantity 1.01
    EXPECT_EQ(totalJobLabel(s.openQuantity), QStringLiteral("總外判工作總數: 4.01"));
    EXPECT_EQ(totalAmountLabel(s.openValue), QStringLiteral("總承判金額: 100.50"));
    EXPECT_EQ(doneAmountLabel(200), QStringLiteral("總未出糧之金額: 200.00"));
    // A zero advance is shown as 0, not 0.00, unlike the 45.00 charge.
    EXPECT_EQ(sourcePrePaymentLabel(0), QStringLiteral("預先支付金額: 0"));
    EXPECT_EQ(sourcePunishmentLabel(45), QStringLiteral("雜項費用: 45.00"));
    EXPECT_EQ(outSourceText::deleteQuestion(QStringLiteral("外牆")), QStringLiteral("刪除外牆嗎?"));
}

class OutSourceStore : public OutSourceDatabase {
protected:
    const char* fileName() const override { return "outsource-store.mem"; }
    // Reads every completed-job record in cursor order; empty when select finds none.
    std::vector<OutSourceDone> doneJobs()
    {
        std::vector<OutSourceDone> all;
        queltCursor<OutSourceDone> c(&db);
        if (c.select() > 0) {
            do
                all.push_back(*c.get());
            while (c.next());
        }
        return all;
    }
};

TEST_F(OutSourceStore, CompletingFourOfTenThenTheRest)
{
    const QDateTime at(QDate(2024, 2, 29), QTime(15, 30, 5));
    const auto j = job(wong, "外牆", 50, 10);
    std::vector<JobRow> rows = openJobs(db, wong);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts(), (QStringList{"01/02/2024", "荃灣廣場", "外牆", "50.00", "10.00", "500.00"}));

    // After 4 of 10: the open row shows 6.00 and 6 × 50 = 300.00, and one completion of 4 at 50 is
    // written with amount 0.
    EXPECT_EQ(completeJob(db, j, 4, at).kind, Completion::partial);
    rows = openJobs(db, wong);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts().mid(4), (QStringList{"6.00", "300.00"}));
    auto done = doneJobs();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FLOAT_EQ(done[0].total, 4);
    EXPECT_FLOAT_EQ(done[0].unitCost, 50);
    EXPECT_FLOAT_EQ(done[0].amount, 0);
    EXPECT_EQ(done[0].place, siteA);
    EXPECT_EQ(done[0].worker, wong);
    EXPECT_EQ(storedText(done[0].description), QStringLiteral("外牆"));
    // The completion keeps the moment its dialog was opened.
    EXPECT_EQ(done[0].transDate.stamp, dbDateTime(2024, 2, 29, 15, 30, 5).stamp);

    // Open 6 × 50 = 300, done 4 × 50 = 200.
    SourceSums s = sourceSums(db, wong);
    EXPECT_DOUBLE_EQ(s.openQuantity, 6);
    EXPECT_DOUBLE_EQ(s.openValue, 300);
    EXPECT_DOUBLE_EQ(s.doneValue, 200);

    // The remaining 6 complete the job: its row goes, a second completion of 6 is written, and
    // done becomes 200 + 300 = 500.
    EXPECT_EQ(completeJob(db, j, 6, at).kind, Completion::full);
    EXPECT_TRUE(openJobs(db, wong).empty());
    done = doneJobs();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FLOAT_EQ(done[1].total, 6);
    s = sourceSums(db, wong);
    EXPECT_DOUBLE_EQ(s.openValue, 0);
    EXPECT_DOUBLE_EQ(s.doneValue, 500);
}

TEST_F(OutSourceStore, TheCentToleranceOnlyBelow)
{
    const QDateTime at(QDate(2024, 3, 1), QTime(8, 0));
    const auto j = job(wong, "外牆", 50, 10);
    // 10.005 is over by less than a cent, yet refused, and the job keeps its quantity of 10.
    const CompletionPlan refused = completeJob(db, j, 10.005, at);
    EXPECT_EQ(refused.kind, Completion::refuse);
    EXPECT_EQ(refused.message, QStringLiteral("完成數量不能多過 10.00."));
    EXPECT_TRUE(doneJobs().empty());
    EXPECT_FLOAT_EQ(read(j).total, 10);
    for (double bad : {0.0, -3.0}) {
        EXPECT_EQ(completeJob(db, j, bad, at).kind, Completion::refuse);
        EXPECT_TRUE(doneJobs().empty());
    }

    // 9.995 is under by less than a cent, so the job completes as 10 and its record is removed.
    EXPECT_EQ(completeJob(db, j, 9.995, at).kind, Completion::full);
    const auto done = doneJobs();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FLOAT_EQ(done[0].total, 10);
    EXPECT_EQ(countRecords<OutSource>(db), 0);
}

TEST_F(OutSourceStore, JobsOfOneWorkerAndTheirSums)
{
    job(wong, "外牆", 50, 10);
    const auto theirs = job(lee, "內牆", 20, 5);
    done(wong, 50, 2, dbDateTime(2024, 1, 5));
    done(wong, 50, 3, dbDateTime(2024, 1, 6), "油漆", 150);  // paid
    advance(wong, 100, dbDateTime(2020, 1, 1));             // open, of any date
    advance(wong, 999, dbDateTime(2024, 1, 1), true);       // settled
    charge(wong, shoes, dbDateTime(2030, 1, 1));
    charge(lee, helmet, dbDateTime(2024, 1, 1));

    // Only wong's records count: one open job of 10 × 50 = 500, the unpaid completion 50 × 2 = 100
    // (the one with amount 150 is left out), the open advance of 100 whatever its date (the
    // settled 999 is left out), and his one charge.
    const SourceSums s = sourceSums(db, wong);
    EXPECT_DOUBLE_EQ(s.openQuantity, 10);
    EXPECT_DOUBLE_EQ(s.openValue, 500);
    EXPECT_DOUBLE_EQ(s.doneValue, 100);
    EXPECT_DOUBLE_EQ(s.advances, 100);
    EXPECT_DOUBLE_EQ(s.charges, 80);

    // The new value is 12.5 × 8 = 100.00; the time of day is kept in the stamp.
    JobEntry e{QDateTime(QDate(2024, 4, 2), QTime(10, 0)), siteB, QStringLiteral("天台"), 12.5, 8};
    ASSERT_TRUE(updateJob(db, theirs, e));
    JobRow r;
    ASSERT_TRUE(readJob(db, theirs, r));
    EXPECT_EQ(r.texts(), (QStringList{"02/04/2024", "沙田第一城", "天台", "12.50", "8.00", "100.00"}));
    EXPECT_EQ(r.transDate.stamp, dbDateTime(2024, 4, 2, 10, 0, 0).stamp);

    // A description no stored text can hold changes nothing.
    QString why;
    e.description = QStringLiteral("买");
    // A refused update must fill why and leave the stored job unchanged, and a refused insert
    // returns a null reference.
    EXPECT_FALSE(updateJob(db, theirs, e, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(insertJob(db, lee, e, &why).isNull());
    ASSERT_TRUE(readJob(db, theirs, r));
    EXPECT_EQ(r.description, QStringLiteral("天台"));
    EXPECT_EQ(openJobs(db, lee).size(), 1u);

    EXPECT_TRUE(deleteJob(db, theirs));
    // A second delete of the same job reports false.
    EXPECT_FALSE(deleteJob(db, theirs));
    EXPECT_TRUE(openJobs(db, lee).empty());
}

}  // namespace
