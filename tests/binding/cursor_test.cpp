// The windows' cursors over the payroll schema: positions, find, seek, the
// id index, the date query pieces and Big5 ordering.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Big5Text.h"
#include "Schema.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

// Builds a path unique to this process under BRAKMOOR_TEST_TMP, or /tmp when that is unset, and
// deletes any file left there, so each run opens an empty database; pid 4321 with "cursors.mem"
// gives /tmp/qc-4321-cursors.mem.
std::string scratch(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string p = std::string(base ? base : "/tmp") + "/qc-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

// Each test gets a fresh database holding five workers, inserted in the order 人, 一, Brown, 丁,
// apple, with enterDate years 2020 to 2024 by that index.
class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        payrollTables();
        ASSERT_TRUE(db.open("Brakmoor", scratch("cursors.mem").c_str()));
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        // In Big5 一 (A440) < 丁 (A442) < 人 (A448), all after ASCII.
        const char* names[] = {"人", "一", "Brown", "丁", "apple"};
        for (int i = 0; i < 5; i++) {
            Worker w;
            // The Big5 bytes are kept in big5[i] for the whole fixture because w.name is set from
            // its c_str(); the result is dereferenced unchecked, which holds only because every
            // one of these names has a Big5 form.
            big5[i] = *toBig5(names[i]);
            w.name = big5[i].c_str();
            w.hkid = "X";
            w.enterDate = dbDateTime(2020 + i, 1, 1);
            // A zero leaveDate marks a worker still employed; the period test relies on it.
            w.leaveDate = dbDateTime(0);
            // ids[i] follows insertion order, so ids[0] is 人 and ids[2] is Brown.
            ids[i] = workers.insert(w);
        }
        db.commit();
    }
    void TearDown() override {
        db.commit();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    // Reads from the current record to the end with next(), converting each name back to UTF-8; a
    // cursor with no current record gives an empty list.
    std::vector<std::string> namesInOrder(queltCursor<Worker>& c) {
        std::vector<std::string> out;
        if (c.hasCurrent()) do out.push_back(fromBig5(c->name));
            while (c.next());
        return out;
    }
    queltDatabase db;
    std::string big5[5];
    dbReference<Worker> ids[5];
};

// Plain byte order: 'B' (0x42) comes before 'a' (0x61), and all ASCII comes before the Big5
// characters.
TEST_F(Cursors, OrderByNameSortsByBig5Bytes) {
    queltCursor<Worker> c(&db);
    ASSERT_EQ(c.select("order by name"), 5);
    EXPECT_EQ(namesInOrder(c), (std::vector<std::string>{"Brown", "apple", "一", "丁", "人"}));
}

TEST_F(Cursors, PositionsAtPositionAndSeek) {
    queltCursor<Worker> c(&db);
    dbQuery q;
    q = "order by name";
    ASSERT_EQ(c.select(q), 5);
    EXPECT_EQ(c.position, 0);
    ASSERT_NE(c.atPosition(3), nullptr);
    EXPECT_EQ(c.position, 3);
    EXPECT_EQ(fromBig5(c->name), "丁");
    ASSERT_NE(c.atPosition(1), nullptr);
    EXPECT_EQ(fromBig5(c->name), "apple");
    // An out-of-range position returns null and leaves the position at 1.
    EXPECT_EQ(c.atPosition(5), nullptr);
    EXPECT_EQ(c.position, 1);
    // seek moves the position to the record's place in the current ordering, not its insertion
    // index.
    ASSERT_NE(c.seek(ids[0]), nullptr);  // 人 is last in name order
    EXPECT_EQ(c.position, 4);
    // All-records mode steps.
    ASSERT_EQ(c.select(), 5);
    ASSERT_NE(c.atPosition(2), nullptr);
    EXPECT_EQ(c.getOid(), ids[2].getOid());
    ASSERT_NE(c.atPosition(0), nullptr);
    EXPECT_EQ(c.getOid(), ids[0].getOid());
}

TEST_F(Cursors, FindOfARemovedRecordLeavesTheCursorWhereItWas) {
    queltCursor<Worker> c(&db, dbCursorForUpdate);
    ASSERT_NE(c.find(ids[1]), nullptr);
    c.remove();
    db.commit();
    ASSERT_NE(c.find(ids[2]), nullptr);
    // Finding a removed record returns null and keeps ids[2], Brown, as the current record.
    EXPECT_EQ(c.find(ids[1]), nullptr);
    EXPECT_EQ(c.getOid(), ids[2].getOid());
    EXPECT_EQ(fromBig5(c->name), "Brown");
}

// Years 2022 to 2024 select ids[2], ids[3] and ids[4]; buildIdIndex maps each to its 0-based slot
// in selection order, an unselected id gives -1, and building the index leaves the position at 0.
TEST_F(Cursors, IdIndexGivesDenseSlots) {
    queltCursor<Worker> c(&db);
    dbQuery q;
    int32_t year = 2022;  // compared with a date method of the record
    q = "enterDate.year>=", year;
    ASSERT_EQ(c.select(q), 3);
    ASSERT_TRUE(c.buildIdIndex());
    EXPECT_EQ(c.indexOfId(ids[2]), 0);
    EXPECT_EQ(c.indexOfId(ids[3]), 1);
    EXPECT_EQ(c.indexOfId(ids[4]), 2);
    EXPECT_EQ(c.indexOfId(ids[0]), -1);  // not selected
    EXPECT_EQ(c.position, 0);
}

// between keeps both ends: 2021-01-01, 2022-01-01 and 2023-01-01 match, giving 3, with ids[1]
// first by date; moving till to 2022-12-31 drops the 2023 worker, giving 2.
TEST_F(Cursors, PeriodConditionIncludesBothEnds) {
    queltCursor<Worker> c(&db);
    dbDateTime from(2021, 1, 1), till(2023, 1, 1);
    dbQuery q;
    q = dbDateTime::between("enterDate", from, till), "order by", dbDateTime::field("enterDate");
    ASSERT_EQ(c.select(q), 3);
    EXPECT_EQ(c.getOid(), ids[1].getOid());
    // The parameters are read when the query runs.
    till = dbDateTime(2022, 12, 31);
    EXPECT_EQ(c.select(q), 2);
    dbQuery eq;
    eq = dbDateTime::equalTo("enterDate", from);
    EXPECT_EQ(c.select(eq), 1);
    dbQuery lt;
    lt = dbDateTime::lessThan("enterDate", from), "or", dbDateTime::notAfter("leaveDate", from);
    // lessThan matches only the 2020 worker, but notAfter on leaveDate matches every worker
    // because every leaveDate is 0.
    EXPECT_EQ(c.select(lt), 5);  // every worker is still employed (leaveDate 0)
}

// site gets incomes of 100 and 200, other gets 300; removing site must take its two incomes with
// it, so the single survivor has amount 300.
TEST_F(Cursors, RemovingASiteRemovesItsIncomeRecords) {
    queltCursor<Place> places(&db, dbCursorForUpdate);
    Place p;
    p.name = "";
    dbReference<Place> site = places.insert(p);
    dbReference<Place> other = places.insert(p);
    queltCursor<Income1> incomes(&db, dbCursorForUpdate);
    for (int i = 0; i < 3; i++) {
        Income1 in;
        in.place = i < 2 ? site : other;
        in.amount = 100.0f * (i + 1);
        incomes.insert(in);
    }
    db.commit();
    ASSERT_NE(places.find(site), nullptr);
    EXPECT_EQ(places->income1s.length(), 2u);
    places.remove();
    db.commit();
    EXPECT_EQ(incomes.select(), 1);
    EXPECT_FLOAT_EQ(incomes->amount, 300.0f);
    // Removing an income through its own cursor takes it out of the owner's array.
    incomes.remove();
    db.commit();
    ASSERT_NE(places.find(other), nullptr);
    EXPECT_EQ(places->income1s.length(), 0u);
}

}  // namespace
