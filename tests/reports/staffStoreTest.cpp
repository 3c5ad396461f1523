// The injury and adjustment lists' writes: each is kept by its own commit,
// an adjustment never without the salary it gives, and a record or worker
// gone meanwhile leaves nothing half written.
#include "staffTestSupport.h"

#include "staffStore.h"

namespace {

class StaffStore : public StaffDatabase {
protected:
    // What a later writer's rollback would drop is gone: only committed
    // work is seen after it.
    void dropUncommitted() { db.rollback(); }
};

TEST_F(StaffStore, AdjustmentIsKeptWithTheWorkersSalary)
{
    const auto w = worker("A100001", "陳大文", at(2018, 3, 1));
    db.commit();
    Adjust a;
    a.worker = w;
    a.adjustDate = at(2026, 4, 1);
    a.salary = 820;
    EXPECT_EQ(adjustSalary(db, a), QString());
    dropUncommitted();
    queltCursor<Worker> workers(&db);
    ASSERT_NE(workers.find(w), nullptr);
    EXPECT_FLOAT_EQ(workers->salary, 820);
    EXPECT_EQ(workers->adjustDate, a.adjustDate);
    const std::vector<AdjustRow> rows = workerAdjustRows(db, w);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0].salary, 820);

    // A worker removed meanwhile: refused, no adjustment of nobody kept.
    {
        queltCursor<Worker> gone(&db, dbCursorForUpdate);
        ASSERT_NE(gone.find(w), nullptr);
        gone.remove();
    }
    db.commit();
    EXPECT_EQ(adjustSalary(db, a), QStringLiteral("沒有資料."));
    db.commit();
    EXPECT_EQ(countRecords<Adjust>(db), 1);
}

TEST_F(StaffStore, InjuryAddedChangedAndRemovedEachCommitted)
{
    const auto w = worker("A100001", "陳大文", at(2018, 3, 1));
    const auto other = worker("A100002", "李小明", at(2018, 3, 1));
    db.commit();
    Hurt entered;
    entered.worker = w;
    entered.fromDate = at(2026, 2, 3);
    entered.toDate = at(2026, 2, 10);
    entered.companyAmount = 1200;
    entered.insuranceAmount = 3000;
    entered.description = writer.big5("跌傷");
    EXPECT_EQ(addHurt(db, entered), QString());
    dropUncommitted();
    std::vector<HurtRow> rows = workerHurtRows(db, w);
    ASSERT_EQ(rows.size(), 1u);
    const dbReference<Hurt> ref = rows[0].ref;

    // The change takes the dialog's fields; the injury stays the worker's.
    Hurt changed = entered;
    changed.worker = other;
    changed.toDate = at(2026, 2, 20);
    changed.insuranceAmount = 4500;
    changed.description = writer.big5("扭傷");
    EXPECT_EQ(changeHurt(db, ref, changed), QString());
    dropUncommitted();
    rows = workerHurtRows(db, w);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].toDate, changed.toDate);
    EXPECT_FLOAT_EQ(rows[0].companyAmount, 1200);
    EXPECT_FLOAT_EQ(rows[0].insuranceAmount, 4500);
    EXPECT_EQ(rows[0].description, QStringLiteral("扭傷"));
    EXPECT_TRUE(workerHurtRows(db, other).empty());

    EXPECT_EQ(removeHurt(db, ref), QString());
    dropUncommitted();
    EXPECT_EQ(countRecords<Hurt>(db), 0);
    // Gone meanwhile: nothing to change or remove, nothing told.
    EXPECT_EQ(changeHurt(db, ref, changed), QString());
    EXPECT_EQ(removeHurt(db, ref), QString());
    EXPECT_EQ(countRecords<Hurt>(db), 0);
}

}  // namespace
