// Planning a LIKE search over the ordered index, and the plan run against
// an index.
#include "index_fixture.h"
#include "likeprefix.h"

namespace {

TEST(IndexLike, PlanCutsThePatternAtItsFirstUnescapedWildcard) {
    using K = dbLikePlan::Kind;
    struct Case {
        const char* pattern;
        int escape;
        K kind;
        const char* low;
        const char* high;  // nullptr: no upper bound
        bool filter;
    } cases[] = {
        {"A123", -1, K::Equality, "A123", nullptr, false},
        {"", -1, K::Equality, "", nullptr, false},
        {"A12%", -1, K::Range, "A12", "A13", false},     // prefix and one "%": no filter
        {"A12_", -1, K::Range, "A12", "A13", true},
        {"A1%3", -1, K::Range, "A1", "A2", true},
        {"A1%%", -1, K::Range, "A1", "A2", true},
        {"%", -1, K::WalkAll, "", nullptr, false},
        {"%A1%", -1, K::NoIndex, "", nullptr, true},
        {"_A", -1, K::NoIndex, "", nullptr, true},
        {"A\\%1%", '\\', K::Range, "A%1", "A%2", false},  // an escaped "%" is part of the prefix
        {"A\\_", '\\', K::Equality, "A_", nullptr, false},
        {"\\%%", '\\', K::Range, "%", "&", false},
        {"A\\", '\\', K::Range, "A", "B", true},  // a lone escape at the end: LIKE decides
        {"\xa4\xa4%", -1, K::Range, "\xa4\xa4", "\xa4\xa5", false},
        {"ab\xff%", -1, K::Range, "ab\xff", "ac", false},   // trailing 255 dropped, byte before raised
        {"a\xff\xff%", -1, K::Range, "a\xff\xff", "b", false},
        {"\xff\xff%", -1, K::Range, "\xff\xff", nullptr, false},  // nothing is above the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        dbLikePlan p = dbPlanLike(c.pattern, c.escape);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.low, c.low);
        EXPECT_EQ(p.hasHigh, c.high != nullptr);
        if (c.high) {
            EXPECT_EQ(p.high, c.high);
        }
        EXPECT_EQ(p.filter, c.filter);
    }
}

// A prefix ending in byte 255 must still find texts with more bytes 255
// behind it (a bound of the prefix plus three bytes 255 would lose them).
TEST_F(IndexTest, PrefixRangeFindsEveryTextThatStartsWithThePrefix) {
    const std::vector<std::string> inRange = {"ab\xff", "ab\xff\x01", "ab\xff\xff\xff\xff",
                                              "ab\xff\xff\xff\xff\x01", "ab\xff\xff\xff\xff\xff\xff"};
    const std::vector<std::string> outside = {"ab", "ab\xfe\xff", "ac", "b", "a"};
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t tree = dbTtree::create(db);
    std::set<oid_t> expected;
    for (const std::string& k : inRange) {
        oid_t id = addKeyRow(db, table, k);
        expected.insert(id);
        dbTtree::insert(db, tree, id, fields.text);
    }
    for (const std::string& k : outside) dbTtree::insert(db, tree, addKeyRow(db, table, k), fields.text);

    dbLikePlan p = dbPlanLike("ab\xff%");
    ASSERT_EQ(p.kind, dbLikePlan::Range);
    dbIndexKey low = dbIndexKey::text(p.low), high = dbIndexKey::text(p.high);
    Collect got;
    dbTtree::find(db, tree, fields.text, {&low, true}, {p.hasHigh ? &high : nullptr, false}, got.sink());
    EXPECT_EQ(std::set<oid_t>(got.ids.begin(), got.ids.end()), expected);
    db.commit();
}

}  // namespace
