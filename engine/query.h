// dbQuery: a query of the query language, built by the caller as
// a chain of pieces — pieces of text and parameters bound to program
// variables — and compiled before its first select for a table.
//
//   dbQuery q;
//   q = "worker=", workerRef, "and settle=false order by transDate.stamp";
//
// The general append rule for a C string: after a text piece it becomes a
// string value parameter, otherwise it becomes text. Variables (bool, the
// integer and real types, `const char*` through a pointer to it, references
// and arrays of references) are bound by address and read when the query
// runs; binding a temporary is refused at compile time.
//
// Safe queries. User text must never become query text. Pass outside
// values as parameters:
//   - a std::string, or dbParam(text), always becomes a string value
//     parameter (kind 8) whatever came before it; the query keeps a copy;
//   - dbLikeContains(userText) makes the pattern '%text%' with "%", "_"
//     and the escape character escaped, to be used as
//       q = "name like ", dbLikeContains(text), "escape '\\'";
//     (the escape character is a constant of the query text).
//
// Threads: a query may be used by several threads; compilation is
// serialised by the query's mutex. Building it (appending, assigning) is
// not thread safe and must not overlap a select that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "class.h"
#include "sync.h"

class dbExprNode;
class dbCompiler;
class dbDatabase;

// One piece of a query. Taken from and returned to a process-wide free list.
struct dbQueryElement {
    enum ElementType : uint8_t {
        qExpression = 0,       // query text
        qVarBool = 1,
        qVarInt1 = 2,
        qVarInt2 = 3,
        qVarInt4 = 4,
        qVarInt8 = 5,
        qVarReal4 = 6,
        qVarReal8 = 7,
        qVarString = 8,        // string value (the text itself, owned by the element)
        qVarStringPtr = 9,     // string variable: a `const char*` at the address
        qVarReference = 10,    // dbReference<T> at the address
        qVarArrayOfRef = 11,   // dbArray<dbReference<T>> at the address
        qVarArrayOfRefPtr = 12,// pointer to such an array at the address
        qVarRawData = 13,      // not supported by the compiler
    };

    dbQueryElement* next;
    const void* ptr;       // text, bound variable, or the string value
    uint8_t type;
    bool owned;            // ptr is a heap copy this element frees
    dbDescribeFunc ref;    // the referenced record class of kinds 10..12
};

// The process-wide free list of query elements, guarded by a dbMutex.
class dbQueryElementAllocator {
public:
    static dbQueryElementAllocator& instance();
    dbQueryElement* allocate();
    // Returns a whole chain (and the owned copies it holds).
    void freeChain(dbQueryElement* first);
    size_t freeCount();  // for tests

private:
    dbMutex mutex_;
    dbQueryElement* free_ = nullptr;
    size_t nFree_ = 0;
};

// A string value that always becomes a parameter (kind 8); see dbParam.
struct dbStringParam {
    std::string value;
};
inline dbStringParam dbParam(std::string text) { return dbStringParam{std::move(text)}; }

// The LIKE pattern that finds `userText` anywhere: '%' + text + '%' with
// "%", "_" and `escape` preceded by `escape`. Use it as a parameter with
// "escape '<escape>'" after it in the query text.
std::string dbLikeEscape(const std::string& userText, char escape = '\\');
inline dbStringParam dbLikeContains(const std::string& userText, char escape = '\\') {
    return dbStringParam{"%" + dbLikeEscape(userText, escape) + "%"};
}
inline dbStringParam dbLikeStartsWith(const std::string& userText, char escape = '\\') {
    return dbStringParam{dbLikeEscape(userText, escape) + "%"};
}

// A chain of pieces. dbQuery is one; the date helpers of the binding make
// stand-alone expressions that a query appends inside parentheses.
class dbQueryExpression {
public:
    dbQueryExpression() = default;
    dbQueryExpression(const dbQueryExpression& other) { appendChain(other); }
    dbQueryExpression& operator=(const dbQueryExpression& other) {
        if (this != &other) {
            clearElements();
            appendChain(other);
        }
        return *this;
    }
    virtual ~dbQueryExpression() { clearElements(); }
    // Starts the chain again with `text`.
    dbQueryExpression& operator=(const char* text) {
        clearElements();
        addText(text);
        return *this;
    }

    // General append of a C string: text, or a string value after text.
    dbQueryExpression& operator,(const char* s) { return addString(s); }
    // Outside data: always a string value parameter, copied.
    dbQueryExpression& operator,(const std::string& s) { return addValue(s.c_str()); }
    dbQueryExpression& operator,(const dbStringParam& p) { return addValue(p.value.c_str()); }
    // A ready-made expression: "(" + its chain + ")".
    dbQueryExpression& operator,(const dbQueryExpression& e);

    // Variables, read when the query runs.
    dbQueryExpression& operator,(const bool& v) { return addVariable(&v, dbQueryElement::qVarBool); }
    dbQueryExpression& operator,(const int8_t& v) { return addVariable(&v, dbQueryElement::qVarInt1); }
    dbQueryExpression& operator,(const int16_t& v) { return addVariable(&v, dbQueryElement::qVarInt2); }
    dbQueryExpression& operator,(const int32_t& v) { return addVariable(&v, dbQueryElement::qVarInt4); }
    dbQueryExpression& operator,(const int64_t& v) { return addVariable(&v, dbQueryElement::qVarInt8); }
    dbQueryExpression& operator,(const float& v) { return addVariable(&v, dbQueryElement::qVarReal4); }
    dbQueryExpression& operator,(const double& v) { return addVariable(&v, dbQueryElement::qVarReal8); }
    // A string variable: the `const char*` stored at *var is read at run time.
    dbQueryExpression& operator,(const char* const* var) { return addVariable(var, dbQueryElement::qVarStringPtr); }
    template <class T>
    dbQueryExpression& operator,(const dbReference<T>& ref) {
        return addVariable(&ref, dbQueryElement::qVarReference, &dbDescribeTable<T>);
    }
    template <class T>
    dbQueryExpression& operator,(const dbArray<dbReference<T>>& arr) {
        return addVariable(&arr, dbQueryElement::qVarArrayOfRef, &dbDescribeTable<T>);
    }
    template <class T>
    dbQueryExpression& operator,(dbArray<dbReference<T>>* const& ptr) {
        return addVariable(&ptr, dbQueryElement::qVarArrayOfRefPtr, &dbDescribeTable<T>);
    }
    // Variables are bound by address: a temporary would dangle.
    dbQueryExpression& operator,(bool&&) = delete;
    dbQueryExpression& operator,(int8_t&&) = delete;
    dbQueryExpression& operator,(int16_t&&) = delete;
    dbQueryExpression& operator,(int32_t&&) = delete;
    dbQueryExpression& operator,(int64_t&&) = delete;
    dbQueryExpression& operator,(float&&) = delete;
    dbQueryExpression& operator,(double&&) = delete;
    template <class T>
    dbQueryExpression& operator,(dbReference<T>&&) = delete;

    // Named forms of the same operations.
    dbQueryExpression& addString(const char* s);  // the general rule
    dbQueryExpression& addText(const char* text); // always text
    dbQueryExpression& addValue(const char* value); // always a string value parameter
    dbQueryExpression& addVariable(const void* var, uint8_t kind, dbDescribeFunc ref = nullptr);

    const dbQueryElement* getElements() const { return first; }
    bool isEmpty() const { return first == nullptr; }
    // The text with each parameter shown as "?"; for messages and tests.
    std::string dump() const;

protected:
    dbQueryElement* append(uint8_t kind, const void* ptr, bool copy, dbDescribeFunc ref = nullptr);
    void appendChain(const dbQueryExpression& other);
    virtual void clearElements();

    dbQueryElement* first = nullptr;
    dbQueryElement* last = nullptr;
    bool lastWasText = false;  // Invariant: true iff `last` is a text piece
};

// ORDER BY item: a plain field (or LENGTH of an array field) by its
// descriptor, any other key by its expression.
struct dbOrderByNode {
    dbOrderByNode* next = nullptr;
    dbFieldDescriptor* field = nullptr;
    dbExprNode* expr = nullptr;
    dbTableDescriptor* table = nullptr;
    bool ascent = true;
    bool lengthOf = false;  // the key is LENGTH of the array `field`
};

struct dbFollowByNode {
    dbFollowByNode* next = nullptr;
    dbFieldDescriptor* field = nullptr;
};

// The compiled part of a query.
struct dbCompiledQuery {
    enum StartFrom { StartFromAny = 0, StartFromFirst = 1, StartFromLast = 2, StartFromRef = 3,
                     StartFromArray = 4, StartFromArrayPtr = 5 };
    dbExprNode* tree = nullptr;       // the condition; null when none
    dbOrderByNode* order = nullptr;
    dbFollowByNode* follow = nullptr;
    int startFrom = StartFromAny;
    const void* startFromVar = nullptr;
    dbTableDescriptor* table = nullptr;  // compiled for
    oid_t tableId = 0;                   // schema stand-in (see compile())
    dbDatabase* database = nullptr;
    dbExprNode* nodes = nullptr;         // every node of this compilation
    bool compiled = false;

    void destroy();
};

class dbQuery : public dbQueryExpression, public dbCompiledQuery {
public:
    dbQuery() = default;
    explicit dbQuery(const char* text) { addText(text); }
    dbQuery(const dbQuery&) = delete;
    dbQuery& operator=(const dbQuery&) = delete;
    ~dbQuery() override;

    // A new text or expression: resets the query first.
    dbQuery& operator=(const char* text) {
        reset();
        addText(text);
        return *this;
    }
    dbQuery& operator=(const dbQueryExpression& e) {
        reset();
        appendChain(e);
        return *this;
    }
    // Returns the elements to the free list and discards the compiled form.
    void reset();

    // Compiles for `table` (reporting errors through `db`, default the
    // table's database) if there is no compiled form, it was compiled for
    // another table or database, or the table was re-bound. Serialised by
    // the query's mutex. Returns false when the query does not compile.
    bool prepare(dbTableDescriptor* table, dbDatabase* db);

    dbMutex mutex;
    bool compiling = false;

private:
    void clearElements() override;
};
