// Both indexes against a model: a long random run of inserts, removes and
// updates with commits and rollbacks, and the objects left behind after
// emptying, clearing, dropping and rolling back.
#include <algorithm>
#include <random>

#include "index_fixture.h"

namespace {

// Keys with many equal ones: short ASCII texts, Big5 characters (bytes of
// 0x80 and above), the empty text, single high bytes and mixtures.
std::string randomKey(std::mt19937& rnd) {
    // Each alphabet holds only four or five values, so equal keys turn up often. A key of case 0,
    // for example, is one or two characters drawn from five, giving at most 30 distinct texts.
    static const char ascii[] = "aAbB0";
    static const unsigned char lead[] = {0xa4, 0xa5, 0xb1, 0xf9};
    static const unsigned char trail[] = {0x40, 0x7e, 0xa1, 0xfe};
    auto big5 = [&] {
        return std::string{static_cast<char>(lead[rnd() % 4]), static_cast<char>(trail[rnd() % 4])};
    };
    std::string k;
    // Cases 0, 1 and 2 each get one fifth of the keys. The default takes the values 3 and 4, so
    // two fifths are mixtures such as "a" plus a Big5 pair plus "1".
    switch (rnd() % 5) {
    case 0:
        for (int n = 1 + rnd() % 2; n > 0; n--) k += ascii[rnd() % 5];
        return k;
    case 1:
        for (int n = 1 + rnd() % 2; n > 0; n--) k += big5();
        return k;
    case 2: {
        // These keys sit at the ends of byte order: the empty text comes first and runs of 0xff
        // come last.
        static const char* odd[] = {"", "\x80", "\xff", "\xff\xff"};
        return odd[rnd() % 4];
    }
    default:
        return std::string(1, ascii[rnd() % 5]) + big5() + std::to_string(rnd() % 3);
    }
}

// A T-tree and a hash table index the same text field. `live` is the model: the id and key of
// every row that both indexes should hold. Every change goes through the three helpers below, so
// the model and the indexes move together.
class IndexModel : public IndexTest {
protected:
    using Live = std::vector<std::pair<oid_t, std::string>>;

    // The row is written before either index is told of it, so the key is in place when the index
    // insert runs.
    void insertRecord(const std::string& key) {
        oid_t id = addKeyRow(db, table, key);
        dbTtree::insert(db, tree, id, fields.text);
        dbHashTable::insert(db, hash, id, fields.text);
        live.emplace_back(id, key);
    }
    void removeRecord(size_t i) {
        // Both index entries go while the row still holds its key, and the row is freed last.
        // `erase` keeps the order of `live`, and the key-ordered removal run in the test depends
        // on that.
        oid_t id = live[i].first;
        dbTtree::remove(db, tree, id, fields.text);
        dbHashTable::remove(db, hash, id, fields.text);
        db.freeRow(table, id);
        live.erase(live.begin() + static_cast<ptrdiff_t>(i));
    }
    // What the record module does for an update of the indexed field.
    void updateRecord(size_t i, const std::string& key) {
        // The entries are removed under the old key, the row is rewritten, and then the row is
        // filed again under the new key.
        oid_t id = live[i].first;
        dbTtree::remove(db, tree, id, fields.text);
        dbHashTable::remove(db, hash, id, fields.text);
        rewriteKeyRow(db, id, key);
        dbTtree::insert(db, tree, id, fields.text);
        dbHashTable::insert(db, hash, id, fields.text);
        live[i].second = key;
    }

    // Invariants of both indexes, and searches against a scan of the model.
    void verify(std::mt19937& rnd, int queries) {
        // The `check` calls return a list of faults, so an empty list means sound. The walk counts
        // every tree entry, which catches a lost or doubled id.
        db.beginTransaction(dbDatabase::dbSharedLock);
        ASSERT_EQ(dbTtree::check(db, tree, fields.text), std::vector<std::string>{});
        ASSERT_EQ(dbHashTable::check(db, hash, fields.text), std::vector<std::string>{});
        size_t walkedCount = 0;
        dbTtree::walk(db, tree, false, [&](oid_t) { return ++walkedCount, true; });
        ASSERT_EQ(walkedCount, live.size());
        for (int q = 0; q < queries; q++) {
            std::string lo = randomKey(rnd), hi = randomKey(rnd);
            // Bounds are swapped into order four times in five, so some queries have `hi` below
            // `lo` and select nothing unless a bound is absent. Each bound is absent one time in
            // five and inclusive half the time.
            if (rnd() % 5 != 0 && hi < lo) std::swap(lo, hi);
            bool hasLow = rnd() % 5 != 0, hasHigh = rnd() % 5 != 0;
            bool lowIn = rnd() % 2, highIn = rnd() % 2;
            std::vector<oid_t> expected;
            // The model is scanned with `std::string` comparison. It compares bytes as unsigned
            // char, so "\xff" sorts above "a", as in the indexes.
            for (auto& [id, k] : live) {
                if (hasLow && (k < lo || (k == lo && !lowIn))) continue;
                if (hasHigh && (k > hi || (k == hi && !highIn))) continue;
                expected.push_back(id);
            }
            std::sort(expected.begin(), expected.end());
            dbIndexKey lowKey = dbIndexKey::text(lo), highKey = dbIndexKey::text(hi);
            std::vector<oid_t> got;
            std::string previous;
            bool ordered = true;
            dbTtree::find(db, tree, fields.text, {hasLow ? &lowKey : nullptr, lowIn},
                          {hasHigh ? &highKey : nullptr, highIn}, [&](oid_t id) {
                              std::string k = rowText(db, id);
                              if (!got.empty() && k < previous) ordered = false;
                              previous = k;
                              got.push_back(id);
                              return true;
                          });
            ASSERT_TRUE(ordered);
            // Collecting the ids gives what the search delivers, in its order.
            std::vector<oid_t> collected;
            // `collect` hands over runs of ids. Joined in order, they must equal exactly what
            // `find` delivered.
            dbTtree::collect(db, tree, fields.text, {hasLow ? &lowKey : nullptr, lowIn},
                             {hasHigh ? &highKey : nullptr, highIn},
                             [&](const oid_t* run, size_t n) { collected.insert(collected.end(), run, run + n); });
            ASSERT_EQ(collected, got);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected) << "range " << hasLow << lowIn << " " << hasHigh << highIn;

            // An equality lookup of `lo` in the hash table must return every live row with that
            // key. It returns none when no row has it.
            std::vector<oid_t> equal;
            for (auto& [id, k] : live)
                if (k == lo) equal.push_back(id);
            std::sort(equal.begin(), equal.end());
            Collect hashed;
            dbHashTable::find(db, hash, fields.text, lowKey, hashed.sink());
            std::sort(hashed.ids.begin(), hashed.ids.end());
            ASSERT_EQ(hashed.ids, equal);
        }
        db.commit();
    }

    void createIndexes() {
        // The indexes are committed empty, so later rollbacks return to them rather than to
        // nothing.
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        tree = dbTtree::create(db);
        hash = dbHashTable::create(db, 0);
        db.commit();
    }

    // The committed index objects are exactly those the two indexes reach.
    void expectNoLeftovers() {
        // The committed objects of index kinds must be exactly those the two indexes reach. A
        // handle of 0 means a dropped index and lists nothing.
        std::set<oid_t> committed = committedIndexObjectIds(db);
        db.beginTransaction(dbDatabase::dbSharedLock);
        std::vector<oid_t> reached;
        if (tree) dbTtree::listObjects(db, tree, reached);
        if (hash) dbHashTable::listObjects(db, hash, reached);
        db.commit();
        EXPECT_EQ(committed, std::set<oid_t>(reached.begin(), reached.end()));
        EXPECT_EQ(faultsBesidesLeaks(db), std::vector<std::string>{});
    }

    Live live;
    // 0 means no index, and `expectNoLeftovers` relies on that.
    oid_t tree = 0, hash = 0;
};

TEST_F(IndexModel, RandomChangesWithCommitsAndRollbacksAgreeWithAScan) {
    // A fixed seed makes every run repeat the same operations.
    std::mt19937 rnd(20240611);
    createIndexes();
    Live committed;
    int operations = 0, commits = 0, rollbacks = 0;
    while (operations < 100000) {
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        int block = 100 + rnd() % 900;
        for (int i = 0; i < block; i++) {
            unsigned r = rnd() % 1000;
            // Below 4000 rows, 480 in 1000 operations insert, 300 remove and 200 update. Above
            // 4000, 280 insert, 300 remove and 400 update, so the table settles near that size.
            // Values 0 to 11 start insert runs and 12 to 19 start removal runs.
            unsigned insertShare = live.size() < 4000 ? 500 : 300;
            if (r < 12) {
                // A run of ascending or descending keys from one point:
                // what makes the tree rotate (single and double).
                std::string base = randomKey(rnd);
                int length = 1 + rnd() % 300;
                bool up = rnd() % 2;
                for (int j = 0; j < length; j++, operations++) {
                    char n[8];
                    // Ascending runs give base0000, base0001 and so on, and descending runs give
                    // base9999, base9998 and so on. A run is at most 300 long, so the suffix stays
                    // four digits.
                    snprintf(n, sizeof n, "%04d", up ? j : 9999 - j);
                    insertRecord(base + n);
                }
            } else if (r < 20 && !live.empty()) {
                // A run of neighbouring keys removed in key order.
                std::sort(live.begin(), live.end(), [](auto& a, auto& b) { return a.second < b.second; });
                size_t at = rnd() % live.size();
                // The run is clipped to the rows from `at` to the end.
                size_t length = std::min<size_t>(1 + rnd() % 300, live.size() - at);
                for (size_t j = 0; j < length; j++, operations++) removeRecord(at);
            } else if (live.empty() || r < insertShare) {
                insertRecord(randomKey(rnd));
                operations++;
            } else if (r < insertShare + 300) {
                removeRecord(rnd() % live.size());
                operations++;
            } else {
                updateRecord(rnd() % live.size(), randomKey(rnd));
                operations++;
            }
        }
        // About one block in six is rolled back, and the model returns to its last committed copy.
        if (rnd() % 6 == 0) {
            db.rollback();
            live = committed;
            rollbacks++;
        } else {
            db.commit();
            committed = live;
            commits++;
        }
        verify(rnd, 15);
        // A failed ASSERT inside `verify` only leaves `verify`, so the test stops here.
        if (HasFatalFailure()) return;
        if ((commits + rollbacks) % 16 == 0) {
            // A full database check runs every 16th transaction.
            ASSERT_EQ(faultsBesidesLeaks(db), std::vector<std::string>{});
        }
    }
    // These counts show that both the commit path and the rollback path ran.
    EXPECT_GT(rollbacks, 3);
    EXPECT_GT(commits, 30);
    expectNoLeftovers();
}

TEST_F(IndexModel, NothingIsLeftAfterEmptyingClearingDroppingOrRollingBack) {
    std::mt19937 rnd(5);
    createIndexes();
    auto fill = [&](int n) {
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        for (int i = 0; i < n; i++) insertRecord(randomKey(rnd));
        db.commit();
    };
    // These are the object counts by kind that `committedIndexObjects` reports for the two indexes
    // when they hold nothing.
    const std::map<int, int> emptyIndexes = {{dbPageObject, 16}, {dbTtreeObject, 1}, {dbHashTableObject, 1}};

    // Removing every record leaves the two empty indexes.
    fill(3000);
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    while (!live.empty()) removeRecord(rnd() % live.size());
    db.commit();
    EXPECT_EQ(committedIndexObjects(db), emptyIndexes);
    expectNoLeftovers();

    // A rolled-back emptying and drop leaves the full indexes as they were.
    fill(2000);
    // The ids of the full indexes are taken before the doomed transaction so they can be compared
    // after the rollback.
    std::set<oid_t> full = committedIndexObjectIds(db);
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    Live kept = live;
    while (!live.empty()) removeRecord(rnd() % live.size());
    dbTtree::drop(db, tree);
    dbHashTable::drop(db, hash);
    // The rollback undoes the removals and both drops, and the model is restored from `kept`.
    db.rollback();
    live = kept;
    EXPECT_EQ(committedIndexObjectIds(db), full);
    verify(rnd, 20);
    expectNoLeftovers();

    // Clear frees nodes and items and keeps the indexes.
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    dbTtree::clear(db, tree);
    dbHashTable::clear(db, hash);
    db.commit();
    EXPECT_EQ(committedIndexObjects(db), emptyIndexes);
    expectNoLeftovers();
    db.beginTransaction(dbDatabase::dbSharedLock);
    // After `clear`, the hash table's `used` count must be back to 0.
    EXPECT_EQ(reinterpret_cast<const dbHashTable*>(db.getObject(hash))->used, 0u);
    db.commit();
    live.clear();
    verify(rnd, 5);  // the cleared indexes work again
    fill(500);
    verify(rnd, 20);

    // Drop, in the transaction that filled them further.
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    for (int i = 0; i < 500; i++) insertRecord(randomKey(rnd));
    dbTtree::drop(db, tree);
    dbHashTable::drop(db, hash);
    db.commit();
    // The handles are zeroed, so `expectNoLeftovers` lists no reached objects and must find none
    // committed.
    tree = hash = 0;
    EXPECT_EQ(committedIndexObjects(db), (std::map<int, int>{}));
    expectNoLeftovers();

    // Indexes made and filled in a transaction that is rolled back.
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    // Indexes created and filled inside a transaction that rolls back must leave no committed
    // object.
    tree = dbTtree::create(db);
    hash = dbHashTable::create(db, 40000);
    for (int i = 0; i < 2000; i++) insertRecord(randomKey(rnd));
    db.rollback();
    tree = hash = 0;
    EXPECT_EQ(committedIndexObjects(db), (std::map<int, int>{}));
    expectNoLeftovers();
}

}  // namespace
