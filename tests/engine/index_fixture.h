// Rows with an indexed key, for the tests of the ordered and hash indexes.
//
// A row is: object header (12) | text {size, offset} at 12 | int4 at 20 |
// the text's bytes and terminator from 24. The field descriptors are made
// by hand with the layout the table module would give those members.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "class.h"
#include "database.h"
#include "hashtab.h"
#include "store_fixture.h"
#include "test_util.h"
#include "ttree.h"

struct IndexFields {
    dbFieldDescriptor text{"text", 0, 8, INDEXED | HASHED};
    dbFieldDescriptor number{"number", 0, 4, INDEXED | HASHED};
    IndexFields() {
        dbDescribeString(&text);
        text.dbsOffs = 12;
        text.longName = "text";
        dbDescribeScalar(&number, dbTypeInt4);
        number.dbsOffs = 20;
        number.longName = "number";
    }
};

constexpr size_t kKeyRowFixed = 24;

inline void writeKeyRow(dbRecord* r, const std::string& text, int32_t number) {
    auto* p = reinterpret_cast<byte*>(r);
    dbVarying v{static_cast<offs_t>(text.size() + 1), static_cast<offs_t>(kKeyRowFixed)};
    std::memcpy(p + 12, &v, sizeof v);
    std::memcpy(p + 20, &number, 4);
    std::memcpy(p + kKeyRowFixed, text.data(), text.size());
    p[kKeyRowFixed + text.size()] = 0;
}

// REQUIRES: the exclusive lock.
inline oid_t addKeyRow(dbDatabase& db, oid_t table, const std::string& text, int32_t number = 0) {
    oid_t id = db.allocateId();
    writeKeyRow(db.allocateRow(table, id, kKeyRowFixed + text.size() + 1), text, number);
    return id;
}

// REQUIRES: the exclusive lock; the row is out of every index.
inline void rewriteKeyRow(dbDatabase& db, oid_t id, const std::string& text, int32_t number = 0) {
    writeKeyRow(db.reallocateRow(id, kKeyRowFixed + text.size() + 1), text, number);
}

inline std::string rowText(dbDatabase& db, oid_t id) {
    const auto* p = reinterpret_cast<const byte*>(db.getRow(id));
    dbVarying v;
    std::memcpy(&v, p + 12, sizeof v);
    return std::string(reinterpret_cast<const char*>(p + v.offs), v.size - 1);
}

inline int32_t rowNumber(dbDatabase& db, oid_t id) {
    int32_t n;
    std::memcpy(&n, reinterpret_cast<const byte*>(db.getRow(id)) + 20, 4);
    return n;
}

// Collects what a search delivers.
struct Collect {
    std::vector<oid_t> ids;
    dbIndexSink sink() {
        return [this](oid_t id) {
            ids.push_back(id);
            return true;
        };
    }
};

// Ids of the objects of kinds 1 (above the bitmap pages) to 5 in the
// committed index: index pages, roots, nodes, headers and items.
inline std::set<oid_t> committedIndexObjectIds(dbDatabase& db) {
    std::set<oid_t> ids;
    db.beginTransaction(dbDatabase::dbSharedLock);
    const dbHeader* h = db.getHeader();
    oid_t used = h->root[h->curr].indexUsed;
    for (oid_t id = dbFirstUserId; id < used; id++) {
        offs_t e = db.committedPos(id);
        if (dbIsFreeEntry(e)) continue;
        offs_t kind = dbEntryKind(e);
        if (kind >= dbPageObject && kind <= dbHashTableItemObject) ids.insert(id);
    }
    db.commit();
    return ids;
}

// The same, counted by kind.
inline std::map<int, int> committedIndexObjects(dbDatabase& db) {
    std::map<int, int> kinds;
    std::set<oid_t> ids = committedIndexObjectIds(db);
    db.beginTransaction(dbDatabase::dbSharedLock);
    for (oid_t id : ids) kinds[static_cast<int>(dbEntryKind(db.committedPos(id)))]++;
    db.commit();
    return kinds;
}

// These tests build indexes that no table names, so the consistency
// check's leak report is expected (the tests count leftovers themselves);
// every other fault is not.
inline std::vector<std::string> faultsBesidesLeaks(dbDatabase& db) {
    std::vector<std::string> faults;
    for (const std::string& f : checkDatabase(db))
        if (f.find("leaked") == std::string::npos) faults.push_back(f);
    return faults;
}

class IndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = testPath("index.mem");
        // Test programs run side by side: each needs shared objects of its own.
        std::string name = "index" + std::to_string(getpid());
        ASSERT_TRUE(db.open(name.c_str(), path.c_str()));
        table = makeBareTable(db);
        db.commit();
    }
    void TearDown() override {
        EXPECT_EQ(faultsBesidesLeaks(db), std::vector<std::string>{});
        db.close();
        removeDatabaseFile(path);
    }
    std::string path;
    dbDatabase db;
    oid_t table = 0;
    IndexFields fields;
};
