// Cursors and selections.
//
// How a select builds its selection, in order of preference:
//  1. START FROM: a depth-first walk from the start records along the
//     FOLLOW BY fields, each record visited once (bitmap), then sorted;
//  2. "current = reference parameter": that one record;
//  3. an index search (dbIndexSearch);
//  4. a walk of the ordered index of the first ORDER BY key (dbIndexWalk);
//  5. a scan of the rows in row order, then sorted.
// A query with no condition, no ORDER BY and no START FROM selects all
// records in allRecords mode instead (the cursor follows the row chain).
#include "cursor.h"

#include <cstring>

#include "compiler.h"
#include "cursor_index.h"
#include "evaluate.h"
#include "scan_filter.h"
#include "sort.h"
#include "vector_state.h"

// ---------------------------------------------------------------------------
// dbSelection

void dbSelection::add(oid_t id) {
    segment* s = head.prev;
    if (s == &head || s->nRows == quantum) {
        if (spare) {
            s = spare;
            spare = nullptr;
        } else {
            s = new segment;
        }
        s->nRows = 0;
        s->next = &head;
        s->prev = head.prev;
        head.prev->next = s;
        head.prev = s;
    }
    s->rows[s->nRows++] = id;
    nRows += 1;
}

void dbSelection::reset() {
    for (segment* s = head.next; s != &head;) {
        segment* next = s->next;
        if (!spare)
            spare = s;
        else
            delete s;
        s = next;
    }
    head.next = head.prev = &head;
    nRows = 0;
    curr = nullptr;
    pos = 0;
}

size_t dbSelection::segmentCount() const {
    size_t n = 0;
    for (const segment* s = head.next; s != &head; s = s->next) n += 1;
    return n;
}

bool dbSelection::first() {
    if (head.next == &head) return false;
    curr = head.next;
    pos = 0;
    return true;
}

bool dbSelection::last() {
    if (head.prev == &head) return false;
    curr = head.prev;
    pos = curr->nRows - 1;
    return true;
}

bool dbSelection::next() {
    if (!curr) return false;
    if (pos + 1 < curr->nRows) {
        pos += 1;
        return true;
    }
    if (curr->next == &head) return false;
    curr = curr->next;
    pos = 0;
    return true;
}

bool dbSelection::prev() {
    if (!curr) return false;
    if (pos > 0) {
        pos -= 1;
        return true;
    }
    if (curr->prev == &head) return false;
    curr = curr->prev;
    pos = curr->nRows - 1;
    return true;
}

bool dbSelection::removeCurrent() {
    if (!curr) return false;
    segment* s = curr;
    std::memmove(&s->rows[pos], &s->rows[pos + 1], (s->nRows - pos - 1) * sizeof(oid_t));
    s->nRows -= 1;
    nRows -= 1;
    if (s->nRows == 0) {
        segment* after = s->next;
        segment* before = s->prev;
        before->next = after;
        after->prev = before;
        delete s;
        if (after != &head) {
            curr = after;
            pos = 0;
        } else if (before != &head) {
            curr = before;
            pos = before->nRows - 1;
        } else {
            curr = nullptr;
            pos = 0;
            return false;
        }
        return true;
    }
    if (pos < s->nRows) return true;  // the next id slid into place
    if (s->next != &head) {
        curr = s->next;
        pos = 0;
        return true;
    }
    pos = s->nRows - 1;  // the removed id was the last: go to the previous one
    return true;
}

void dbSelection::toArray(std::vector<oid_t>& ids) const {
    ids.clear();
    ids.reserve(nRows);
    for (const segment* s = head.next; s != &head; s = s->next) ids.insert(ids.end(), s->rows, s->rows + s->nRows);
}

void dbSelection::fromArray(const std::vector<oid_t>& ids) {
    size_t i = 0;
    for (segment* s = head.next; s != &head; s = s->next) {
        std::memcpy(s->rows, ids.data() + i, s->nRows * sizeof(oid_t));
        i += s->nRows;
    }
}

// ---------------------------------------------------------------------------
// dbAnyCursor

dbTableDescriptor* dbFindTable(dbDatabase* db, dbDescribeFunc describe) {
    for (dbTableDescriptor* t = db->tables; t; t = t->nextDbTable)
        if (t->describe == describe) return t;
    return nullptr;
}

dbAnyCursor::dbAnyCursor(dbTableDescriptor* t, dbCursorType ty, byte* rec, dbDatabase* database)
    : db(database), table(t), type(ty), defaultType(ty), recordBuffer(rec) {}

dbAnyCursor::~dbAnyCursor() {
    unlinkCursor();
    selection.reset();
}

void dbAnyCursor::bindTable() {
    // a descriptor bound to another database: use this database's clone
    if (table && table->db && table->db != db && reinterpret_cast<intptr_t>(table->db) != -1) {
        if (dbTableDescriptor* clone = dbFindTable(db, table->describe)) table = clone;
    }
    if (!table || table->tableId == 0) {
        if (table)
            if (dbTableDescriptor* bound = dbFindTable(db, table->describe)) table = bound;
    }
    if (!table || table->tableId == 0) throw dbException(0);
}

void dbAnyCursor::reset() {
    unlinkCursor();
    selection.reset();
    currId = 0;
    allRecords = false;
    firstId = lastId = 0;
    eliminateDuplicates = false;
    bitmap.clear();
    updateInProgress = false;
    type = defaultType;
    paramBase = 0;
    if (table && table->db && table->db != db && reinterpret_cast<intptr_t>(table->db) != -1) {
        if (dbTableDescriptor* clone = dbFindTable(db, table->describe)) table = clone;
    }
}

void dbAnyCursor::lock(dbCursorType t) {
    db->beginTransaction(t == dbCursorForUpdate ? dbDatabase::dbExclusiveLock : dbDatabase::dbSharedLock);
}

void dbAnyCursor::link() {
    if (!isLinked()) linkCursor(&db->getThreadContext()->cursors);
}

void dbAnyCursor::fetch() {
    if (prefetch && currId) table->fetchRecord(recordBuffer, reinterpret_cast<const byte*>(db->getRow(currId)));
}

int dbAnyCursor::select(dbCursorType t) {
    dbVectorState::clearUpperHalves();
    reset();
    bindTable();
    type = t;
    lock(t);
    link();
    const dbTable* tab = db->getTable(table->tableId);
    allRecords = true;
    firstId = tab->firstRow;
    lastId = tab->lastRow;
    int n = tab->nRows;
    currId = firstId;
    fetch();
    allRecordsCount = n;
    return n;
}

int dbAnyCursor::select(dbQuery& q, dbCursorType t, void* base) {
    dbVectorState::clearUpperHalves();
    oid_t current = currId;
    reset();
    bindTable();
    type = t;
    paramBase = reinterpret_cast<size_t>(base);
    if (!q.prepare(table, db)) return 0;
    if (!q.tree && !q.order && q.startFrom == dbCompiledQuery::StartFromAny) return select(t);
    lock(t);
    link();
    dbInheritedAttribute attr;
    attr.db = db;
    attr.table = table;
    attr.current = current;
    attr.paramBase = paramBase;
    try {
        buildSelection(q, attr);
    } catch (...) {
        reset();
        throw;
    }
    if (selection.first()) {
        currId = selection.current();
        fetch();
    }
    return static_cast<int>(selection.getNumberOfRecords());
}

void dbAnyCursor::buildSelection(dbQuery& q, dbInheritedAttribute& attr) {
    const dbExprNode* cond = q.tree;
    // 1. START FROM ... FOLLOW BY
    if (q.startFrom != dbCompiledQuery::StartFromAny) {
        followStart(q, attr);
        if (q.order) dbSortSelection(selection, q.order, attr);
        return;
    }
    // 2. current = reference parameter
    if (cond && cond->cop == dbvmCompareRef && cond->offs == relEq) {
        const dbExprNode* l = cond->operand[0];
        const dbExprNode* r = cond->operand[1];
        if (r->cop == dbvmCurrent) std::swap(l, r);
        if (l->cop == dbvmCurrent && r->cop == dbvmParam && r->offs == dbQueryElement::qVarReference) {
            dbSynthesizedAttribute v;
            dbEvaluate(r, attr, v);
            if (v.oid != 0) add(v.oid);
            return;
        }
    }
    // 3. an index search
    if (cond && dbIndexSearch(*this, q, attr)) {
        if (q.order) dbSortSelection(selection, q.order, attr);  // already in order: the sort does nothing
        return;
    }
    // 4. a walk of the ordered index of the first ORDER BY key
    if (q.order && dbIndexWalk(*this, q, attr)) return;
    // 5. a scan in row order; a simple condition is tested on the stored
    // bytes, anything else (or a row too short for it) by the evaluator
    dbScanFilter fast;
    bool useFast = cond && fast.plan(cond, attr);
    uint64_t tested = 0;  // rows decided on their bytes (the evaluator counts its own)
    // The walk ends at the table's last row, not at a zero link: a writer
    // that died may have left a link behind the committed last row.
    const oid_t lastRow = db->getTable(table->tableId)->lastRow;
    for (oid_t id = db->getTable(table->tableId)->firstRow; id != 0;) {
        const dbRecord* rec = db->getRow(id);
        oid_t next = id == lastRow ? 0 : rec->next;
        bool decided = false, holds = false;
        if (useFast) holds = fast.matches(reinterpret_cast<const byte*>(rec), rec->size, decided);
        if (decided) {
            ++tested;
        } else {
            attr.setRecord(id);
            holds = dbEvaluateCondition(cond, attr);
        }
        if (holds && !add(id)) break;
        // Rows inserted together follow each other with consecutive ids.
        // Taking id + 1 on a predicted branch lets the processor start on
        // the next row before this row's link has been read; the walk would
        // otherwise wait for each row in turn (about twice as slow).
        oid_t guess = id + 1;
        if (__builtin_expect(next == guess, 1)) {
            asm("" : "+r"(guess));  // keeps the compiler from using `next` here
            id = guess;
        } else {
            id = next;
        }
    }
    dbRecordsEvaluated += tested;
    if (q.order) dbSortSelection(selection, q.order, attr);
}

void dbAnyCursor::followStart(dbQuery& q, dbInheritedAttribute& attr) {
    eliminateDuplicates = true;
    std::vector<oid_t> stack;
    const char* var = static_cast<const char*>(q.startFromVar) + paramBase;
    auto pushArray = [&](const oid_t* ids, size_t n) {
        for (size_t i = n; i-- > 0;)
            if (ids[i] != 0) stack.push_back(ids[i]);  // so they come off in array order
    };
    switch (q.startFrom) {
    case dbCompiledQuery::StartFromFirst:
        if (oid_t id = db->getTable(table->tableId)->firstRow) stack.push_back(id);
        break;
    case dbCompiledQuery::StartFromLast:
        if (oid_t id = db->getTable(table->tableId)->lastRow) stack.push_back(id);
        break;
    case dbCompiledQuery::StartFromRef:
        if (oid_t id = reinterpret_cast<const dbAnyReference*>(var)->getOid()) stack.push_back(id);
        break;
    case dbCompiledQuery::StartFromArray:
    case dbCompiledQuery::StartFromArrayPtr: {
        const dbAnyArray* a = q.startFrom == dbCompiledQuery::StartFromArray
                                  ? reinterpret_cast<const dbAnyArray*>(var)
                                  : *reinterpret_cast<const dbAnyArray* const*>(var);
        if (a) pushArray(static_cast<const oid_t*>(a->base()), a->length());
        break;
    }
    default:
        break;
    }
    while (!stack.empty()) {
        oid_t id = stack.back();
        stack.pop_back();
        if (isMarked(id)) continue;
        mark(id);
        attr.setRecord(id);
        if (dbEvaluateCondition(q.tree, attr)) {
            selection.add(id);
            if (selection.getNumberOfRecords() >= limit) break;
        }
        // push what the FOLLOW BY fields refer to, last field first
        std::vector<dbFollowByNode*> fields;
        for (dbFollowByNode* f = q.follow; f; f = f->next) fields.push_back(f);
        const byte* rec = reinterpret_cast<const byte*>(db->getRow(id));
        for (size_t k = fields.size(); k-- > 0;) {
            const dbFieldDescriptor* fd = fields[k]->field;
            if (fd->type == dbTypeReference) {
                oid_t ref;
                std::memcpy(&ref, rec + fd->dbsOffs, sizeof ref);
                if (ref && !isMarked(ref)) stack.push_back(ref);
            } else {
                dbVarying v;
                std::memcpy(&v, rec + fd->dbsOffs, sizeof v);
                for (size_t i = v.size; i-- > 0;) {
                    oid_t ref;
                    std::memcpy(&ref, rec + v.offs + i * sizeof(oid_t), sizeof ref);
                    if (ref && !isMarked(ref)) stack.push_back(ref);
                }
            }
        }
    }
}

bool dbAnyCursor::isMarked(oid_t id) const {
    size_t w = id / 32;
    return w < bitmap.size() && (bitmap[w] >> (id % 32) & 1);
}

void dbAnyCursor::mark(oid_t id) {
    size_t w = id / 32;
    if (w >= bitmap.size()) {
        size_t want = (std::max<size_t>(db->getUsedIndexSize(), id + 1) + 31) / 32;
        bitmap.resize(want, 0);
    }
    bitmap[w] |= uint32_t(1) << (id % 32);
}

bool dbAnyCursor::add(oid_t id) {
    if (selection.getNumberOfRecords() >= limit) return false;
    if (eliminateDuplicates) {
        if (isMarked(id)) return true;
        mark(id);
    }
    selection.add(id);
    return selection.getNumberOfRecords() < limit;
}

bool dbAnyCursor::atId(oid_t id) {
    if (id == 0) throw dbException(0);
    reset();
    bindTable();
    lock(type);
    link();
    db->getRow(id);  // a freed id throws (code 0)
    selection.add(id);
    selection.first();
    currId = id;
    fetch();
    return true;
}

bool dbAnyCursor::first() {
    if (allRecords) {
        oid_t id = db->getTable(table->tableId)->firstRow;
        if (!id) return false;
        currId = id;
    } else {
        if (!selection.first()) return false;
        currId = selection.current();
    }
    fetch();
    return true;
}

bool dbAnyCursor::last() {
    if (allRecords) {
        oid_t id = db->getTable(table->tableId)->lastRow;
        if (!id) return false;
        currId = id;
    } else {
        if (!selection.last()) return false;
        currId = selection.current();
    }
    fetch();
    return true;
}

bool dbAnyCursor::next() {
    dbVectorState::clearUpperHalves();
    if (allRecords) {
        if (!currId || currId == db->getTable(table->tableId)->lastRow) return false;
        oid_t id = db->getRow(currId)->next;
        if (!id) return false;
        currId = id;
    } else {
        if (!selection.next()) return false;
        currId = selection.current();
        // A sorted selection visits rows all over the file; reading ahead
        // lets several of them come from memory at once.
        db->prefetchEntry(selection.peek(16));
        db->prefetchRow(selection.peek(8));
    }
    fetch();
    return true;
}

bool dbAnyCursor::prev() {
    if (allRecords) {
        if (!currId) return false;
        oid_t id = db->getRow(currId)->prev;
        if (!id) return false;
        currId = id;
    } else {
        if (!selection.prev()) return false;
        currId = selection.current();
    }
    fetch();
    return true;
}

void dbAnyCursor::checkForUpdate() const {
    if (type != dbCursorForUpdate || currId == 0) throw dbException(0);
}

void dbAnyCursor::update() {
    checkForUpdate();
    updateInProgress = true;
    try {
        db->updateRecord(currId, table, recordBuffer);
    } catch (...) {
        updateInProgress = false;
        throw;
    }
    updateInProgress = false;
}

void dbAnyCursor::remove() {
    checkForUpdate();
    oid_t removed = currId;
    if (allRecords) {
        const dbRecord* r = db->getRow(removed);
        currId = r->next ? r->next : r->prev;
    } else {
        currId = selection.removeCurrent() ? selection.current() : 0;
    }
    db->removeRecord(table, removed);
    if (currId && !db->isValidId(currId)) currId = 0;  // removed with it (cascade)
    fetch();
}

void dbAnyCursor::removeAllSelected() {
    if (type != dbCursorForUpdate) throw dbException(0);
    if (allRecords) {
        removeAll();
        return;
    }
    std::vector<oid_t> ids;
    selection.toArray(ids);
    for (oid_t id : ids)
        if (db->isValidId(id)) db->removeRecord(table, id);  // a cascade may have taken it already
    reset();
}

// Deletes every row of the table. Each row goes through removeRecord, which
// keeps inverse references and indexes right; a bulk removal would be
// faster but would have to do the same upkeep.
void dbAnyCursor::removeAll() {
    if (type != dbCursorForUpdate) throw dbException(0);
    bindTable();
    lock(dbCursorForUpdate);
    for (oid_t id = db->getTable(table->tableId)->firstRow; id != 0; id = db->getTable(table->tableId)->firstRow)
        db->removeRecord(table, id);
    reset();
}

oid_t dbAnyCursor::insertRecord(const void* rec) {
    bindTable();
    return db->insertRecord(table, rec);
}

void dbAnyCursor::fixupAddresses(const char* oldBase, size_t oldSize, char* newBase) {
    if (currId && prefetch) table->fixupAddresses(recordBuffer, oldBase, oldSize, newBase);
}

void dbAnyCursor::recordChanged(oid_t id, bool removed) {
    if (id != currId || id == 0) return;
    if (removed) {
        currId = 0;
    } else if (!updateInProgress) {
        fetch();
    }
}
