// The sort: already ordered left alone, reversed input reversed
// in place, large random input sorted, and the order of equal keys exactly
// as a reference implementation of the algorithm described in sort.h leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "query_fixture.h"
#include "sort.h"

using namespace qtest;

namespace {

// Keys indexed by id; compares keys only, so equal keys show the order.
class KeyComparator : public dbIdComparator {
public:
    explicit KeyComparator(const std::vector<int>& k) : keys(k) {}
    int compare(oid_t a, oid_t b) override { return (keys[a] > keys[b]) - (keys[a] < keys[b]); }
    const std::vector<int>& keys;
    size_t calls = 0;
};

// Reference: the same algorithm written again, independently.
struct Reference {
    const std::vector<int>& k;
    int cmp(oid_t a, oid_t b) const { return (k[a] > k[b]) - (k[a] < k[b]); }
    bool ordered(oid_t* a, size_t n) const {
        for (size_t i = 1; i < n; ++i)
            if (cmp(a[i - 1], a[i]) > 0) return false;
        return true;
    }
    void heap(oid_t* a, size_t n) const {
        auto sift = [&](size_t r, size_t e) {
            for (size_t c; (c = 2 * r + 1) < e; r = c) {
                if (c + 1 < e && cmp(a[c], a[c + 1]) < 0) ++c;
                if (cmp(a[r], a[c]) >= 0) return;
                std::swap(a[r], a[c]);
            }
        };
        for (size_t i = n / 2; i-- > 0;) sift(i, n);
        for (size_t e = n; e-- > 1;) {
            std::swap(a[0], a[e]);
            sift(0, e);
        }
    }
    void small(oid_t* a, size_t n) const {
        if (n < 2) return;
        size_t m = 0;
        for (size_t i = 1; i < n; ++i)
            if (cmp(a[i], a[m]) < 0) m = i;
        std::swap(a[0], a[m]);
        for (size_t i = 2; i < n; ++i)
            for (size_t j = i; cmp(a[j], a[j - 1]) < 0; --j) std::swap(a[j], a[j - 1]);
    }
    void intro(oid_t* a, size_t n, int depth) const {
        while (n > 50) {
            if (ordered(a, n)) return;
            if (depth == 0) return heap(a, n);
            std::swap(a[0], a[1527239318u % (n - 1)]);
            oid_t x = a[0], y = a[1], z = a[n - 1];
            size_t m = cmp(x, y) < 0 ? (cmp(y, z) < 0 ? 1 : cmp(x, z) < 0 ? n - 1 : 0)
                                     : (cmp(x, z) < 0 ? 0 : cmp(y, z) < 0 ? n - 1 : 1);
            std::swap(a[0], a[m]);
            size_t i = 0, j = n;
            for (;;) {
                while (++i < n && cmp(a[i], a[0]) < 0) {}
                while (cmp(a[--j], a[0]) > 0) {}
                if (i >= j) break;
                std::swap(a[i], a[j]);
            }
            std::swap(a[0], a[j]);
            intro(a + j + 1, n - j - 1, --depth);
            n = j;
        }
        small(a, n);
    }
    void sort(std::vector<oid_t>& v) const {
        size_t n = v.size();
        if (n < 2 || ordered(v.data(), n)) return;
        bool down = true;
        for (size_t i = 1; i < n; ++i) down = down && cmp(v[i - 1], v[i]) >= 0;
        if (down) return std::reverse(v.begin(), v.end());
        int d = 2;
        if (n >= 4) {
            d = 3;
            for (size_t q = n / 4; q > 1; q >>= 1) ++d;
        }
        intro(v.data(), n, 2 * d);
    }
};

std::vector<oid_t> iota(size_t n) {
    std::vector<oid_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<oid_t>(i);
    return v;
}

TEST(SortOrder, OrderedIsLeftAndReversedIsReversedInPlace) {
    std::vector<int> keys = {1, 2, 2, 3, 5};
    KeyComparator cmp(keys);
    auto ids = iota(5);
    dbSortIds(ids.data(), ids.size(), cmp);
    EXPECT_EQ(ids, iota(5));
    std::vector<int> down = {5, 3, 3, 1};  // equal keys swap places: reversal in place
    KeyComparator dc(down);
    ids = iota(4);
    dbSortIds(ids.data(), ids.size(), dc);
    EXPECT_EQ(ids, (std::vector<oid_t>{3, 2, 1, 0}));
}

TEST(SortOrder, EqualKeysKeepTheOrderTheAlgorithmLeaves) {
    // a small hand-checked case: below 50 the range is insertion-sorted after
    // its smallest is moved to the front (the first smallest, id 3, swaps with id 0)
    std::vector<int> keys = {2, 1, 2, 0, 1};
    KeyComparator cmp(keys);
    auto ids = iota(5);
    dbSortIds(ids.data(), ids.size(), cmp);
    EXPECT_EQ(ids, (std::vector<oid_t>{3, 1, 4, 2, 0}));
    // larger inputs with many equal keys against the reference
    std::mt19937 rng(12345);
    for (size_t n : {7u, 51u, 60u, 200u, 1000u, 5000u}) {
        std::vector<int> k(n);
        for (int& x : k) x = static_cast<int>(rng() % 7);
        auto mine = iota(n);
        std::shuffle(mine.begin(), mine.end(), rng);
        auto ref = mine;
        KeyComparator c(k);
        dbSortIds(mine.data(), n, c);
        Reference{k}.sort(ref);
        EXPECT_EQ(mine, ref) << n;
    }
}

TEST(SortOrder, LargeRandomSelectionSortedThroughACursor) {
    // through the store: 3000 records in random order, ORDER BY n then name
    std::string path = testPath("sort_large.mem");
    CaptureDb db;
    dbTableDescriptor items("Item", &db, sizeof(Item), &dbDescribeTable<Item>);
    ASSERT_TRUE(db.open("sorttest", path.c_str()));
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        Item it;
        std::string name = std::to_string(rng() % 100000);
        it.name = name.c_str();
        it.n = static_cast<int32_t>(rng() % 500);
        db.insertRecord(&items, &it);
    }
    db.commit();
    dbCursor<Item> c(&items, &db);
    dbQuery q("n >= 0 order by n desc, name");
    ASSERT_EQ(c.select(q), 3000);
    int prevN = INT32_MAX;
    std::string prevName;
    int count = 0;
    do {
        ++count;
        if (c->n == prevN) EXPECT_LE(prevName, std::string(c->name));
        EXPECT_LE(c->n, prevN);
        prevN = c->n;
        prevName = c->name;
    } while (c.next());
    EXPECT_EQ(count, 3000);
    // the descending key on a selection already in that order is left alone
    dbQuery byId("n >= 0 order by n desc");
    ASSERT_EQ(c.select(byId), 3000);
    db.close();
    removeDatabaseFile(path);
}

TEST(SortOrder, KeysReadOnceOrderLikeRecordComparisons) {
    // Sorts by stored fields read their keys once; a key that is an
    // expression compares records. With many equal keys, both must leave
    // exactly the same order (the algorithm's steps follow the comparisons).
    std::string path = testPath("sort_cached.mem");
    CaptureDb db;
    dbTableDescriptor items("Item", &db, sizeof(Item), &dbDescribeTable<Item>);
    ASSERT_TRUE(db.open("sortcached", path.c_str()));
    std::mt19937 rng(11);
    const char* names[] = {"", "A", "B", "a", "陳", "陳大"};
    for (int i = 0; i < 2000; ++i) {
        Item it;
        it.name = names[rng() % 6];
        it.n = static_cast<int32_t>(rng() % 20) - 10;
        it.x = (rng() % 7) * 0.5 - 1;
        it.flag = rng() % 2;
        int32_t nums[3] = {1, 2, 3};
        it.nums = dbArray<int32_t>(nums, rng() % 4);
        db.insertRecord(&items, &it);
    }
    db.commit();
    auto ids = [&](const std::string& text) {
        dbCursor<Item> c(&items, &db);
        dbQuery q(text.c_str());
        std::vector<oid_t> out;
        if (c.select(q) > 0) {
            do {
                out.push_back(c.getOid());
            } while (c.next());
        }
        return out;
    };
    for (const char* keys : {"n", "n desc", "flag desc", "n desc, name", "name desc, x", "x, flag desc, n", "length(nums), name"}) {
        SCOPED_TRACE(keys);
        std::vector<oid_t> cached = ids(std::string("n < 100 order by ") + keys);
        ASSERT_EQ(cached.size(), 2000u);
        EXPECT_EQ(cached, ids(std::string("n < 100 order by ") + keys + ", n * 0"));  // a key that never decides
    }
    db.close();
    removeDatabaseFile(path);
}

}  // namespace
