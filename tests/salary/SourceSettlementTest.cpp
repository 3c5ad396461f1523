// The monthly subcontract settlement: the worked example to the cent, the
// month's bounds (the whole last day, older open advances and charges in,
// other months' jobs out), the blacklisted worker left out of the list and
// the payment, and the payment as one transaction.
#include "OutSourceTestSupport.h"

#include <stdexcept>

#include "exception.h"
#include "sourceSettlement.h"

namespace {

class SourceSettlement : public OutSourceDatabase {
protected:
    const char* fileName() const override { return "source-settlement.mem"; }
    const SettlementMonth feb = settlementMonth(2024, 2);
};

TEST_F(SourceSettlement, MonthBounds)
{
    EXPECT_EQ(feb.start.stamp, dbDateTime(2024, 2, 1).stamp);
    EXPECT_EQ(feb.end.stamp, dbDateTime(2024, 2, 29, 23, 59, 59).stamp);
    const SettlementMonth dec = settlementMonth(2023, 12);
    EXPECT_EQ(dec.end.stamp, dbDateTime(2023, 12, 31, 23, 59, 59).stamp);
    EXPECT_EQ(sourceSalaryText::payQuestion(feb), QStringLiteral("出糧給表格內的外判(至29/02/2024)嗎?"));
}

TEST_F(SourceSettlement, WorkedExampleToTheCent)
{
    done(wong, 50, 4, dbDateTime(2024, 2, 10, 15, 0, 0));
    // Completed in the afternoon of the last day: still February's.
    done(wong, 50, 6, dbDateTime(2024, 2, 29, 23, 30, 0));
    advance(wong, 100, dbDateTime(2024, 2, 15, 9, 0, 0));
    charge(wong, helmet, dbDateTime(2024, 2, 20, 9, 0, 0));

    const Settlement s = calculateSettlement(db, feb);
    ASSERT_TRUE(s.anyDone);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].worker, wong);
    EXPECT_EQ(s.rows[0].texts(), (QStringList{"C111111(1)", "黃師傅", "500.00", "100.00", "20.00", "580.00"}));
    EXPECT_EQ(s.totals().texts(), (QStringList{"", "總數: ", "500.00", "100.00", "20.00", "580.00"}));
    EXPECT_TRUE(s.refusals.isEmpty());
}

TEST_F(SourceSettlement, NetFromTheShownCents)
{
    // 3 × 33.335 = 100.005 shows 100.01; the advance 0.004 shows 0.00.
    done(wong, 33.335f, 3, dbDateTime(2024, 2, 2));
    advance(wong, 0.004f, dbDateTime(2024, 2, 2));
    const Settlement s = calculateSettlement(db, feb);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].texts().mid(2), (QStringList{"100.01", "0", "0", "100.01"}));
}

TEST_F(SourceSettlement, OtherMonthsJobsOutOlderOpenAdvancesIn)
{
    const auto january = done(wong, 50, 1, dbDateTime(2024, 1, 31, 23, 59, 59));
    const auto march = done(wong, 50, 1, dbDateTime(2024, 3, 1, 0, 0, 0));
    const auto feb1 = done(wong, 50, 2, dbDateTime(2024, 2, 1, 0, 0, 0));
    const auto feb29 = done(wong, 50, 3, dbDateTime(2024, 2, 29, 12, 0, 0));
    const auto paidBefore = done(wong, 50, 5, dbDateTime(2024, 2, 3), "油漆", 250);
    const auto old = advance(wong, 300, dbDateTime(2023, 11, 5));
    const auto older = advance(wong, 60, dbDateTime(2022, 1, 5));
    const auto settled = advance(wong, 700, dbDateTime(2024, 1, 5), true);
    const auto later = advance(wong, 40, dbDateTime(2024, 3, 1, 0, 0, 0));
    const auto oldCharge = charge(wong, shoes, dbDateTime(2023, 12, 24));
    const auto laterCharge = charge(wong, helmet, dbDateTime(2024, 3, 2));

    const Settlement s = calculateSettlement(db, feb);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].texts().mid(2), (QStringList{"250.00", "360.00", "80.00", "530.00"}));

    EXPECT_EQ(paySettlement(db, feb, {wong}), QString());
    EXPECT_FLOAT_EQ(read(feb1).amount, 100);
    EXPECT_FLOAT_EQ(read(feb29).amount, 150);
    EXPECT_TRUE(read(older).settle);
    EXPECT_FLOAT_EQ(read(january).amount, 0);
    EXPECT_FLOAT_EQ(read(march).amount, 0);
    EXPECT_FLOAT_EQ(read(paidBefore).amount, 250);
    EXPECT_TRUE(read(old).settle);
    EXPECT_TRUE(read(settled).settle);
    EXPECT_FALSE(read(later).settle);
    EXPECT_TRUE(read(oldCharge).settle);
    EXPECT_FALSE(read(laterCharge).settle);
    EXPECT_EQ(read(wong).salaryDate.stamp, feb.end.stamp);
    // Paid jobs are not listed again.
    EXPECT_FALSE(calculateSettlement(db, feb).anyDone);
}

TEST_F(SourceSettlement, BlacklistedWorkerNeitherListedNorPaid)
{
    const auto bad = sourceWorker("E333333(3)", "黑仔", true);
    const auto badJob = done(bad, 10, 10, dbDateTime(2024, 2, 5));
    const auto badAdvance = advance(bad, 50, dbDateTime(2024, 2, 5));
    const auto badCharge = charge(bad, shoes, dbDateTime(2024, 2, 5));
    done(lee, 20, 5, dbDateTime(2024, 2, 6));
    db.commit();

    const Settlement s = calculateSettlement(db, feb);
    ASSERT_TRUE(s.anyDone);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].worker, lee);
    EXPECT_EQ(s.refusals, QStringList{QStringLiteral("黑名單身份證 'E333333(3)' 不能出糧.")});

    std::vector<dbReference<SourceWorker>> listed;
    for (const SettlementRow& r : s.rows)
        listed.push_back(r.worker);
    EXPECT_EQ(paySettlement(db, feb, listed), QString());
    EXPECT_FLOAT_EQ(read(badJob).amount, 0);
    EXPECT_FALSE(read(badAdvance).settle);
    EXPECT_FALSE(read(badCharge).settle);
    EXPECT_EQ(read(bad).salaryDate.stamp, 0);
    EXPECT_EQ(read(lee).salaryDate.stamp, feb.end.stamp);
}

TEST_F(SourceSettlement, OnePaymentOneTransaction)
{
    const auto wongJob = done(wong, 50, 4, dbDateTime(2024, 2, 10));
    const auto wongAdvance = advance(wong, 100, dbDateTime(2024, 2, 15));
    const auto wongCharge = charge(wong, helmet, dbDateTime(2024, 2, 20));
    const auto leeJob = done(lee, 20, 5, dbDateTime(2024, 2, 6));
    db.commit();

    // The store fails after the first worker is written.
    const QString error = paySettlement(db, feb, {wong, lee}, [](int index) {
        if (index == 0)
            throw dbException(5, "disk full");
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("資料庫錯誤: disk full"))) << error.toStdString();
    EXPECT_FLOAT_EQ(read(wongJob).amount, 0);
    EXPECT_FALSE(read(wongAdvance).settle);
    EXPECT_FALSE(read(wongCharge).settle);
    EXPECT_EQ(read(wong).salaryDate.stamp, 0);
    EXPECT_FLOAT_EQ(read(leeJob).amount, 0);
    ASSERT_EQ(calculateSettlement(db, feb).rows.size(), 2u);

    EXPECT_EQ(paySettlement(db, feb, {wong, lee}), QString());
    db.rollback();  // nothing left open: the payment committed
    EXPECT_FLOAT_EQ(read(wongJob).amount, 200);
    EXPECT_FLOAT_EQ(read(leeJob).amount, 100);
}

// Any fault, not only the store's, rolls the whole payment back and is told:
// nothing is left open for the next commit to keep.
TEST_F(SourceSettlement, AnyFailureRollsBackAndIsTold)
{
    const auto wongJob = done(wong, 50, 4, dbDateTime(2024, 2, 10));
    const auto wongAdvance = advance(wong, 100, dbDateTime(2024, 2, 15));
    db.commit();
    const QString error = paySettlement(db, feb, {wong}, [](int) { throw std::runtime_error("bad row"); });
    EXPECT_TRUE(error.contains(QStringLiteral("bad row"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("取消"))) << error.toStdString();
    db.commit();  // a later commit keeps nothing of the failed payment
    EXPECT_FLOAT_EQ(read(wongJob).amount, 0);
    EXPECT_FALSE(read(wongAdvance).settle);
    EXPECT_EQ(read(wong).salaryDate.stamp, 0);
}

// A worker with nothing to pay is never listed: jobs worth nothing (kept from
// before they were refused at entry) list nobody, and charges that take all
// of the work are told and wait.
TEST_F(SourceSettlement, NothingToPayIsNotListed)
{
    done(lee, 0, 4, dbDateTime(2024, 2, 10));     // unit amount 0
    done(wong, 50, -2, dbDateTime(2024, 2, 11));  // quantity below 0
    db.commit();
    Settlement s = calculateSettlement(db, feb);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_FALSE(s.anyDone);  // the window says "沒有資料."

    const auto leeJob = done(lee, 10, 1, dbDateTime(2024, 2, 12));   // 10.00 against the 20.00 charge
    charge(lee, helmet, dbDateTime(2024, 2, 13));
    done(wong, 50, 3, dbDateTime(2024, 2, 14));  // 150.00 less the -100.00
    db.commit();
    s = calculateSettlement(db, feb);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].worker, wong);
    EXPECT_EQ(s.refusals, QStringList{sourceSalaryText::nothingToPay(QStringLiteral("D222222(2)"))});
    EXPECT_FLOAT_EQ(read(leeJob).amount, 0);
}

}  // namespace
