// Helpers for the record-level tests: reading rows back through a table
// descriptor and holding a fetched record the way a cursor does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "class.h"
#include "database.h"
#include "test_util.h"

// Ids of the rows of a table, in chain order.
// REQUIRES: the calling thread holds a lock.
inline std::vector<oid_t> tableRows(dbDatabase& db, const dbTableDescriptor& t) {
    std::vector<oid_t> ids;
    for (oid_t id = db.getTable(t.getId())->firstRow; id != 0; id = db.getRow(id)->next) ids.push_back(id);
    return ids;
}

inline const byte* rowBytes(dbDatabase& db, oid_t id) { return reinterpret_cast<const byte*>(db.getRow(id)); }

// A fetched record kept current the way a cursor keeps its buffer: linked
// into the thread's cursor list, fixed up when the mapping moves, told
// about changes, reset when the transaction ends.
template <class T>
class HeldRecord : public dbCursorLink {
public:
    HeldRecord(dbDatabase& db, dbTableDescriptor& table) : db_(db), table_(table) {}
    void fetch(oid_t id) {
        if (!isLinked()) linkCursor(&db_.getThreadContext()->cursors);
        id_ = id;
        table_.fetchRecord(&record, rowBytes(db_, id));
    }
    void reset() override {
        unlinkCursor();
        id_ = 0;
    }
    void fixupAddresses(const char* oldBase, size_t oldSize, char* newBase) override {
        if (id_) table_.fixupAddresses(&record, oldBase, oldSize, newBase);
        ++moves;
    }
    void recordChanged(oid_t id, bool removed) override {
        changes.emplace_back(id, removed);
        if (id == id_ && !removed) table_.fetchRecord(&record, rowBytes(db_, id));
        if (id == id_ && removed) id_ = 0;
    }
    oid_t id() const { return id_; }

    T record{};
    int moves = 0;
    std::vector<std::pair<oid_t, bool>> changes;

private:
    dbDatabase& db_;
    dbTableDescriptor& table_;
    oid_t id_ = 0;
};
