// Selects answered by indexes: which conditions use them (counted by the
// records a select evaluates), that they answer exactly what a scan does,
// that insert, update and remove keep them current, that the consistency
// check accounts for their objects, and that an index the schema gains is
// built when the database is opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "class.h"
#include "cursor.h"
#include "database.h"
#include "evaluate.h"
#include "query.h"
#include "test_util.h"
#include "ttree.h"

namespace {

struct Visit;

struct Person {
    const char* hkid = "";
    const char* name = "";
    int32_t n = 0;
    dbArray<dbReference<Visit>> visits;
    TYPE_DESCRIPTOR((KEY(hkid, INDEXED), FIELD(name), KEY(n, HASHED), RELATION(visits, person)));
};

struct Visit {
    dbReference<Person> person;
    int32_t day = 0;
    TYPE_DESCRIPTOR((RELATION(person, visits), FIELD(day)));
};

// A day as the program's date fields keep it: a structure whose stamp
// carries the index.
struct Day {
    int32_t stamp = 0;
    TYPE_DESCRIPTOR((KEY(stamp, HASHED | INDEXED)));
};

// Attendance as the program keeps it: indexed by date and by reference.
struct Shift {
    Day day;
    dbReference<Person> person;
    int32_t hours = 0;
    bool settled = false;
    TYPE_DESCRIPTOR((KEY(day, INDEXED), KEY(person, INDEXED), FIELD(hours), KEY(settled, INDEXED)));
};

// The same fields with no index: the scan a search must agree with.
struct PlainPerson {
    const char* hkid = "";
    const char* name = "";
    int32_t n = 0;
    TYPE_DESCRIPTOR((FIELD(hkid), FIELD(name), FIELD(n)));
};

// A table as a program with an index on hkid, and one without, wrote it.
struct Card {
    const char* hkid = "";
    int32_t n = 0;
    TYPE_DESCRIPTOR((KEY(hkid, INDEXED), FIELD(n)));
};
struct CardBeforeIndexes {
    const char* hkid = "";
    int32_t n = 0;
    TYPE_DESCRIPTOR((FIELD(hkid), FIELD(n)));
};

std::set<oid_t> committedIndexObjects(dbDatabase& db) {
    std::set<oid_t> ids;
    db.beginTransaction(dbDatabase::dbSharedLock);
    const dbHeader* h = db.getHeader();
    for (oid_t id = dbFirstUserId; id < h->root[h->curr].indexUsed; id++) {
        offs_t e = db.committedPos(id);
        if (!dbIsFreeEntry(e) && dbEntryKind(e) >= dbPageObject && dbEntryKind(e) <= dbHashTableItemObject)
            ids.insert(id);
    }
    db.commit();
    return ids;
}

class IndexSelect : public ::testing::Test {
protected:
    void SetUp() override {
        path = testPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".mem");
        name = "idxsel" + std::to_string(getpid());
    }
    void TearDown() override {
        if (db.isOpen()) {
            EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
            db.close();
        }
        unbind();
        removeDatabaseFile(path);
    }
    void bind(bool withIndexes = true) {
        persons = new dbTableDescriptor("Person", &db, sizeof(Person), &dbDescribeTable<Person>);
        if (withIndexes)
            cards = new dbTableDescriptor("Card", &db, sizeof(Card), &dbDescribeTable<Card>);
        else
            cards = new dbTableDescriptor("Card", &db, sizeof(CardBeforeIndexes),
                                          &dbDescribeTable<CardBeforeIndexes>);
        visits = new dbTableDescriptor("Visit", &db, sizeof(Visit), &dbDescribeTable<Visit>);
        shifts = new dbTableDescriptor("Shift", &db, sizeof(Shift), &dbDescribeTable<Shift>);
        plain = new dbTableDescriptor("PlainPerson", &db, sizeof(PlainPerson), &dbDescribeTable<PlainPerson>);
    }
    void unbind() {
        delete persons;
        delete visits;
        delete plain;
        delete cards;
        delete shifts;
        persons = visits = plain = cards = shifts = nullptr;
    }
    void open(bool withIndexes = true) {
        bind(withIndexes);
        ASSERT_TRUE(db.open(name.c_str(), path.c_str()));
    }
    void reopen(bool withIndexes = true) {
        db.close();
        unbind();
        open(withIndexes);
    }
    // Card and CardBeforeIndexes have one layout: either fills a Card.
    void addCard(const std::string& hkid, int32_t n) {
        Card c;
        c.hkid = hkid.c_str();
        c.n = n;
        db.insertRecord(cards, &c);
    }
    std::vector<std::string> cardsWhere(const char* text, uint64_t* evaluated = nullptr) {
        dbQuery q(text);
        return sorted(run<Card>(cards, q, evaluated));
    }

    // Inserts the person into both tables.
    oid_t add(const std::string& hkid, int32_t n = 0, const std::string& nm = "") {
        Person p;
        p.hkid = hkid.c_str();
        p.name = nm.c_str();
        p.n = n;
        PlainPerson q;
        q.hkid = hkid.c_str();
        q.name = nm.c_str();
        q.n = n;
        oid_t id = db.insertRecord(persons, &p);
        twin[id] = db.insertRecord(plain, &q);
        return id;
    }
    void change(oid_t id, const std::string& hkid, int32_t n) {
        dbCursor<Person> c(persons, &db, dbCursorForUpdate);
        ASSERT_TRUE(c.atId(id));
        std::string nm = c->name;
        c->hkid = hkid.c_str();
        c->n = n;
        c.update();
        PlainPerson q;
        q.hkid = hkid.c_str();
        q.name = nm.c_str();
        q.n = n;
        db.updateRecord(twin[id], plain, &q);
    }
    void remove(oid_t id) {
        db.removeRecord(persons, id);
        db.removeRecord(plain, twin[id]);
        twin.erase(id);
    }

    // "hkid n" of each selected person, in selection order, and the number
    // of records the select evaluated.
    template <class T>
    std::vector<std::string> run(dbTableDescriptor* table, dbQuery& q, uint64_t* evaluated = nullptr) {
        dbCursor<T> c(table, &db);
        uint64_t before = dbRecordsEvaluated;
        std::vector<std::string> out;
        if (c.select(q) > 0) {
            do {
                out.push_back(std::string(c->hkid) + " " + std::to_string(c->n));
            } while (c.next());
        }
        if (evaluated) *evaluated = dbRecordsEvaluated - before;
        return out;
    }
    std::vector<std::string> indexed(const std::string& text, uint64_t* evaluated = nullptr) {
        dbQuery q(text.c_str());
        return run<Person>(persons, q, evaluated);
    }
    std::vector<std::string> scanned(const std::string& text) {
        dbQuery q(text.c_str());
        return run<PlainPerson>(plain, q);
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    dbDatabase db;
    dbTableDescriptor* persons = nullptr;
    dbTableDescriptor* visits = nullptr;
    dbTableDescriptor* plain = nullptr;
    dbTableDescriptor* cards = nullptr;
    dbTableDescriptor* shifts = nullptr;
    std::string path, name;
    std::map<oid_t, oid_t> twin;  // Person id -> PlainPerson id
};

TEST_F(IndexSelect, WhichConditionsTheIndexesAnswer) {
    ASSERT_NO_FATAL_FAILURE(open());
    // 126 ascending keys fill a node (125 ids) and spill into a second.
    for (int i = 0; i < 126; i++) {
        char k[16];
        snprintf(k, sizeof k, "A%06d", i);
        add(k, i % 7);
    }
    add("A000050", 99);  // a duplicate key
    add("陳大文", 5);
    db.commit();
    const uint64_t all = 128;

    struct Case {
        const char* condition;
        size_t found;
        uint64_t maxEvaluated;  // what the select may evaluate
    };
    const Case cases[] = {
        {"hkid = 'A000050'", 2, 0},
        {"'A000050' = hkid", 2, 0},
        {"hkid = 'A999999'", 0, 0},
        {"hkid >= 'A000120'", 7, 0},  // six keys, then the Chinese one
        {"hkid < 'A000003'", 3, 0},
        {"hkid between 'A000010' and 'A000019'", 10, 0},
        {"hkid like 'A00012%'", 6, 0},
        {"hkid like 'A00012_'", 6, 6},  // a prefix range, then LIKE itself filters
        {"hkid like '陳%'", 1, 0},
        {"hkid like '%'", all, 0},
        {"hkid = 'A000001' or hkid = 'A000002' or hkid between 'A000001' and 'A000002'", 2, 0},
        {"hkid like 'A00000%' and n = 3", 1, 10},  // the rest of a conjunction filters what the index found
        {"n = 5", 18 + 1, 0},                        // hash table
        {"hkid like '%00005%'", 12, all},            // no literal prefix: a scan
        {"name = ''", all, all},                     // no index: a scan
        {"hkid <> 'A000001'", all - 1, all},         // not a range: a scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        uint64_t evaluated = 0;
        std::vector<std::string> got = indexed(c.condition, &evaluated);
        EXPECT_EQ(got.size(), c.found);
        EXPECT_EQ(sorted(got), sorted(scanned(c.condition)));
        EXPECT_LE(evaluated, c.maxEvaluated);
        if (c.maxEvaluated == all) {
            EXPECT_EQ(evaluated, all);
        }
    }

    // A bound parameter is a value too.
    std::string typed = "A000050";
    dbQuery q;
    q = "hkid =", typed;
    uint64_t evaluated = 1;
    EXPECT_EQ(run<Person>(persons, q, &evaluated).size(), 2u);
    EXPECT_EQ(evaluated, 0u);
    db.commit();
}

TEST_F(IndexSelect, OrderByTheIndexedKeyWalksTheIndex) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::mt19937 rnd(7);
    for (int i = 0; i < 500; i++) add("K" + std::to_string(rnd() % 300), i);
    db.commit();
    for (const char* text : {"order by hkid", "order by hkid desc", "n >= 100 order by hkid",
                             "hkid like 'K1%' order by hkid desc"}) {
        SCOPED_TRACE(text);
        uint64_t evaluated = 0;
        std::vector<std::string> got = indexed(text, &evaluated);
        std::vector<std::string> want = scanned(text);
        ASSERT_EQ(got.size(), want.size());
        // Equal keys may come in another order than the scan's sort leaves.
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_EQ(got[i].substr(0, got[i].find(' ')), want[i].substr(0, want[i].find(' ')));
        EXPECT_EQ(sorted(got), sorted(want));
        if (std::string(text) == "order by hkid") {
            EXPECT_EQ(evaluated, 0u);  // no scan, no sort
        }
    }
    db.commit();
}

TEST_F(IndexSelect, ConditionsThroughAReferenceUseTheReferencedIndex) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<oid_t> people;
    for (int i = 0; i < 40; i++) people.push_back(add("P" + std::to_string(i)));
    for (int i = 0; i < 400; i++) {
        Visit v;
        v.person = dbReference<Person>(people[i % 40]);
        v.day = i;
        db.insertRecord(visits, &v);
    }
    db.commit();
    auto days = [&](const char* text, uint64_t* evaluated) {
        dbQuery q(text);
        dbCursor<Visit> c(visits, &db);
        uint64_t before = dbRecordsEvaluated;
        std::vector<int> out;
        if (c.select(q) > 0) {
            do {
                out.push_back(c->day);
            } while (c.next());
        }
        *evaluated = dbRecordsEvaluated - before;
        std::sort(out.begin(), out.end());
        return out;
    };
    uint64_t evaluated = 0;
    std::vector<int> want;
    for (int i = 3; i < 400; i += 40) want.push_back(i);
    EXPECT_EQ(days("person.hkid = 'P3'", &evaluated), want);
    EXPECT_EQ(evaluated, want.size());  // only the visits of P3 are looked at

    // Two alternatives reaching the same person select each visit once.
    EXPECT_EQ(days("person.hkid = 'P3' or person.hkid between 'P3' and 'P3'", &evaluated), want);
    std::vector<int> withDay;
    for (int d : want)
        if (d > 100) withDay.push_back(d);
    EXPECT_EQ(days("person.hkid = 'P3' and day > 100", &evaluated), withDay);
    db.commit();
}

// A conjunction is answered from the operand whose index reaches the
// fewest records, wherever it stands; comparisons of one indexed field are
// one range.
TEST_F(IndexSelect, AConjunctionSearchesItsNarrowestIndexedOperand) {
    ASSERT_NO_FATAL_FAILURE(open());
    for (int i = 0; i < 126; i++) {
        char k[16];
        snprintf(k, sizeof k, "A%06d", i);
        add(k, i % 7);
    }
    add("A000050", 99);
    add("陳大文", 5);
    db.commit();
    const uint64_t all = 128;
    struct Case {
        const char* condition;
        size_t found;
        uint64_t maxEvaluated;
    };
    const Case cases[] = {
        {"name = '' and hkid = 'A000050'", 2, 2},                   // the indexed operand second
        {"hkid >= 'A000010' and hkid < 'A000020'", 10, 0},           // one range, nothing left to test
        {"hkid between 'A000010' and 'A000030' and hkid >= 'A000025'", 6, 0},
        {"hkid > 'A000020' and hkid < 'A000010'", 0, 0},
        {"hkid > 'A000010' and n = 3 and hkid <= 'A000020'", 1, 10},  // the range: 10 records, n = 3: 18
        {"hkid >= 'A' and n = 5", 19, 19},                           // n = 5: 19 records, the range: all
        {"n = 5 and hkid >= 'A'", 19, 19},
        {"(hkid = 'A000001' or hkid = 'A000002') and name = ''", 2, 2},
        {"name = '' and n <> 3", all - 18, all},                     // nothing indexable: a scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        uint64_t evaluated = 0;
        std::vector<std::string> got = indexed(c.condition, &evaluated);
        EXPECT_EQ(got.size(), c.found);
        EXPECT_EQ(sorted(got), sorted(scanned(c.condition)));
        EXPECT_LE(evaluated, c.maxEvaluated);
    }
    db.commit();
}

// Records with equal ORDER BY keys come in the order a scan gives them,
// whichever index found them.
TEST_F(IndexSelect, EqualOrderKeysKeepTheOrderOfAScan) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::mt19937 rnd(11);
    // At 6,000 records the searches find a good share of every id in use,
    // which puts them in id order another way than a small result.
    for (int size : {400, 6000}) {
        SCOPED_TRACE(size);
        for (int i = size == 400 ? 0 : 400; i < size; i++) add("K" + std::to_string(rnd() % 1000), i % 5);
        db.commit();
        for (const char* text :
             {"hkid >= 'K3' order by n", "n = 2 order by name", "hkid < 'K5' and n >= 3 order by n desc"}) {
            SCOPED_TRACE(text);
            uint64_t evaluated = 0;
            std::vector<std::string> got = indexed(text, &evaluated);
            EXPECT_LT(evaluated, unsigned(size));
            EXPECT_EQ(got, scanned(text));
        }
        db.commit();
    }
}

// A date kept as a structure is indexed by its stamp alone; a reference
// and a flag have ordered indexes of their own, and the conditions the
// windows write on them (a period, a person, the open records) are
// answered from the narrowest one.
TEST_F(IndexSelect, DateReferenceAndFlagIndexesAnswerTheWindowsConditions) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(shifts->findField("day")->tTree, 0u);
    EXPECT_NE(shifts->findField("day.stamp")->tTree, 0u);
    EXPECT_EQ(shifts->findField("day.stamp")->hashTable, 0u);
    std::vector<oid_t> people;
    for (int i = 0; i < 40; i++) people.push_back(add("P" + std::to_string(i)));
    struct Kept {
        int32_t stamp;
        oid_t person;
        bool settled;
    };
    std::vector<Kept> kept;
    const int32_t day0 = 1420041600;
    for (int i = 0; i < 4000; i++) {
        Shift s;
        s.day.stamp = day0 + (i * 7 % 365) * 86400;
        s.person = dbReference<Person>(people[i % 40]);
        s.hours = i;
        s.settled = i % 10 != 0;
        db.insertRecord(shifts, &s);
        kept.push_back({s.day.stamp, people[i % 40], s.settled});
    }
    db.commit();

    int32_t from = day0 + 31 * 86400, till = day0 + 59 * 86400;
    dbReference<Person> who(people[7]);
    bool open = false;
    auto select = [&](dbQuery& q, uint64_t* evaluated) {
        dbCursor<Shift> c(shifts, &db);
        uint64_t before = dbRecordsEvaluated;
        std::vector<int> out;
        if (c.select(q) > 0) {
            do {
                out.push_back(c->hours);
            } while (c.next());
        }
        *evaluated = dbRecordsEvaluated - before;
        std::sort(out.begin(), out.end());
        return out;
    };
    auto expected = [&](auto holds) {
        std::vector<int> out;
        for (int i = 0; i < int(kept.size()); i++)
            if (holds(kept[i])) out.push_back(i);
        return out;
    };
    uint64_t evaluated = 0;
    {
        dbQuery q;
        q = "day.stamp between", from, "and", till;
        auto want = expected([&](const Kept& k) { return k.stamp >= from && k.stamp <= till; });
        EXPECT_EQ(select(q, &evaluated), want);
        EXPECT_EQ(evaluated, 0u);
    }
    {
        dbQuery q;
        q = "day.stamp >=", from, "and day.stamp <", till, "and person =", who;
        auto want = expected([&](const Kept& k) { return k.stamp >= from && k.stamp < till && k.person == people[7]; });
        EXPECT_EQ(select(q, &evaluated), want);
        // The person's 100 ids and the period's 300 are intersected: no
        // record is read to test a condition, let alone the table.
        EXPECT_EQ(evaluated, 0u);
    }
    {
        dbQuery q;
        q = "day.stamp <=", till, "and settled =", open, "and person =", who;
        auto want = expected([&](const Kept& k) { return k.stamp <= till && !k.settled && k.person == people[7]; });
        EXPECT_EQ(select(q, &evaluated), want);
        EXPECT_LE(evaluated, 100u);
    }
    {
        dbQuery q;
        q = "day.stamp <=", till, "and settled =", open;
        auto want = expected([&](const Kept& k) { return k.stamp <= till && !k.settled; });
        EXPECT_EQ(select(q, &evaluated), want);
        EXPECT_LE(evaluated, 400u);  // the 400 open records
    }
    db.commit();
}

// Random inserts, updates and removes, with duplicate and Big5 keys and
// rollbacks; after every commit each kind of index query answers exactly
// what the scan of the twin table answers, and the check finds the indexes
// sound.
TEST_F(IndexSelect, RandomChangesKeepTheIndexesAnsweringLikeAScan) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::mt19937 rnd(20261212);
    const char* syllables[] = {"A", "B", "Z", "陳", "李", "張", "黃", "AB", "A1", "1"};
    auto randomKey = [&] {
        std::string k;
        int n = 1 + rnd() % 3;
        for (int i = 0; i < n; i++) k += syllables[rnd() % 10];
        return k;
    };
    // A Big5 string is not UTF-8: keep the keys in Big5 as the program stores them.
    auto big5 = [](const std::string& utf8) {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            unsigned char c = utf8[i];
            if (c < 0x80) {
                out += utf8[i++];
                continue;
            }
            std::string ch = utf8.substr(i, 3);
            i += 3;
            // The four surnames in Big5.
            if (ch == "陳") out += "\xB3\xAF";
            if (ch == "李") out += "\xA7\xF5";
            if (ch == "張") out += "\xB1\x69";
            if (ch == "黃") out += "\xB6\xC0";
        }
        return out;
    };
    std::vector<oid_t> live;
    int operations = 0, commits = 0;
    while (operations < 100000) {
        std::map<oid_t, oid_t> twinBefore = twin;
        std::vector<oid_t> liveBefore = live;
        int block = 50 + rnd() % 1000;
        for (int i = 0; i < block; i++, operations++) {
            unsigned r = rnd() % 10;
            if (live.empty() || r < (live.size() < 3000 ? 5u : 3u)) {
                live.push_back(add(big5(randomKey()), rnd() % 50));
            } else if (r < 7) {
                size_t at = rnd() % live.size();
                remove(live[at]);
                live[at] = live.back();
                live.pop_back();
            } else {
                oid_t id = live[rnd() % live.size()];
                // Half the updates leave the key as it is: only changed fields move in the indexes.
                dbCursor<Person> c(persons, &db);
                c.atId(id);
                std::string key = rnd() % 2 ? std::string(c->hkid) : big5(randomKey());
                change(id, key, rnd() % 50);
            }
        }
        if (rnd() % 8 == 0) {
            db.rollback();
            twin = twinBefore;
            live = liveBefore;
            continue;
        }
        db.commit();
        commits++;
        std::string a = big5(randomKey()), b = big5(randomKey());
        if (b < a) std::swap(a, b);
        const std::string conditions[] = {
            "hkid = '" + a + "'",
            "hkid > '" + a + "'",
            "hkid <= '" + b + "'",
            "hkid between '" + a + "' and '" + b + "'",
            "hkid like '" + a + "%'",
            "hkid = '" + a + "' or hkid = '" + b + "'",
            "n = " + std::to_string(rnd() % 50),
            "hkid like '" + a + "%' and n < 25",
        };
        for (const std::string& c : conditions) {
            SCOPED_TRACE(c);
            ASSERT_EQ(sorted(indexed(c)), sorted(scanned(c)));
        }
        ASSERT_EQ(indexed("order by hkid").size(), live.size());
        db.commit();
        ASSERT_EQ(checkDatabase(db), std::vector<std::string>{});  // order, balance and counts of the tree
    }
    EXPECT_GT(commits, 50);
}

TEST_F(IndexSelect, TheCheckAccountsForEveryIndexObject) {
    ASSERT_NO_FATAL_FAILURE(open());
    std::set<oid_t> empty = committedIndexObjects(db);
    EXPECT_FALSE(empty.empty());  // the two empty indexes of Person
    std::vector<oid_t> ids;
    for (int i = 0; i < 2000; i++) ids.push_back(add("K" + std::to_string(i), i));
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});

    // A rolled back transaction leaves nothing behind.
    for (int i = 0; i < 2000; i++) add("R" + std::to_string(i), i);
    db.rollback();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});

    // Removing every record gives back every node and item.
    for (oid_t id : ids) remove(id);
    db.commit();
    EXPECT_EQ(committedIndexObjects(db), empty);
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});

    // An index that no table names is reported.
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t stray = dbTtree::create(db);
    db.commit();
    std::vector<std::string> faults = checkDatabase(db);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find(std::to_string(stray)), std::string::npos);
    EXPECT_NE(faults[0].find("leaked"), std::string::npos);
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    dbTtree::drop(db, stray);
    db.commit();

    // Opening with a schema that has no index on Card drops it: the
    // objects left are Person's.
    for (int i = 0; i < 300; i++) addCard("D" + std::to_string(i), i);
    db.commit();
    ASSERT_NO_FATAL_FAILURE(reopen(false));
    std::set<oid_t> left = committedIndexObjects(db);
    EXPECT_EQ(left.size() + 1, empty.size());  // Card's index and all its nodes are gone
    EXPECT_TRUE(std::includes(empty.begin(), empty.end(), left.begin(), left.end()));
}

TEST_F(IndexSelect, ADatabaseWrittenWithoutIndexesGetsThemOnOpen) {
    ASSERT_NO_FATAL_FAILURE(open(false));
    std::set<oid_t> personsOnly = committedIndexObjects(db);
    for (int i = 0; i < 300; i++) addCard("H" + std::to_string(i % 150), i);
    db.commit();
    uint64_t evaluated = 0;
    std::vector<std::string> before = cardsWhere("hkid = 'H7'", &evaluated);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(evaluated, 300u);  // no index yet: a scan
    db.commit();

    ASSERT_NO_FATAL_FAILURE(reopen(true));
    EXPECT_GT(committedIndexObjects(db).size(), personsOnly.size());
    EXPECT_EQ(cardsWhere("hkid = 'H7'", &evaluated), before);
    EXPECT_EQ(evaluated, 0u);
    EXPECT_EQ(cardsWhere("hkid like 'H1%'").size(), 2u * 61);  // H1, H10-H19, H100-H149
    db.commit();
}

}  // namespace
