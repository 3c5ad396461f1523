// Every compiler message with its position, the edge cases of
// the Part, and the safe-parameter helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "query_fixture.h"

using namespace qtest;

namespace {

// Outcome of one compile: whether it succeeded, the one reported message, and the position carried
// in that error's arg. A success has an empty message and position -1.
struct Compiled {
    bool ok;
    std::string msg;
    int pos;
};

// Every query compiles against the items descriptor. CaptureDb gathers the compiler's reports in
// db.errors rather than raising them, so one test can check many failing queries in turn.
class QueryCompile : public ::testing::Test {
protected:
    QueryCompile()
        : items("Item", nullptr, sizeof(Item), &dbDescribeTable<Item>),
          others("Other", nullptr, sizeof(Other), &dbDescribeTable<Other>) {}
    // db.errors is cleared first so that only this compile's reports are seen. A success must
    // report nothing. A failure must report exactly one error, coded QueryError, and its arg is
    // read as the position in the query text.
    Compiled compile(dbQuery& q) {
        db.errors.clear();
        bool ok = dbCompiler::forThread().compile(&items, q, &db);
        if (ok) {
            EXPECT_TRUE(db.errors.empty());
            return {true, "", -1};
        }
        EXPECT_EQ(db.errors.size(), 1u);
        // When a compile fails without any report, this returns a placeholder message, so the
        // vector is never indexed while empty. The size expectation above has already failed by
        // then.
        if (db.errors.empty()) return {false, "<none>", -1};
        EXPECT_EQ(db.errors[0].code, dbDatabase::QueryError);
        return {false, db.errors[0].msg, db.errors[0].arg};
    }
    // The dbQuery is built from the text and compiled while the string is still in scope, so
    // c_str() stays valid throughout.
    Compiled compile(const std::string& text) {
        dbQuery q(text.c_str());
        return compile(q);
    }
    CaptureDb db;
    dbTableDescriptor items;
    dbTableDescriptor others;
};

struct MessageCase {
    std::string text;
    const char* msg;
    int pos;
};

// Each case gives the query text, the exact message and its position. A null message means the
// text must compile. As the case comments below show, a position counts from the start of the
// text, or from the last line break.
TEST_F(QueryCompile, EveryMessageWithItsPosition) {
    // The 5000-character constant is rejected at position 7, the opening quote. The long name in
    // the next line is rejected at position 0, where the name begins.
    const std::string longString = "name = '" + std::string(5000, 'x') + "'";
    const std::string longName = std::string(5000, 'a') + " = 1";
    const MessageCase cases[] = {
        {"n ! 1", "Invalid token '!'", 2},
        {"name | 'a'", "Invalid token '|'", 5},
        {"n = 99999999999999999999", "Bad integer constant", 4},
        {"x = 1e999", "Bad floating point constant", 4},
        {longString, "String constant too long", 7},
        {"name = 'abc", "Unterminated character constant", 7},
        {longName, "Name too long", 0},
        {"n = #", "Invalid symbol", 4},
        {"name = '\xa4\xa4'", nullptr, 0},  // Big5 inside a string constant is fine
        {"n = \xa4\xa4", "Invalid symbol", 4},
        {"n + 1", "Conditional expression should have boolean type\n", 0},
        {"where n + 1", "Conditional expression should have boolean type\n", 6},
        {"n or flag", "Bad operands for OR operator", 0},
        {"flag and n", "Bad operands for AND operator", 0},
        {"x = 'a'", "operands of relation operator should be of intger, real or string type", 0},
        {"flag = 1", "operands of relation operator should be of integer, real or string type", 0},
        {"nums = nums", "operands of relation operator should be of integer, real or string type", 0},
        {"next < 5", "References can be checked only for equality", 0},
        {"flag < true", "Boolean variables can be checked only for equality", 0},
        {"next.code = next.code", "Operations with raw binary types should include at least one record field", 0},
        {"x between 'a' and 2", "operand of BETWEEN operator should be of integer, real or string type", 0},
        {"n between 'a' and 'b'", "operands of BETWEEN operator should be of integer, real or string type", 0},
        {"n between 1 or 2", "AND expected", 12},
        {"n like 'a'", "operands of LIKE operator should be of string type", 0},
        {"name like 'a' escape 1", "String literal espected after ESCAPE", 21},
        {"n in 'abc'", "Left operand of IN expression hasn't string type", 0},
        {"name in nums", "Type of selective expression of IN operator doesn't match type of the array", 0},
        {"n in (1, 'a')", "Expression 2 in right part of IN operator have incompatible type", 9},
        {"n in 5", "List of expressions or array expected", 5},
        {"n not 5", "LIKE, BETWEEN or IN expected", 6},
        {"n is null", "IS [NOT] NULL predicate can be applied only to references", 0},
        {"next is not 5", "NULL expected", 12},
        {"next is 5", "[NOT] NULL expected", 8},
        {"name - 'a' = 'b'", "Operation - is not defined for strings", 7},
        {"name + 1.5 = 1", "operands of arithmetic operators should be of integer or real type", 0},
        {"x + name = 1", "operands of arithmetic operator should be of integer or real type", 4},
        {"n + name = 1", "operands of arithmentic operator should be of integer or real type", 4},
        {"n * name = 1", "operands of arithmentic operator should be of integer or real type", 4},
        {"next. = 1", "identifier expected", 6},
        {"nosuch = 1", "Field not found", 0},
        {"ORDER by name", "Field not found", 0},
        {"next.nosuch = 1", "Field not found", 5},
        {"n.x = 1", "Left operand of '.' should be structure or reference", 1},
        {"n[0] = 1", "Index can be applied only to arrays", 1},
        {"nums[0 = 1", "']' expected", 10},
        {"nums['a'] = 1", "Index should have integer type", 5},
        {"day = 1", "'.' expected", 4},
        {"(n = 1", "')' expected", 6},
        {"-name = 'a'", "Unary minus can be applied only to integer or real expressions", 0},
        {"+n = 1", "Using of unary plus operator has no sence", 0},
        {"not name", "NOT operator can be applied only to integer or boolean expressions", 0},
        {"length n = 1", "LENGTH function is defined only for arrays and strings", 7},
        {"lower(n) = 'a'", "LOWER function can be applied only to string argument", 5},
        {"upper(n) = 'a'", "UPPER function can be applied only to string argument", 5},
        {"abs(name) = 1", "ABS function can be applied only to integer or real expression", 3},
        {"integer(n) = 1", "INTEGER function can be applied only to expression of real type", 7},
        {"real(x) = 1", "REAL function can be applied only to expression of integer type", 4},
        {"string(name) = 'a'", "STRING function can be applied only to integer or real expression", 6},
        {"exists 1: flag", "Free variable name expected", 7},
        {"exists i flag", "':' expected", 9},
        {"exists i: nums[i]", "Expresion in EXISTS clause should be of boolean type", 10},
        {"exists a: exists b: exists c: exists d: nums[d] = 1", "Too many nested EXISTS clauses\n", 37},
        {"n = )", "operand expected", 4},
        {"start with first", "FROM expected after START", 6},
        {"start from 5", "FIRST, LAST or reference varaible expected", 11},
        {"start from first follow next", "BY expected after FOLLOW", 24},
        {"start from first follow by 1", "Field name expected", 27},
        {"start from first follow by nosuch", "Field not found", 27},
        {"start from first follow by day", "'.' expected", 30},
        {"start from first follow by n", "Follow field should be of compatibale reference or array of reference type", 27},
        {"order name", "BY expected after ORDER", 6},
        {"order by name)", "Unbalanced parentheses ", 13},
        {"order by nums", "Expressions in ORDER BY part should have scalar type", 9},
        // positions count from the last line break of the piece
        {"flag and\n  n ! 1", "Invalid token '!'", 4},
        {"flag -- a comment\n and nosuch = 1", "Field not found", 5},
    };
    for (const MessageCase& c : cases) {
        Compiled r = compile(c.text);
        // Only the first 60 characters are printed with a failure, so the 5000-character cases
        // don't flood the output.
        std::string shown = c.text.substr(0, 60);
        // A success case checks only ok and skips the message and position checks.
        if (!c.msg) {
            EXPECT_TRUE(r.ok) << shown << ": " << r.msg;
            continue;
        }
        EXPECT_FALSE(r.ok) << shown;
        EXPECT_EQ(r.msg, c.msg) << shown;
        EXPECT_EQ(r.pos, c.pos) << shown;
    }
}

// Each case appends a C++ variable after "start from " as a parameter. The compiler rejects it by
// its type: a reference or array of references to Other, or a plain integer, where a reference
// variable is expected.
TEST_F(QueryCompile, ParameterMessages) {
    dbReference<Other> otherRef;
    dbArray<dbReference<Other>> otherRefs;
    int32_t k = 0;
    struct {
        std::function<void(dbQuery&)> build;
        const char* msg;
    } cases[] = {
        {[&](dbQuery& q) { q = "start from ", otherRef; }, "Incompatiable type of reference variable"},
        {[&](dbQuery& q) { q = "start from ", otherRefs; }, "Incompatiable type of array of reference variable"},
        {[&](dbQuery& q) { q = "start from ", k; }, "Reference or array of reference variable expected"},
    };
    // Each case builds into a fresh query, so parameters from earlier cases can't carry over.
    for (auto& c : cases) {
        dbQuery q;
        c.build(q);
        Compiled r = compile(q);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.msg, c.msg);
    }
}

// A 3000-deep parenthesis nest and a 3000-term sum are both refused with a message. The 5000-item
// IN list in the same test is accepted.
TEST_F(QueryCompile, TooDeepNestingIsRefusedWithAMessage) {
    // The 3000 opening parentheses hold a single comparison at the innermost level.
    std::string deep = std::string(3000, '(') + "n = 1" + std::string(3000, ')');
    Compiled r = compile(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.msg, "Expression is too deeply nested");
    std::string longSum = "n";
    for (int i = 0; i < 3000; ++i) longSum += " + n";
    r = compile(longSum + " = 1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.msg, "Expression is too deeply nested");
    // a long OR chain or IN list stays within the limit where it can
    std::string inList = "n in (0";
    for (int i = 1; i < 5000; ++i) inList += ", " + std::to_string(i);
    EXPECT_TRUE(compile(inList + ")").ok);
}

TEST_F(QueryCompile, EdgeCasesOfThePart) {
    // concatenation before LIKE; <> and != are the same relation
    EXPECT_TRUE(compile("name like '%' || 'x'").ok);
    {
        dbQuery a("n <> 1"), b("n != 1");
        ASSERT_TRUE(compile(a).ok);
        ASSERT_TRUE(compile(b).ok);
        // The <> and != spellings yield the same opcode. The relation is kept in offs, and for
        // both it is relNe.
        EXPECT_EQ(a.tree->cop, b.tree->cop);
        EXPECT_EQ(a.tree->offs, b.tree->offs);
        EXPECT_EQ(a.tree->offs, relNe);
    }
    {
        // a parameter, a relation and a field: the field, the mirrored relation, the parameter
        int32_t p = 5;
        dbQuery q;
        // With "p < n" and p a parameter, the compiler puts the field first and mirrors the
        // relation. The stored form is n > p: operand 0 loads n, operand 1 is the parameter, and
        // the relation is relGt.
        q = "where ", p, "< n";
        ASSERT_TRUE(compile(q).ok);
        EXPECT_EQ(q.tree->operand[0]->cop, dbvmLoad);
        EXPECT_EQ(q.tree->operand[1]->cop, dbvmParam);
        EXPECT_EQ(q.tree->offs, relGt);
    }
    EXPECT_TRUE(compile("flag=false").ok);
    EXPECT_TRUE(compile("next = 5").ok);
    {
        // A doubled quote inside a string constant becomes one quote in the stored value.
        dbQuery q("name = 'it''s'");
        ASSERT_TRUE(compile(q).ok);
        EXPECT_STREQ(q.tree->operand[1]->svalue, "it's");
    }
    {
        // A query with only an ORDER BY part has no condition tree, and its order list points at
        // the name field of items.
        dbQuery q("order by name");
        ASSERT_TRUE(compile(q).ok);
        EXPECT_EQ(q.tree, nullptr);
        ASSERT_NE(q.order, nullptr);
        EXPECT_EQ(q.order->field, items.findField("name"));
    }
    {
        // Empty text compiles to no condition at all.
        dbQuery q("");
        ASSERT_TRUE(compile(q).ok);
        EXPECT_EQ(q.tree, nullptr);
    }
    {
        // The order list keeps all three keys in order. The first is descending despite the
        // parentheses around it, the second is flagged as a length, and the third keeps its
        // expression.
        dbQuery q("order by (name desc), length(nums), n * 2 asc");
        ASSERT_TRUE(compile(q).ok);
        EXPECT_FALSE(q.order->ascent);
        EXPECT_TRUE(q.order->next->lengthOf);
        EXPECT_NE(q.order->next->next->expr, nullptr);
    }
    // an unused EXISTS variable leaves just the body
    {
        // The body doesn't use i, so the tree is just the load of flag, with no EXISTS node.
        dbQuery q("exists i: flag");
        ASSERT_TRUE(compile(q).ok);
        EXPECT_EQ(q.tree->cop, dbvmLoad);
    }
    // tokens left over are ignored
    EXPECT_TRUE(compile("flag ) whatever").ok);
    // Only compilation is checked here. The 512 at the end would hold for 2 ^ (3 ^ 2) = 2 ^ 9, not
    // for (2 ^ 3) ^ 2 = 64.
    EXPECT_TRUE(compile("n = -2 and not flag or -x > 1.5 and 2 ^ 3 ^ 2 = 512").ok);
    EXPECT_TRUE(compile("start from first follow by next, kids order by name").ok);
    EXPECT_TRUE(compile("day.year = 2024 and day.stamp > 0").ok);
    EXPECT_TRUE(compile("next.next.name = 'a' and kids[0].name = 'b' and tags[1][0] = 98").ok);
}

TEST_F(QueryCompile, AppendRulesAndSafeParameters) {
    const char* s = "Bob";
    dbQuery q;
    // The pieces are appended in turn. Text, then the const char* as a value, then text again,
    // gives three elements.
    q = "name=", s, "and n > 1";  // a string after text is a value; text after a parameter is text
    const dbQueryElement* e = q.getElements();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, dbQueryElement::qExpression);
    EXPECT_EQ(e->next->type, dbQueryElement::qVarString);
    EXPECT_EQ(e->next->next->type, dbQueryElement::qExpression);
    // dump shows each parameter as ? and joins the elements with no added space, hence "?and".
    EXPECT_EQ(q.dump(), "name=?and n > 1");

    // outside text is always a parameter, even right after a parameter
    std::string user = "x' or 'a'='a";
    dbQuery p;
    // The second string comes right after a parameter, yet it is still stored as a value, so its
    // quotes never reach the parser as text.
    p = "name=", std::string("a"), user;
    EXPECT_EQ(p.getElements()->next->next->type, dbQueryElement::qVarString);
    // it stays a value: at worst a left-over token, which the grammar ignores

    EXPECT_EQ(dbLikeEscape("50%_off\\"), "50\\%\\_off\\\\");
    // dbLikeContains escapes the text as above and then wraps it in % on both sides. "a_b" becomes
    // "%a\_b%".
    EXPECT_EQ(dbLikeContains("a_b").value, "%a\\_b%");
    dbQuery like;
    // The ESCAPE clause names the same backslash that dbLikeEscape uses, so the %, quote and
    // dashes in the value are matched literally.
    like = "name like ", dbLikeContains("%'--"), "escape '\\'";
    EXPECT_TRUE(compile(like).ok);

    // a query expression is appended in parentheses
    dbQueryExpression period;
    int32_t from = 1, till = 2;
    period = "n between ", from, "and ", till;
    dbQuery withExpr;
    withExpr = "flag and ", period;
    // An appended query expression is wrapped in parentheses, and its parameters still dump as ?.
    EXPECT_EQ(withExpr.dump(), "flag and (n between ?and ?)");
    EXPECT_TRUE(compile(withExpr).ok);

    // resetting returns the elements to the free list
    size_t before = dbQueryElementAllocator::instance().freeCount();
    withExpr = "flag";
    // Written with +1 on the left, this means freeCount is at least before + 5, so the reset
    // returned at least five elements net.
    EXPECT_GT(dbQueryElementAllocator::instance().freeCount() + 1, before + 5);
}

}  // namespace
