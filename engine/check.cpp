#include "check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "class.h"
#include "database.h"
#include "hashtab.h"
#include "ttree.h"

namespace {

std::string hex(uint64_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// The field of a bound table descriptor that a field entry describes, or
// null when the table is not bound in this process.
const dbFieldDescriptor* boundField(dbDatabase& db, oid_t tableId, size_t entry) {
    for (dbTableDescriptor* t = db.tables; t; t = t->nextDbTable) {
        if (t->tableId != tableId) continue;
        const dbFieldDescriptor* fd = t->firstField;
        for (size_t i = 0; fd && i < entry; i++) fd = fd->nextField;
        return fd;
    }
    return nullptr;
}

// Every index object (kinds 2 to 5, and pages above the bitmap) must be
// reached from exactly one index named by a table's field entry; each
// index must hold its own invariants (dbTtree::check, dbHashTable::check).
// REQUIRES: the working state is the committed one.
template <class Fault>
void checkIndexes(dbDatabase& db, const std::vector<oid_t>& tableIds, oid_t used, Fault& fault) {
    std::map<oid_t, oid_t> reachedFrom;  // index object -> the index (root or header) that reaches it
    auto kindOf = [&](oid_t id) -> int {
        if (id == 0 || id >= used || dbIsFreeEntry(db.getPos(id))) return -1;
        return static_cast<int>(dbEntryKind(db.getPos(id)));
    };
    for (oid_t tableId : tableIds) {
        if (kindOf(tableId) != int(dbRecordObject)) continue;
        const dbTable* t = db.getTable(tableId);
        if (uint64_t(t->fields.offs) + uint64_t(t->fields.size) * sizeof(dbField) > t->size) {
            fault("table " + std::to_string(tableId) + ": field entries lie outside its record");
            continue;
        }
        std::string tableName = t->name.offs < t->size ? std::string(t->nameText(), strnlen(t->nameText(), t->size - t->name.offs)) : "?";
        size_t nEntries = t->fields.size;
        for (size_t i = 0; i < nEntries; i++) {
            dbField entry = db.getTable(tableId)->fieldEntries()[i];
            const dbField* stored = &db.getTable(tableId)->fieldEntries()[i];
            std::string where = "table " + tableName + " field " +
                                (uint64_t(reinterpret_cast<const char*>(stored) - reinterpret_cast<const char*>(t)) + entry.name.offs < t->size
                                     ? std::string(stored->nameText())
                                     : std::to_string(i));
            dbFieldDescriptor scratch("", 0, entry.size, 0);
            scratch.type = entry.type;
            scratch.dbsOffs = entry.offset;
            const dbFieldDescriptor* bound = boundField(db, tableId, i);
            const dbFieldDescriptor& field = bound ? *bound : scratch;
            for (int hash = 0; hash < 2; hash++) {
                oid_t indexId = hash ? entry.hashTable : entry.tTree;
                if (indexId == 0) continue;
                int want = hash ? int(dbHashTableObject) : int(dbTtreeObject);
                if (kindOf(indexId) != want) {
                    fault(where + ": " + (hash ? "hash table " : "ordered index ") + std::to_string(indexId) +
                          " is not an object of kind " + std::to_string(want));
                    continue;
                }
                std::vector<oid_t> objects;
                std::vector<std::string> faults;
                if (hash) {
                    dbHashTable::listObjects(db, indexId, objects);
                    faults = dbHashTable::check(db, indexId, field);
                } else {
                    dbTtree::listObjects(db, indexId, objects);
                    faults = dbTtree::check(db, indexId, field);
                }
                for (const std::string& f : faults) fault(where + ": " + f);
                for (oid_t id : objects) {
                    auto [at, fresh] = reachedFrom.emplace(id, indexId);
                    if (!fresh && at->second != indexId)
                        fault("index object " + std::to_string(id) + " belongs to two indexes, " +
                              std::to_string(at->second) + " and " + std::to_string(indexId));
                }
            }
        }
    }
    uint64_t leaked = 0;
    for (oid_t id = dbFirstUserId; id < used; id++) {
        int kind = kindOf(id);
        if (kind < int(dbPageObject) || kind > int(dbHashTableItemObject)) continue;
        if (reachedFrom.count(id)) continue;
        if (leaked++ < 10)
            fault("index object " + std::to_string(id) + " of kind " + std::to_string(kind) +
                  " is not reached from any table (leaked)");
    }
    if (leaked > 10) fault(std::to_string(leaked) + " index objects leaked in all");
}

}  // namespace

std::vector<std::string> checkDatabase(dbDatabase& db) {
    std::vector<std::string> faults;
    auto fault = [&](std::string s) {
        if (faults.size() < 100) faults.push_back(std::move(s));
    };
    dbDatabaseThreadContext* ctx = db.getThreadContext();
    bool ownLock = !(ctx && (ctx->readAccess || ctx->writeAccess));
    if (ownLock) db.beginTransaction(dbDatabase::dbSharedLock);

    const char* base = db.getBase();
    size_t fileSize = db.getMappedSize();
    const dbHeader* h = db.getHeader();
    int c = h->curr;
    if (c != 0 && c != 1) {
        fault("invalid root index " + std::to_string(c));
        if (ownLock) db.endTransaction();
        return faults;
    }
    const dbRoot& rc = h->root[c];
    const dbRoot& rw = h->root[1 - c];
    // (2) mirrored roots
    if (rc.index != rw.shadowIndex || rc.shadowIndex != rw.index || rc.indexSize != rw.shadowIndexSize ||
        rc.shadowIndexSize != rw.indexSize)
        fault("roots do not mirror each other");
    if (h->dirty == 0 && h->size != fileSize) fault("clean file of size " + std::to_string(fileSize) +
                                                    " but header says " + std::to_string(h->size));
    if (uint64_t(rc.index) + 4ull * rc.indexSize > fileSize || rc.indexUsed > rc.indexSize) {
        fault("committed index lies outside the file");
        if (ownLock) db.endTransaction();
        return faults;
    }
    const offs_t* idx = reinterpret_cast<const offs_t*>(base + rc.index);
    oid_t used = rc.indexUsed;

    // Collect the live objects: {offset, size, id}.
    struct Extent {
        uint64_t pos, size;
        oid_t id;
    };
    std::vector<Extent> extents;
    extents.push_back({0, dbPageSize, 0});  // header page
    extents.push_back({rc.index, 4ull * rc.indexSize, 0});
    extents.push_back({rc.shadowIndex, 4ull * rc.shadowIndexSize, 0});
    std::vector<const byte*> bitmap;  // committed bitmap pages
    bool bitmapEnded = false;
    for (oid_t id = 1; id < used; id++) {
        offs_t e = idx[id];
        if (dbIsFreeEntry(e)) {
            if (id >= dbBitmapId && id < dbFirstUserId) bitmapEnded = true;
            continue;
        }
        offs_t pos = dbEntryOffset(e), kind = dbEntryKind(e);
        // (3) entry form
        if (kind == 7) {
            fault("object " + std::to_string(id) + " has unknown kind 7");
            continue;
        }
        if (uint64_t(pos) + 12 > fileSize) {
            fault("object " + std::to_string(id) + " at " + hex(pos) + " lies outside the file");
            continue;
        }
        uint64_t size = kind == dbRecordObject ? reinterpret_cast<const dbRecord*>(base + pos)->size
                                               : dbInternalObjectSize[kind];
        if (kind == dbRecordObject && size < sizeof(dbRecord)) {
            fault("record " + std::to_string(id) + " has size " + std::to_string(size));
            continue;
        }
        if (pos + size > fileSize) {
            fault("object " + std::to_string(id) + " at " + hex(pos) + " lies outside the file");
            continue;
        }
        if (id >= dbBitmapId && id < dbFirstUserId) {
            if (kind != dbPageObject) fault("bitmap page " + std::to_string(id) + " is not a page object");
            if (bitmapEnded) fault("bitmap page " + std::to_string(id) + " follows a missing page");
            bitmap.push_back(reinterpret_cast<const byte*>(base + pos));
        } else if (id == dbMetaTableId && kind != dbRecordObject) {
            fault("metatable is not a record");
        }
        extents.push_back({pos, size, id});
    }

    // (4) inside allocated space, no overlaps
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.pos < b.pos; });
    for (size_t i = 1; i < extents.size(); i++)
        if (extents[i].pos < extents[i - 1].pos + extents[i - 1].size)
            fault("objects " + std::to_string(extents[i - 1].id) + " and " + std::to_string(extents[i].id) +
                  " overlap at " + hex(extents[i].pos));
    auto bitSet = [&](uint64_t quantum) {
        size_t page = quantum / (dbPageSize * 8);
        if (page >= bitmap.size()) return false;
        size_t bit = quantum % (dbPageSize * 8);
        return ((bitmap[page][bit / 8] >> (bit & 7)) & 1) != 0;
    };
    std::vector<bool> covered(bitmap.size() * dbPageSize * 8, false);
    for (const Extent& x : extents) {
        uint64_t q0 = x.pos / dbAllocationQuantum;
        uint64_t q1 = (x.pos + x.size + dbAllocationQuantum - 1) / dbAllocationQuantum;
        bool reported = false;
        for (uint64_t q = q0; q < q1; q++) {
            if (q < covered.size()) covered[q] = true;
            if (!bitSet(q) && !reported) {
                fault("object " + std::to_string(x.id) + " at " + hex(x.pos) + " lies in free space");
                reported = true;
            }
        }
    }
    // (5) nothing allocated is unreachable
    uint64_t leaked = 0, firstLeak = 0;
    for (uint64_t q = 0; q < covered.size(); q++)
        if (bitSet(q) && !covered[q]) {
            if (leaked++ == 0) firstLeak = q * dbAllocationQuantum;
        }
    if (leaked) fault(std::to_string(leaked * dbAllocationQuantum) + " bytes allocated but unreachable, from " +
                      hex(firstLeak));

    // (6) free-id chain
    std::set<oid_t> seen;
    for (oid_t id = rc.freeList; id != 0;) {
        if (id >= used || !seen.insert(id).second) {
            fault("free-id chain is broken at " + std::to_string(id));
            break;
        }
        offs_t e = idx[id];
        if (!dbIsFreeEntry(e)) {
            fault("free-id chain passes the live object " + std::to_string(id));
            break;
        }
        id = e & ~dbFreeHandleMarker;
    }

    // (7) row chains of the metatable and of every table
    auto liveRecord = [&](oid_t id) -> const dbRecord* {
        if (id == 0 || id >= used) return nullptr;
        offs_t e = idx[id];
        if (dbIsFreeEntry(e) || dbEntryKind(e) != dbRecordObject) return nullptr;
        return reinterpret_cast<const dbRecord*>(base + dbEntryOffset(e));
    };
    auto checkChain = [&](oid_t tableId) -> std::vector<oid_t> {
        std::vector<oid_t> rows;
        const auto* t = reinterpret_cast<const dbTable*>(liveRecord(tableId));
        if (!t) {
            fault("table " + std::to_string(tableId) + " is not a live record");
            return rows;
        }
        std::string name = t->name.offs < t->size ? std::string(t->nameText(), strnlen(t->nameText(), t->size - t->name.offs)) : "?";
        oid_t prev = 0;
        std::set<oid_t> visited;
        for (oid_t id = t->firstRow; id != 0;) {
            const dbRecord* r = liveRecord(id);
            if (!r || !visited.insert(id).second || rows.size() > used) {
                fault("table " + name + ": row chain broken at " + std::to_string(id));
                return rows;
            }
            if (r->prev != prev) fault("table " + name + ": row " + std::to_string(id) + " has a wrong prev link");
            rows.push_back(id);
            prev = id;
            id = r->next;
        }
        if (prev != t->lastRow) fault("table " + name + ": last row is " + std::to_string(t->lastRow) +
                                      " but the chain ends at " + std::to_string(prev));
        if (static_cast<int64_t>(rows.size()) != t->nRows)
            fault("table " + name + ": " + std::to_string(t->nRows) + " rows counted, " +
                  std::to_string(rows.size()) + " chained");
        return rows;
    };
    std::vector<oid_t> tableIds = checkChain(dbMetaTableId);
    for (oid_t tableId : tableIds) checkChain(tableId);

    // Index objects. The index structures are read through the
    // working state, so this part runs only when it is the committed one
    // (the caller has no uncommitted changes).
    bool workingIsCommitted = db.getUsedIndexSize() == used;
    for (oid_t id = 1; workingIsCommitted && id < used; id++) workingIsCommitted = db.getPos(id) == idx[id];
    if (workingIsCommitted) {
        try {
            checkIndexes(db, tableIds, used, fault);
        } catch (dbException&) {
            fault("an index could not be read: the file is damaged");
        }
    }

    if (ownLock) db.endTransaction();
    return faults;
}
