// dbTtree: the ordered index of a field, a T-tree kept in the database file.
//
// An ordered index is a root object (kind 2) holding the id of the top node,
// and a balanced binary tree of nodes (kind 3, 512 bytes) that each hold up
// to 125 record ids in key order. The key is the indexed field's stored
// value in the record: strings byte by byte as unsigned characters (so Big5
// texts order by code), numbers numerically by type, raw binary with the
// field's comparison function. Duplicate keys are allowed.
//
// The insert and remove algorithms decide the shape of the tree, and so the
// bytes of the file that other copies of the program read: they follow the
// store's format exactly and must not be "improved".
//
// Everything is changed by copy on write (getForUpdate), so a rollback
// restores the index with the rest of the transaction. Because any
// allocation may move the mapping, the code here keeps ids, never addresses,
// across getForUpdate and allocateObject.
//
// Who calls: the record module (insert/remove on insert, update, remove of a
// record), the schema module (create, fill, drop), the select of a cursor
// (find, walk) and the consistency check (check, listObjects).
// REQUIRES for every operation: the calling thread holds a lock of the
// database; changes (create, insert, remove, clear, drop) need the
// exclusive one. find and walk read the working state of the thread's
// transaction.
//
// This file also holds dbIndexKey, the key value shared with the hash index
// (hashtab.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_format.h"

class dbDatabase;
class dbFieldDescriptor;

// A key to search an index with, or the copied key of a record (records can
// move whenever something is allocated, so a key that must outlive an
// allocation is copied).
//
// Integer keys serve fields of type bool, int1..int8, reference (and an
// array, by its element count); Real keys serve real4 and real8 and may be
// used for integer fields too (compared numerically); Bytes keys serve
// strings (without the terminator) and raw binary fields.
struct dbIndexKey {
    enum Kind : uint8_t { Integer, Real, Bytes };
    Kind kind = Integer;
    int64_t ival = 0;
    double rval = 0;
    std::string bytes;

    static dbIndexKey integer(int64_t v) { return dbIndexKey{Integer, v, 0, {}}; }
    static dbIndexKey real(double v) { return dbIndexKey{Real, 0, v, {}}; }
    static dbIndexKey text(std::string_view s) { return dbIndexKey{Bytes, 0, 0, std::string(s)}; }
    // The stored value of `field` in the record at `record`.
    static dbIndexKey ofRecord(const byte* record, const dbFieldDescriptor& field);
};

// Where `field` lies in the stored record, and the text of a string field
// (without its terminator), both checked against the record's size: a
// damaged record is refused (dbException, code 0), never read past.
const byte* dbFieldInRow(const byte* record, const dbFieldDescriptor& field);
std::string_view dbTextInRow(const byte* record, const dbFieldDescriptor& field);

// Compares `key` with the value of `field` in the stored record: <0, 0, >0.
// REQUIRES: the key's kind suits the field (dbIndexKeyError is empty).
int dbCompareKey(const dbFieldDescriptor& field, const dbIndexKey& key, const byte* record);
// Why `key` cannot be used with `field`, or "" when it can.
std::string dbIndexKeyError(const dbFieldDescriptor& field, const dbIndexKey& key);

// One end of a search range; no key means the range is open at that end.
struct dbIndexBound {
    const dbIndexKey* key = nullptr;
    bool inclusive = true;
};

// Where a search delivers its records, in index order. Returning false
// stops the search (the cursor's limit is reached).
using dbIndexSink = std::function<bool(oid_t record)>;
// Where collect hands a run of ids; the run lives only during the call.
using dbIndexRunSink = std::function<void(const oid_t* ids, size_t n)>;
// Records for which this returns false are skipped. An empty filter passes
// every record.
using dbIndexFilter = std::function<bool(oid_t record)>;

// The stored form of a node (kind 3). Its layout is part of the file format.
struct dbTtreeNode {
    static constexpr int maxItems = 125;
    oid_t left;      // subtree of keys not above item[0]'s key
    oid_t right;     // subtree of keys not below item[nItems - 1]'s key
    int8_t balance;  // height(right) - height(left): -1, 0 or 1
    uint8_t unused;
    int16_t nItems;  // 1..125
    oid_t item[maxItems];  // record ids in key order
};
static_assert(sizeof(dbTtreeNode) == 512);

class dbTtree {
public:
    oid_t root;  // the stored root object (kind 2): the top node, 0 when empty

    // A new, empty index; returns the id of its root object.
    static oid_t create(dbDatabase& db);

    // Adds the record under its current value of `field`.
    static void insert(dbDatabase& db, oid_t treeId, oid_t recordId, const dbFieldDescriptor& field);
    // Takes the record out. The record must hold the value it was inserted
    // with (the record module removes before it changes an indexed field).
    // A record that is not in the index throws dbException(0).
    static void remove(dbDatabase& db, oid_t treeId, oid_t recordId, const dbFieldDescriptor& field);

    // Delivers, in ascending key order, the records between `low` and
    // `high` that pass `filter`, until `sink` returns false.
    // Returns false when the sink stopped the search, else true.
    // A key of the wrong kind for the field throws dbException(0) with a
    // message, before anything is delivered.
    // REQUIRES: sink and filter do not change this index.
    static bool find(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                     const dbIndexBound& high, const dbIndexSink& sink, const dbIndexFilter& filter = {});
    // Hands the ids of the records between `low` and `high` to `ids` a run
    // at a time (a node's share of the range), in ascending key order, as
    // find delivers them one by one.
    static void collect(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                        const dbIndexBound& high, const dbIndexRunSink& ids);
    // How many records lie between `low` and `high`, counted up to `cap`;
    // reads about two records per node rather than one per record found.
    static size_t count(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                        const dbIndexBound& high, size_t cap);
    // Delivers every record in ascending (or descending) key order.
    static bool walk(dbDatabase& db, oid_t treeId, bool ascending, const dbIndexSink& sink,
                     const dbIndexFilter& filter = {});

    // Frees every node; the index stays, empty.
    static void clear(dbDatabase& db, oid_t treeId);
    // Frees every node and the root object.
    static void drop(dbDatabase& db, oid_t treeId);

    // The faults of the index, one line each (empty when sound): node kinds,
    // item counts 1..125, key order within and across nodes, balance
    // factors equal to the real height differences, every item a live
    // record, no node reached twice. Reads the working state.
    static std::vector<std::string> check(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field);
    // Appends the id of the root object and of every node reachable from
    // it, so that the consistency check can find index objects that nothing
    // reaches. Stops at ids that are not live or already listed.
    static void listObjects(dbDatabase& db, oid_t treeId, std::vector<oid_t>& objects);
};
