/*
 * Checks a mapped database file and returns its faults as messages, at most 100 of them.
 * checkDatabase reads the committed root of the header and its object index. It then checks, in
 * turn, the placement of every live object against the others and against the allocation bitmap,
 * the free-id chain, the row chains of the metatable and of each table, and each row against its
 * table's stored layout. Last, and only when the working state equals the committed one,
 * checkIndexes walks each table's indexes. dbTableRecordFault and dbStoredLayout read table
 * records and rows that may be damaged, bounding every offset before it is followed.
 */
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

// Formats a value as lowercase hex with a 0x prefix, so 4096 gives "0x1000".
std::string hex(uint64_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// A text of the record at `holder` + v.offs: inside the record and
// zero-terminated there.
bool textInside(const byte* rec, size_t size, uint64_t holder, const dbVarying& v) {
    // Example: holder 16, offs 8 and size 5 in a 40-byte record give pos 24; the text ends at 29,
    // which is at most 40, and byte 28 must be zero. An empty text still needs size 1 for its
    // terminator.
    uint64_t pos = holder + v.offs;
    return v.size >= 1 && pos + v.size <= size && rec[pos + v.size - 1] == 0;
}

// The field of a bound table descriptor that a field entry describes, or
// null when the table is not bound in this process.
const dbFieldDescriptor* boundField(dbDatabase& db, oid_t tableId, size_t entry) {
    // Only the first bound descriptor with the table's id is used. A field list shorter than
    // `entry` leaves fd null.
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
    // Keeps the first index that lists each object, so the same object under a second index and
    // objects listed by no index can both be found.
    std::map<oid_t, oid_t> reachedFrom;  // index object -> the index (root or header) that reaches it
    auto kindOf = [&](oid_t id) -> int {
        // Reads through db.getPos, the working state, which is why the caller must know the
        // working state is the committed one. Ids that are zero, past `used` or free give -1.
        if (id == 0 || id >= used || dbIsFreeEntry(db.getPos(id))) return -1;
        return static_cast<int>(dbEntryKind(db.getPos(id)));
    };
    for (oid_t tableId : tableIds) {
        if (kindOf(tableId) != int(dbRecordObject)) continue;
        const dbTable* t = db.getTable(tableId);
        // A damaged table record has unreadable field entries, so its indexes are not walked.
        if (!dbTableRecordFault(t, t->size).empty()) continue;  // reported with the row chains
        std::string tableName = t->nameText();
        size_t nEntries = t->fields.size;
        for (size_t i = 0; i < nEntries; i++) {
            // The name is read through `stored`, in place, because an entry's texts are located
            // relative to the entry's own position in the table record; a copy would find them
            // elsewhere.
            dbField entry = db.getTable(tableId)->fieldEntries()[i];
            const dbField* stored = &db.getTable(tableId)->fieldEntries()[i];
            std::string where = "table " + tableName + " field " + stored->nameText();
            // When the table is not bound here, a descriptor built from the stored entry's size,
            // type and offset lets the index checks read keys all the same.
            dbFieldDescriptor scratch("", 0, entry.size, 0);
            scratch.type = entry.type;
            scratch.dbsOffs = entry.offset;
            const dbFieldDescriptor* bound = boundField(db, tableId, i);
            const dbFieldDescriptor& field = bound ? *bound : scratch;
            // Pass 0 takes the ordered index in tTree; pass 1 takes the hash table.
            for (int hash = 0; hash < 2; hash++) {
                oid_t indexId = hash ? entry.hashTable : entry.tTree;
                if (indexId == 0) continue;
                int want = hash ? int(dbHashTableObject) : int(dbTtreeObject);
                // An index object of the wrong kind is reported and not walked, since its
                // structure cannot be trusted to match the walker.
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
                    // An object listed again by the same index is not reported here; one listed by
                    // two different indexes is.
                    auto [at, fresh] = reachedFrom.emplace(id, indexId);
                    if (!fresh && at->second != indexId)
                        fault("index object " + std::to_string(id) + " belongs to two indexes, " +
                              std::to_string(at->second) + " and " + std::to_string(indexId));
                }
            }
        }
    }
    uint64_t leaked = 0;
    // Every object whose kind falls in the index range must have been listed by some index walked
    // above.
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
    // Messages beyond 100 are dropped, but every check still runs.
    auto fault = [&](std::string s) {
        if (faults.size() < 100) faults.push_back(std::move(s));
    };
    dbDatabaseThreadContext* ctx = db.getThreadContext();
    // A shared lock is taken only when the caller's thread holds neither read nor write access.
    // Each return below ends it when it was taken.
    bool ownLock = !(ctx && (ctx->readAccess || ctx->writeAccess));
    if (ownLock) db.beginTransaction(dbDatabase::dbSharedLock);

    const char* base = db.getBase();
    size_t fileSize = db.getMappedSize();
    const dbHeader* h = db.getHeader();
    int c = h->curr;
    // curr selects the committed root. Any other value leaves no root to read, so checking stops.
    if (c != 0 && c != 1) {
        fault("invalid root index " + std::to_string(c));
        if (ownLock) db.endTransaction();
        return faults;
    }
    // rc is the committed root and rw the working one.
    const dbRoot& rc = h->root[c];
    const dbRoot& rw = h->root[1 - c];
    // (2) mirrored roots, unless a writer died growing the object index
    // (the next writer rebuilds the working root before it writes)
    if (!dbRootsMirror(rc, rw) && !(h->dirty && dbIndexGrowthInFlight(rc, rw)))
        fault("roots do not mirror each other");
    // Only a clean file must have the size its header records.
    if (h->dirty == 0 && h->size != fileSize) fault("clean file of size " + std::to_string(fileSize) +
                                                    " but header says " + std::to_string(h->size));
    // Index entries take 4 bytes each, and the sum is formed in 64 bits. Example: an index at
    // 0x2000 with indexSize 1024 ends at 0x3000, which must not pass the file's end. Without a
    // readable index nothing else can be checked.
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
    // The header page and both index copies are extents with id 0, so objects that overlap them
    // are caught.
    extents.push_back({0, dbPageSize, 0});  // header page
    extents.push_back({rc.index, 4ull * rc.indexSize, 0});
    // A shadow index outside the file is reported and left out of the extents, so it is not read.
    if (uint64_t(rc.shadowIndex) + 4ull * rc.shadowIndexSize > fileSize)
        fault("the other index copy lies outside the file");
    else
        extents.push_back({rc.shadowIndex, 4ull * rc.shadowIndexSize, 0});
    std::vector<const byte*> bitmap;  // committed bitmap pages
    // Once a bitmap slot is free, any later bitmap page is refused, which keeps `bitmap`
    // contiguous: page k always describes the k-th range of quanta.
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
        // A record's size is read from its own header; every other kind has a fixed size per kind.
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
        // Ids from dbBitmapId up to dbFirstUserId are the bitmap pages, in order.
        if (id >= dbBitmapId && id < dbFirstUserId) {
            if (kind != dbPageObject) fault("bitmap page " + std::to_string(id) + " is not a page object");
            else if (bitmapEnded) fault("bitmap page " + std::to_string(id) + " follows a missing page");
            else bitmap.push_back(reinterpret_cast<const byte*>(base + pos));
        } else if (id == dbMetaTableId && kind != dbRecordObject) {
            fault("metatable is not a record");
        }
        // Every object that lies inside the file becomes an extent, including bitmap pages already
        // reported for another reason.
        extents.push_back({pos, size, id});
    }

    // (4) inside allocated space, no overlaps
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.pos < b.pos; });
    // After sorting, each extent is compared only with the one before it. Example: one extent at
    // 0x1000 of size 0x40 and the next at 0x1020 are reported as overlapping at 0x1020.
    for (size_t i = 1; i < extents.size(); i++)
        if (extents[i].pos < extents[i - 1].pos + extents[i - 1].size)
            fault("objects " + std::to_string(extents[i - 1].id) + " and " + std::to_string(extents[i].id) +
                  " overlap at " + hex(extents[i].pos));
    // Each bitmap page holds dbPageSize*8 bits, one per quantum, least significant bit first
    // within a byte. Quanta past the last bitmap page count as free.
    auto bitSet = [&](uint64_t quantum) {
        size_t page = quantum / (dbPageSize * 8);
        if (page >= bitmap.size()) return false;
        size_t bit = quantum % (dbPageSize * 8);
        return ((bitmap[page][bit / 8] >> (bit & 7)) & 1) != 0;
    };
    // The extents are sorted: each quantum is looked at once, however many
    // (overlapping, so already reported) objects a damaged index puts there.
    std::vector<bool> covered(bitmap.size() * dbPageSize * 8, false);
    uint64_t seenUpTo = 0;
    for (const Extent& x : extents) {
        // Starting at seenUpTo skips quanta already seen for an earlier extent; q1 rounds the end
        // up. Were the quantum 16, an object at 40 of size 30 would cover quanta 2 to 4, since q1
        // = (70+15)/16 = 5.
        uint64_t q0 = std::max<uint64_t>(x.pos / dbAllocationQuantum, seenUpTo);
        uint64_t q1 = (x.pos + x.size + dbAllocationQuantum - 1) / dbAllocationQuantum;
        seenUpTo = std::max(seenUpTo, q1);
        // One free-space message per object, however many of its quanta are free.
        bool reported = false;
        for (uint64_t q = q0; q < q1; q++) {
            // Quanta past the bitmap are not marked; bitSet already reports them as free.
            if (q < covered.size()) covered[q] = true;
            if (!bitSet(q) && !reported) {
                fault("object " + std::to_string(x.id) + " at " + hex(x.pos) + " lies in free space");
                reported = true;
            }
        }
    }
    // (5) nothing allocated is unreachable
    uint64_t leaked = 0, firstLeak = 0;
    // Counts quanta the bitmap marks as allocated that no extent covers. The message gives their
    // total in bytes and the offset of the first one.
    for (uint64_t q = 0; q < covered.size(); q++)
        if (bitSet(q) && !covered[q]) {
            if (leaked++ == 0) firstLeak = q * dbAllocationQuantum;
        }
    if (leaked) fault(std::to_string(leaked * dbAllocationQuantum) + " bytes allocated but unreachable, from " +
                      hex(firstLeak));

    // (6) free-id chain
    std::set<oid_t> seen;
    // Free entries are chained through the index: each holds the next free id with
    // dbFreeHandleMarker cleared, and 0 ends the chain. `seen` stops the walk on a cycle.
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

    // (7) row chains of the metatable and of every table; (10) table
    // records and rows whole. A chain stops at the table's committed last
    // row: a writer that died may have linked a row behind it.
    auto liveRecord = [&](oid_t id) -> const dbRecord* {
        if (id == 0 || id >= used) return nullptr;
        offs_t e = idx[id];
        if (dbIsFreeEntry(e) || dbEntryKind(e) != dbRecordObject) return nullptr;
        uint64_t pos = dbEntryOffset(e);
        if (pos + sizeof(dbRecord) > fileSize) return nullptr;
        const auto* r = reinterpret_cast<const dbRecord*>(base + pos);
        if (r->size < sizeof(dbRecord) || pos + r->size > fileSize) return nullptr;
        return r;
    };
    // `name` is how messages name the table; `whole` says whether its
    // record could be read (whatever name it holds).
    auto checkChain = [&](oid_t tableId, std::string& name, bool& whole) -> std::vector<oid_t> {
        std::vector<oid_t> rows;
        whole = false;
        const auto* t = reinterpret_cast<const dbTable*>(liveRecord(tableId));
        if (!t) {
            fault("table " + std::to_string(tableId) + " is not a live record");
            return rows;
        }
        std::string bad = dbTableRecordFault(t, t->size);
        if (!bad.empty()) {
            fault("table " + std::to_string(tableId) + ": " + bad);
            return rows;
        }
        whole = true;
        name = t->nameText();
        // A table without a name is found by no program: its rows would be
        // lost to a new empty table of the same kind at the next open.
        if (name.empty()) {
            fault("table " + std::to_string(tableId) + " has an empty name");
            name = "#" + std::to_string(tableId);
        }
        oid_t prev = 0;
        std::set<oid_t> visited;
        // The walk ends at lastRow even when that row's next link is nonzero. The visited set and
        // the `used` bound keep a cyclic or runaway chain from looping.
        for (oid_t id = t->firstRow; id != 0;) {
            const dbRecord* r = liveRecord(id);
            if (!r || !visited.insert(id).second || rows.size() >= used) {
                fault("table " + name + ": row chain broken at " + std::to_string(id));
                return rows;
            }
            // The first row must have prev 0, and each later row must point back to the row before
            // it.
            if (r->prev != prev) fault("table " + name + ": row " + std::to_string(id) + " has a wrong prev link");
            rows.push_back(id);
            prev = id;
            if (id == t->lastRow) break;
            id = r->next;
        }
        // A chain that ends early, at a next link of 0 before lastRow, shows up here.
        if (prev != t->lastRow) fault("table " + name + ": last row is " + std::to_string(t->lastRow) +
                                      " but the chain ends at " + std::to_string(prev));
        if (static_cast<int64_t>(rows.size()) != t->nRows)
            fault("table " + name + ": " + std::to_string(t->nRows) + " rows counted, " +
                  std::to_string(rows.size()) + " chained");
        return rows;
    };
    std::string metaName;
    bool metaWhole = false;
    // The metatable's rows are the table records.
    std::vector<oid_t> tableIds = checkChain(dbMetaTableId, metaName, metaWhole);
    std::vector<oid_t> wholeTables;
    for (oid_t tableId : tableIds) {
        std::string name;
        bool whole = false;
        std::vector<oid_t> rows = checkChain(tableId, name, whole);
        if (!whole) continue;  // reported: its rows cannot be read by its layout
        wholeTables.push_back(tableId);
        const auto* t = reinterpret_cast<const dbTable*>(liveRecord(tableId));
        // Without a whole layout, offsets within a row cannot be followed, so that table's rows
        // are not checked.
        dbStoredLayout layout(t);
        if (!layout.fault().empty()) {
            fault("table " + name + ": " + layout.fault());
            continue;
        }
        for (oid_t id : rows) {
            const dbRecord* r = liveRecord(id);
            // The fixed part is checked first, so rowFault never reads past a row's end.
            std::string bad = r->size < t->fixedSize ? "is shorter than the table's fixed part"
                                                     : layout.rowFault(reinterpret_cast<const byte*>(r), r->size);
            if (!bad.empty()) fault("table " + name + ": row " + std::to_string(id) + " " + bad);
        }
    }

    // Index objects. The index structures are read through the
    // working state, so this part runs only when it is the committed one
    // (the caller has no uncommitted changes).
    bool workingIsCommitted = db.getUsedIndexSize() == used;
    for (oid_t id = 1; workingIsCommitted && id < used; id++) workingIsCommitted = db.getPos(id) == idx[id];
    if (workingIsCommitted) {
        try {
            // A read that fails on a damaged index becomes one fault, and the lock is still
            // released below.
            checkIndexes(db, wholeTables, used, fault);
        } catch (dbException&) {
            fault("an index could not be read: the file is damaged");
        }
    }

    if (ownLock) db.endTransaction();
    return faults;
}

// ---- Reading table records and rows of a file that may be damaged ---------

std::string dbTableRecordFault(const dbTable* t, size_t size) {
    // Each step makes the next one's reads possible: the fixed part first, then the name, then the
    // range and alignment of the field entries, then their texts. An empty string means the record
    // is whole.
    const byte* rec = reinterpret_cast<const byte*>(t);
    if (size < sizeof(dbTable)) return "the table record is shorter than its fixed part";
    if (!textInside(rec, size, 0, t->name)) return "the table name lies outside its record";
    // Formed in 64 bits, so a huge stored count cannot wrap past the check.
    if (uint64_t(t->fields.offs) + uint64_t(t->fields.size) * sizeof(dbField) > size)
        return "the field entries lie outside the table record";
    // The address itself is tested, because fieldEntries() hands out a typed pointer into the
    // record.
    if ((reinterpret_cast<uintptr_t>(rec) + t->fields.offs) % alignof(dbField) != 0)
        return "the field entries are not aligned";
    for (size_t i = 0; i < t->fields.size; i++) {
        const dbField& f = t->fieldEntries()[i];
        // An entry's texts are located relative to the entry's own position in the record.
        uint64_t holder = uint64_t(t->fields.offs) + i * sizeof(dbField);
        if (!textInside(rec, size, holder, f.name) || !textInside(rec, size, holder, f.tableName) ||
            !textInside(rec, size, holder, f.inverse))
            return "a name of field entry " + std::to_string(i) + " lies outside the table record";
    }
    if (t->fixedSize < sizeof(dbRecord)) return "the fixed size " + std::to_string(t->fixedSize) + " is too small";
    return "";
}

// The field entries list every stored field in order: a structure is
// followed by its components ("s.a"), an array by its element ("a[]") and
// the element's components ("a[].x").
dbStoredLayout::dbStoredLayout(const dbTable* t) : table_(t) {
    // Parsing must consume every entry. Example: entries "a" and "b.c" with no "b" stop at index
    // 1, since "b.c" contains '.', giving "field entry 1 (b.c) is out of place".
    size_t i = 0;
    top_ = parseChildren(i, "");
    if (fault_.empty() && i != t->fields.size)
        fault_ = "field entry " + std::to_string(i) + " (" + t->fieldEntries()[i].nameText() + ") is out of place";
}

// Takes consecutive entries that are direct children of `parent` and leaves i at the first that is
// not, for the caller. Example: with parent "s", the entries "s.a", "s.b" and "t" yield a and b
// and stop at t.
std::vector<dbStoredLayout::Node> dbStoredLayout::parseChildren(size_t& i, const std::string& parent) {
    std::vector<Node> nodes;
    const dbField* entries = table_->fieldEntries();
    while (fault_.empty() && i < table_->fields.size) {
        std::string name = entries[i].nameText();
        std::string rest;
        if (parent.empty()) {
            rest = name;
        } else {
            // Components of an array element have "a[]" as their parent, so the prefix "a[]."
            // matches them.
            if (name.compare(0, parent.size() + 1, parent + ".") != 0) break;
            rest = name.substr(parent.size() + 1);
        }
        if (rest.empty() || rest.find_first_of(".[") != std::string::npos) break;
        nodes.push_back(parseNode(i));
    }
    return nodes;
}

// Consumes entry i and, for a structure or an array, all of its descendants.
dbStoredLayout::Node dbStoredLayout::parseNode(size_t& i) {
    const dbField* entries = table_->fieldEntries();
    Node n{&entries[i], {}, false};
    std::string name = entries[i].nameText();
    i++;
    // Readers read each scalar with its type's width: the entry must say so.
    static constexpr offs_t kWidth[10] = {1, 1, 2, 4, 8, 4, 8, 8, 4, 8};
    if (n.entry->type >= 0 && n.entry->type <= 9 && n.entry->size != kWidth[n.entry->type] && fault_.empty())
        fault_ = "field " + name + " has the size " + std::to_string(n.entry->size) + " for its type " +
                 std::to_string(n.entry->type);
    switch (n.entry->type) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 20:
        break;
    case 7:
        n.varying = true;
        break;
    case 19:
        // A structure varies in length when any of its components does.
        n.children = parseChildren(i, name);
        for (const Node& c : n.children) n.varying = n.varying || c.varying;
        break;
    case 9:
        n.varying = true;
        // An array must be followed at once by its element entry, named with "[]" appended; the
        // element may itself be a structure with "a[].x" components.
        if (i >= table_->fields.size || name + "[]" != entries[i].nameText()) {
            if (fault_.empty()) fault_ = "array " + name + " has no element entry";
            break;
        }
        n.children.push_back(parseNode(i));
        // An element size of 0 is refused because nodeFault multiplies by it and steps from one
        // element to the next with it.
        if (fault_.empty() && n.children[0].entry->size == 0) fault_ = "array " + name + " has elements of size 0";
        break;
    default:
        if (fault_.empty()) fault_ = "field " + name + " has the unknown type " + std::to_string(n.entry->type);
        break;
    }
    return n;
}

std::string dbStoredLayout::rowFault(const byte* row, size_t size) const {
    // Returns the first fault among the top-level fields, or "".
    for (const Node& n : top_) {
        std::string bad = nodeFault(n, row, size, 0);
        if (!bad.empty()) return bad;
    }
    return "";
}

// `holder` is where the structure that holds the field starts: the row for
// top-level fields and their structures, an element for fields inside
// array elements. Offsets of varying parts count from it.
std::string dbStoredLayout::nodeFault(const Node& n, const byte* row, uint64_t size, uint64_t holder) const {
    const dbField& f = *n.entry;
    uint64_t at = holder + f.offset;
    // Component offsets count from the holder, not from the structure, so the children are checked
    // with the same holder.
    if (f.type == 19) {
        for (const Node& c : n.children) {
            std::string bad = nodeFault(c, row, size, holder);
            if (!bad.empty()) return bad;
        }
        return "";
    }
    if (at + f.size > size) return std::string("field ") + f.nameText() + " lies outside the row";
    // Only texts and arrays have varying parts to follow.
    if (f.type != 7 && f.type != 9) return "";
    if (at + sizeof(dbVarying) > size) return std::string("field ") + f.nameText() + " lies outside the row";
    dbVarying v;
    // Copied out because a varying header within a row need not be aligned.
    memcpy(&v, row + at, sizeof v);
    if (f.type == 7) {
        if (!textInside(row, size, holder, v)) return std::string("text ") + f.nameText() + " lies outside the row";
        return "";
    }
    const Node& elem = n.children[0];
    uint64_t elemSize = elem.entry->size;
    // Checking v.size against the row size first keeps the product bounded. Example: holder 0,
    // offs 64 and 3 elements of 8 bytes need a row of at least 88 bytes.
    if (v.size > size || holder + v.offs + v.size * elemSize > size)
        return std::string("array ") + f.nameText() + " of " + std::to_string(v.size) +
               " elements lies outside the row";
    // Elements without varying parts are wholly covered by the range check above.
    if (!elem.varying) return "";
    for (uint64_t k = 0; k < v.size; k++) {
        // Each element becomes the holder for the varying parts inside it.
        std::string bad = nodeFault(elem, row, size, holder + v.offs + k * elemSize);
        if (!bad.empty()) return bad;
    }
    return "";
}

void dbStoredLayout::forEachReference(const byte* row, const std::function<void(const char*, oid_t)>& f) const {
    // Calls f with the referenced table's name and the id for each reference in the row, including
    // those inside structures and arrays. Offsets are read unchecked, so the row must be one that
    // rowFault accepted.
    for (const Node& n : top_) nodeReferences(n, row, 0, f);
}

void dbStoredLayout::nodeReferences(const Node& n, const byte* row, uint64_t holder,
                                    const std::function<void(const char*, oid_t)>& f) const {
    const dbField& e = *n.entry;
    if (e.type == 8) {
        oid_t id;
        memcpy(&id, row + holder + e.offset, sizeof id);
        f(e.tableNameText(), id);
    } else if (e.type == 19) {
        for (const Node& c : n.children) nodeReferences(c, row, holder, f);
    } else if (e.type == 9) {
        const Node& elem = n.children[0];
        // Arrays whose element can neither be nor contain a reference are skipped without reading
        // them.
        if (elem.entry->type != 8 && elem.entry->type != 19 && elem.entry->type != 9) return;
        dbVarying v;
        memcpy(&v, row + holder + e.offset, sizeof v);
        // Elements are located as in nodeFault: at holder + offs, a step of the element size
        // apart.
        for (uint64_t k = 0; k < v.size; k++) nodeReferences(elem, row, holder + v.offs + k * elem.entry->size, f);
    }
}
