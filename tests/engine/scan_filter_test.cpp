// A scan tests simple integer and reference conditions on the stored bytes
// (dbScanFilter); it must select exactly what the evaluator selects. The
// same condition followed by "and true" is left to the evaluator.
#include <random>

#include "evaluate.h"
#include "query_fixture.h"

using namespace qtest;

namespace {

TEST_F(QueryDbTest, ConditionsTestedOnStoredBytesSelectLikeTheEvaluator) {
    std::mt19937 rng(3);
    std::vector<dbReference<Item>> refs;
    for (int i = 0; i < 300; ++i) {
        Item it;
        std::string name = "r" + std::to_string(i);
        it.name = name.c_str();
        it.n = static_cast<int32_t>(rng() % 41) - 20;
        if (i == 7) it.n = INT32_MIN;
        if (i == 8) it.n = INT32_MAX;
        it.day.stamp = static_cast<int32_t>(rng() % 5000);
        if (!refs.empty() && rng() % 3) it.next = refs[rng() % refs.size()];
        refs.push_back(dbReference<Item>(db.insertRecord(items, &it)));
    }
    db.commit();
    dbReference<Item> someone = refs[5];
    int32_t low = -3, high = 4;
    int64_t wide = -5000000000LL, least = INT64_MIN, most = INT64_MAX;
    struct Case {
        std::string text;
        bool fast;  // what the scan tests on the bytes; the rest goes to the evaluator
    };
    auto query = [&](const std::string& text, dbQuery& q) {
        // Parameters in the texts: $R is `someone`, $L/$H the range, $W a
        // wide value, $M and $X the least and the greatest 64-bit values.
        q = "";
        size_t at = 0;
        std::string rest = text;
        while ((at = rest.find('$')) != std::string::npos) {
            q.addText(rest.substr(0, at).c_str());
            char p = rest[at + 1];
            if (p == 'R') q, someone;
            if (p == 'L') q, low;
            if (p == 'H') q, high;
            if (p == 'W') q, wide;
            if (p == 'M') q, least;
            if (p == 'X') q, most;
            rest = rest.substr(at + 2);
        }
        q.addText(rest.c_str());
    };
    const Case cases[] = {
        {"n = 3", true},
        {"n <> 3", true},
        {"n < -2", true},
        {"-2 > n", true},
        {"n <= 0 and n >= -1", true},
        {"n > 2147483646", true},
        {"n < -2147483647", true},
        {"n between $L and $H", true},
        {"n between 5 and -5", true},
        {"n > $W", true},
        {"n < $M", true},
        {"n > $X", true},
        {"n >= $M and n <= $X", true},
        {"n <> $X", true},
        {"next = $R", true},
        {"next <> $R and n > 0", true},
        {"next = null", true},
        {"day.stamp between 1000 and 1999 and n >= $L", true},
        {"n = 3 or n = 4", false},
        {"n + 1 = 4", false},
        {"day.stamp = n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.fast ? " (on the bytes)" : " (evaluated)"));
        dbQuery fast, slow;
        query(c.text, fast);
        query("(" + c.text + ") and true", slow);
        uint64_t before = dbRecordsEvaluated;
        std::vector<std::string> got = names(fast);
        EXPECT_EQ(dbRecordsEvaluated - before, 300u);  // every record tested once either way
        EXPECT_EQ(got, names(slow));
    }
    db.commit();
}

}  // namespace
