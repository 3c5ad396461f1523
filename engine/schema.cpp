// Schema reconciliation at open: every table descriptor of the program is
// matched with the table record of the same name in the file; an equal one
// is bound, a changed one converts the stored rows (first process only), a
// missing one gets a new table record. Then inverse references are checked.
//
// All of it runs in one transaction: a failure rolls back, unbinds what was
// bound and makes open fail, leaving the file as it was committed.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "check.h"
#include "class.h"
#include "database.h"
#include "hashtab.h"
#include "ttree.h"

namespace {

std::string format(const char* fmt, const char* a, const char* b, const char* c = "", const char* d = "",
                   const char* e = "") {
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e);
    return buf;
}

const char* orEmpty(const char* s) { return s ? s : ""; }

// Is the stored table record whole: its strings and field entries inside
// the record and zero-terminated? A damaged one fails the open.
bool textInRecord(const byte* holder, const dbVarying& v, const byte* rec, size_t size) {
    uint64_t pos = uint64_t(holder - rec) + v.offs;
    return v.size >= 1 && pos + v.size <= size && rec[pos + v.size - 1] == 0;
}

void checkTableRecord(const dbTable* t) {
    const byte* rec = reinterpret_cast<const byte*>(t);
    size_t size = t->size;
    bool ok = size >= sizeof(dbTable) && textInRecord(rec, t->name, rec, size) &&
              uint64_t(t->fields.offs) + uint64_t(t->fields.size) * sizeof(dbField) <= size &&
              (reinterpret_cast<uintptr_t>(rec) + t->fields.offs) % alignof(dbField) == 0;
    for (size_t i = 0; ok && i < t->fields.size; ++i) {
        const dbField& f = t->fieldEntries()[i];
        const byte* h = reinterpret_cast<const byte*>(&f);
        ok = textInRecord(h, f.name, rec, size) && textInRecord(h, f.tableName, rec, size) &&
             textInRecord(h, f.inverse, rec, size);
    }
    if (!ok) throw dbException(0, "Database file was corrupted: invalid table record");
}

// Every stored table record, in the metatable's row chain, before any is
// matched: a damaged one, or one without a name, would not be found by its
// descriptor, which would then get a new empty table in its place, and its
// rows would vanish without a word. Throws what is wrong.
void checkAllTableRecords(dbDatabase& db) {
    const dbTable* meta = db.getTable(dbMetaTableId);
    const oid_t last = meta->lastRow;
    const int64_t limit = std::min<int64_t>(meta->nRows, db.getUsedIndexSize());
    oid_t id = meta->firstRow;
    for (int64_t i = 0; id != 0 && i < limit; ++i) {
        const dbTable* t = db.getTable(id);
        const uint64_t at = uint64_t(reinterpret_cast<const char*>(t) - db.getBase());
        if (at + t->size > db.getMappedSize() || !dbTableRecordFault(t, t->size).empty())
            throw dbException(0, "Database file was corrupted: invalid table record");
        if (t->nameText()[0] == '\0') throw dbException(0, "Database file was corrupted: a table record has no name");
        if (id == last) break;
        id = t->next;
    }
}

// Points reference fields at the descriptors of the record classes they
// name, among the tables this database binds.
void resolveReferences(const std::vector<dbTableDescriptor*>& tables) {
    for (dbTableDescriptor* t : tables)
        for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField) {
            if (!fd->refDescribe) continue;
            fd->refTable = nullptr;
            fd->refTableName = nullptr;
            for (dbTableDescriptor* r : tables)
                if (r->describe == fd->refDescribe) {
                    fd->refTable = r;
                    fd->refTableName = r->name;
                    break;
                }
        }
}

// An index object of the stored table that nothing keeps any more.
void dropIndex(dbDatabase& db, oid_t indexId) {
    if (indexId == 0 || !db.isValidId(indexId)) return;
    switch (dbEntryKind(db.getPos(indexId))) {
    case dbTtreeObject: dbTtree::drop(db, indexId); break;
    case dbHashTableObject: dbHashTable::drop(db, indexId); break;
    default: break;  // not an index: leave it to the consistency check
    }
}

// Creates the hash tables and ordered indexes the descriptor asks for and
// the table lacks (filled from the rows), drops those it no longer asks
// for, and writes the ids into the table record's field entries.
// A process that may not change the schema (not the first to open) may
// only build indexes of a table record it wrote itself in this
// transaction, and never drop one: other processes use them. Returns false
// when such a change is refused.
bool alterIndexes(dbDatabase& db, dbTableDescriptor* t, bool changesAllowed) {
    const dbHeader* h = db.getHeader();
    bool committedCopy =
        t->tableId < h->root[h->curr].indexUsed && db.committedPos(t->tableId) == db.getPos(t->tableId);
    struct NewIndex {
        dbFieldDescriptor* field;
        bool hash;
    };
    std::vector<NewIndex> created;
    bool changed = false;
    for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField) {
        bool wantHash = (fd->indexType & HASHED) && fd->type != dbTypeStructure;
        bool wantTree = (fd->indexType & INDEXED) && fd->type != dbTypeStructure;
        bool makeHash = wantHash && fd->hashTable == 0, makeTree = wantTree && fd->tTree == 0;
        bool dropHash = !wantHash && fd->hashTable != 0, dropTree = !wantTree && fd->tTree != 0;
        if (!changesAllowed && (((makeHash || makeTree) && committedCopy) || dropHash || dropTree)) return false;
        if (dropHash) {
            dropIndex(db, fd->hashTable);
            fd->hashTable = 0;
        }
        if (dropTree) {
            dropIndex(db, fd->tTree);
            fd->tTree = 0;
        }
        if (makeHash) {
            int nRows = db.getTable(t->tableId)->nRows;
            fd->hashTable = dbHashTable::create(db, static_cast<size_t>(nRows > 0 ? nRows : 0));
            created.push_back({fd, true});
        }
        if (makeTree) {
            fd->tTree = dbTtree::create(db);
            created.push_back({fd, false});
        }
        changed = changed || makeHash || makeTree || dropHash || dropTree;
    }
    if (!changed) return true;
    // Fill the new indexes. Every insert may move the mapping, so rows are
    // reached by id again after it.
    const oid_t lastRow = db.getTable(t->tableId)->lastRow;
    int64_t steps = db.getUsedIndexSize();
    for (oid_t id = db.getTable(t->tableId)->firstRow; id != 0; id = id == lastRow ? 0 : db.getRow(id)->next) {
        if (--steps < 0) throw dbException(0, "Database file was corrupted: a row chain loops");
        for (const NewIndex& n : created) {
            if (n.hash)
                dbHashTable::insert(db, n.field->hashTable, id, *n.field);
            else
                dbTtree::insert(db, n.field->tTree, id, *n.field);
        }
    }
    dbTable* stored = db.putTable(t->tableId);
    if (stored->fields.size != t->nFields) throw dbException(0, "Database file was corrupted: invalid table record");
    dbField* entry = stored->fieldEntries();
    for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField, ++entry) {
        entry->hashTable = fd->hashTable;
        entry->tTree = fd->tTree;
    }
    return true;
}

bool compatible(const dbFieldDescriptor* fd, const dbField& f) {
    if (dbIsNumericType(fd->type) && dbIsNumericType(f.type)) return true;
    if (fd->type != f.type) return false;
    if (fd->type == dbTypeReference) return std::strcmp(orEmpty(fd->refTableName), f.tableNameText()) == 0;
    return fd->type == dbTypeString || fd->type > dbTypeReference;
}

// Converts the rows of `table` (stored as `tableId`) to the descriptor's
// layout and rewrites the table record.
// Throws dbException(0) with a message when a stored field has no
// compatible match.
void convertTable(dbDatabase& db, dbTableDescriptor* t, oid_t tableId) {
    const dbTable* stored = db.getTable(tableId);
    checkTableRecord(stored);
    std::vector<byte> oldRecord(reinterpret_cast<const byte*>(stored),
                                reinterpret_cast<const byte*>(stored) + stored->size);
    const dbTable* old = reinterpret_cast<const dbTable*>(oldRecord.data());
    const dbField* entries = old->fieldEntries();
    size_t nEntries = old->fields.size;
    std::vector<bool> taken(nEntries, false);

    for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField) {
        fd->oldDbsType = dbTypeUnknown;
        fd->oldDbsOffs = fd->oldDbsSize = 0;
        for (size_t i = 0; i < nEntries; ++i) {
            if (taken[i] || fd->longName != entries[i].nameText()) continue;
            if (!compatible(fd, entries[i])) {
                std::string msg = format("Field %s.%s of the stored table has an incompatible type", t->name,
                                         fd->longName.c_str());
                throw dbException(0, msg.c_str());
            }
            taken[i] = true;
            fd->oldDbsType = entries[i].type;
            fd->oldDbsOffs = entries[i].offset;
            fd->oldDbsSize = entries[i].size;
            fd->hashTable = entries[i].hashTable;
            fd->tTree = entries[i].tTree;
            break;
        }
    }
    for (size_t i = 0; i < nEntries; ++i)
        if (!taken[i]) {
            // Deleting a column would lose data and is never confirmed.
            std::string msg = format("Field %s.%s of the stored table is missing from the class definition",
                                     t->name, entries[i].nameText());
            throw dbException(0, msg.c_str());
        }

    // The old rows are read with the old layout: each must be whole in it.
    if (!dbTableRecordFault(old, old->size).empty()) throw dbException(0, "Database file was corrupted: invalid table record");
    dbStoredLayout oldLayout(old);
    if (!oldLayout.fault().empty()) throw dbException(0, "Database file was corrupted: invalid table record");
    int64_t steps = db.getUsedIndexSize();
    for (oid_t id = old->firstRow; id != 0;) {
        if (--steps < 0) throw dbException(0, "Database file was corrupted: a row chain loops");
        const dbRecord* r = db.getRow(id);
        std::vector<byte> row(reinterpret_cast<const byte*>(r), reinterpret_cast<const byte*>(r) + r->size);
        oid_t next = r->next;
        if (row.size() < old->fixedSize || !oldLayout.rowFault(row.data(), row.size()).empty())
            throw dbException(0, "Database file was corrupted: invalid row");
        size_t size = dbCopyStoredFields(t->columns, nullptr, 0, row.data(), 0, t->fixedSize, true);
        byte* dst = reinterpret_cast<byte*>(db.reallocateRow(id, size));
        std::memset(dst + sizeof(dbRecord), 0, size - sizeof(dbRecord));
        dbCopyStoredFields(t->columns, dst, 0, row.data(), 0, t->fixedSize, true);
        id = id == old->lastRow ? 0 : next;  // a dead writer may have linked a row behind it
    }

    // An index over a field whose stored type changed orders (or hashes) the
    // old values: it is dropped here and built again from the converted rows.
    for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField)
        if (fd->oldDbsType != dbTypeUnknown && (fd->oldDbsType != fd->type || fd->oldDbsSize != fd->dbsSize)) {
            dropIndex(db, fd->hashTable);
            dropIndex(db, fd->tTree);
            fd->hashTable = fd->tTree = 0;
        }
    for (size_t i = 0; i < nEntries; ++i) {
        if (entries[i].hashTable && !taken[i]) dropIndex(db, entries[i].hashTable);
        if (entries[i].tTree && !taken[i]) dropIndex(db, entries[i].tTree);
    }
    dbTable* rewritten = reinterpret_cast<dbTable*>(db.reallocateRow(tableId, t->tableRecordSize()));
    t->storeTableRecord(rewritten);
    rewritten->nRows = old->nRows;
    rewritten->firstRow = old->firstRow;
    rewritten->lastRow = old->lastRow;
}

void checkInverseReferences(dbDatabase& db, dbTableDescriptor* t) {
    for (dbFieldDescriptor* fd = t->inverseFields; fd; fd = fd->nextInverseField) {
        fd->inverseRef = nullptr;
        dbTableDescriptor* rt = fd->refTable;
        dbFieldDescriptor* other = rt ? rt->findField(fd->inverseRefName) : nullptr;
        if (!other) {
            std::string msg = format("Failed to locate inverse reference field %s.%s for field %s.%s",
                                     orEmpty(fd->refTableName), fd->inverseRefName, t->name, fd->longName.c_str());
            db.handleError(dbDatabase::InconsistentInverseReference, msg.c_str());
            continue;
        }
        // The other side must name this field and refer to this table; the
        // upkeep would otherwise write into records of another layout.
        if (!other->inverseRefName || fd->longName != other->inverseRefName || other->refTable != t) {
            std::string msg = format("Inverse references for field %s.%s is %s.%s, but its inverse reference is %s",
                                     t->name, fd->longName.c_str(), rt->name, fd->inverseRefName,
                                     orEmpty(other->inverseRefName));
            db.handleError(dbDatabase::InconsistentInverseReference, msg.c_str());
            continue;
        }
        fd->inverseRef = other;
    }
}

}  // namespace

void dbDatabase::unbindTables() {
    for (dbTableDescriptor* t = tables; t;) {
        dbTableDescriptor* next = t->nextDbTable;
        t->tableId = 0;
        t->nextDbTable = nullptr;
        if (t->cloneOf) {
            delete t;
        } else if (t->fixedDatabase && t->db == this) {
            // declared for this database only: it forgets it
        }
        t = next;
    }
    tables = nullptr;
}

dbTableDescriptor* dbDatabase::findTable(const dbTableDescriptor* desc) const {
    for (dbTableDescriptor* t = tables; t; t = t->nextDbTable)
        if (t == desc || t->cloneOf == desc) return t;
    return nullptr;
}

// Whether binding `t` would create or drop an index.
static bool indexesNeedChange(const dbTableDescriptor* t) {
    for (const dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField) {
        bool wantHash = (fd->indexType & HASHED) && fd->type != dbTypeStructure;
        bool wantTree = (fd->indexType & INDEXED) && fd->type != dbTypeStructure;
        if (wantHash != (fd->hashTable != 0) || wantTree != (fd->tTree != 0)) return true;
    }
    return false;
}

// A writable open binds the tables first under a shared lock, which needs
// no copy of the working object index (see recoverFromDeadWriter): a
// process that only reads, or a file whose schema is already the
// program's, binds without writing. Only when a table or an index must
// change is the schema bound again under the exclusive lock.
bool dbDatabase::loadSchema(bool changesAllowed) {
    bool readOnly = accessType == dbReadOnly || accessType == dbConcurrentRead;
    if (!readOnly) {
        int bound = bindSchema(changesAllowed, true);
        if (bound >= 0) return bound == 1;
    }
    return bindSchema(changesAllowed, false) == 1;
}

int dbDatabase::bindSchema(bool changesAllowed, bool probe) {
    schemaChangesAllowed = changesAllowed;
    bool readOnly = accessType == dbReadOnly || accessType == dbConcurrentRead;
    if (!beginTransaction(readOnly || probe ? dbSharedLock : dbExclusiveLock)) return 0;
    unbindTables();

    std::vector<dbTableDescriptor*> candidates;
    {
        dbCriticalSection cs(dbTableDescriptor::chainMutex());
        for (dbTableDescriptor* d = dbTableDescriptor::chain; d; d = d->next) {
            if (d->db == nullptr || d->db == this)
                candidates.push_back(d);
            else if (d->db == dbTableDescriptor::cloneForEachDatabase())
                candidates.push_back(d->clone(this));
        }
    }
    auto unbind = [&] {
        for (dbTableDescriptor* d : candidates) {
            d->tableId = 0;
            d->nextDbTable = nullptr;
            if (d->cloneOf) delete d;
        }
        tables = nullptr;
        rollback();
    };
    auto fail = [&](const char* msg) {
        if (msg) handleError(DatabaseOpenError, msg);
        unbind();
        return 0;
    };
    // Something must be written: bind again under the exclusive lock.
    auto needsChange = [&] {
        unbind();
        return -1;
    };

    try {
        resolveReferences(candidates);
        // Only where descriptors are bound: a tool that binds none reads
        // the stored records itself and reports every fault it finds.
        if (!candidates.empty()) checkAllTableRecords(*this);
        const dbTable* meta = getTable(dbMetaTableId);
        oid_t firstRow = meta->firstRow;
        int nRows = meta->nRows;
        oid_t lastFound = 0;
        dbTableDescriptor** tail = &tables;
        for (dbTableDescriptor* d : candidates) {
            for (dbFieldDescriptor* fd = d->firstField; fd; fd = fd->nextField) {
                fd->hashTable = fd->tTree = 0;
                fd->attr &= ~dbFieldDescriptor::fieldUpdated;
            }
            // Tables are usually found in the order they were created:
            // start after the last one found and wrap around.
            oid_t found = 0;
            oid_t id = lastFound ? getRow(lastFound)->next : firstRow;
            if (id == 0) id = firstRow;
            // At most one visit per id: a damaged count must not make this loop.
            for (int64_t i = 0; i < std::min<int64_t>(nRows, getUsedIndexSize()) && id != 0; ++i) {
                const dbTable* t = getTable(id);
                checkTableRecord(t);
                if (std::strcmp(t->nameText(), d->name) == 0) {
                    found = id;
                    break;
                }
                // wrap at the last row: a dead writer may have left a link behind it
                id = t->next && id != getTable(dbMetaTableId)->lastRow ? t->next : firstRow;
            }
            if (found) {
                lastFound = found;
                const dbTable* t = getTable(found);
                if (d->equal(t)) {
                    const dbField* f = t->fieldEntries();
                    for (dbFieldDescriptor* fd = d->firstField; fd; fd = fd->nextField, ++f) {
                        fd->hashTable = f->hashTable;
                        fd->tTree = f->tTree;
                    }
                } else if (!changesAllowed || readOnly) {
                    // A reader cannot convert the rows; it must not try.
                    return fail("Incompatible class definition in application");
                } else if (probe) {
                    return needsChange();
                } else {
                    beginTransaction(dbExclusiveLock);
                    modified = true;
                    convertTable(*this, d, found);
                }
                d->tableId = found;
            } else {
                if (readOnly) return fail("New table definition can not be added to read only database");
                if (probe) return needsChange();
                size_t size = d->tableRecordSize();
                oid_t tableId = allocateId();
                dbRecord* r = allocateRow(dbMetaTableId, tableId, size);
                d->storeTableRecord(reinterpret_cast<dbTable*>(r));
                d->tableId = tableId;
                modified = true;
            }
            *tail = d;
            tail = &d->nextDbTable;
            if (probe && indexesNeedChange(d)) return needsChange();
            if (!readOnly && !probe && !alterIndexes(*this, d, changesAllowed))
                return fail("Failed to alter indices with active applications");
        }
        for (dbTableDescriptor* d = tables; d; d = d->nextDbTable) checkInverseReferences(*this, d);
        commit();
        return 1;
    } catch (dbException& e) {
        return fail(e.getMsg() ? e.getMsg() : "Failed to load the database schema");
    }
}
