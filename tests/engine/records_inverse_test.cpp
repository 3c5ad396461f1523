// Inverse references: owners and owned records kept in step, cascade
// delete, moving a record between owners, growth of an inverse array, and
// fetched records that stay readable when the mapping moves.
#include <gtest/gtest.h>

#include <string>

#include "records_fixture.h"

namespace {

// Declared ahead so Place can hold references to Income before Income is defined.
struct Income;

// The owning side: the tests below show that setting an Income's place adds it to that Place's
// incomes, and that removing a Place removes the incomes it lists.
struct Place {
    const char* name = nullptr;
    dbArray<dbReference<Income>> incomes;
    TYPE_DESCRIPTOR((FIELD(name), OWNER(incomes, place)));
};

// The owned side: place names the owner whose incomes array lists this record, and 0 means no
// owner.
struct Income {
    float amount = 0;
    dbReference<Place> place;
    TYPE_DESCRIPTOR((FIELD(amount), RELATION(place, incomes)));
};

// Many-to-many: a tag owns its items, an item may carry several tags.
struct Item;
// Removing a tag removes an item only when that tag was the item's last one, as the many-to-many
// test below shows.
struct Tag {
    int32_t no = 0;
    dbArray<dbReference<Item>> items;
    TYPE_DESCRIPTOR((FIELD(no), OWNER(items, tags)));
};
struct Item {
    int32_t no = 0;
    dbArray<dbReference<Tag>> tags;
    TYPE_DESCRIPTOR((FIELD(no), RELATION(tags, items)));
};

// Filler rows that make the file grow.
struct Blob {
    const char* text = nullptr;
    TYPE_DESCRIPTOR((FIELD(text)));
};

// Each test opens the database file in SetUp and closes it in TearDown, whatever transaction is
// still open at that point.
class RecordsInverse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.open("records", path.c_str())); }
    void TearDown() override { db.close(); }

    // Inserts a place with an empty incomes array and returns its id.
    oid_t addPlace(const char* name) {
        Place p;
        p.name = name;
        return db.insertRecord(&places, &p);
    }
    // A place of 0 inserts an unowned income. Any other id must name a live place, or the insert
    // throws NullReferenceError, as tested below.
    oid_t addIncome(oid_t place, float amount = 1) {
        Income i;
        i.amount = amount;
        i.place = place;
        return db.insertRecord(&incomes, &i);
    }
    // Reads the owner array from the stored row, so the ids come back in array order, which is the
    // order the incomes were added.
    std::vector<oid_t> incomesOf(oid_t place) {
        Place p;
        places.fetchRecord(&p, rowBytes(db, place));
        std::vector<oid_t> ids;
        for (size_t i = 0; i < p.incomes.length(); ++i) ids.push_back(p.incomes[i].getOid());
        return ids;
    }
    oid_t placeOf(oid_t income) {
        Income i;
        incomes.fetchRecord(&i, rowBytes(db, income));
        return i.place.getOid();
    }
    std::string path = testPath("inverse.mem");
    // db is declared before the descriptors that take &db, so it is constructed first. The
    // descriptors are attached before open runs in SetUp.
    dbDatabase db;
    dbTableDescriptor places{"Place", &db, sizeof(Place), &dbDescribeTable<Place>};
    dbTableDescriptor incomes{"Income", &db, sizeof(Income), &dbDescribeTable<Income>};
    dbTableDescriptor tags{"Tag", &db, sizeof(Tag), &dbDescribeTable<Tag>};
    dbTableDescriptor items{"Item", &db, sizeof(Item), &dbDescribeTable<Item>};
    dbTableDescriptor blobs{"Blob", &db, sizeof(Blob), &dbDescribeTable<Blob>};
};

TEST_F(RecordsInverse, RemovingAnOwnerRemovesWhatItOwns) {
    oid_t p = addPlace("site");
    oid_t i1 = addIncome(p, 10);
    oid_t i2 = addIncome(p, 20);
    // An unowned income, which must survive the owner's removal.
    oid_t loose = addIncome(0, 30);
    EXPECT_EQ(incomesOf(p), (std::vector<oid_t>{i1, i2}));
    db.commit();

    db.removeRecord(&places, p);
    db.commit();
    // tableRows needs a lock, and the commit above ended the previous transaction, so a shared one
    // is opened for the checks.
    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_FALSE(db.isValidId(i1));
    EXPECT_FALSE(db.isValidId(i2));
    EXPECT_EQ(tableRows(db, incomes), std::vector<oid_t>{loose});
    EXPECT_TRUE(tableRows(db, places).empty());
}

TEST_F(RecordsInverse, RemovingOwnedRecordLeavesTheOwnerArray) {
    oid_t p = addPlace("site");
    oid_t i1 = addIncome(p), i2 = addIncome(p), i3 = addIncome(p);
    db.removeRecord(&incomes, i2);
    // Removing an owned record also drops it from its owner's array.
    EXPECT_EQ(incomesOf(p), (std::vector<oid_t>{i1, i3}));
    // dropping an element from the owner's array removes the owned record
    Place place;
    places.fetchRecord(&place, rowBytes(db, p));
    dbArray<dbReference<Income>> kept;
    // After i2 is gone the array is {i1, i3}, so keeping element 1 keeps i3 and drops i1.
    kept.append(place.incomes[1]);
    place.incomes = kept;
    db.updateRecord(p, &places, &place);
    EXPECT_FALSE(db.isValidId(i1));
    EXPECT_EQ(incomesOf(p), std::vector<oid_t>{i3});
    db.commit();
}

TEST_F(RecordsInverse, RecordOwnedTwiceSurvivesTheFirstOwner) {
    // many-to-many: the item goes only with its last tag
    Item item;
    item.no = 1;
    oid_t x = db.insertRecord(&items, &item);
    Tag tag;
    tag.items.append(dbReference<Item>(x));
    tag.no = 1;
    // The same tag object is inserted twice with the same items array, so both tags own x and x's
    // tags array holds a and b.
    oid_t a = db.insertRecord(&tags, &tag);
    tag.no = 2;
    oid_t b = db.insertRecord(&tags, &tag);
    Item fetched;
    items.fetchRecord(&fetched, rowBytes(db, x));
    ASSERT_EQ(fetched.tags.length(), 2u);
    db.commit();

    // x survives losing tag a and keeps only b. Removing b, its last tag, removes x.
    db.removeRecord(&tags, a);
    ASSERT_TRUE(db.isValidId(x));
    items.fetchRecord(&fetched, rowBytes(db, x));
    ASSERT_EQ(fetched.tags.length(), 1u);
    EXPECT_EQ(fetched.tags[0].getOid(), b);
    db.removeRecord(&tags, b);
    EXPECT_FALSE(db.isValidId(x));
    db.commit();

    // one-to-many: an income listed by a second place names that place and
    // is not removed with the first
    oid_t p1 = addPlace("one"), p2 = addPlace("two");
    oid_t i = addIncome(p1);
    Place second;
    places.fetchRecord(&second, rowBytes(db, p2));
    // Listing i in p2's array takes it from p1: its place becomes p2, so removing p1 leaves it
    // alive.
    second.incomes.append(dbReference<Income>(i));
    db.updateRecord(p2, &places, &second);
    EXPECT_EQ(placeOf(i), p2);
    db.removeRecord(&places, p1);
    ASSERT_TRUE(db.isValidId(i));
    EXPECT_EQ(incomesOf(p2), std::vector<oid_t>{i});
    db.commit();
}

// A relation to a record that is gone is refused before anything is written.
TEST_F(RecordsInverse, ReferenceToARemovedRecordIsRefusedWhole) {
    oid_t p = addPlace("gone");
    oid_t keep = addPlace("kept");
    oid_t i = addIncome(keep);
    db.removeRecord(&places, p);
    db.commit();
    try {
        // p was removed and committed, so an income naming it is refused with NullReferenceError.
        addIncome(p);
        FAIL() << "no exception";
    } catch (const dbException& e) {
        EXPECT_EQ(e.getErrCode(), dbDatabase::NullReferenceError);
    }
    Income moved;
    incomes.fetchRecord(&moved, rowBytes(db, i));
    moved.place = p;
    // The same check applies to updates. Afterwards the row list, the income's place and keep's
    // array are unchanged.
    EXPECT_THROW(db.updateRecord(i, &incomes, &moved), dbException);
    EXPECT_EQ(tableRows(db, incomes), std::vector<oid_t>{i});
    EXPECT_EQ(placeOf(i), keep);
    EXPECT_EQ(incomesOf(keep), std::vector<oid_t>{i});
    db.commit();
}

TEST_F(RecordsInverse, MovingARecordBetweenOwnersUpdatesBothArrays) {
    oid_t p1 = addPlace("one"), p2 = addPlace("two");
    oid_t a = addIncome(p1), b = addIncome(p1), c = addIncome(p2);
    db.commit();

    Income moved;
    incomes.fetchRecord(&moved, rowBytes(db, a));
    moved.place = p2;
    moved.amount = 99;
    // Changing place moves the income: it leaves p1's array and is appended at the end of p2's,
    // after c.
    db.updateRecord(a, &incomes, &moved);
    db.commit();

    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_EQ(incomesOf(p1), std::vector<oid_t>{b});
    EXPECT_EQ(incomesOf(p2), (std::vector<oid_t>{c, a}));
    EXPECT_EQ(placeOf(a), p2);
    Income check;
    incomes.fetchRecord(&check, rowBytes(db, a));
    EXPECT_EQ(check.amount, 99);
}

TEST_F(RecordsInverse, AppendedInverseArrayGetsRoomForTwiceItsElements) {
    // Place "P": name pair at 12, array pair at 20, fixed part 28, the name
    // 2 bytes, so the other parts take 32 bytes aligned.
    oid_t p = addPlace("P");
    db.commit();
    std::vector<size_t> sizes;
    std::vector<oid_t> added;
    std::vector<bool> sameSpace;
    offs_t pos = 0;
    // The row grows to 32 plus room for twice the element count. One income gives 32 + 2*4 = 40,
    // the third gives 32 + 6*4 = 56, and the seventh gives 32 + 14*4 = 88.
    for (int n = 1; n <= 7; ++n) {
        added.push_back(addIncome(p));
        sizes.push_back(db.getRow(p)->size);
        // pos starts at 0, so the first comparison is false regardless. Later ones are true only
        // when the row stayed where it was.
        sameSpace.push_back(db.getPos(p) == pos);
        pos = db.getPos(p);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{40, 40, 56, 56, 56, 56, 88}));
    // appends that fit happen in place
    EXPECT_EQ(sameSpace, (std::vector<bool>{false, true, false, true, true, true, false}));
    EXPECT_EQ(incomesOf(p), added);
    db.commit();
}

TEST_F(RecordsInverse, FetchedRecordReadsTheSameAfterTheFileMoves) {
    oid_t p = addPlace("a site whose name lives in the mapped file");
    oid_t i = addIncome(p);
    db.commit();

    db.beginTransaction(dbDatabase::dbExclusiveLock);
    // The holder links itself into the thread's cursor list when it fetches, so it is fetched
    // inside this transaction.
    HeldRecord<Place> held(db, places);
    held.fetch(p);
    const char* before = held.record.name;
    ASSERT_GE(before, db.getBase());
    // The array is not owned, so it points into the mapping, and only the holder's address fixup
    // keeps it readable.
    ASSERT_FALSE(held.record.incomes.isOwned());

    std::string big(60000, 'x');
    Blob blob;
    blob.text = big.c_str();
    // Inserts 60000-byte rows until the holder is told the mapping moved, giving up after 400.
    for (int n = 0; n < 400 && held.moves == 0; ++n) db.insertRecord(&blobs, &blob);
    ASSERT_GT(held.moves, 0) << "the mapping never moved";
    EXPECT_STREQ(held.record.name, "a site whose name lives in the mapped file");
    EXPECT_GE(held.record.name, db.getBase());
    EXPECT_LT(held.record.name, db.getBase() + db.getMappedSize());
    ASSERT_EQ(held.record.incomes.length(), 1u);
    EXPECT_EQ(held.record.incomes[0].getOid(), i);

    // a change to the held record reaches the holder
    addIncome(p);
    // Adding an income rewrites p's array, so the holder records (p, false) and refetches, now
    // seeing two incomes.
    EXPECT_EQ(held.changes.back(), std::make_pair(p, false));
    EXPECT_EQ(held.record.incomes.length(), 2u);
    db.commit();
    EXPECT_FALSE(held.isLinked()) << "ending the transaction resets the holder";
}

}  // namespace
