// The work detail windows' removals: each is committed on its own, an open
// leave day goes back to the worker, and a record gone meanwhile is no
// failure.
#include <gtest/gtest.h>

#include "WorkerTestSupport.h"

#include "detailStore.h"

namespace {

class DetailStore : public WorkerDatabase {
protected:
    const char* fileName() const override { return "detail-store.mem"; }
    template <class T>
    dbReference<T> add(T r)
    {
        return queltCursor<T>(&db, dbCursorForUpdate).insert(r);
    }
};

TEST_F(DetailStore, EachRemovalIsCommittedOnItsOwn)
{
    WorkerWriter writer(db);
    const dbReference<Worker> w = writer.add({.hkid = "A100001", .name = "陳大文"});
    Work leave;
    leave.worker = w;
    leave.transDate = dbDateTime(2026, 3, 2, 8, 0, 0);
    leave.period = -1;  // a day of paid leave, not yet paid
    const auto day = add(leave);
    PrePayment advance;
    advance.worker = w;
    const auto paid = add(advance);
    Punish charge;
    charge.worker = w;
    const auto charged = add(charge);
    const auto done = add(OutSourceDone{});
    const auto sourceAdvance = add(SourcePrePayment{});
    const auto sourceCharge = add(SourcePunish{});
    db.commit();

    const struct {
        const char* what;
        std::function<QString()> remove;
        std::function<int()> left;
    } cases[] = {
        {"leave day", [&] { return removeWorkDetailRecord(db, day); }, [&] { return countRecords<Work>(db); }},
        {"advance", [&] { return removeWorkDetailRecord(db, paid); }, [&] { return countRecords<PrePayment>(db); }},
        {"charge", [&] { return removeWorkDetailRecord(db, charged); }, [&] { return countRecords<Punish>(db); }},
        {"completed job", [&] { return removeWorkDetailRecord(db, done); },
         [&] { return countRecords<OutSourceDone>(db); }},
        {"subcontract advance", [&] { return removeWorkDetailRecord(db, sourceAdvance); },
         [&] { return countRecords<SourcePrePayment>(db); }},
        {"subcontract charge", [&] { return removeWorkDetailRecord(db, sourceCharge); },
         [&] { return countRecords<SourcePunish>(db); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.remove(), QString());
        db.rollback();  // a later writer's rollback keeps the removal
        EXPECT_EQ(c.left(), 0);
        EXPECT_EQ(c.remove(), QString());  // gone meanwhile: nothing to tell
    }
    queltCursor<Worker> workers(&db);
    ASSERT_NE(workers.find(w), nullptr);
    EXPECT_FLOAT_EQ(workers->holiday, 1);  // the leave day came back
}

}  // namespace
