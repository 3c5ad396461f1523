// The query compiler: lexer, recursive-descent parser with the
// typing rules, and the typed expression tree (dbExprNode) that the
// evaluator (evaluate.cpp) walks in place in the mapping.
//
// A dbCompiler is used by one thread at a time; dbCompiler::forThread()
// gives the calling thread its own. Every node of one compilation is
// chained into the compiled query (dbCompiledQuery::nodes) and freed with
// it, so nodes dropped by constant folding or by an error need no
// bookkeeping of their own.
//
// Limits beyond the language itself, each for robustness:
//  - nesting is limited: a parse deeper than dbCompiler::maxNesting levels,
//    or an expression tree deeper than that, stops with "Expression is too
//    deeply nested" (so neither the parser nor the evaluator can exhaust
//    the stack); the list of an IN is joined as a balanced OR tree;
//  - identifiers of a query are compared by text and not interned, so query
//    texts cannot grow the process-wide symbol table;
//  - integer and real constants out of range are "Bad integer constant" /
//    "Bad floating point constant".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "class.h"
#include "query.h"

enum dbExprType : uint8_t {
    tpInteger = 0,
    tpBoolean = 1,
    tpReal = 2,
    tpString = 3,
    tpReference = 4,
    tpArray = 5,
    tpRawBinary = 6,
    tpStructure = 7,  // internal: the address of a structure (record, element)
    tpList = 8,
    tpVoid = 9,       // no condition
};

// Operation codes. Only their meaning matters, not their numbers.
enum dbvmCode : uint8_t {
    // loads
    dbvmLoad,          // field `field` of the holder operand[0] (null: current record)
    dbvmInvoke,        // method `field` of the structure at holder operand[0]
    dbvmDeref,         // operand[0] reference -> address of the record
    dbvmGetAt,         // element operand[1] of array operand[0]; element descriptor `field`
    dbvmCharAt,        // byte operand[1] of string operand[0]
    dbvmVariable,      // EXISTS variable `offs`
    // constants
    dbvmIntConst, dbvmRealConst, dbvmStringConst, dbvmBoolConst, dbvmNull,
    dbvmFirst, dbvmLast, dbvmCurrent,
    // parameters: `param` is the bound address, `offs` the element kind
    dbvmParam,
    // conversions and functions
    dbvmIntToReal, dbvmRealToInt, dbvmIntToRef, dbvmIntToString, dbvmRealToString,
    dbvmAbsInt, dbvmAbsReal, dbvmNegInt, dbvmNegReal, dbvmNotInt, dbvmNotBool,
    dbvmUpper, dbvmLower, dbvmLengthString, dbvmLengthArray,
    // arithmetic
    dbvmAddInt, dbvmSubInt, dbvmMulInt, dbvmDivInt, dbvmPowInt,
    dbvmAddReal, dbvmSubReal, dbvmMulReal, dbvmDivReal, dbvmPowRealInt, dbvmPowReal,
    dbvmAndInt, dbvmOrInt, dbvmConcat,
    // logic
    dbvmAndBool, dbvmOrBool,
    // comparisons: `offs` holds the relation (dbRelation)
    dbvmCompareInt, dbvmCompareReal, dbvmCompareString, dbvmCompareBool, dbvmCompareRef,
    dbvmCompareRaw,
    dbvmBetweenInt, dbvmBetweenReal, dbvmBetweenString, dbvmBetweenRaw,
    dbvmLike, dbvmLikeEscape,
    dbvmInString, dbvmInArray,
    dbvmIsNull,
    dbvmExists,        // variable `offs`, body operand[0]
    dbvmList,          // compile time only: item operand[0], rest operand[1], item position `offs`
};

enum dbRelation : int32_t { relEq, relNe, relLt, relLe, relGt, relGe };

class dbExprNode {
public:
    uint8_t cop;
    uint8_t type;
    uint16_t depth = 1;
    int32_t offs = 0;  // relation, variable number, element kind, size
    dbExprNode* operand[3] = {nullptr, nullptr, nullptr};
    int64_t ivalue = 0;
    double fvalue = 0;
    char* svalue = nullptr;  // owned string constant
    size_t slen = 0;
    dbFieldDescriptor* field = nullptr;
    dbTableDescriptor* refTable = nullptr;  // table a reference result points into
    dbDescribeFunc refDescribe = nullptr;    // its record class, when known only so
    const void* param = nullptr;
    dbComparator cmp = nullptr;
    dbExprNode* nextAllocated = nullptr;  // chain of one compilation
    bool negate = false;                  // NOT LIKE / NOT BETWEEN / NOT IN / IS NOT NULL

    static void* operator new(size_t size);
    static void operator delete(void* p);
    ~dbExprNode() { delete[] svalue; }
};

// The process-wide free list of expression nodes, guarded by a dbMutex.
class dbExprNodeAllocator {
public:
    static dbExprNodeAllocator& instance();
    void* allocate();
    void deallocate(void* p);

private:
    struct FreeNode {
        FreeNode* next;
    };
    dbMutex mutex_;
    FreeNode* free_ = nullptr;
};

class dbCompiler {
public:
    static constexpr int maxFreeVars = 3;
    static constexpr int maxNesting = 500;
    static constexpr size_t maxStrLen = 4095;

    dbCompiler();
    // The calling thread's compiler.
    static dbCompiler& forThread();

    // Compiles `query` for `table`. Errors go to db->handleError (code 1,
    // with a position); `db` defaults to the table's database, and with
    // none the line is written to standard error. On failure the compiled
    // part of the query stays empty.
    bool compile(dbTableDescriptor* table, dbQuery& query, dbDatabase* db = nullptr);

    enum Token {
        tkn_eof, tkn_ident, tkn_iconst, tkn_fconst, tkn_sconst, tkn_var,
        tkn_lpar, tkn_rpar, tkn_lbr, tkn_rbr, tkn_dot, tkn_comma, tkn_col,
        tkn_add, tkn_sub, tkn_mul, tkn_div, tkn_power,
        tkn_eq, tkn_ne, tkn_lt, tkn_le, tkn_gt, tkn_ge,
        // keywords
        tkn_all, tkn_abs, tkn_and, tkn_asc, tkn_between, tkn_by, tkn_current, tkn_desc,
        tkn_escape, tkn_exists, tkn_first, tkn_false, tkn_follow, tkn_from, tkn_in, tkn_is,
        tkn_integer, tkn_insert, tkn_into, tkn_last, tkn_length, tkn_like, tkn_lower,
        tkn_not, tkn_null, tkn_or, tkn_order, tkn_real, tkn_select, tkn_start, tkn_string,
        tkn_table, tkn_true, tkn_upper, tkn_where,
    };

private:
    struct Binding {
        Binding* next;
        std::string name;
        bool used;
        int index;
    };
    struct Abort {};

    [[noreturn]] void error(const char* msg, int pos = -1);
    int scan();
    void next() { lex = scan(); }

    dbExprNode* node(int cop, int type, dbExprNode* a = nullptr, dbExprNode* b = nullptr,
                     dbExprNode* c = nullptr);
    dbExprNode* disjunction();
    dbExprNode* conjunction();
    dbExprNode* comparison();
    dbExprNode* addition();
    dbExprNode* multiplication();
    dbExprNode* power();
    dbExprNode* term();
    dbExprNode* primary();
    dbExprNode* userFunction();
    dbExprNode* fieldPath(dbExprNode* holder, dbFieldDescriptor* st, dbExprNode* expr);
    dbExprNode* loadField(dbFieldDescriptor* fd, dbExprNode* holder);
    dbExprNode* intToReal(dbExprNode* e);
    dbExprNode* intToRef(dbExprNode* e, dbExprNode* like);
    dbExprNode* relation(dbExprNode* left, dbExprNode* right, int rel, int pos, int listItem = 0);
    dbExprNode* joinOr(std::vector<dbExprNode*>& terms, size_t from, size_t to);
    dbExprNode* arithmetic(int tkn, dbExprNode* left, dbExprNode* right, int leftPos, int rightPos);
    void advanceElement();
    void cleanupAfterError(dbQuery& q);
    void compileStartFrom(dbQuery& q);
    void compileFollowBy(dbQuery& q);
    void compileOrderBy(dbQuery& q);
    dbFieldDescriptor* findField(dbFieldDescriptor* list, const char* name);
    dbTableDescriptor* tableOf(dbDescribeFunc describe);
    dbTableDescriptor* refTableOf(const dbFieldDescriptor* fd);
    bool isRecordField(const dbExprNode* e) const;

    struct Nesting {
        dbCompiler& c;
        explicit Nesting(dbCompiler& comp) : c(comp) {
            if (++c.nesting > maxNesting) c.error("Expression is too deeply nested");
        }
        ~Nesting() { --c.nesting; }
    };

    dbTableDescriptor* table = nullptr;
    dbDatabase* db = nullptr;
    dbCompiledQuery* compiled = nullptr;
    const dbQueryElement* element = nullptr;  // current piece
    const char* text = nullptr;               // its text, when a text piece
    int currPos = 0;                          // scan position in the piece
    int tokPos = 0;                           // where the current token began
    int lineStart = 0;                        // offset after the last line break
    int firstPos = 0;                         // end of a leading "where"
    int lex = tkn_eof;
    // token values
    const char* name = nullptr;
    char nameBuf[maxStrLen + 1];
    std::string sconst;
    int64_t ivalue = 0;
    double fvalue = 0;
    const dbQueryElement* var = nullptr;
    Binding* bindings = nullptr;
    int nFreeVars = 0;
    int nesting = 0;
    dbExprNode* allocated = nullptr;
    // An ORDER BY key may be written "(key desc)": the parenthesis that
    // opens the key (its piece and position) may hold the direction, which
    // primary() leaves here (+1 asc, -1 desc, 0 none).
    const dbQueryElement* orderKeyElement = nullptr;
    int orderKeyPos = -1;
    int orderKeyDirection = 0;
};

// The relation with its operands swapped: a < b is b > a.
int dbMirrorRelation(int rel);

// Whether the value of `e` is known without a record: a constant, a
// parameter other than an array or raw bytes, or a conversion of one. Such
// a value can be evaluated once for a whole select.
bool dbNeedsNoRecord(const dbExprNode* e);
