// Removing a worker takes his open attendance, advances and charges and
// keeps his injury and adjustment records; readers of kept records see a
// placeholder instead of following a reference to no worker. A worker with
// paid history is not removed.
#include "WorkerTestSupport.h"
#include "workerRemoval.h"

namespace {

class WorkerRemoval : public WorkerDatabase {
protected:
    const char* fileName() const override { return "removal.mem"; }

    // One site, one charge type, and for each worker `n` of each record kind
    // that a removal may take or keep: nothing of it paid.
    void addRecordsOf(dbReference<Worker> w, int n)
    {
        queltCursor<Work> work(&db, dbCursorForUpdate);
        queltCursor<PrePayment> advances(&db, dbCursorForUpdate);
        queltCursor<Punish> charges(&db, dbCursorForUpdate);
        queltCursor<Hurt> injuries(&db, dbCursorForUpdate);
        queltCursor<Adjust> adjustments(&db, dbCursorForUpdate);
        for (int i = 0; i < n; ++i) {
            Work day;
            day.worker = w;
            day.place = site;
            day.period = 1;
            day.transDate = dbDateTime(2024, 5, 1 + i);
            work.insert(day);
            PrePayment advance;
            advance.worker = w;
            advance.place = site;
            advance.amount = 100;
            advance.description = "";
            advances.insert(advance);
            Punish charge;
            charge.worker = w;
            charge.punishment = chargeType;
            charges.insert(charge);
            Hurt injury;
            injury.worker = w;
            injury.description = "";
            injuries.insert(injury);
            Adjust adjustment;
            adjustment.worker = w;
            adjustment.salary = 900;
            adjustments.insert(adjustment);
        }
    }

    void SetUp() override
    {
        WorkerDatabase::SetUp();
        WorkerWriter writer(db);
        leaving = writer.add({.hkid = "A100001", .name = "陳大文"});
        staying = writer.add({.hkid = "A100002", .name = "李小明"});
        Place p;
        p.name = p.builder = p.worker = p.manager = writer.big5("九龍灣地盤");
        queltCursor<Place> places(&db, dbCursorForUpdate);
        site = places.insert(p);
        Punishment t;
        t.description = writer.big5("遲到");
        t.amount = 50;
        queltCursor<Punishment> types(&db, dbCursorForUpdate);
        chargeType = types.insert(t);
        addRecordsOf(leaving, 3);
        addRecordsOf(staying, 1);
        db.commit();
    }

    template <class T>
    int countOf(dbReference<Worker> w)
    {
        dbQuery q;
        q = "worker=", w;
        queltCursor<T> c(&db);
        return c.select(q);
    }

    dbReference<Worker> leaving, staying;
    dbReference<Place> site;
    dbReference<Punishment> chargeType;
};

TEST_F(WorkerRemoval, TakesAttendanceAdvancesChargesKeepsHistory)
{
    ASSERT_TRUE(removeWorkerRecords(db, leaving));
    db.commit();

    EXPECT_EQ(countRecords<Worker>(db), 1);
    EXPECT_EQ(countOf<Work>(leaving), 0);
    EXPECT_EQ(countOf<PrePayment>(leaving), 0);
    EXPECT_EQ(countOf<Punish>(leaving), 0);
    // The history stays, pointing to no one: a worker given his id later
    // must not inherit it.
    EXPECT_EQ(countOf<Hurt>(leaving), 0);
    EXPECT_EQ(countOf<Adjust>(leaving), 0);
    EXPECT_EQ(countOf<Hurt>(dbReference<Worker>()), 3);
    EXPECT_EQ(countOf<Adjust>(dbReference<Worker>()), 3);
    // The other worker and the shared records are untouched.
    for (int n : {countOf<Work>(staying), countOf<PrePayment>(staying), countOf<Punish>(staying),
                  countOf<Hurt>(staying), countOf<Adjust>(staying)})
        EXPECT_EQ(n, 1);
    EXPECT_EQ(countRecords<Place>(db), 1);
    EXPECT_EQ(countRecords<Punishment>(db), 1);

    // Removing him again finds no one and changes nothing.
    EXPECT_FALSE(removeWorkerRecords(db, leaving));
}

TEST_F(WorkerRemoval, KeptRecordsShowAPlaceholder)
{
    ASSERT_TRUE(removeWorkerRecords(db, leaving));
    db.commit();
    // New records may take the removed worker's id; the directory still
    // knows him as gone, never as whatever now holds the id.
    addRecordsOf(staying, 4);
    db.commit();

    const WorkerDirectory directory(db);
    queltCursor<Adjust> adjustments(&db);
    ASSERT_EQ(adjustments.select(), 5 + 3);
    int placeholders = 0;
    double ofExisting = 0;
    do {
        if (!directory.exists(adjustments->worker)) {
            EXPECT_EQ(directory.nameOf(adjustments->worker), WorkerDirectory::removedWorker);
            ++placeholders;
            continue;
        }
        EXPECT_EQ(directory.nameOf(adjustments->worker), QStringLiteral("李小明"));
        ofExisting += adjustments->salary;
    } while (adjustments.next());
    EXPECT_EQ(placeholders, 3);
    EXPECT_EQ(ofExisting, 5 * 900.0);
}

// The clerk removes a worker and enters a new one, who may be given the
// removed worker's id: the new worker has no injury or adjustment.
TEST_F(WorkerRemoval, NewWorkerInheritsNothingOfARemovedOne)
{
    const oid_t oldId = leaving.getOid();
    ASSERT_TRUE(removeWorkerRecords(db, leaving));
    db.commit();
    WorkerWriter writer(db);
    const dbReference<Worker> newcomer = writer.add({.hkid = "A100003", .name = "張三"});
    db.commit();
    SCOPED_TRACE(newcomer.getOid() == oldId ? "the id was given again" : "a new id");
    EXPECT_EQ(countOf<Hurt>(newcomer), 0);
    EXPECT_EQ(countOf<Adjust>(newcomer), 0);
}

}  // namespace
