// Cursors: dbAnyCursor selects records of one table — all of
// them, or those satisfying a compiled query, optionally in ORDER BY order —
// and walks the selection, fetching the current record into an application
// object; a forUpdate cursor can also change and delete records.
// dbCursor<T> is the typed cursor whose record buffer is a T.
//
// A cursor belongs to the thread that uses it. Every select and `at` links
// it into the thread's context; the end of the transaction (commit,
// rollback) resets it, so after a commit a cursor has no selection and must
// select again. A record changed or removed through another cursor of the
// thread is re-fetched, or dropped as current, in every cursor on it.
//
// Failures: get() without a current record, update()/remove()/
// removeAllSelected()/removeAll() on a viewOnly cursor or without a
// current record, and at() with a null reference throw dbException(0).
// Evaluation errors propagate out of select as dbException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "class.h"
#include "cursor_link.h"
#include "database.h"
#include "query.h"

enum dbCursorType { dbCursorViewOnly = 0, dbCursorForUpdate = 1 };

// The selected ids, in selection order, in segments of 1024.
class dbSelection {
public:
    static constexpr size_t quantum = 1024;
    struct segment {
        segment* next;
        segment* prev;
        size_t nRows;
        oid_t rows[quantum];
    };

    dbSelection() { head.next = head.prev = &head; }
    ~dbSelection() {
        reset();
        delete spare;
    }
    dbSelection(const dbSelection&) = delete;
    dbSelection& operator=(const dbSelection&) = delete;

    void add(oid_t id);
    void reset();
    size_t getNumberOfRecords() const { return nRows; }
    size_t segmentCount() const;

    // Moves; false when there is no such position (the position is kept).
    bool first();
    bool last();
    bool next();
    bool prev();
    bool hasCurrent() const { return curr != nullptr; }
    oid_t current() const { return curr->rows[pos]; }
    // The id `ahead` places after the position, or 0 past the end of its
    // segment (enough for reading ahead).
    oid_t peek(size_t ahead) const { return pos + ahead < curr->nRows ? curr->rows[pos + ahead] : 0; }
    // Removes the id at the position; the position moves to the id after
    // it, or to the one before when it was the last. False: none is left.
    bool removeCurrent();

    void toArray(std::vector<oid_t>& ids) const;
    // REQUIRES: ids.size() == getNumberOfRecords().
    void fromArray(const std::vector<oid_t>& ids);

private:
    segment head;  // sentinel of the circular list; segments are never empty
    segment* spare = nullptr;  // kept by reset for the next select: most selects fill one segment
    size_t nRows = 0;
    segment* curr = nullptr;
    size_t pos = 0;
};

class dbAnyCursor : public dbCursorLink {
public:
    static constexpr int viewOnly = dbCursorViewOnly;
    static constexpr int forUpdate = dbCursorForUpdate;

    // `record` is the application object that receives the current record.
    dbAnyCursor(dbTableDescriptor* table, dbCursorType type, byte* record, dbDatabase* db);
    ~dbAnyCursor() override;

    // All records of the table; returns their number.
    int select(dbCursorType type);
    int select() { return select(defaultType); }
    // The records satisfying `query` (compiled for this table if needed);
    // returns their number, 0 when the query does not compile.
    int select(dbQuery& query, dbCursorType type, void* paramBase = nullptr);
    int select(dbQuery& query) { return select(query, defaultType); }

    bool atId(oid_t id);
    bool first();
    bool last();
    bool next();
    bool prev();

    void update();
    void remove();
    void removeAllSelected();
    void removeAll();
    oid_t insertRecord(const void* record);

    void reset() override;
    void fixupAddresses(const char* oldBase, size_t oldSize, char* newBase) override;
    void recordChanged(oid_t id, bool removed) override;

    oid_t getOid() const { return currId; }
    bool isEmpty() const { return currId == 0; }
    bool hasCurrent() const { return currId != 0; }
    bool isAllRecords() const { return allRecords; }
    int getNumberOfRecords() const {
        return allRecords ? allRecordsCount : static_cast<int>(selection.getNumberOfRecords());
    }
    dbCursorType getType() const { return type; }
    dbTableDescriptor* getTable() const { return table; }
    dbDatabase* getDatabase() const { return db; }
    void setLimit(size_t n) { limit = n; }
    size_t getLimit() const { return limit; }
    void setPrefetchMode(bool on) { prefetch = on; }

    // For the index search: adds `id` to the selection, once when
    // eliminateDuplicates is on; false when the limit is reached.
    bool add(oid_t id);
    bool isMarked(oid_t id) const;
    void mark(oid_t id);
    bool eliminateDuplicates = false;

    dbSelection selection;

protected:
    void fetch();
    void lock(dbCursorType t);
    void link();
    void bindTable();
    void buildSelection(dbQuery& q, struct dbInheritedAttribute& attr);
    void followStart(dbQuery& q, dbInheritedAttribute& attr);
    void checkForUpdate() const;

    dbDatabase* db;
    dbTableDescriptor* table;
    dbCursorType type;
    dbCursorType defaultType;
    bool allRecords = false;
    oid_t firstId = 0;
    oid_t lastId = 0;
    oid_t currId = 0;
    byte* recordBuffer;
    size_t limit = 2000000000;
    std::vector<uint32_t> bitmap;  // one bit per object id, for eliminateDuplicates
    bool prefetch = true;
    bool updateInProgress = false;
    size_t paramBase = 0;
    int allRecordsCount = 0;  // rows of the table at an allRecords select
};

// The descriptor of the table of record class `describe` in `db` (its
// clone, if it has one), or null.
dbTableDescriptor* dbFindTable(dbDatabase* db, dbDescribeFunc describe);

template <class T>
class dbCursor : public dbAnyCursor {
public:
    explicit dbCursor(dbDatabase* db, dbCursorType type = dbCursorViewOnly)
        : dbAnyCursor(dbFindTable(db, &dbDescribeTable<T>), type, reinterpret_cast<byte*>(&record), db) {}
    dbCursor(dbTableDescriptor* table, dbDatabase* db, dbCursorType type = dbCursorViewOnly)
        : dbAnyCursor(table, type, reinterpret_cast<byte*>(&record), db) {}

    // The current record. REQUIRES: there is one (else dbException(0)).
    T* get() {
        if (currId == 0) throw dbException(0);
        return &record;
    }
    T* operator->() { return get(); }
    T& operator*() { return *get(); }

    // Positions on `ref`; a null reference throws dbException(0).
    bool at(const dbReference<T>& ref) { return atId(ref.getOid()); }
    dbReference<T> currentId() const { return dbReference<T>(currId); }
    dbReference<T> insert(const T& rec) { return dbReference<T>(insertRecord(&rec)); }

private:
    T record{};
};
