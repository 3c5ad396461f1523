// Robustness: 100,000 generated and mutated query texts (BRAKMOOR_QUERY_FUZZ
// sets another number for a long run). Each compiles or
// reports exactly one message with a position; none crashes or hangs, and
// the element and node free lists keep recycling (no growth per query).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "query_fixture.h"

using namespace qtest;

namespace {

const char* tokens[] = {
    "name", "n", "x", "flag", "next", "nums", "tags", "kids", "day", "day.year", "day.stamp", "code", "(", ")",
    "[", "]", ".", ",", ":", "+", "-", "*", "/", "^", "=", "<>", "!=", "<", "<=", ">", ">=", "||", "!", "|",
    "and", "or", "not", "like", "escape", "between", "in", "is", "null", "exists", "i", "start", "from",
    "follow", "by", "order", "asc", "desc", "first", "last", "current", "length", "lower", "upper", "abs",
    "integer", "real", "string", "true", "false", "where", "0", "1", "42", "3.5", "1e10", "1e999",
    "99999999999999999999", "'a'", "'it''s'", "'%'", "'", "''", "--c\n", "\n", "#", "\xa4\xa4", "$x", "_",
};

std::string generate(std::mt19937& rng) {
    std::string s;
    int kind = rng() % 10;
    if (kind == 0) {  // deep nesting
        int depth = rng() % 3000;
        s = std::string(depth, '(') + "n = 1" + std::string(rng() % (depth + 1), ')');
    } else if (kind == 1) {  // huge constants and names
        s = "n = " + std::string(rng() % 6000, '9');
        if (rng() % 2) s = std::string(rng() % 6000, 'a') + " = 1";
        if (rng() % 3 == 0) s = "name = '" + std::string(rng() % 6000, 'q');
    } else {
        int n = rng() % 30;
        for (int i = 0; i < n; ++i) {
            s += tokens[rng() % (sizeof tokens / sizeof tokens[0])];
            if (rng() % 4) s += ' ';
        }
    }
    // mutations: cut, flip a byte, duplicate a part
    if (rng() % 3 == 0 && !s.empty()) s.resize(rng() % s.size());
    if (rng() % 4 == 0 && !s.empty()) s[rng() % s.size()] = static_cast<char>(rng() % 255 + 1);
    if (rng() % 8 == 0 && !s.empty()) s += s.substr(rng() % s.size());
    return s;
}

TEST(QueryFuzz, HundredThousandTextsCompileOrReport) {
    CaptureDb db;
    dbTableDescriptor items("Item", nullptr, sizeof(Item), &dbDescribeTable<Item>);
    std::mt19937 rng(20240601);
    int compiled = 0, refused = 0;
    int32_t param = 1;
    const char* env = getenv("BRAKMOOR_QUERY_FUZZ");
    const long count = env ? atol(env) : 100000;
    for (long i = 0; i < count; ++i) {
        std::string text = generate(rng);
        dbQuery q;
        q = text.c_str();
        if (i % 5 == 0) {  // parameters between pieces
            q, param, generate(rng).c_str();
        }
        db.errors.clear();
        bool ok = dbCompiler::forThread().compile(&items, q, &db);
        if (ok) {
            ++compiled;
            EXPECT_TRUE(db.errors.empty());
        } else {
            ++refused;
            ASSERT_EQ(db.errors.size(), 1u) << text.substr(0, 80);
            EXPECT_EQ(db.errors[0].code, dbDatabase::QueryError);
            EXPECT_FALSE(db.errors[0].msg.empty());
            EXPECT_GE(db.errors[0].arg, 0) << text.substr(0, 80);
            EXPECT_EQ(q.tree, nullptr);
            EXPECT_EQ(q.order, nullptr);
        }
    }
    EXPECT_GT(compiled, 100);
    EXPECT_GT(refused, 1000);
    printf("%ld query texts: %d compiled, %d refused with a message\n", count, compiled, refused);
    // the free lists recycle: a chain of 3 elements comes back
    size_t before = dbQueryElementAllocator::instance().freeCount();
    {
        dbQuery q;
        q = "n = ", param, "or flag";
    }
    EXPECT_EQ(dbQueryElementAllocator::instance().freeCount(), before);
}

}  // namespace
