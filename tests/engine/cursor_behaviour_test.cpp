// Cursor edge cases: removal moves to the next or previous record, commit
// resets cursors, a change through one cursor refreshes another.
#include <gtest/gtest.h>

#include "query_fixture.h"

using namespace qtest;

namespace {

// Four items, a to d, with `n` set to the code of the name's letter (97 to 100), committed so that
// each test starts from the same stored table.
class CursorBehaviour : public QueryDbTest {
protected:
    void SetUp() override {
        QueryDbTest::SetUp();
        for (const char* n : {"a", "b", "c", "d"}) {
            Item it;
            it.name = n;
            it.n = n[0];
            db.insertRecord(items, &it);
        }
        db.commit();
    }
};

TEST_F(CursorBehaviour, RemoveMovesToNextOrPrevious) {
    dbCursor<Item> c(items, &db, dbCursorForUpdate);
    dbQuery q("n > 0 order by name");
    ASSERT_EQ(c.select(q), 4);
    // The select is ordered by name and sits on a, so one step reaches b.
    ASSERT_TRUE(c.next());  // on b
    c.remove();
    // Removing a record in the middle of the selection moves the cursor to the record after it.
    EXPECT_STREQ(c->name, "c");  // the next one
    ASSERT_TRUE(c.next());       // on d, the last
    c.remove();
    // With no record after d, the cursor falls back to the one before it; a and c remain.
    EXPECT_STREQ(c->name, "c");  // the previous one
    EXPECT_EQ(c.getNumberOfRecords(), 2);
    c.remove();
    EXPECT_STREQ(c->name, "a");
    c.remove();
    EXPECT_FALSE(c.hasCurrent());  // none left
    // Once the selection is empty, reading or removing through the cursor throws rather than
    // returning a stale record.
    EXPECT_THROW(c.get(), dbException);
    EXPECT_THROW(c.remove(), dbException);
    EXPECT_EQ(c.select(), 0);
}

// A select without a query is the all-records mode; removing the first record moves on to b, and
// removing the last moves back to c, leaving b and c.
TEST_F(CursorBehaviour, RemoveInAllRecordsMode) {
    dbCursor<Item> c(items, &db, dbCursorForUpdate);
    ASSERT_EQ(c.select(), 4);
    EXPECT_TRUE(c.isAllRecords());
    c.remove();
    EXPECT_STREQ(c->name, "b");
    ASSERT_TRUE(c.last());
    c.remove();
    EXPECT_STREQ(c->name, "c");
    EXPECT_EQ(c.select(), 2);
    c.removeAll();
    EXPECT_EQ(c.select(), 0);
}

// A commit unlinks every open cursor, so the old selection is gone, yet the same cursor can select
// again straight away.
TEST_F(CursorBehaviour, CommitResetsCursors) {
    dbCursor<Item> c(items, &db);
    ASSERT_EQ(c.select(), 4);
    ASSERT_TRUE(c.next());
    db.commit();
    EXPECT_FALSE(c.next());
    EXPECT_FALSE(c.hasCurrent());
    EXPECT_FALSE(c.isLinked());
    dbQuery q("name = 'c'");
    EXPECT_EQ(c.select(q), 1);
    EXPECT_STREQ(c->name, "c");
}

// The reader sees the writer's update without selecting again, and it loses its current record
// when the writer removes b.
TEST_F(CursorBehaviour, ChangeThroughOneCursorRefreshesAnother) {
    dbCursor<Item> writer(items, &db, dbCursorForUpdate);
    dbCursor<Item> reader(items, &db);
    dbQuery q("name = 'b'");
    ASSERT_EQ(reader.select(q), 1);
    ASSERT_EQ(writer.select(q, dbCursorForUpdate), 1);
    writer->n = 4242;
    writer->name = "bb";
    writer.update();
    EXPECT_EQ(reader->n, 4242);
    EXPECT_STREQ(reader->name, "bb");
    writer.remove();
    EXPECT_FALSE(reader.hasCurrent());
}

TEST_F(CursorBehaviour, AtInsertAndViewOnlyChecks) {
    dbCursor<Item> c(items, &db);
    // A null reference is refused by throwing, not by returning false.
    EXPECT_THROW(c.at(dbReference<Item>()), dbException);
    Item it;
    it.name = "new";
    dbReference<Item> r = c.insert(it);
    ASSERT_TRUE(c.at(r));
    EXPECT_STREQ(c->name, "new");
    EXPECT_THROW(c.update(), dbException);  // viewOnly
    EXPECT_THROW(c.remove(), dbException);
    dbCursor<Item> u(items, &db, dbCursorForUpdate);
    dbQuery q("n > 98");
    // Of the original rows only c (99) and d (100) pass `n > 98`; "new" does not, so after
    // removing those two a, b and "new" remain.
    EXPECT_EQ(u.select(q, dbCursorForUpdate), 2);
    u.removeAllSelected();
    EXPECT_EQ(u.select(), 3);
}

// Ids 1 to 2500 fill 1024 + 1024 + 452, so three segments; 1024 steps from id 1 cross into the
// second segment at 1025.
TEST_F(CursorBehaviour, SelectionGrowsBySegmentsOf1024) {
    dbSelection s;
    for (oid_t i = 1; i <= 2500; ++i) s.add(i);
    EXPECT_EQ(s.getNumberOfRecords(), 2500u);
    EXPECT_EQ(s.segmentCount(), 3u);
    ASSERT_TRUE(s.last());
    EXPECT_EQ(s.current(), 2500u);
    ASSERT_TRUE(s.first());
    for (int i = 0; i < 1024; ++i) s.next();
    EXPECT_EQ(s.current(), 1025u);
}

TEST_F(CursorBehaviour, StartFromFollowBy) {
    // a chain d -> c -> b -> a through `next`
    dbCursor<Item> c(items, &db, dbCursorForUpdate);
    ASSERT_EQ(c.select(), 4);
    std::vector<oid_t> ids;
    // The select already sits on the first record, hence the do-while.
    do ids.push_back(c.getOid()); while (c.next());
    for (size_t i = 1; i < ids.size(); ++i) {
        ASSERT_TRUE(c.at(dbReference<Item>(ids[i])));
        // Each record points through `next` to the one before it, so following from the last
        // record walks the selection backwards.
        c->next = dbReference<Item>(ids[i - 1]);
        c.update();
    }
    dbQuery q("start from last follow by next");
    EXPECT_EQ(names(q), (std::vector<std::string>{"d", "c", "b", "a"}));
    // The condition drops c from the result, and the order clause then sorts the rest by name.
    dbQuery q2("name <> 'c' start from last follow by next order by name");
    EXPECT_EQ(names(q2), (std::vector<std::string>{"a", "b", "d"}));
}

}  // namespace
