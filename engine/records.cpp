// Records of tables: insert, update and remove, and the upkeep of inverse
// references (with cascade delete of owned records).
//
// The mapping may move during any allocation, so nothing here holds an
// address into the mapping across an allocation: a record is packed into a
// scratch buffer before its row is allocated, references are copied out
// before other records are changed, and rows are fetched again after every
// step that may allocate.
//
// Every hash table and ordered index of a table is kept current here: a
// record enters them after it is written and leaves them before its row is
// freed or its indexed values change.
#include <algorithm>
#include <cstring>
#include <vector>

#include "class.h"
#include "database.h"
#include "hashtab.h"
#include "ttree.h"

namespace {

// Index upkeep. An update takes a record out of the indexes of the fields
// it changes while the row still holds the old values (the key locates the
// entry), and puts it back after the new row is written.
void insertIntoIndexes(dbDatabase& db, dbTableDescriptor* table, oid_t id, bool onlyUpdated) {
    for (dbFieldDescriptor* fd = table->hashedFields; fd; fd = fd->nextHashedField)
        if (fd->hashTable && (!onlyUpdated || (fd->attr & dbFieldDescriptor::fieldUpdated)))
            dbHashTable::insert(db, fd->hashTable, id, *fd);
    for (dbFieldDescriptor* fd = table->indexedFields; fd; fd = fd->nextIndexedField)
        if (fd->tTree && (!onlyUpdated || (fd->attr & dbFieldDescriptor::fieldUpdated)))
            dbTtree::insert(db, fd->tTree, id, *fd);
}

void removeFromIndexes(dbDatabase& db, dbTableDescriptor* table, oid_t id, bool onlyUpdated) {
    for (dbFieldDescriptor* fd = table->hashedFields; fd; fd = fd->nextHashedField)
        if (fd->hashTable && (!onlyUpdated || (fd->attr & dbFieldDescriptor::fieldUpdated)))
            dbHashTable::remove(db, fd->hashTable, id, *fd);
    for (dbFieldDescriptor* fd = table->indexedFields; fd; fd = fd->nextIndexedField)
        if (fd->tTree && (!onlyUpdated || (fd->attr & dbFieldDescriptor::fieldUpdated)))
            dbTtree::remove(db, fd->tTree, id, *fd);
}

void clearUpdatedMarks(dbTableDescriptor* table) {
    for (dbFieldDescriptor* fd = table->firstField; fd; fd = fd->nextField)
        fd->attr &= ~dbFieldDescriptor::fieldUpdated;
}

dbVarying pairAt(const byte* p) {
    dbVarying v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A damaged array pair is refused rather than read past its row.
void checkArrayInRow(const byte* row, const dbVarying& v) {
    if (uint64_t(v.offs) + uint64_t(v.size) * sizeof(oid_t) > reinterpret_cast<const dbRecord*>(row)->size)
        throw dbException(0);
}

// The references held by `fd` (a reference or an array of references at the
// top level of a stored record), copied out of the record.
std::vector<oid_t> referencesOf(const dbFieldDescriptor* fd, const byte* row) {
    std::vector<oid_t> ids;
    if (fd->type == dbTypeReference) {
        oid_t id;
        std::memcpy(&id, row + fd->dbsOffs, sizeof id);
        ids.push_back(id);
    } else {
        dbVarying v = pairAt(row + fd->dbsOffs);
        checkArrayInRow(row, v);
        ids.resize(v.size);
        if (v.size) std::memcpy(ids.data(), row + v.offs, v.size * sizeof(oid_t));
    }
    return ids;
}

// Finds `id` in `ids` starting at `from`, then backwards from `from` - 1:
// arrays kept in the same order match in one pass.
bool findFrom(const std::vector<oid_t>& ids, oid_t id, size_t& from) {
    for (size_t i = from; i < ids.size(); ++i)
        if (ids[i] == id) {
            from = i + 1;
            return true;
        }
    for (size_t i = std::min(from, ids.size()); i-- > 0;)
        if (ids[i] == id) {
            from = i + 1;
            return true;
        }
    return false;
}

}  // namespace

void dbDatabase::notifyCursors(oid_t id, bool removed) {
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (!ctx) return;
    for (dbCursorLink* c = ctx->cursors.first(); !ctx->cursors.isEnd(c);) {
        dbCursorLink* nextCursor = c->nextCursor();  // c may unlink itself
        c->recordChanged(id, removed);
        c = nextCursor;
    }
}

// A packed record whose inverse-reference fields point at records that do
// not exist would leave the other side half-written: refuse it before
// anything is changed.
static void checkReferenceTargets(dbDatabase& db, dbTableDescriptor* table, const byte* packed) {
    for (dbFieldDescriptor* fd = table->inverseFields; fd; fd = fd->nextInverseField) {
        if (!fd->inverseRef) continue;
        for (oid_t target : referencesOf(fd, packed))
            if (target != 0 && !db.isValidId(target)) db.handleError(dbDatabase::NullReferenceError);
    }
}

oid_t dbDatabase::insertRecord(dbTableDescriptor* table, const void* record) {
    if (!opened || table->tableId == 0) throw dbException(0);
    beginTransaction(dbExclusiveLock);
    modified = true;
    size_t size = table->storedSize(record);
    // Most records are small: pack them on the stack.
    byte small[512];
    std::vector<byte> large;
    byte* packedBytes = small;
    if (size > sizeof small) {
        large.resize(size);
        packedBytes = large.data();
    }
    table->storeRecord(packedBytes, record, true);
    reinterpret_cast<dbRecord*>(packedBytes)->size = static_cast<offs_t>(size);
    checkReferenceTargets(*this, table, packedBytes);

    oid_t id = allocateId();
    byte* row = reinterpret_cast<byte*>(allocateRow(table->tableId, id, size));
    std::memcpy(row + sizeof(dbRecord), packedBytes + sizeof(dbRecord), size - sizeof(dbRecord));

    for (dbFieldDescriptor* fd = table->inverseFields; fd; fd = fd->nextInverseField) {
        if (!fd->inverseRef) continue;
        for (oid_t target : referencesOf(fd, packedBytes))
            if (target != 0) insertInverseReference(fd, id, target);
    }
    insertIntoIndexes(*this, table, id, false);
    return id;
}

void dbDatabase::updateRecord(oid_t id, dbTableDescriptor* table, const void* record) {
    if (!opened || table->tableId == 0) throw dbException(0);
    beginTransaction(dbExclusiveLock);
    if (!isValidId(id)) handleError(NullReferenceError);
    size_t size = table->storedSize(record);
    // Packed up front: the object's strings may point into the mapping,
    // which the inverse-reference upkeep below may move.
    std::vector<byte> packed(size);
    table->storeRecord(packed.data(), record, false);
    reinterpret_cast<dbRecord*>(packed.data())->size = static_cast<offs_t>(size);
    checkReferenceTargets(*this, table, packed.data());

    const byte* old = reinterpret_cast<const byte*>(getRow(id));
    bool anyIndexChanged = false;
    clearUpdatedMarks(table);  // marks left by an update that failed half way
    for (dbFieldDescriptor* fd = table->hashedFields; fd; fd = fd->nextHashedField)
        if (dbFieldDiffers(fd, old, static_cast<const byte*>(record))) {
            fd->attr |= dbFieldDescriptor::fieldUpdated;
            anyIndexChanged = true;
        }
    for (dbFieldDescriptor* fd = table->indexedFields; fd; fd = fd->nextIndexedField)
        if (dbFieldDiffers(fd, old, static_cast<const byte*>(record))) {
            fd->attr |= dbFieldDescriptor::fieldUpdated;
            anyIndexChanged = true;
        }

    oid_t savedUpdated = updatedRecordId;
    updatedRecordId = id;
    try {
        for (dbFieldDescriptor* fd = table->inverseFields; fd; fd = fd->nextInverseField) {
            if (!fd->inverseRef) continue;
            std::vector<oid_t> before = referencesOf(fd, reinterpret_cast<const byte*>(getRow(id)));
            std::vector<oid_t> after = referencesOf(fd, packed.data());
            if (fd->type == dbTypeArray) {
                size_t from = 0;
                for (oid_t target : before)
                    if (target != 0 && !findFrom(after, target, from)) removeInverseReference(fd, id, target);
                from = 0;
                for (oid_t target : after)
                    if (target != 0 && !findFrom(before, target, from)) insertInverseReference(fd, id, target);
            } else if (before[0] != after[0]) {
                if (before[0] != 0) removeInverseReference(fd, id, before[0]);
                if (after[0] != 0) insertInverseReference(fd, id, after[0]);
            }
        }
    } catch (...) {
        updatedRecordId = savedUpdated;
        clearUpdatedMarks(table);
        throw;
    }
    updatedRecordId = savedUpdated;

    try {
        if (anyIndexChanged) removeFromIndexes(*this, table, id, true);
        byte* row = reinterpret_cast<byte*>(reallocateRow(id, size));
        std::memcpy(row + sizeof(dbRecord), packed.data() + sizeof(dbRecord), size - sizeof(dbRecord));
        modified = true;
        if (anyIndexChanged) insertIntoIndexes(*this, table, id, true);
    } catch (...) {
        clearUpdatedMarks(table);
        throw;
    }
    clearUpdatedMarks(table);
    notifyCursors(id, false);
}

void dbDatabase::removeRecord(dbTableDescriptor* table, oid_t id) {
    if (!opened || table->tableId == 0) throw dbException(0);
    beginTransaction(dbExclusiveLock);
    if (!isValidId(id)) handleError(NullReferenceError);
    modified = true;
    removedRecords.push_back(id);
    try {
        for (dbFieldDescriptor* fd = table->inverseFields; fd; fd = fd->nextInverseField) {
            if (!fd->inverseRef) continue;
            std::vector<oid_t> targets = referencesOf(fd, reinterpret_cast<const byte*>(getRow(id)));
            for (size_t i = targets.size(); i-- > 0;)
                if (targets[i] != 0) removeInverseReference(fd, id, targets[i]);
        }
    } catch (...) {
        removedRecords.pop_back();
        throw;
    }
    removedRecords.pop_back();
    removeFromIndexes(*this, table, id, false);
    freeRow(table->tableId, id);
    notifyCursors(id, true);
}

// The target gains `owner` in its inverse field. An inverse array grows at
// the end of the row: when the row is too small it is reallocated with room
// for about twice the elements, so that later appends happen in place.
void dbDatabase::insertInverseReference(dbFieldDescriptor* fd, oid_t owner, oid_t target) {
    if (owner == target) return;
    dbFieldDescriptor* inv = fd->inverseRef;
    if (!inv) return;
    if (!isValidId(target)) handleError(NullReferenceError);
    if (inv->type == dbTypeReference) {
        byte* row = reinterpret_cast<byte*>(putRow(target));
        std::memcpy(row + inv->dbsOffs, &owner, sizeof owner);
        notifyCursors(target, false);
        return;
    }
    dbTableDescriptor* tt = inv->defTable;
    const byte* cur = reinterpret_cast<const byte*>(getRow(target));
    size_t rowSize = reinterpret_cast<const dbRecord*>(cur)->size;
    std::vector<byte> snap(cur, cur + rowSize);
    dbVarying arr = pairAt(snap.data() + inv->dbsOffs);
    checkArrayInRow(snap.data(), arr);
    size_t n = arr.size;
    size_t elemSize = sizeof(oid_t);
    size_t other = dbAlign(dbCopyStoredFields(tt->columns, nullptr, 0, snap.data(), 0, tt->fixedSize, false, inv),
                           inv->components->alignment);
    size_t needed = other + (n + 1) * elemSize;
    bool reallocated = rowSize < needed;
    byte* row;
    if (reallocated) {
        row = reinterpret_cast<byte*>(reallocateRow(target, other + 2 * (n + 1) * elemSize));
    } else {
        row = reinterpret_cast<byte*>(putRow(target));
    }
    size_t otherEnd = std::max(tt->fixedSize, dbStoredPartsEnd(tt->columns, snap.data(), 0, inv));
    if (!reallocated && arr.offs >= otherEnd && arr.offs + (n + 1) * elemSize <= rowSize) {
        std::memcpy(row + arr.offs + n * elemSize, &owner, elemSize);
        dbVarying v{static_cast<offs_t>(n + 1), arr.offs};
        std::memcpy(row + inv->dbsOffs, &v, sizeof v);
    } else {
        // Repack the other parts in field order and put the array last.
        size_t newSize = reinterpret_cast<dbRecord*>(row)->size;
        std::memset(row + sizeof(dbRecord), 0, newSize - sizeof(dbRecord));
        size_t end = dbCopyStoredFields(tt->columns, row, 0, snap.data(), 0, tt->fixedSize, false, inv);
        end = dbAlign(end, inv->components->alignment);
        dbVarying v{static_cast<offs_t>(n + 1), static_cast<offs_t>(end)};
        std::memcpy(row + inv->dbsOffs, &v, sizeof v);
        if (n) std::memcpy(row + end, snap.data() + arr.offs, n * elemSize);
        std::memcpy(row + end + n * elemSize, &owner, elemSize);
    }
    notifyCursors(target, false);
}

// The target loses `owner` from its inverse field. When `fd` owns its
// targets (cascade delete) and the owner was the target's only holder, the
// target goes too.
void dbDatabase::removeInverseReference(dbFieldDescriptor* fd, oid_t owner, oid_t target) {
    if (owner == target || target == updatedRecordId || !isValidId(target)) return;
    if (std::find(removedRecords.begin(), removedRecords.end(), target) != removedRecords.end()) return;
    dbFieldDescriptor* inv = fd->inverseRef;
    if (!inv) return;
    bool cascade = (fd->indexType & DB_CASCADE_DELETE) != 0;
    const byte* cur = reinterpret_cast<const byte*>(getRow(target));
    if (inv->type == dbTypeReference) {
        oid_t holder;
        std::memcpy(&holder, cur + inv->dbsOffs, sizeof holder);
        // Invariant: an owned record is removed only by the owner it names;
        // one that names another owner is held there and survives.
        if (holder != owner) return;
        if (cascade) {
            removeRecord(inv->defTable, target);
            return;
        }
        oid_t none = 0;
        std::memcpy(reinterpret_cast<byte*>(putRow(target)) + inv->dbsOffs, &none, sizeof none);
    } else {
        dbVarying v = pairAt(cur + inv->dbsOffs);
        checkArrayInRow(cur, v);
        std::vector<oid_t> ids(v.size);
        if (v.size) std::memcpy(ids.data(), cur + v.offs, v.size * sizeof(oid_t));
        size_t i = ids.size();
        while (i > 0 && ids[i - 1] != owner) --i;
        if (i == 0) return;  // owner not listed: nothing to undo
        if (cascade && v.size < 2) {
            removeRecord(inv->defTable, target);
            return;
        }
        byte* row = reinterpret_cast<byte*>(putRow(target));
        ids.erase(ids.begin() + static_cast<ptrdiff_t>(i - 1));
        if (!ids.empty()) std::memcpy(row + v.offs, ids.data(), ids.size() * sizeof(oid_t));
        oid_t zero = 0;
        std::memcpy(row + v.offs + ids.size() * sizeof(oid_t), &zero, sizeof zero);
        dbVarying nv{static_cast<offs_t>(ids.size()), v.offs};
        std::memcpy(row + inv->dbsOffs, &nv, sizeof nv);
    }
    notifyCursors(target, false);
}
