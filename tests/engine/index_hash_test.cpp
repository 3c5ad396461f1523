// The hash index: sizing and geometry, equal keys, numeric keys, refusals
// and the check.
#include <algorithm>

#include "index_fixture.h"

namespace {

// A copy of the table header, read before later changes, so the test can compare values across
// steps.
dbHashTable headerOf(dbDatabase& db, oid_t id) { return *reinterpret_cast<const dbHashTable*>(db.getObject(id)); }

// The ids are sorted so the comparison does not depend on the order of the chain.
std::vector<oid_t> found(dbDatabase& db, oid_t hash, const dbFieldDescriptor& field, const dbIndexKey& key) {
    Collect c;
    EXPECT_TRUE(dbHashTable::find(db, hash, field, key, c.sink()));
    std::sort(c.ids.begin(), c.ids.end());
    return c.ids;
}

TEST(HashIndexCode, SizeForRowCountAndHashCode) {
    struct {
        size_t rows;
        offs_t size;
    } sizes[] = {{0, 16383}, {16382, 16383}, {16383, 32767}, {32766, 32767}, {32767, 65535}, {100000, 131071}};
    for (auto& s : sizes) EXPECT_EQ(dbHashTable::sizeFor(s.rows), s.size) << s.rows;
    // The code is h = h * 31 + byte: 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354.
    EXPECT_EQ(dbHashTable::hashCode("abc", 3), 96354u);
    EXPECT_EQ(dbHashTable::hashCode("\xa4\x40", 2), 0xa4u * 31 + 0x40);  // bytes are unsigned
    EXPECT_EQ(dbHashTable::hashCode("", 0), 0u);
    // Forty bytes overflow 32 bits; the expected value is computed in uint32_t so that it wraps
    // the same way.
    std::string longKey(40, 'z');  // wraps at 32 bits
    uint32_t h = 0;
    for (char c : longKey) h = h * 31 + static_cast<unsigned char>(c);
    EXPECT_EQ(dbHashTable::hashCode(longKey.data(), longKey.size()), h);
}

TEST_F(IndexTest, NewTableHasZeroedConsecutiveBucketPages) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    // 20000 rows give 32767 buckets, and they are held on 32 pages with consecutive ids from
    // `h.page`.
    oid_t hash = dbHashTable::create(db, 20000);
    dbHashTable h = headerOf(db, hash);
    EXPECT_EQ(h.size, 32767u);
    EXPECT_EQ(h.used, 0u);
    for (oid_t p = h.page; p < h.page + 32; p++) {
        ASSERT_EQ(dbEntryKind(db.getPos(p)), dbPageObject) << p;
        const byte* page = db.getObject(p);
        EXPECT_TRUE(std::all_of(page, page + dbPageSize, [](byte b) { return b == 0; })) << p;
    }
    std::vector<oid_t> objects;
    dbHashTable::listObjects(db, hash, objects);
    // The 32 bucket pages plus the header object make the 33 objects.
    EXPECT_EQ(objects.size(), 33u);
    db.commit();
    EXPECT_EQ(committedIndexObjects(db), (std::map<int, int>{{dbPageObject, 32}, {dbHashTableObject, 1}}));
}

TEST_F(IndexTest, EqualTextKeysAreAllFoundAndUsedCountsBuckets) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t hash = dbHashTable::create(db, 0);
    std::map<std::string, std::vector<oid_t>> byKey;
    const char* keys[] = {"A123456", "\xa4\xa4\xa4\xe5", "", "A123457"};
    // Each of the four keys, among them the empty one and one with high bytes, goes into ten rows;
    // `used` counts non-empty buckets, so four are expected.
    for (int i = 0; i < 40; i++) {
        const char* k = keys[i % 4];
        oid_t id = addKeyRow(db, table, k, i);
        byKey[k].push_back(id);
        dbHashTable::insert(db, hash, id, fields.text);
    }
    db.commit();
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    EXPECT_EQ(headerOf(db, hash).used, 4u);
    for (auto& [k, ids] : byKey) EXPECT_EQ(found(db, hash, fields.text, dbIndexKey::text(k)), ids) << k;
    // A prefix of a stored key matches nothing.
    EXPECT_TRUE(found(db, hash, fields.text, dbIndexKey::text("A12345")).empty());

    // The sink's stop and the filter.
    std::vector<oid_t> two;
    // A sink that returns false stops the search, and `find` then returns false: it stops after
    // the second id.
    EXPECT_FALSE(dbHashTable::find(db, hash, fields.text, dbIndexKey::text(""), [&](oid_t id) {
        two.push_back(id);
        return two.size() < 2;
    }));
    EXPECT_EQ(two.size(), 2u);
    Collect even;
    // The rows with the empty key have i = 2, 6, …, 38; the filter keeps those below 20: 2, 6, 10,
    // 14 and 18, five in all.
    dbHashTable::find(db, hash, fields.text, dbIndexKey::text(""), even.sink(),
                      [&](oid_t id) { return rowNumber(db, id) % 4 == 2 && rowNumber(db, id) < 20; });
    EXPECT_EQ(even.ids.size(), 5u);

    // Emptying one key's bucket lowers `used`; the others stay.
    for (oid_t id : byKey[""]) dbHashTable::remove(db, hash, id, fields.text);
    EXPECT_EQ(headerOf(db, hash).used, 3u);
    EXPECT_TRUE(found(db, hash, fields.text, dbIndexKey::text("")).empty());
    EXPECT_EQ(found(db, hash, fields.text, dbIndexKey::text("A123457")), byKey["A123457"]);
    EXPECT_EQ(dbHashTable::check(db, hash, fields.text), std::vector<std::string>{});
    db.commit();
}

TEST_F(IndexTest, NumberKeysMatchByValue) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t hash = dbHashTable::create(db, 0);
    oid_t three = addKeyRow(db, table, "", 3);
    oid_t minus = addKeyRow(db, table, "", -7);
    for (oid_t id : {three, minus}) dbHashTable::insert(db, hash, id, fields.number);
    struct {
        dbIndexKey key;
        std::vector<oid_t> ids;
    } cases[] = {
        {dbIndexKey::integer(3), {three}},
        {dbIndexKey::real(3.0), {three}},
        {dbIndexKey::real(3.5), {}},
        {dbIndexKey::integer(-7), {minus}},
        {dbIndexKey::integer(3 + (int64_t(1) << 32)), {}},  // would wrap to 3 in four bytes
    };
    for (auto& c : cases) EXPECT_EQ(found(db, hash, fields.number, c.key), c.ids);
    // A text key on a numeric field is refused with a message that names the field.
    try {
        dbHashTable::find(db, hash, fields.number, dbIndexKey::text("3"), [](oid_t) { return true; });
        ADD_FAILURE() << "no refusal";
    } catch (const dbException& e) {
        EXPECT_STREQ(e.getMsg(), "A numeric key is needed to search the index of number");
    }
    db.commit();
}

// Both rows have the same key and so the same bucket, but only `in` is in the chain; removing
// `out` throws and leaves `in` findable.
TEST_F(IndexTest, RemovingARecordNotInItsChainIsRefused) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t hash = dbHashTable::create(db, 0);
    oid_t in = addKeyRow(db, table, "same");
    oid_t out = addKeyRow(db, table, "same");
    dbHashTable::insert(db, hash, in, fields.text);
    try {
        dbHashTable::remove(db, hash, out, fields.text);
        ADD_FAILURE() << "no refusal";
    } catch (const dbException& e) {
        EXPECT_EQ(e.getErrCode(), 0);
    }
    EXPECT_EQ(found(db, hash, fields.text, dbIndexKey::text("same")), std::vector<oid_t>{in});
    EXPECT_EQ(dbHashTable::check(db, hash, fields.text), std::vector<std::string>{});
    db.commit();
}

TEST_F(IndexTest, HashCheckReportsDamage) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t hash = dbHashTable::create(db, 0);
    // Fifty distinct keys, so `check` expects a `used` of 50.
    for (int i = 0; i < 50; i++) dbHashTable::insert(db, hash, addKeyRow(db, table, std::to_string(i)), fields.text);
    ASSERT_EQ(dbHashTable::check(db, hash, fields.text), std::vector<std::string>{});

    // Raising `used` by one gives exactly one fault, and the message quotes the wrong count; the
    // value is then put back so the next check sees only the second fault.
    reinterpret_cast<dbHashTable*>(db.getForUpdate(hash))->used += 1;
    auto faults = dbHashTable::check(db, hash, fields.text);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("used is 51"), std::string::npos) << faults[0];
    reinterpret_cast<dbHashTable*>(db.getForUpdate(hash))->used -= 1;

    // An item whose record's key changed behind the index's back.
    std::vector<oid_t> objects;
    dbHashTable::listObjects(db, hash, objects);
    oid_t item = *std::find_if(objects.begin(), objects.end(),
                               [&](oid_t id) { return dbEntryKind(db.getPos(id)) == dbHashTableItemObject; });
    oid_t record = reinterpret_cast<const dbHashTableItem*>(db.getObject(item))->record;
    // The record's text changes while its item stays in the index, so the stored hash code no
    // longer matches the key; the rollback undoes the damage before TearDown's check.
    rewriteKeyRow(db, record, "changed");
    faults = dbHashTable::check(db, hash, fields.text);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("stores code"), std::string::npos) << faults[0];
    db.rollback();
}

}  // namespace
