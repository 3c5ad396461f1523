// Random inserts, updates and removes on an owner table and an owned table
// linked by an owner array and its inverse, checked after every commit
// against a plain in-memory model and by the consistency check; rollbacks
// bring the model back to its last committed state.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "check.h"
#include "records_fixture.h"

namespace {

// Declared ahead so Owner can hold references to Item.
struct Item;
// The motto follows the array, so appends to the array must repack it.
struct Owner {
    const char* name = nullptr;
    dbArray<dbReference<Item>> items;
    const char* motto = nullptr;
    TYPE_DESCRIPTOR((FIELD(name), OWNER(items, owner), FIELD(motto)));
};
struct Item {
    int32_t value = 0;
    const char* note = nullptr;
    dbReference<Owner> owner;
    TYPE_DESCRIPTOR((FIELD(value), FIELD(note), RELATION(owner, items)));
};

// Compared with the defaulted ==. A stored null name is kept here as an empty string, since
// fetching gives back "" for null text.
struct ModelOwner {
    std::string name;
    std::vector<oid_t> items;
    std::string motto;
    bool operator==(const ModelOwner&) const = default;
};
struct ModelItem {
    int32_t value;
    std::string note;
    oid_t owner;
    bool operator==(const ModelItem&) const = default;
};
// Maps keyed by id iterate in ascending order, which is what checkAgainstModel compares the sorted
// row ids against.
struct Model {
    std::map<oid_t, ModelOwner> owners;
    std::map<oid_t, ModelItem> items;

    // Erases the last occurrence: std::next(it).base() turns the reverse iterator into a forward
    // one at the same element. The ASSERT returns only from this function.
    void dropFromOwner(oid_t owner, oid_t item) {
        auto& v = owners.at(owner).items;
        auto it = std::find(v.rbegin(), v.rend(), item);
        ASSERT_NE(it, v.rend());
        v.erase(std::next(it).base());
    }
};

class RecordsModel : public ::testing::TestWithParam<unsigned> {
protected:
    // One time in ten the text is empty, one in ten it has 1500 to 4499 characters, otherwise 0 to
    // 39.
    std::string randomText() {
        int kind = pick(10);
        size_t len = kind == 0 ? 0 : kind == 1 ? 1500 + pick(3000) : pick(40);
        std::string s;
        for (size_t i = 0; i < len; ++i) s += static_cast<char>('a' + pick(26));
        return s;
    }
    // Uniform over [0, n-1]. n must be nonzero.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
    template <class M>
    oid_t anyKey(const M& m) {
        // m must not be empty.
        auto it = m.begin();
        std::advance(it, static_cast<long>(pick(m.size())));
        return it->first;
    }

    // Compares both tables inside a shared transaction, commits it, then runs the consistency
    // check over the whole file.
    void checkAgainstModel(dbDatabase& db, dbTableDescriptor& owners, dbTableDescriptor& items, const Model& m) {
        db.beginTransaction(dbDatabase::dbSharedLock);
        std::vector<oid_t> ownerRows = tableRows(db, owners);
        std::sort(ownerRows.begin(), ownerRows.end());
        std::vector<oid_t> expected;
        for (auto& [id, o] : m.owners) expected.push_back(id);
        ASSERT_EQ(ownerRows, expected);
        for (oid_t id : ownerRows) {
            Owner o;
            owners.fetchRecord(&o, rowBytes(db, id));
            // o.name can be turned into a std::string because null text comes back as an empty
            // string.
            ModelOwner got{o.name, {}, o.motto};
            for (size_t i = 0; i < o.items.length(); ++i) got.items.push_back(o.items[i].getOid());
            ASSERT_EQ(got, m.owners.at(id)) << "owner " << id;
        }
        std::vector<oid_t> itemRows = tableRows(db, items);
        std::sort(itemRows.begin(), itemRows.end());
        expected.clear();
        for (auto& [id, i] : m.items) expected.push_back(id);
        ASSERT_EQ(itemRows, expected);
        for (oid_t id : itemRows) {
            Item i;
            items.fetchRecord(&i, rowBytes(db, id));
            ASSERT_EQ((ModelItem{i.value, i.note, i.owner.getOid()}), m.items.at(id)) << "item " << id;
        }
        db.commit();
        std::vector<std::string> faults = checkDatabase(db);
        ASSERT_TRUE(faults.empty()) << faults.front();
    }

    // Seeded by the test parameter, so each seed replays the same changes.
    std::mt19937 rng{GetParam()};
};

TEST_P(RecordsModel, RandomChangesMatchAModel) {
    std::string path = testPath("model.mem");
    dbDatabase db;
    dbTableDescriptor owners("Owner", &db, sizeof(Owner), &dbDescribeTable<Owner>);
    dbTableDescriptor items("Item", &db, sizeof(Item), &dbDescribeTable<Item>);
    ASSERT_TRUE(db.open("records", path.c_str()));

    Model m, committed;
    int commits = 0, rollbacks = 0;
    // op ranges: 0-11 new owner, 12-39 new item, 40-59 change an item, 60-67 rename, 68-73 drop
    // from an array, 74-83 remove an item, 84-87 remove an owner, 88-96 commit, else rollback.
    // With no items, 40-59 falls to renaming and 74-83 to removing an owner. With no owners, a new
    // owner is always made, since later branches pick an owner.
    for (int step = 0; step < 4000; ++step) {
        size_t op = pick(100);
        if (op < 12 || m.owners.empty()) {  // new owner
            std::string name = randomText(), motto = randomText();
            Owner o;
            o.name = name.empty() && pick(2) ? nullptr : name.c_str();
            o.motto = motto.c_str();
            oid_t id = db.insertRecord(&owners, &o);
            ASSERT_EQ(m.owners.count(id), 0u);
            m.owners[id] = {name, {}, motto};
        } else if (op < 40) {  // new item, owned or not
            std::string note = randomText();
            Item i;
            i.value = static_cast<int32_t>(rng());
            i.note = note.c_str();
            // Four times in five the item gets an owner, appended at the end of that owner's
            // array.
            oid_t owner = pick(5) ? anyKey(m.owners) : 0;
            i.owner = owner;
            oid_t id = db.insertRecord(&items, &i);
            m.items[id] = {i.value, note, owner};
            if (owner) m.owners[owner].items.push_back(id);
        } else if (op < 60 && !m.items.empty()) {  // change an item, maybe its owner
            oid_t id = anyKey(m.items);
            Item i;
            items.fetchRecord(&i, rowBytes(db, id));
            ModelItem& mi = m.items[id];
            std::string note = pick(2) ? randomText() : mi.note;
            i.note = note.c_str();
            i.value += 1;
            // One time in three a new owner is chosen, with no owner a quarter of those times. The
            // pick may be the current owner, in which case neither array changes.
            oid_t owner = pick(3) == 0 ? (pick(4) ? anyKey(m.owners) : 0) : mi.owner;
            i.owner = owner;
            db.updateRecord(id, &items, &i);
            if (owner != mi.owner) {
                if (mi.owner) m.dropFromOwner(mi.owner, id);
                if (owner) m.owners[owner].items.push_back(id);
            }
            mi = {i.value, note, owner};
        } else if (op < 68) {  // rename an owner; its array goes back unchanged
            oid_t id = anyKey(m.owners);
            Owner o;
            owners.fetchRecord(&o, rowBytes(db, id));
            std::string name = randomText();
            o.name = name.c_str();
            db.updateRecord(id, &owners, &o);
            m.owners[id].name = name;
        } else if (op < 74) {  // an owner lets go of one item: it is removed
            oid_t id = anyKey(m.owners);
            auto& list = m.owners[id].items;
            // continue moves to the next step, which still counts toward the 4000.
            if (list.empty()) continue;
            size_t k = pick(list.size());
            Owner o;
            owners.fetchRecord(&o, rowBytes(db, id));
            dbArray<dbReference<Item>> kept;
            for (size_t i = 0; i < o.items.length(); ++i)
                if (i != k) kept.append(o.items[i]);
            o.items = kept;
            db.updateRecord(id, &owners, &o);
            // Dropping element k removes the item itself. The model list keeps the stored array's
            // order, so list[k] is that item.
            m.items.erase(list[k]);
            list.erase(list.begin() + static_cast<long>(k));
        } else if (op < 84 && !m.items.empty()) {  // remove an item
            oid_t id = anyKey(m.items);
            db.removeRecord(&items, id);
            // Removing an item also takes it out of its owner's array.
            if (m.items[id].owner) m.dropFromOwner(m.items[id].owner, id);
            m.items.erase(id);
        } else if (op < 88) {  // remove an owner and what it owns
            oid_t id = anyKey(m.owners);
            db.removeRecord(&owners, id);
            // The owner's removal takes every item it lists with it.
            for (oid_t item : m.owners[id].items) m.items.erase(item);
            m.owners.erase(id);
        } else if (op < 97) {
            db.commit();
            committed = m;
            ++commits;
            checkAgainstModel(db, owners, items, m);
            if (HasFatalFailure()) return;
        } else {
            db.rollback();
            // A rollback returns the file, and so the model, to the last committed state.
            m = committed;
            ++rollbacks;
            checkAgainstModel(db, owners, items, m);
            if (HasFatalFailure()) return;
        }
        if (HasFatalFailure()) return;
    }
    db.commit();
    checkAgainstModel(db, owners, items, m);
    EXPECT_GT(commits, 100);
    EXPECT_GT(rollbacks, 20);
    db.close();
}

// Two seeds, each running the whole sequence on its own file.
INSTANTIATE_TEST_SUITE_P(Seeds, RecordsModel, ::testing::Values(1u, 20260512u));

}  // namespace
