// queltAnyCursor and queltCursor<T>: the cursors every window uses. They
// are the store's cursors plus the position of the current record in the
// selection, positioned moves, and an index of the selected ids that gives
// each selected record a dense slot number (for arrays of totals).
//
// A cursor belongs to its window and its thread; a commit or rollback of
// that thread resets it, so windows select again after they commit.
#pragma once

#include <algorithm>
#include <vector>

#include "cursor.h"
#include "query.h"

class queltAnyCursor : public dbAnyCursor {
public:
    queltAnyCursor(dbTableDescriptor* table, dbCursorType type, byte* record, dbDatabase* db)
        : dbAnyCursor(table, type, record, db) {}

    // Each select puts the position at 0 and fetches the first record.
    int select() { return selectAll(defaultType); }
    int select(dbCursorType t) { return selectAll(t); }
    int select(dbQuery& query) { return select(query, defaultType); }
    int select(dbQuery& query, dbCursorType t) {
        position = 0;
        return dbAnyCursor::select(query, t);
    }
    // A query text of the program's own (never user text: pass that as a
    // parameter of a dbQuery).
    int select(const char* queryText) { return select(queryText, defaultType); }
    int select(const char* queryText, dbCursorType t) {
        dbQuery q(queryText);
        return select(q, t);
    }

    bool first() {
        if (!dbAnyCursor::first()) return false;
        position = 0;
        return true;
    }
    bool next() {
        if (!dbAnyCursor::next()) return false;
        position++;
        return true;
    }
    bool prev() {
        if (!dbAnyCursor::prev()) return false;
        position--;
        return true;
    }
    // Moves to the n-th selected record (0-based); false when there is none.
    bool atPosition(int n);

    int position = 0;

private:
    int selectAll(dbCursorType t) {
        position = 0;
        return dbAnyCursor::select(t);
    }
};

template <class T>
class queltCursor : public queltAnyCursor {
public:
    explicit queltCursor(dbDatabase* db, dbCursorType type = dbCursorViewOnly)
        : queltAnyCursor(dbFindTable(db, &dbDescribeTable<T>), type, reinterpret_cast<byte*>(&record), db) {}

    // The record as it stands; dbException(0) when there is no current one.
    T* get() {
        if (!hasCurrent()) throw dbException(0);
        return &record;
    }
    T* operator->() { return get(); }

    T* next() { return queltAnyCursor::next() ? &record : nullptr; }
    T* atPosition(int n) { return queltAnyCursor::atPosition(n) ? &record : nullptr; }

    // Positions on `ref`. A record that has been removed gives none and the
    // cursor stays where it was.
    T* find(const dbReference<T>& ref) {
        if (ref.isNull()) return nullptr;
        lock(type);
        if (!db->isValidId(ref.getOid())) return nullptr;
        if (!atId(ref.getOid())) return nullptr;
        position = 0;
        return &record;
    }

    // Walks the selection from its first record to `ref`, counting the
    // position; none (position -1) when `ref` is not selected.
    T* seek(const dbReference<T>& ref) {
        if (queltAnyCursor::first()) {
            do {
                if (getOid() == ref.getOid()) return &record;
            } while (queltAnyCursor::next());
        }
        position = -1;
        return nullptr;
    }

    // Collects and sorts the selected ids, then returns to the first record.
    bool buildIdIndex() {
        ids.clear();
        idSlots.clear();
        if (!queltAnyCursor::first()) return false;
        do ids.push_back(getOid());
        while (queltAnyCursor::next());
        std::sort(ids.begin(), ids.end());
        // Ids close together (a table's records made over a short time, as
        // workers and sites mostly are) get a table of slots: a report asks
        // for a slot once per attendance record.
        if (ids.back() - ids.front() <= 16 * ids.size() + 4096) {
            idSlots.assign(ids.back() - ids.front() + 1, -1);
            for (size_t i = 0; i < ids.size(); i++) idSlots[ids[i] - ids.front()] = static_cast<int>(i);
        }
        queltAnyCursor::first();
        return true;
    }
    // The slot of `ref` in the sorted ids, or -1.
    int indexOfId(const dbReference<T>& ref) const {
        const oid_t id = ref.getOid();
        if (!idSlots.empty())
            return id >= ids.front() && id - ids.front() < idSlots.size() ? idSlots[id - ids.front()] : -1;
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return it != ids.end() && *it == id ? static_cast<int>(it - ids.begin()) : -1;
    }

    dbReference<T> insert(const T& rec) { return dbReference<T>(insertRecord(&rec)); }
    dbReference<T> currentId() const { return dbReference<T>(getOid()); }

private:
    T record{};
    std::vector<oid_t> ids;
    std::vector<int> idSlots;  // by id - ids.front(), when the ids lie close
};
