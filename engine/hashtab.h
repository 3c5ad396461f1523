// dbHashTable: the hash index of a field, kept in the database file.
//
// A header object (kind 4) holds the table size, the number of non-empty
// buckets and the id of the first bucket page. The size + 1 buckets (a
// power of two) lie in (size + 1) / 1024 page objects (kind 1) with
// consecutive ids, 1024 four-byte bucket heads each. A bucket is a chain of
// items (kind 5): next item, record id, hash code. The key is the indexed
// field's stored value (a string without its terminator); the hash code is
// h = h * 31 + byte over the key bytes, 32-bit wrapping, from 0; the bucket
// is the code modulo the size. All of this is the file format.
//
// The table never grows: it is sized for the row count when created, as
// the store has always done.
//
// Changes go through copy on write (getForUpdate), so a rollback restores
// the table with the rest of the transaction.
//
// Who calls: the record module (insert/remove), the schema module (create,
// fill, drop), the select of a cursor (find) and the consistency check
// (check, listObjects).
// REQUIRES for every operation: the calling thread holds a lock of the
// database; changes need the exclusive one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_format.h"
#include "ttree.h"  // dbIndexKey, dbIndexSink, dbIndexFilter

class dbDatabase;
class dbFieldDescriptor;

// The stored form of a chain item (kind 5).
struct dbHashTableItem {
    oid_t next;
    oid_t record;
    uint32_t hash;
};
static_assert(sizeof(dbHashTableItem) == 12);

class dbHashTable {
public:
    // The stored header (kind 4).
    offs_t size;  // buckets in use are 0 .. size - 1 (code modulo size)
    offs_t used;  // non-empty buckets
    oid_t page;   // first of the (size + 1) / 1024 bucket pages

    static constexpr offs_t initialSize = 16383;
    static constexpr size_t bucketsPerPage = dbPageSize / sizeof(oid_t);

    // The size of a table made for `nRows` rows: 16,383, doubled plus one
    // while it does not exceed the row count.
    static offs_t sizeFor(size_t nRows);
    // h = h * 31 + byte, 32-bit wrapping, from 0.
    static uint32_t hashCode(const void* bytes, size_t n);

    // A new, empty table sized for `nRows` rows; returns its header id.
    static oid_t create(dbDatabase& db, size_t nRows);

    // Adds the record under its current value of `field`.
    static void insert(dbDatabase& db, oid_t hashId, oid_t recordId, const dbFieldDescriptor& field);
    // Takes the record out. The record must hold the value it was inserted
    // with. A record that is not in its chain throws dbException(0).
    static void remove(dbDatabase& db, oid_t hashId, oid_t recordId, const dbFieldDescriptor& field);

    // Delivers the records whose value equals `key` and that pass `filter`,
    // until `sink` returns false (then returns false; else true). A key that
    // no stored value of the field can equal (300 for an int1 field, 0.1
    // for a real4 one) finds nothing. A key of the wrong kind throws
    // dbException(0) with a message, before anything is delivered.
    // REQUIRES: sink and filter do not change this table.
    static bool find(dbDatabase& db, oid_t hashId, const dbFieldDescriptor& field, const dbIndexKey& key,
                     const dbIndexSink& sink, const dbIndexFilter& filter = {});

    // Frees every item and zeroes the buckets; the table stays.
    static void clear(dbDatabase& db, oid_t hashId);
    // Frees every item, the pages and the header.
    static void drop(dbDatabase& db, oid_t hashId);

    // The faults of the table, one line each (empty when sound): header and
    // page kinds, every item in the bucket of its record's hash code with
    // that code stored, every item a live record indexed once, no chain
    // reached twice, `used` equal to the non-empty buckets. Reads the
    // working state.
    static std::vector<std::string> check(dbDatabase& db, oid_t hashId, const dbFieldDescriptor& field);
    // Appends the header id, the page ids and every item reachable from
    // them. Stops at ids that are not live or already listed.
    static void listObjects(dbDatabase& db, oid_t hashId, std::vector<oid_t>& objects);
};
