// Evaluation of every operator and function against known records, with
// the runtime errors and their codes.
#include <gtest/gtest.h>

#include "query_fixture.h"

using namespace qtest;

namespace {

using Names = std::vector<std::string>;

// Fixture that stores five Item records with fixed field values, so that each query case can list
// the exact names it must select.
class QueryEvaluate : public QueryDbTest {
protected:
    // B goes in first because a.next and c.kids need its oid, and a goes in before c for the same
    // reason. Queries without ORDER BY are expected to return Bob, abc, xabcabc, the Big5 name and
    // then E, which is this insertion order.
    void SetUp() override {
        QueryDbTest::SetUp();
        Item a, b, c, d, e;
        // Day::year adds stamp / 1000 to 2000, so stamp 23000 is year 2023, and the stamps 24001
        // and 24500 used below are both year 2024.
        b.name = "Bob"; b.n = 2; b.x = -2.0; b.day.stamp = 23000;
        idB = db.insertRecord(items, &b);  // row order: B first
        a.name = "abc"; a.n = 1; a.x = 1.5; a.flag = true; a.next = idB; a.day.stamp = 24001;
        a.nums = {1, 2, 3};
        a.tags = {"red", "blue"};
        idA = db.insertRecord(items, &a);
        c.name = "xabcabc"; c.n = 3; c.next = idA; c.nums = {5}; c.tags = {"blue"}; c.day.stamp = 24500;
        c.kids = {dbReference<Item>(idA), dbReference<Item>(idB)};
        idC = db.insertRecord(items, &c);
        // d and e leave next null and nums, tags and kids empty, so they fail the "next is not
        // null" cases and length(nums) is 0 for them.
        d.name = "\xa4\xa4\xa4\xe5"; d.n = 10; d.x = 100; d.flag = true;  // 中文 in Big5
        db.insertRecord(items, &d);
        // e's name holds %, _ and a backslash, which the ESCAPE cases match literally; n = -5
        // gives the bitwise and the abs cases a negative operand.
        e.name = "a%b_c\\d"; e.n = -5; e.x = 0.25;
        db.insertRecord(items, &e);
        // The records are committed before any query runs.
        db.commit();
    }
    // Record ids kept so that the parameter tests can build references to a and b.
    oid_t idA = 0, idB = 0, idC = 0;
    // Holds the same bytes as d.name and serves as its expected name.
    const std::string chinese = "\xa4\xa4\xa4\xe5";
};

TEST_F(QueryEvaluate, OperatorsAndFunctions) {
    const std::string E = "a%b_c\\d";
    struct Case {
        const char* query;
        Names expected;
    } cases[] = {
        {"n = 2", {"Bob"}},
        {"n <> 2", {"abc", "xabcabc", chinese, E}},
        {"n != 2", {"abc", "xabcabc", chinese, E}},
        {"n < 2", {"abc", E}},
        {"n <= 2", {"Bob", "abc", E}},
        {"n > 2", {"xabcabc", chinese}},
        {"n >= 3", {"xabcabc", chinese}},
        {"x > 1", {"abc", chinese}},
        {"x between 0 and 2", {"abc", "xabcabc", E}},
        {"n between 1 and 3", {"Bob", "abc", "xabcabc"}},
        {"n not between 1 and 3", {chinese, E}},
        {"name between 'a' and 'b'", {"abc", E}},
        {"flag", {"abc", chinese}},
        {"flag = false", {"Bob", "xabcabc", E}},
        {"not flag", {"Bob", "xabcabc", E}},
        {"n + 1 = 3", {"Bob"}},
        {"n - 1 = 0", {"abc"}},
        {"n * 2 = 6", {"xabcabc"}},
        {"n / 2 = 1", {"Bob", "xabcabc"}},
        {"n ^ 2 = 9", {"xabcabc"}},
        {"2 ^ n = 4", {"Bob"}},
        {"x * 2 = 3.0", {"abc"}},
        {"x / 2 = 0.75", {"abc"}},
        {"x ^ 2 = 2.25", {"abc"}},
        {"x > 0 and x ^ 0.5 = 0.5", {E}},
        {"-n = -1", {"abc"}},
        {"abs(n) = 5", {E}},
        {"abs(x) = 2", {"Bob"}},
        {"integer(x) = -2", {"Bob"}},
        {"integer(x) = 1", {"abc"}},
        {"real(n) = 2.0", {"Bob"}},
        {"string(n) = '10'", {chinese}},
        {"string(x) = '1.500000'", {"abc"}},
        {"length(name) = 3", {"Bob", "abc"}},
        {"length(nums) = 3", {"abc"}},
        {"upper(name) = 'BOB'", {"Bob"}},
        {"lower(name) = 'bob'", {"Bob"}},
        {"name || 'x' = 'Bobx'", {"Bob"}},
        {"name + 'x' = 'abcx'", {"abc"}},
        {"name[0] = 66", {"Bob"}},
        {"length(nums) > 1 and nums[1] = 2", {"abc"}},
        {"length(tags) > 0 and tags[0][0] = 98", {"xabcabc"}},
        {"(n and 2) = 2", {"Bob", "xabcabc", chinese, E}},  // -5 has bit 1 set
        {"(n or 4) = 5", {"abc"}},
        {"(not n) = -2", {"abc"}},
        {"n = 1 or n = 3 and flag = false", {"abc", "xabcabc"}},
        // LIKE, without and with ESCAPE
        {"name like '%a_c'", {"abc", "xabcabc"}},
        {"name like 'a'", {}},
        {"name like '%'", {"Bob", "abc", "xabcabc", chinese, E}},
        {"name like 'A%'", {}},
        {"name like '%' || 'c'", {"abc", "xabcabc"}},
        {"name not like '%c'", {"Bob", chinese, E}},
        {"name like 'a\\%b%' escape '\\'", {E}},
        {"name like 'a%b\\_%' escape '\\'", {E}},
        {"name like '%\\\\d' escape '\\'", {E}},
        {"name like 'a_b%' escape '\\'", {E}},
        // IN on strings, arrays and lists
        {"'bc' in name", {"abc", "xabcabc"}},
        {"2 in nums", {"abc"}},
        {"'blue' in tags", {"abc", "xabcabc"}},
        {"n in (1, 3, 10)", {"abc", "xabcabc", chinese}},
        {"name in ('Bob', 'abc')", {"Bob", "abc"}},
        {"x in (1.5, 100)", {"abc", chinese}},
        {"n not in (1, 2)", {"xabcabc", chinese, E}},
        // EXISTS
        {"exists i: (nums[i] = 5)", {"xabcabc"}},
        {"exists i: (tags[i] = 'red')", {"abc"}},
        {"exists j: (nums[j] = 5)", {"xabcabc"}},
        {"exists i: exists j: (nums[j] = 5)", {"xabcabc"}},
        {"exists i: exists j: (nums[i] = nums[j] + 1)", {"abc"}},
        {"exists i: exists j: (nums[i] + nums[j] = 6)", {"abc"}},
        {"exists i: (kids[i].name = 'Bob')", {"xabcabc"}},
        // references
        {"next is not null and next.name = 'Bob'", {"abc"}},
        {"next is not null and next.next is not null and next.next.name = 'Bob'", {"xabcabc"}},
        {"next is null", {"Bob", chinese, E}},
        {"next = first", {"abc"}},
        {"length(kids) = 2 and kids[1] = first", {"xabcabc"}},
        // date-like structure method
        {"day.year = 2024", {"abc", "xabcabc"}},
        {"day.year = 2023 and day.stamp = 23000", {"Bob"}},
        // byte order: B before a, Big5 after ASCII
        {"name < 'a'", {"Bob"}},
        {"name > 'z'", {chinese}},
        {"order by name", {"Bob", E, "abc", "xabcabc", chinese}},
        {"order by name desc", {chinese, "xabcabc", "abc", E, "Bob"}},
        {"flag = false order by n desc", {"xabcabc", "Bob", E}},
        {"order by length(nums), n", {E, "Bob", chinese, "xabcabc", "abc"}},
        {"order by x * -1", {chinese, "abc", E, "xabcabc", "Bob"}},
    };
    // Each case runs inside a try block, so a query that throws is reported with its text and the
    // remaining cases still run.
    for (const Case& c : cases) {
        try {
            // Setting QTRACE prints each query before it runs, so a crash can be tied to the last
            // query printed.
            if (getenv("QTRACE")) fprintf(stderr, "Q: %s\n", c.query);
            EXPECT_EQ(names(c.query), c.expected) << c.query;
        } catch (const dbException& e) {
            ADD_FAILURE() << c.query << ": " << e.what();
        }
    }
}

// Each parameter value picks one row: i1 = 2 selects Bob, i2 = 3 selects xabcabc, i4 = 10 selects
// the Big5 row, i8 = -5 selects E, r4 = 1.5 selects abc and r8 = -2.0 selects Bob.
TEST_F(QueryEvaluate, ParametersOfEveryKind) {
    bool b = true;
    int8_t i1 = 2;
    int16_t i2 = 3;
    int32_t i4 = 10;
    int64_t i8 = -5;
    float r4 = 1.5f;
    double r8 = -2.0;
    // The query binds &sv, the address of this pointer variable, not the characters it points to.
    const char* sv = "abc";
    dbReference<Item> ref(idB);
    // refs holds only a's id, so "next in refs" selects xabcabc, whose next is a.
    dbArray<dbReference<Item>> refs{dbReference<Item>(idA)};
    // For dbLikeContains("%b_"), the expected result needs % and _ to match literally, because
    // only E contains "%b_". The last case must select nothing, because the quoted text is one
    // value compared against the whole name.
    struct Case {
        std::function<void(dbQuery&)> build;
        Names expected;
    } cases[] = {
        {[&](dbQuery& q) { q = "flag = ", b; }, {"abc", chinese}},
        {[&](dbQuery& q) { q = "n = ", i1; }, {"Bob"}},
        {[&](dbQuery& q) { q = "n = ", i2; }, {"xabcabc"}},
        {[&](dbQuery& q) { q = "n = ", i4; }, {chinese}},
        {[&](dbQuery& q) { q = "n = ", i8; }, {"a%b_c\\d"}},
        {[&](dbQuery& q) { q = "x = ", r4; }, {"abc"}},
        {[&](dbQuery& q) { q = "x = ", r8; }, {"Bob"}},
        {[&](dbQuery& q) { q = "name = ", &sv; }, {"abc"}},
        {[&](dbQuery& q) { q = "name = ", "Bob"; }, {"Bob"}},
        {[&](dbQuery& q) { q = "next = ", ref; }, {"abc"}},
        {[&](dbQuery& q) { q = "where ", ref, "= next"; }, {"abc"}},
        {[&](dbQuery& q) { q = "next in ", refs; }, {"xabcabc"}},
        {[&](dbQuery& q) { q = "name like ", dbLikeContains("%b_"), "escape '\\'"; }, {"a%b_c\\d"}},
        {[&](dbQuery& q) { q = "name like ", dbLikeContains("bc"), "escape '\\'"; }, {"abc", "xabcabc"}},
        {[&](dbQuery& q) { q = "name = ", std::string("x' or 'a'='a"); }, {}},
    };
    for (auto& c : cases) {
        dbQuery q;
        c.build(q);
        // On failure, q.dump() shows the query as the parameters built it.
        EXPECT_EQ(names(q), c.expected) << q.dump();
    }
    // parameters are read when the query runs
    dbQuery q;
    // i4 is bound by reference, so changing it to 1 below moves the selection from the Big5 row to
    // abc without rebuilding q.
    q = "n = ", i4;
    EXPECT_EQ(names(q), Names{chinese});
    i4 = 1;
    EXPECT_EQ(names(q), Names{"abc"});
    sv = "Bob";
    dbQuery s;
    s = "name = ", &sv;
    EXPECT_EQ(names(s), Names{"Bob"});
}

// Two faults found by comparing random conditions with another engine: an
// ORDER BY key beginning with "(" lost what followed its ")", and an IN list
// with an integer constant on the left turned that shared constant into a
// real, breaking the comparisons already built.
TEST_F(QueryEvaluate, ParenthesisedOrderKeysAndMixedInLists) {
    const std::string E = "a%b_c\\d";
    // "5 in (5, 1.5)" holds for every row because the left side is a constant. In "n in (2, 1.5,
    // 10)", 1.5 equals no integer n, so only Bob and the Big5 row match.
    struct Case {
        const char* query;
        Names expected;
    } cases[] = {
        // n: Bob 2, abc 1, xabcabc 3, chinese 10, E -5
        {"order by (n) desc", {chinese, "xabcabc", "Bob", "abc", E}},
        {"order by (n + 0) * -1", {chinese, "xabcabc", "Bob", "abc", E}},
        {"order by (0) asc, n desc", {chinese, "xabcabc", "Bob", "abc", E}},
        {"order by (n desc)", {chinese, "xabcabc", "Bob", "abc", E}},
        {"order by (n)", {E, "abc", "Bob", "xabcabc", chinese}},
        {"5 in (5, 1.5)", {"Bob", "abc", "xabcabc", chinese, E}},
        {"1 in (n, x)", {"abc"}},
        {"2 in (x, n)", {"Bob"}},
        {"n in (2, 1.5, 10)", {"Bob", chinese}},
        {"1.5 in (n, x)", {"abc"}},
    };
    // These cases have no try block, so a throwing case ends the test at that point.
    for (const Case& c : cases) EXPECT_EQ(names(c.query), c.expected) << c.query;
}

// Each query compiles but fails while it is evaluated on some row. For abc, n - 1 is 0; on the
// first row x - x is 0; for Bob, n - 3 = -1 and x - 5 = -7 under a fractional power; Bob's next is
// null; Bob's nums is empty; "Bob" has only 3 bytes.
TEST_F(QueryEvaluate, RuntimeErrorsCarryTheirCodes) {
    struct Case {
        const char* query;
        int code;
        const char* msg;
    } cases[] = {
        {"n / (n - 1) = 0", dbDatabase::ArithmeticError, "Division by zero"},
        {"x / (x - x) > 0", dbDatabase::ArithmeticError, "Division by zero"},
        {"0 ^ (n - 3) = 1", dbDatabase::ArithmeticError, "Raise zero to negative power"},
        {"(x - 5) ^ 0.5 > 0", dbDatabase::ArithmeticError, "Power operator returns complex result"},
        {"next.n = 1", dbDatabase::NullReferenceError, ""},
        {"nums[5] = 1", dbDatabase::IndexOutOfRangeError, ""},
        {"name[10] = 1", dbDatabase::IndexOutOfRangeError, ""},
    };
    for (const Case& c : cases) {
        // The errors are cleared so that errors[0] is the one raised by this query.
        db.errors.clear();
        dbQuery q(c.query);
        dbCursor<Item> cur(items, &db);
        try {
            cur.select(q);
            // This line is reached only if select returns normally.
            ADD_FAILURE() << c.query << " did not throw";
        } catch (const dbException& e) {
            EXPECT_EQ(e.getErrCode(), c.code) << c.query;
            // CaptureDb records each error before the base handler runs, so the record is there
            // even though select threw.
            ASSERT_FALSE(db.errors.empty()) << c.query;
            EXPECT_EQ(db.errors[0].code, c.code) << c.query;
            EXPECT_EQ(db.errors[0].msg, c.msg) << c.query;
        }
        // After the throw, the cursor must not be left on a record.
        EXPECT_FALSE(cur.hasCurrent());
    }
    // the out-of-range index carries the index
    db.errors.clear();
    // Bob has no nums, so index 7 is out of range on the first row, and the handler's arg carries
    // 7.
    dbQuery q("nums[7] = 1");
    dbCursor<Item> cur(items, &db);
    EXPECT_THROW(cur.select(q), dbException);
    EXPECT_EQ(db.errors.back().arg, 7);
    // a query that does not compile selects nothing
    dbQuery bad("nosuch = 1");
    EXPECT_EQ(cur.select(bad), 0);
    EXPECT_FALSE(cur.hasCurrent());
}

}  // namespace
