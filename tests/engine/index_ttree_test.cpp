// The ordered index: node filling, equal keys, ranges, order of keys,
// walks, refusals.
#include <algorithm>
#include <random>

#include "index_fixture.h"

namespace {

const dbTtreeNode& nodeAt(dbDatabase& db, oid_t id) { return *reinterpret_cast<const dbTtreeNode*>(db.getObject(id)); }
oid_t topOf(dbDatabase& db, oid_t tree) { return reinterpret_cast<const dbTtree*>(db.getObject(tree))->root; }

std::vector<oid_t> walked(dbDatabase& db, oid_t tree, bool ascending) {
    Collect c;
    EXPECT_TRUE(dbTtree::walk(db, tree, ascending, c.sink()));
    return c.ids;
}

TEST_F(IndexTest, AscendingKeysFillOneNodeThenSpillIntoASecond) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::vector<oid_t> rows;
    for (int i = 0; i < 126; i++) {
        char key[8];
        snprintf(key, sizeof key, "K%03d", i);
        rows.push_back(addKeyRow(db, table, key));
        dbTtree::insert(db, tree, rows.back(), fields.text);
        if (i == 124) {
            const dbTtreeNode& top = nodeAt(db, topOf(db, tree));
            EXPECT_EQ(top.nItems, 125);
            EXPECT_EQ(top.left, 0u);
            EXPECT_EQ(top.right, 0u);
        }
    }
    db.commit();

    db.beginTransaction(dbDatabase::dbSharedLock);
    const dbTtreeNode& top = nodeAt(db, topOf(db, tree));
    EXPECT_EQ(top.nItems, 125);
    EXPECT_EQ(top.left, 0u);
    ASSERT_NE(top.right, 0u);
    EXPECT_EQ(top.balance, 1);
    EXPECT_EQ(top.item[0], rows[0]);
    EXPECT_EQ(top.item[124], rows[124]);
    const dbTtreeNode& second = nodeAt(db, top.right);
    EXPECT_EQ(second.nItems, 1);
    EXPECT_EQ(second.item[0], rows[125]);
    EXPECT_EQ(second.left | second.right, 0u);

    EXPECT_EQ(walked(db, tree, true), rows);
    std::vector<oid_t> reversed(rows.rbegin(), rows.rend());
    EXPECT_EQ(walked(db, tree, false), reversed);
    std::vector<oid_t> objects;
    dbTtree::listObjects(db, tree, objects);
    EXPECT_EQ(objects.size(), 3u);  // root object and two nodes
    EXPECT_EQ(dbTtree::check(db, tree, fields.text), std::vector<std::string>{});
    db.commit();

    // A key inside the full top node: not leaning left, the node pushes its
    // first item down to a new left node.
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t middle = addKeyRow(db, table, "K050a");
    dbTtree::insert(db, tree, middle, fields.text);
    const dbTtreeNode& after = nodeAt(db, topOf(db, tree));
    ASSERT_NE(after.left, 0u);
    EXPECT_EQ(nodeAt(db, after.left).item[0], rows[0]);
    EXPECT_EQ(after.item[0], rows[1]);
    EXPECT_EQ(after.item[50], middle);
    EXPECT_EQ(after.balance, 0);
    db.commit();
}

// Keys compare as unsigned bytes: upper case before lower case, a prefix
// before its extensions, Big5 texts after all ASCII.
TEST_F(IndexTest, TextKeysOrderByUnsignedBytes) {
    const std::vector<std::string> sorted = {"", "B", "a", "ab", "\xa4\x40", "\xa4\xa4", "\xa4\xa4\xa4\x40", "\xf9\xfe"};
    std::vector<std::string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    for (const std::string& k : shuffled) dbTtree::insert(db, tree, addKeyRow(db, table, k), fields.text);
    std::vector<std::string> got;
    for (oid_t id : walked(db, tree, true)) got.push_back(rowText(db, id));
    EXPECT_EQ(got, sorted);
    db.commit();
}

class Ranges : public IndexTest {
protected:
    // 1,000 rows over 40 keys in random order: every key has many equal
    // ones, spread over several nodes.
    void SetUp() override {
        IndexTest::SetUp();
        std::mt19937 rnd(11);
        for (int i = 0; i < 40; i++) {
            if (i % 4 == 3)
                keys.push_back(std::string("\xa4") + char(0x40 + i) + "x");
            else
                keys.push_back(std::string(1, char('a' + i % 26)) + std::to_string(i / 26));
        }
        keys.push_back("");
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        tree = dbTtree::create(db);
        for (int i = 0; i < 1000; i++) {
            const std::string& k = keys[rnd() % keys.size()];
            oid_t id = addKeyRow(db, table, k, i);
            rows[id] = k;
            dbTtree::insert(db, tree, id, fields.text);
        }
        db.commit();
        db.beginTransaction(dbDatabase::dbSharedLock);
    }
    void TearDown() override {
        db.commit();
        IndexTest::TearDown();
    }

    // What a scan finds between the bounds, as sorted ids.
    std::vector<oid_t> scan(const std::string* low, bool lowIn, const std::string* high, bool highIn) {
        std::vector<oid_t> ids;
        for (auto& [id, k] : rows) {
            if (low && (k < *low || (k == *low && !lowIn))) continue;
            if (high && (k > *high || (k == *high && !highIn))) continue;
            ids.push_back(id);
        }
        return ids;
    }

    std::map<oid_t, std::string> rows;  // std::string compares as unsigned bytes
    std::vector<std::string> keys;
    oid_t tree = 0;
};

TEST_F(Ranges, FindDeliversExactlyTheRangeInKeyOrder) {
    struct Case {
        const char* low;
        bool lowIn;
        const char* high;
        bool highIn;
    } cases[] = {
        {"b0", true, "b0", true},       // equality: every equal key
        {"b0", false, "b0", true},      // empty
        {"", true, "", true},           // the empty text
        {"b0", false, "d0", false},     // both exclusive
        {"b0", true, "d0", true},       // both inclusive
        {nullptr, true, "c0", true},    // open below
        {"c0", false, nullptr, true},   // open above
        {nullptr, true, nullptr, true}, // everything
        {"zz", true, "a", true},        // low above high
        {"\xa4", true, "\xa4\xff", false},  // Big5 lead byte range
        {"a", true, "a0", false},       // bounds between keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low ? c.low : "-") + (c.lowIn ? "[" : "(") + (c.high ? c.high : "-") +
                     (c.highIn ? "]" : ")"));
        std::string lo = c.low ? c.low : "", hi = c.high ? c.high : "";
        dbIndexKey lowKey = dbIndexKey::text(lo), highKey = dbIndexKey::text(hi);
        Collect got;
        EXPECT_TRUE(dbTtree::find(db, tree, fields.text, {c.low ? &lowKey : nullptr, c.lowIn},
                                  {c.high ? &highKey : nullptr, c.highIn}, got.sink()));
        for (size_t i = 1; i < got.ids.size(); i++) EXPECT_LE(rows[got.ids[i - 1]], rows[got.ids[i]]);
        std::vector<oid_t> ids = got.ids;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, scan(c.low ? &lo : nullptr, c.lowIn, c.high ? &hi : nullptr, c.highIn));
        // The planner's count, node by node, agrees with the search, and
        // stops at its cap.
        const dbIndexBound low{c.low ? &lowKey : nullptr, c.lowIn}, high{c.high ? &highKey : nullptr, c.highIn};
        EXPECT_EQ(dbTtree::count(db, tree, fields.text, low, high, SIZE_MAX), ids.size());
        EXPECT_EQ(dbTtree::count(db, tree, fields.text, low, high, 5), std::min<size_t>(ids.size(), 5));
    }
}

TEST_F(Ranges, SinkStopsTheSearchAndFilterSkipsRecords) {
    std::vector<oid_t> all = walked(db, tree, true);
    std::vector<oid_t> firstSeven;
    bool done = dbTtree::walk(db, tree, true, [&](oid_t id) {
        firstSeven.push_back(id);
        return firstSeven.size() < 7;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(firstSeven, std::vector<oid_t>(all.begin(), all.begin() + 7));

    dbIndexKey key = dbIndexKey::text("b0");
    Collect odd;
    dbTtree::find(db, tree, fields.text, {&key, true}, {&key, true}, odd.sink(),
                  [&](oid_t id) { return rowNumber(db, id) % 2 == 1; });
    std::vector<oid_t> expected;
    for (oid_t id : scan(&keys[1], true, &keys[1], true))
        if (rowNumber(db, id) % 2 == 1) expected.push_back(id);
    std::sort(odd.ids.begin(), odd.ids.end());
    ASSERT_EQ(keys[1], "b0");
    EXPECT_EQ(odd.ids, expected);
    EXPECT_FALSE(expected.empty());

    std::vector<oid_t> descending = walked(db, tree, false);
    std::reverse(descending.begin(), descending.end());
    for (size_t i = 0; i < all.size(); i++) EXPECT_EQ(rows[all[i]], rows[descending[i]]);
}

TEST_F(IndexTest, NumberKeysOrderBySignedValueAndTakeRealBounds) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::vector<int32_t> values = {5, -1, 3, INT32_MIN, 2, 0, INT32_MAX, 3, -40000};
    for (int32_t v : values) dbTtree::insert(db, tree, addKeyRow(db, table, "", v), fields.number);
    std::vector<int32_t> got;
    for (oid_t id : walked(db, tree, true)) got.push_back(rowNumber(db, id));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(got, values);

    dbIndexKey low = dbIndexKey::real(2.5), high = dbIndexKey::integer(5);
    Collect c;
    dbTtree::find(db, tree, fields.number, {&low, false}, {&high, false}, c.sink());
    got.clear();
    for (oid_t id : c.ids) got.push_back(rowNumber(db, id));
    EXPECT_EQ(got, (std::vector<int32_t>{3, 3}));

    // A text key for a number field is refused before anything is delivered.
    dbIndexKey wrong = dbIndexKey::text("3");
    Collect none;
    try {
        dbTtree::find(db, tree, fields.number, {&wrong, true}, {}, none.sink());
        ADD_FAILURE() << "no refusal";
    } catch (const dbException& e) {
        EXPECT_EQ(e.getErrCode(), 0);
        EXPECT_STREQ(e.getMsg(), "A numeric key is needed to search the index of number");
    }
    EXPECT_TRUE(none.ids.empty());
    db.commit();
}

TEST_F(IndexTest, RemovingARecordThatIsNotIndexedIsRefusedAndChangesNothing) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::vector<oid_t> rows;
    for (int i = 0; i < 300; i++) {
        rows.push_back(addKeyRow(db, table, std::to_string(i % 17)));
        dbTtree::insert(db, tree, rows.back(), fields.text);
    }
    oid_t stranger = addKeyRow(db, table, "5");  // a key that is there, a record that is not
    oid_t below = addKeyRow(db, table, "");      // below every key
    db.commit();
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    std::vector<oid_t> before = walked(db, tree, true);
    for (oid_t id : {stranger, below}) {
        try {
            dbTtree::remove(db, tree, id, fields.text);
            ADD_FAILURE() << "no refusal for " << id;
        } catch (const dbException& e) {
            EXPECT_EQ(e.getErrCode(), 0);
        }
    }
    EXPECT_EQ(walked(db, tree, true), before);
    EXPECT_EQ(dbTtree::check(db, tree, fields.text), std::vector<std::string>{});
    db.rollback();
}

// Which neighbour refills a node that lost an item decides the shape of the
// tree, and so the file: the left subtree unless the node leans right.
TEST_F(IndexTest, RemoveRefillsFromTheLeftUnlessTheNodeLeansRight) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::map<int, oid_t> rows;
    auto insert = [&](int from, int to) {
        for (int k = from; k <= to; k++) {
            rows[k] = addKeyRow(db, table, "", k);
            dbTtree::insert(db, tree, rows[k], fields.number);
        }
    };
    // 0..124 fill the first node, 125..249 a right one; 250 makes a third
    // and the rotation lifts the middle node to the top.
    insert(0, 250);
    oid_t top = topOf(db, tree);
    ASSERT_EQ(nodeAt(db, top).item[0], rows[125]);
    ASSERT_EQ(nodeAt(db, top).balance, 0);
    for (int k : {130, 131, 132}) dbTtree::remove(db, tree, rows[k], fields.number);
    // The third removal left 123 items: balanced, so the left refills.
    EXPECT_EQ(nodeAt(db, top).nItems, 123);
    EXPECT_EQ(nodeAt(db, top).item[0], rows[124]);
    EXPECT_EQ(nodeAt(db, top).item[122], rows[249]);

    // 251..375 deepen the right side: the top now leans right.
    insert(251, 375);
    ASSERT_EQ(topOf(db, tree), top);
    ASSERT_EQ(nodeAt(db, top).balance, 1);
    dbTtree::remove(db, tree, rows[133], fields.number);
    EXPECT_EQ(nodeAt(db, top).item[0], rows[124]);
    EXPECT_EQ(nodeAt(db, top).item[122], rows[250]);  // the smallest of the right side
    EXPECT_EQ(dbTtree::check(db, tree, fields.number), std::vector<std::string>{});
    db.commit();
}

// The check finds what it is there for: a node out of balance, items out of
// order, a freed record still indexed.
TEST_F(IndexTest, CheckReportsDamage) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::vector<oid_t> rows;
    for (int i = 0; i < 400; i++) {
        rows.push_back(addKeyRow(db, table, std::to_string(1000 + i)));
        dbTtree::insert(db, tree, rows.back(), fields.text);
    }
    ASSERT_EQ(dbTtree::check(db, tree, fields.text), std::vector<std::string>{});
    oid_t top = topOf(db, tree);

    auto* n = reinterpret_cast<dbTtreeNode*>(db.getForUpdate(top));
    n->balance = static_cast<int8_t>(n->balance == 0 ? 1 : 0);
    EXPECT_EQ(dbTtree::check(db, tree, fields.text).size(), 1u);
    n = reinterpret_cast<dbTtreeNode*>(db.getForUpdate(top));
    n->balance = static_cast<int8_t>(n->balance == 0 ? 1 : 0);

    std::swap(n->item[3], n->item[4]);
    auto faults = dbTtree::check(db, tree, fields.text);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("out of order"), std::string::npos) << faults[0];
    n = reinterpret_cast<dbTtreeNode*>(db.getForUpdate(top));
    std::swap(n->item[3], n->item[4]);

    db.freeRow(table, n->item[10]);
    faults = dbTtree::check(db, tree, fields.text);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("not a live record"), std::string::npos) << faults[0];
    db.rollback();
}

// A node that links back to itself (a damaged file) is refused by every
// way of reading the index, instead of recursing until the stack runs out.
TEST_F(IndexTest, ReadingALoopedTreeIsRefused) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    for (int i = 0; i < 400; i++) dbTtree::insert(db, tree, addKeyRow(db, table, std::to_string(1000 + i)), fields.text);
    const oid_t top = topOf(db, tree);
    reinterpret_cast<dbTtreeNode*>(db.getForUpdate(top))->left = top;
    dbIndexKey high = dbIndexKey::text("1200");
    const dbIndexBound open, below{&high, true};
    auto refused = [](const char* what, auto read) {
        try {
            read();
            ADD_FAILURE() << what << " read the looped tree";
        } catch (const dbException& e) {
            EXPECT_EQ(e.getErrCode(), 0) << what;
        }
    };
    Collect c;
    refused("walk", [&] { dbTtree::walk(db, tree, true, c.sink()); });
    refused("descending walk", [&] { dbTtree::walk(db, tree, false, c.sink()); });
    refused("find", [&] { dbTtree::find(db, tree, fields.text, open, below, c.sink()); });
    refused("collect", [&] { dbTtree::collect(db, tree, fields.text, open, below, [](const oid_t*, size_t) {}); });
    refused("count", [&] { dbTtree::count(db, tree, fields.text, open, below, 1000000); });
    db.rollback();
}

// A row whose key runs out of it is refused by a search, never read past.
TEST_F(IndexTest, SearchRefusesARowWhoseKeyRunsPastIt) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    for (int i = 0; i < 10; i++) dbTtree::insert(db, tree, addKeyRow(db, table, std::to_string(100 + i)), fields.text);
    oid_t damaged = addKeyRow(db, table, "105x");
    dbTtree::insert(db, tree, damaged, fields.text);
    dbVarying v{5, 1u << 20};
    std::memcpy(reinterpret_cast<byte*>(db.putRow(damaged)) + 12, &v, sizeof v);
    dbIndexKey key = dbIndexKey::text("105x");
    dbIndexBound bound{&key, true};
    Collect c;
    try {
        dbTtree::find(db, tree, fields.text, bound, bound, c.sink());
        ADD_FAILURE() << "the damaged key was read";
    } catch (const dbException& e) {
        EXPECT_EQ(e.getErrCode(), 0);
    }
    db.rollback();
}

}  // namespace
