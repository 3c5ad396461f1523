// The database file format: header, roots, object index, bitmap and
// object kinds. Every integer is 32-bit little-endian; the layout below is
// what other copies of the program read, so it never changes.
//
// Invariants of a database file (the consistency check tests exactly these):
//  (1) `curr` is 0 or 1; root `curr` describes the committed state and
//      root 1 - `curr` the working state of the transaction in progress.
//  (2) The two roots mirror each other: root A's `index` is root B's
//      `shadowIndex`, and likewise for the sizes. The one exception is a
//      dirty file whose object index was growing when its writer died: the
//      working root then holds capacities that differ from the committed
//      root's (dbIndexGrowthInFlight), and recovery rebuilds it.
//  (3) Every index entry below `indexUsed` is an object offset (a multiple
//      of 8 with the object kind in its three low bits), a free-list entry
//      (bit 31 set, the low bits the next free id) or dbFreeHandle.
//  (4) Every live object lies inside the file, in space whose bitmap bits
//      are set, and no two live objects overlap.
//  (5) Nothing that is marked used in the bitmap is unreachable: every set
//      bit belongs to the header, an index copy, a bitmap page or a live
//      object of the committed state.
//  (6) The free-id chain visits only ids below `indexUsed`, none twice,
//      and ends with 0.
//  (7) Each table's rows form a doubly linked chain from "firstRow" to
//      "lastRow" whose length is "nRows"; the last row's `next` is 0.
//  (8) A clean file (`dirty` 0) is exactly `size` bytes long.
//  (9) The header's `curr` is written last in a commit and only after
//      everything it points to has reached the disk.
// (10) Every table record is whole (its name, field entries and their
//      names inside it and zero-terminated), its field entries describe a
//      layout (a structure followed by its components, an array by its
//      element, each scalar with its type's width), and every row of the
//      table holds its fixed part, strings and arrays inside itself.
#pragma once

#include <cstddef>
#include <cstdint>

using oid_t = uint32_t;
using offs_t = uint32_t;
using byte = unsigned char;

constexpr size_t dbPageSize = 4096;
constexpr size_t dbAllocationQuantum = 16;
constexpr size_t dbAllocationQuantumBits = 4;
constexpr size_t dbHandlesPerPage = dbPageSize / sizeof(offs_t);      // 1024
constexpr size_t dbHandlesPerPageBits = 10;
constexpr size_t dbBitmapSegmentSize = dbPageSize * 8 * dbAllocationQuantum;  // 512 KiB
constexpr size_t dbBitmapPages = 8192;  // 8192 pages x 512 KiB = 4 GiB
constexpr size_t dbBitmapSegmentUsable = dbBitmapSegmentSize - dbPageSize;   // 520,192
constexpr size_t dbMaxFileSize = 1080000000;  // growth past this is refused

constexpr oid_t dbInvalidId = 0;
constexpr oid_t dbMetaTableId = 1;
constexpr oid_t dbBitmapId = 2;
constexpr oid_t dbFirstUserId = dbBitmapId + dbBitmapPages;  // 8194

constexpr offs_t dbFreeHandleMarker = 0x80000000;
constexpr offs_t dbFreeHandle = dbFreeHandleMarker;
constexpr offs_t dbFlagsMask = 7;
constexpr offs_t dbFlagsBits = 3;

// Object kinds kept in the three low bits of an index entry.
enum dbObjectKind : offs_t {
    dbRecordObject = 0,      // record or table record; size is its first word
    dbPageObject = 1,        // bitmap page, hash-table page: 4096 bytes
    dbTtreeObject = 2,       // ordered-index root: 4 bytes
    dbTtreeNodeObject = 3,   // ordered-index node: 512 bytes
    dbHashTableObject = 4,   // hash table header: 12 bytes
    dbHashTableItemObject = 5,  // hash table item: 12 bytes
    dbReservedObject = 6,    // 4096 bytes
};

constexpr size_t dbInternalObjectSize[8] = {0, dbPageSize, 4, 512, 12, 12, dbPageSize, 0};

inline bool dbIsFreeEntry(offs_t e) { return (e & dbFreeHandleMarker) != 0; }
inline offs_t dbEntryOffset(offs_t e) { return e & ~dbFlagsMask; }
inline offs_t dbEntryKind(offs_t e) { return e & dbFlagsMask; }

struct dbRoot {
    offs_t index;
    offs_t shadowIndex;
    offs_t indexSize;
    offs_t shadowIndexSize;
    offs_t indexUsed;
    offs_t freeList;
};
static_assert(sizeof(dbRoot) == 24);

// The store's own file-format version, written into every file it makes. A
// file that says it is newer is refused: this store cannot know its layout.
inline constexpr int32_t dbStoreVersionMajor = 2;
inline constexpr int32_t dbStoreVersionMinor = 86;

struct dbHeader {
    offs_t size;
    int32_t curr;
    int32_t dirty;
    int32_t initialized;
    dbRoot root[2];
    int32_t versionMajor;
    int32_t versionMinor;
    offs_t used;
};
static_assert(sizeof(dbHeader) == 76);
static_assert(offsetof(dbHeader, root) == 16);
static_assert(offsetof(dbHeader, versionMajor) == 64);

// Every record and table record starts with this header; rows of a table
// form a doubly linked list in insertion order.
struct dbRecord {
    offs_t size;
    oid_t next;
    oid_t prev;
};
static_assert(sizeof(dbRecord) == 12);

// A variable part of a record: {size or count, offset from the start of the
// structure that holds the pair}.
struct dbVarying {
    offs_t size;
    offs_t offs;
};

// The stored form of a field entry of a table record (44 bytes).
struct dbField {
    dbVarying name;
    dbVarying tableName;
    dbVarying inverse;
    int32_t type;
    offs_t offset;
    offs_t size;
    oid_t hashTable;
    oid_t tTree;

    const char* nameText() const { return reinterpret_cast<const char*>(this) + name.offs; }
    const char* tableNameText() const { return reinterpret_cast<const char*>(this) + tableName.offs; }
    const char* inverseText() const { return reinterpret_cast<const char*>(this) + inverse.offs; }
};
static_assert(sizeof(dbField) == 44);

// The stored form of a table record (48 bytes of fixed part).
struct dbTable : dbRecord {
    dbVarying name;
    dbVarying fields;
    offs_t fixedSize;
    int32_t nRows;
    int32_t nColumns;
    oid_t firstRow;
    oid_t lastRow;

    const char* nameText() const { return reinterpret_cast<const char*>(this) + name.offs; }
    dbField* fieldEntries() { return reinterpret_cast<dbField*>(reinterpret_cast<char*>(this) + fields.offs); }
    const dbField* fieldEntries() const {
        return reinterpret_cast<const dbField*>(reinterpret_cast<const char*>(this) + fields.offs);
    }
};
static_assert(sizeof(dbTable) == 48);

inline bool dbRootsMirror(const dbRoot& a, const dbRoot& b) {
    return a.index == b.shadowIndex && a.shadowIndex == b.index && a.indexSize == b.shadowIndexSize &&
           a.shadowIndexSize == b.indexSize;
}

// A dirty file's working root as a transaction that grows the object index
// leaves it. The growth writes the working root's new capacity before its
// new place, the commit writes the new working root's places before its
// capacities, and recovery does the same, so until the roots mirror again
// the capacities disagree. The committed root's two copies always have one
// capacity. A working root whose places disagree while its capacities
// agree is damage, not growth.
inline bool dbIndexGrowthInFlight(const dbRoot& committed, const dbRoot& working) {
    return committed.indexSize == committed.shadowIndexSize &&
           (working.indexSize != committed.shadowIndexSize || working.shadowIndexSize != committed.indexSize);
}

inline size_t dbAlign(size_t x, size_t a) { return (x + a - 1) & ~(a - 1); }
