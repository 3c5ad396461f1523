// Query elements, the append rules and the compiled part's lifetime.
#include "query.h"

#include <cstring>

#include "compiler.h"
#include "database.h"

// ---------------------------------------------------------------------------
// Element allocator

dbQueryElementAllocator& dbQueryElementAllocator::instance() {
    static dbQueryElementAllocator* a = new dbQueryElementAllocator;  // outlives every static query
    return *a;
}

// Reuses an element from the free list under the lock; its fields still hold what the previous use
// left, so append sets every one of them.
dbQueryElement* dbQueryElementAllocator::allocate() {
    {
        dbCriticalSection cs(mutex_);
        if (free_) {
            dbQueryElement* e = free_;
            free_ = e->next;
            nFree_ -= 1;
            return e;
        }
    }
    // The free list was empty: a fresh element is made outside the lock and joins the list only
    // when its chain is freed.
    return new dbQueryElement;
}

void dbQueryElementAllocator::freeChain(dbQueryElement* e) {
    while (e) {
        dbQueryElement* next = e->next;
        // Only elements marked owned hold a heap copy made by copyText; bound variables stay with
        // their owners.
        if (e->owned) delete[] static_cast<const char*>(e->ptr);
        e->ptr = nullptr;
        e->owned = false;
        {
            // Each element is pushed on its own, so the lock is held for one link at a time rather
            // than for the whole chain.
            dbCriticalSection cs(mutex_);
            e->next = free_;
            free_ = e;
            nFree_ += 1;
        }
        e = next;
    }
}

size_t dbQueryElementAllocator::freeCount() {
    dbCriticalSection cs(mutex_);
    return nFree_;
}

// ---------------------------------------------------------------------------
// Safe LIKE patterns

std::string dbLikeEscape(const std::string& userText, char escape) {
    std::string out;
    out.reserve(userText.size() + 8);
    for (char c : userText) {
        // With a backslash as the escape, the text 50%_a becomes 50\%\_a, so LIKE matches those
        // characters literally.
        if (c == '%' || c == '_' || c == escape) out.push_back(escape);
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Expressions

static char* copyText(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* c = new char[n];
    std::memcpy(c, s, n);
    return c;
}

dbQueryElement* dbQueryExpression::append(uint8_t kind, const void* ptr, bool copy, dbDescribeFunc ref) {
    dbQueryElement* e = dbQueryElementAllocator::instance().allocate();
    e->next = nullptr;
    e->type = kind;
    e->owned = copy;
    // Text and string values are copied with their terminator so the caller's buffer may go away;
    // variables keep the caller's address.
    e->ptr = copy ? copyText(static_cast<const char*>(ptr)) : ptr;
    e->ref = ref;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
    lastWasText = kind == dbQueryElement::qExpression;
    return e;
}

dbQueryExpression& dbQueryExpression::addString(const char* s) {
    // Example: q = "name=", "bob", "and age>1" gives text, then a value, then text again, since a
    // value piece clears lastWasText.
    if (lastWasText) return addValue(s);
    return addText(s);
}

dbQueryExpression& dbQueryExpression::addText(const char* t) {
    // A null pointer is stored as an empty string, so no element ever holds null text.
    append(dbQueryElement::qExpression, t ? t : "", true);
    return *this;
}

dbQueryExpression& dbQueryExpression::addValue(const char* v) {
    append(dbQueryElement::qVarString, v ? v : "", true);
    return *this;
}

dbQueryExpression& dbQueryExpression::addVariable(const void* var, uint8_t kind, dbDescribeFunc ref) {
    append(kind, var, false, ref);
    return *this;
}

void dbQueryExpression::appendChain(const dbQueryExpression& other) {
    // Owned pieces are copied again and variables keep the same address, so both chains can be
    // freed independently.
    for (const dbQueryElement* e = other.first; e; e = e->next) append(e->type, e->ptr, e->owned, e->ref);
}

dbQueryExpression& dbQueryExpression::operator,(const dbQueryExpression& e) {
    addText("(");
    appendChain(e);
    addText(")");
    return *this;
}

void dbQueryExpression::clearElements() {
    dbQueryElementAllocator::instance().freeChain(first);
    first = last = nullptr;
    lastWasText = false;
}

std::string dbQueryExpression::dump() const {
    std::string s;
    // Example: "worker=", a reference, "and settle=false" dumps as worker=?and settle=false.
    for (const dbQueryElement* e = first; e; e = e->next) {
        if (e->type == dbQueryElement::qExpression)
            s += static_cast<const char*>(e->ptr);
        else
            s += "?";
    }
    return s;
}

// ---------------------------------------------------------------------------
// Compiled part

void dbCompiledQuery::destroy() {
    // Every node of the compilation is on the nextAllocated list, including those of tree, so only
    // this list is deleted and tree is just cleared.
    for (dbExprNode* n = nodes; n;) {
        dbExprNode* next = n->nextAllocated;
        delete n;
        n = next;
    }
    nodes = nullptr;
    tree = nullptr;
    for (dbOrderByNode* o = order; o;) {
        dbOrderByNode* next = o->next;
        delete o;
        o = next;
    }
    order = nullptr;
    for (dbFollowByNode* f = follow; f;) {
        dbFollowByNode* next = f->next;
        delete f;
        f = next;
    }
    follow = nullptr;
    // With compiled false and the binding fields cleared, the next prepare compiles again.
    startFrom = StartFromAny;
    startFromVar = nullptr;
    table = nullptr;
    tableId = 0;
    database = nullptr;
    compiled = false;
}

dbQuery::~dbQuery() {
    // Called here because the base destructor would only reach the base clearElements; destroy
    // leaves null pointers, so the second destroy inside clearElements frees nothing more.
    dbCompiledQuery::destroy();
    clearElements();
}

void dbQuery::clearElements() {
    // Overrides the base hook, so reassigning text through any dbQueryExpression operator also
    // drops the compiled form built for the old text.
    dbCompiledQuery::destroy();
    dbQueryExpression::clearElements();
}

void dbQuery::reset() { clearElements(); }

// Recompiles when the query was compiled for another table or database or
// the table was bound again (its table id changed). The store has no schema
// version counter yet; the table id is its stand-in.
bool dbQuery::prepare(dbTableDescriptor* t, dbDatabase* db) {
    dbCriticalSection cs(mutex);
    // Reuse needs the same table and database, and the table's current tableId equal to the one
    // saved at compilation; a re-bound table has a different id.
    if (compiled && table == t && database == db && tableId == t->tableId) return true;
    compiling = true;
    bool ok = dbCompiler::forThread().compile(t, *this, db);
    compiling = false;
    return ok;
}
