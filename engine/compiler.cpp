// The query compiler: lexer and recursive-descent parser.
//
// The parser is LL(1): `lex` is always the current, already scanned token
// and `tokPos` where it began. Errors are reported through handleError
// (code 1) and end the compilation by throwing Abort, which compile()
// catches; every node made so far is chained in `allocated` and freed there.
//
// Positions: an offset within the current text piece, counted from its last
// line break. A message about the current token (an unexpected or invalid
// token, a missing one) is at the start of that token; a typing message
// about a construct is at the start of that construct (the left operand of
// a binary operation, the operand of a function or unary operator, the
// right operand for the messages about a right-hand side). Never before the
// end of a leading "where".
#include "compiler.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "database.h"
#include "symtab.h"

// ---------------------------------------------------------------------------
// Node allocation

dbExprNodeAllocator& dbExprNodeAllocator::instance() {
    // Made on the heap and never deleted, so a node freed while static objects are being destroyed
    // still finds a live free list; initialisation of a function-local static runs once even if
    // several threads race to it.
    static dbExprNodeAllocator* a = new dbExprNodeAllocator;  // outlives every query
    return *a;
}

// Reuses a block from the free list when one is there; otherwise takes fresh memory. Blocks are
// never given back to the system: deallocate only pushes them onto the list.
void* dbExprNodeAllocator::allocate() {
    {
        // The lock covers only the pop. The fallback allocation below runs without it.
        dbCriticalSection cs(mutex_);
        if (free_) {
            FreeNode* n = free_;
            free_ = n->next;
            return n;
        }
    }
    // Every block has the size of a dbExprNode, so any freed block can serve any later request.
    return ::operator new(sizeof(dbExprNode));
}

// The first bytes of the dead node become the FreeNode link, which overwrites whatever the node
// held. It is pushed at the head, so the most recently freed block is the next one handed out.
void dbExprNodeAllocator::deallocate(void* p) {
    dbCriticalSection cs(mutex_);
    FreeNode* n = static_cast<FreeNode*>(p);
    n->next = free_;
    free_ = n;
}

// Ignores the requested size and always gets a dbExprNode-sized block from the shared pool. Every
// node created by node() goes through this.
void* dbExprNode::operator new(size_t) { return dbExprNodeAllocator::instance().allocate(); }
void dbExprNode::operator delete(void* p) { dbExprNodeAllocator::instance().deallocate(p); }

// Gives the relation that still holds after the two operands swap places: a < b is b > a, and a <=
// b is b >= a. Equality, inequality and any other code come back unchanged.
int dbMirrorRelation(int rel) {
    switch (rel) {
    case relLt: return relGt;
    case relLe: return relGe;
    case relGt: return relLt;
    case relGe: return relLe;
    default: return rel;
    }
}

// True when the expression can be evaluated with no current record: literals, null, most
// parameters, and integer conversions of those. Example: intToReal of an integer constant gives
// true; a field load gives false.
bool dbNeedsNoRecord(const dbExprNode* e) {
    switch (e->cop) {
    case dbvmIntConst: case dbvmRealConst: case dbvmStringConst: case dbvmBoolConst: case dbvmNull:
        return true;
    // A parameter counts, except for the three kinds tested here: arrays of references, given
    // directly or by pointer, and raw data.
    case dbvmParam:
        return e->offs != dbQueryElement::qVarArrayOfRef && e->offs != dbQueryElement::qVarArrayOfRefPtr &&
               e->offs != dbQueryElement::qVarRawData;
    // A conversion depends only on its single operand, so the answer is the operand's answer.
    case dbvmIntToReal: case dbvmIntToRef:
        return dbNeedsNoRecord(e->operand[0]);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Keywords

namespace {

// One reserved word: its exact spelling and the token code the lexer returns for it.
struct Keyword {
    const char* name;
    int token;
};

// All spellings are lower case and the lexer matches them exactly. So "WHERE" or "And" scan as
// identifiers and are then looked up as field names.
const Keyword keywords[] = {
    {"all", dbCompiler::tkn_all},         {"abs", dbCompiler::tkn_abs},
    {"and", dbCompiler::tkn_and},         {"asc", dbCompiler::tkn_asc},
    {"between", dbCompiler::tkn_between}, {"by", dbCompiler::tkn_by},
    {"current", dbCompiler::tkn_current}, {"desc", dbCompiler::tkn_desc},
    {"escape", dbCompiler::tkn_escape},   {"exists", dbCompiler::tkn_exists},
    {"first", dbCompiler::tkn_first},     {"false", dbCompiler::tkn_false},
    {"follow", dbCompiler::tkn_follow},   {"from", dbCompiler::tkn_from},
    {"in", dbCompiler::tkn_in},           {"is", dbCompiler::tkn_is},
    {"integer", dbCompiler::tkn_integer}, {"insert", dbCompiler::tkn_insert},
    {"into", dbCompiler::tkn_into},       {"last", dbCompiler::tkn_last},
    {"length", dbCompiler::tkn_length},   {"like", dbCompiler::tkn_like},
    {"lower", dbCompiler::tkn_lower},     {"not", dbCompiler::tkn_not},
    {"null", dbCompiler::tkn_null},       {"or", dbCompiler::tkn_or},
    {"order", dbCompiler::tkn_order},     {"real", dbCompiler::tkn_real},
    {"select", dbCompiler::tkn_select},   {"start", dbCompiler::tkn_start},
    {"string", dbCompiler::tkn_string},   {"table", dbCompiler::tkn_table},
    {"true", dbCompiler::tkn_true},       {"upper", dbCompiler::tkn_upper},
    {"where", dbCompiler::tkn_where},
};
// Keeps the entry count fixed: adding or removing a keyword means updating this number too.
static_assert(sizeof(keywords) / sizeof(keywords[0]) == 35);

// Built once on first use. The keys are views of the string literals in `keywords`, which live for
// the whole program, so they never dangle.
const std::unordered_map<std::string_view, int>& keywordMap() {
    static const std::unordered_map<std::string_view, int> m = [] {
        std::unordered_map<std::string_view, int> r;
        for (const Keyword& k : keywords) r.emplace(k.name, k.token);
        return r;
    }();
    return m;
}

// Identifiers start with an ASCII letter, '$' or '_'. A digit cannot start one, so "1abc" scans as
// the integer 1 followed by the identifier "abc".
bool isIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Newline is left out on purpose: scan handles it separately so that it can record where the
// current line starts.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Maps a stored field type code to an expression type. Raw binary, unknown codes and method codes
// all fall to tpRawBinary, which is why loadField subtracts dbTypeMethodBool before calling this
// for a method.
int exprTypeOfField(int type) {
    switch (type) {
    case dbTypeBool: return tpBoolean;
    case dbTypeInt1: case dbTypeInt2: case dbTypeInt4: case dbTypeInt8: return tpInteger;
    case dbTypeReal4: case dbTypeReal8: return tpReal;
    case dbTypeString: return tpString;
    case dbTypeReference: return tpReference;
    case dbTypeArray: return tpArray;
    case dbTypeStructure: return tpStructure;
    default: return tpRawBinary;
    }
}

}  // namespace

// The lambda runs once per process, however many per-thread compilers are made, because
// initialisation of a function-local static happens only once.
dbCompiler::dbCompiler() {
    // The keywords are interned once, with their token codes, when the first
    // compiler is made. The lexer itself looks them up in its own
    // table: a field interned earlier under the same name keeps its tag.
    static bool interned = [] {
        for (const Keyword& k : keywords) {
            const char* name = k.name;
            dbSymbolTable::add(name, k.token, false);
        }
        return true;
    }();
    (void)interned;
}

// Gives one compiler per thread, so the parse state (current token, positions, node chain,
// bindings) is never shared between threads. Calls on one thread must not nest, because compile
// resets that state on entry.
dbCompiler& dbCompiler::forThread() {
    thread_local dbCompiler compiler;
    return compiler;
}

// ---------------------------------------------------------------------------
// Errors

void dbCompiler::error(const char* msg, int pos) {
    // A negative pos means the current token. The position is first raised to firstPos, so it
    // never points inside a leading "where", and is then made relative to the last line break.
    // Example: pos 14 with lineStart 10 reports 4. A pos that lies before lineStart, such as a
    // left operand on an earlier line, is left as an absolute offset.
    if (pos < 0) pos = tokPos;
    if (pos < firstPos) pos = firstPos;
    if (pos - lineStart >= 0) pos -= lineStart;
    if (db) {
        // Query errors are routed to the database. If handleError throws instead of returning,
        // compile's catch-all still frees the nodes and then rethrows.
        db->handleError(dbDatabase::QueryError, msg, pos);
    } else {
        // With no database, for example a descriptor cloned for each database compiled without
        // one, the message goes to standard error.
        std::fprintf(stderr, "%s in position %d\n", msg, pos);
    }
    // Unwinds from any depth of the recursive descent to compile(), which catches Abort and
    // returns false after freeing the nodes made so far.
    throw Abort{};
}

// ---------------------------------------------------------------------------
// Lexer

void dbCompiler::advanceElement() {
    // A query is a chain of pieces: expression text alternates with parameter elements.
    element = element->next;
    if (!element) return;  // the end: positions stay at the end of the last piece
    // Positions restart at 0 in each piece because messages are relative to the current piece.
    // Resetting firstPos limits the "where" clamp to the first piece.
    currPos = 0;
    lineStart = 0;
    firstPos = 0;
    // Text is null for a parameter piece; scan checks the element type before it reads text.
    text = element && element->type == dbQueryElement::qExpression ? static_cast<const char*>(element->ptr)
                                                                    : nullptr;
}

// Returns the next token code, sets tokPos, and leaves the token's value in ivalue, fvalue, sconst
// or nameBuf, or in var for a parameter. It walks piece by piece: an exhausted text piece moves on
// to the next piece, and the end of the chain yields tkn_eof.
int dbCompiler::scan() {
    for (;;) {
        if (!element) {
            tokPos = currPos;
            return tkn_eof;
        }
        // Each parameter element is a single token. currPos was reset to 0 on entering the piece,
        // so a parameter is always reported at offset 0.
        if (element->type != dbQueryElement::qExpression) {
            var = element;
            tokPos = currPos;
            advanceElement();
            return tkn_var;
        }
        const char* p = text + currPos;
        for (;;) {
            // Records the offset just after the line break, so later columns are counted from
            // there.
            if (*p == '\n') {
                ++p;
                lineStart = static_cast<int>(p - text);
            } else if (isSpace(*p)) {
                ++p;
            } else if (*p == '-' && p[1] == '-') {
                while (*p && *p != '\n') ++p;  // comment to the end of the line
            } else {
                break;
            }
        }
        // currPos now stands at the first character that is neither a blank nor part of a comment.
        currPos = static_cast<int>(p - text);
        // At the end of a text piece, including a piece holding only blanks or comments, scanning
        // continues in the next piece. A token therefore never spans two pieces.
        if (*p == '\0') {
            advanceElement();
            continue;
        }
        // The first character is consumed here. Longer tokens then either add to currPos or set it
        // from the pointer where they end.
        tokPos = currPos;
        char ch = *p++;
        currPos += 1;
        switch (ch) {
        case '+': return tkn_add;
        case '-': return tkn_sub;
        case '*': return tkn_mul;
        case '/': return tkn_div;
        case '^': return tkn_power;
        case '(': return tkn_lpar;
        case ')': return tkn_rpar;
        case '[': return tkn_lbr;
        case ']': return tkn_rbr;
        case '.': return tkn_dot;
        case ',': return tkn_comma;
        case ':': return tkn_col;
        case '=': return tkn_eq;
        // "||" is scanned as "+": arithmetic turns string + string into concatenation. A single
        // '|' is rejected.
        case '|':
            if (*p == '|') {
                currPos += 1;
                return tkn_add;
            }
            error("Invalid token '|'");
        // Both "!=" and "<>" give the same not-equal token.
        case '!':
            if (*p == '=') {
                currPos += 1;
                return tkn_ne;
            }
            error("Invalid token '!'");
        case '<':
            if (*p == '=') {
                currPos += 1;
                return tkn_le;
            }
            if (*p == '>') {
                currPos += 1;
                return tkn_ne;
            }
            return tkn_lt;
        case '>':
            if (*p == '=') {
                currPos += 1;
                return tkn_ge;
            }
            return tkn_gt;
        // Inside a literal a doubled quote stands for one quote, so 'it''s' gives it's. A literal
        // must close within its own text piece, and its length is checked after every character
        // added.
        case '\'': {
            sconst.clear();
            const char* q = p;
            for (;;) {
                if (*q == '\'') {
                    // Looks one character past the quote to tell the closing quote apart from an
                    // escaped one.
                    if (q[1] != '\'') {
                        ++q;
                        break;
                    }
                    q += 2;
                    sconst.push_back('\'');
                } else if (*q == '\0') {
                    error("Unterminated character constant");
                } else {
                    sconst.push_back(*q++);
                }
                if (sconst.size() > maxStrLen) error("String constant too long");
            }
            // Moves past the closing quote.
            currPos = static_cast<int>(q - text);
            return tkn_sconst;
        }
        default:
            break;
        }
        // A leading '-' is never part of a number; unary minus in primary handles it.
        if (isDigit(ch)) {
            const char* start = p - 1;
            const char* q = start;
            while (isDigit(*q)) ++q;
            // If the digits are followed by '.', 'e' or 'E', the number is read again from its
            // start by strtod, which decides how far it reaches. Example: "1.5e3" gives 1500.0.
            // Only overflow to infinity is rejected; underflow is accepted.
            if (*q == '.' || *q == 'e' || *q == 'E') {
                errno = 0;
                char* end;
                double d = std::strtod(start, &end);
                if (end == start || (errno == ERANGE && std::isinf(d))) error("Bad floating point constant");
                fvalue = d;
                currPos = static_cast<int>(end - text);
                return tkn_fconst;
            }
            size_t n = static_cast<size_t>(q - start);
            // Nine digits are at most 999999999, which cannot overflow, so they are summed
            // directly. Longer runs, including runs with leading zeros such as "0000000001", go
            // through strtoll, which rejects values above the int64 maximum.
            if (n <= 9) {
                int64_t v = 0;
                for (const char* r = start; r < q; ++r) v = v * 10 + (*r - '0');
                ivalue = v;
            } else {
                errno = 0;
                char* end;
                long long v = std::strtoll(start, &end, 10);
                if (errno == ERANGE || end != q) error("Bad integer constant");
                ivalue = v;
            }
            currPos = static_cast<int>(q - text);
            return tkn_iconst;
        }
        // The name is copied into nameBuf after the maxStrLen check, so nameBuf must hold
        // maxStrLen + 1 bytes. The next scan overwrites it, so callers use the name before calling
        // next().
        if (isIdentStart(ch)) {
            const char* start = p - 1;
            const char* q = start;
            while (isIdentChar(*q)) ++q;
            size_t n = static_cast<size_t>(q - start);
            if (n > maxStrLen) error("Name too long");
            std::memcpy(nameBuf, start, n);
            nameBuf[n] = '\0';
            currPos = static_cast<int>(q - text);
            // Keywords are matched here rather than through the symbol table, so a field interned
            // under a keyword's name cannot change how the keyword lexes.
            auto& kw = keywordMap();
            auto it = kw.find(std::string_view(nameBuf, n));
            if (it != kw.end()) return it->second;
            name = nameBuf;
            return tkn_ident;
        }
        // Any other character, such as '#', '"' or a non-ASCII byte, ends the compilation.
        error("Invalid symbol");
    }
}

// ---------------------------------------------------------------------------
// Nodes and lookups

dbExprNode* dbCompiler::node(int cop, int type, dbExprNode* a, dbExprNode* b, dbExprNode* c) {
    // Each node is linked into `allocated` the moment it is made, so an Abort at any later point
    // can still free it. Its depth is one more than its deepest operand, and the whole tree is
    // limited to maxNesting levels.
    dbExprNode* n = new dbExprNode;
    n->cop = static_cast<uint8_t>(cop);
    n->type = static_cast<uint8_t>(type);
    n->operand[0] = a;
    n->operand[1] = b;
    n->operand[2] = c;
    n->nextAllocated = allocated;
    allocated = n;
    int depth = 0;
    if (a && a->depth > depth) depth = a->depth;
    // IN list items are chained through operand[1]. Leaving that link out of the depth keeps a
    // 1000-item list at depth 2 instead of 1000.
    if (cop != dbvmList) {  // a list's rest is not nested; it is flattened by IN
        if (b && b->depth > depth) depth = b->depth;
    }
    if (c && c->depth > depth) depth = c->depth;
    if (depth + 1 > maxNesting) error("Expression is too deeply nested");
    n->depth = static_cast<uint16_t>(depth + 1);
    return n;
}

// Linear search of the circular sibling list by exact name; the first match wins, and a null list
// gives null.
dbFieldDescriptor* dbCompiler::findField(dbFieldDescriptor* list, const char* fieldName) {
    if (!list) return nullptr;
    dbFieldDescriptor* fd = list;
    do {
        if (std::strcmp(fd->name, fieldName) == 0) return fd;
        fd = fd->next;
    } while (fd != list);
    return nullptr;
}

// Finds the descriptor of a record class by its describe function. It tries the query's table
// first, then the tables bound to the database, then the process-wide list. A null describe
// function gives null.
dbTableDescriptor* dbCompiler::tableOf(dbDescribeFunc describe) {
    if (!describe) return nullptr;
    if (table->describe == describe) return table;
    if (db)
        for (dbTableDescriptor* t = db->tables; t; t = t->nextDbTable)
            if (t->describe == describe) return t;
    // The lock is held only while the process-wide chain is walked.
    dbCriticalSection cs(dbTableDescriptor::chainMutex());
    for (dbTableDescriptor* t = dbTableDescriptor::chain; t; t = t->next)
        if (t->describe == describe) return t;
    return nullptr;
}

// Prefers the table resolved when a database bound the field; before binding it falls back to a
// lookup by describe function.
dbTableDescriptor* dbCompiler::refTableOf(const dbFieldDescriptor* fd) {
    if (fd->refTable) return fd->refTable;
    return tableOf(fd->refDescribe);
}

// A field of the record itself (not one reached through a reference).
bool dbCompiler::isRecordField(const dbExprNode* e) const { return e->cop == dbvmLoad && !e->operand[0]; }

// A method field becomes an Invoke on the holder, with the method's result type. Example:
// dbTypeMethodBool + dbTypeInt4 minus dbTypeMethodBool is dbTypeInt4, which maps to tpInteger. A
// null holder stands for the record itself. A method field that has no trampoline is reported as
// not found.
dbExprNode* dbCompiler::loadField(dbFieldDescriptor* fd, dbExprNode* holder) {
    dbExprNode* e;
    if (dbIsMethodType(fd->type)) {
        e = node(dbvmInvoke, exprTypeOfField(fd->type - dbTypeMethodBool), holder);
        if (!fd->method) error("Field not found");
    } else {
        e = node(dbvmLoad, exprTypeOfField(fd->type), holder);
    }
    e->field = fd;
    // A reference carries its target table so that a following "." can dereference it. An array
    // carries its element's describe function for IN and for indexing arrays of references.
    if (e->type == tpReference) {
        e->refTable = refTableOf(fd);
        e->refDescribe = fd->refDescribe;
    } else if (e->type == tpArray) {
        e->refDescribe = fd->refDescribe;
    }
    return e;
}

// A constant becomes a new real constant, never changed in place: the
// left side of an IN list is shared by every comparison of the list, and
// the comparisons already built must keep the integer they were built on.
dbExprNode* dbCompiler::intToReal(dbExprNode* e) {
    // Constant folding: the integer constant 3 becomes the new real constant 3.0. Any other
    // integer expression gets a run-time conversion node.
    if (e->cop == dbvmIntConst) {
        dbExprNode* r = node(dbvmRealConst, tpReal);
        r->fvalue = static_cast<double>(e->ivalue);
        return r;
    }
    return node(dbvmIntToReal, tpReal, e);
}

// An integer compared with a reference, or searched in an array of references, is turned into a
// reference to the same target table as `like`.
dbExprNode* dbCompiler::intToRef(dbExprNode* e, dbExprNode* like) {
    dbExprNode* r = node(dbvmIntToRef, tpReference, e);
    r->refTable = like->refTable;
    r->refDescribe = like->refDescribe;
    return r;
}

// ---------------------------------------------------------------------------
// Field paths: "." component or dereference, "[" index "]"

// `st`: the structure we are on (at `holder`) while `expr` is null.
dbExprNode* dbCompiler::fieldPath(dbExprNode* holder, dbFieldDescriptor* st, dbExprNode* expr) {
    // Loops while "." or "[" follows. In structure state (st set, expr null) no value has been
    // built yet. Example "a.b[2].c": a is a structure; b is found among its components and loaded;
    // [2] gives a GetAt node; if the element is a structure, that node becomes the holder for c.
    for (;;) {
        if (lex == tkn_dot) {
            // Kept so that a bad left operand is reported at the '.' itself.
            int dotPos = tokPos;
            next();
            if (lex != tkn_ident) error("identifier expected");
            dbFieldDescriptor* fd;
            // A component of a structure is addressed through the same holder as the structure, so
            // the holder stays as it is.
            if (st) {
                fd = findField(st->components, nameBuf);
                if (!fd) error("Field not found");
            } else {
                // Outside a structure only a reference can be followed by "."; a dot after a
                // scalar, a string or a list is an error.
                if (!expr || expr->type != tpReference)
                    error("Left operand of '.' should be structure or reference", dotPos);
                // Uses the resolved target table when known, else looks it up. The Deref node
                // becomes the holder, so the named field is read from the referenced record.
                dbTableDescriptor* rt = expr->refTable ? expr->refTable : tableOf(expr->refDescribe);
                fd = rt ? findField(rt->columns, nameBuf) : nullptr;
                if (!fd) error("Field not found");
                holder = node(dbvmDeref, tpStructure, expr);
                holder->refTable = rt;
            }
            next();
            // A structure member only changes state; a node is made once a non-structure member is
            // reached.
            if (fd->type == dbTypeStructure) {
                st = fd;
                expr = nullptr;
            } else {
                st = nullptr;
                expr = loadField(fd, holder);
            }
        } else if (lex == tkn_lbr) {
            // Indexing a string gives the character at that index as an integer, so 'abc'[1] is an
            // integer expression.
            if (!expr || (expr->type != tpArray && expr->type != tpString))
                error("Index can be applied only to arrays");
            next();
            // Taken after '[', so a non-integer index is reported where the index expression
            // starts.
            int indexPos = tokPos;
            dbExprNode* index = disjunction();
            if (lex != tkn_rbr) error("']' expected");
            if (index->type != tpInteger) error("Index should have integer type", indexPos);
            next();
            // CharAt yields an integer, and the loop continues so that a further "[" is rejected
            // as indexing a non-array.
            if (expr->type == tpString) {
                expr = node(dbvmCharAt, tpInteger, expr, index);
                continue;
            }
            // Only an array loaded from a field has an element descriptor; an array parameter has
            // none.
            dbFieldDescriptor* elem = expr->field ? expr->field->components : nullptr;
            if (!elem) {  // an array-of-references parameter
                dbExprNode* e = node(dbvmGetAt, tpReference, expr, index);
                e->refDescribe = expr->refDescribe;
                e->refTable = tableOf(expr->refDescribe);
                expr = e;
                continue;
            }
            // The element type comes from the element descriptor. A structure element becomes the
            // new holder, so a following ".x" reads a member of that element.
            dbExprNode* e = node(dbvmGetAt, exprTypeOfField(elem->type), expr, index);
            e->field = elem;
            if (e->type == tpStructure) {
                holder = e;
                st = elem;
                expr = nullptr;
            } else {
                if (e->type == tpReference) {
                    e->refTable = refTableOf(elem);
                    e->refDescribe = elem->refDescribe;
                } else if (e->type == tpArray) {
                    e->refDescribe = elem->refDescribe;
                }
                expr = e;
            }
        } else {
            // A path may not end while still inside a structure: a structure is not a value.
            if (!expr) error("'.' expected");
            return expr;
        }
    }
}

// ---------------------------------------------------------------------------
// Grammar

dbExprNode* dbCompiler::joinOr(std::vector<dbExprNode*>& terms, size_t from, size_t to) {
    // Joins terms[from, to) into a balanced tree of ORs. Its depth grows with log2 of the count,
    // not the count: 8 items give depth 3 rather than 8. The range must not be empty; an IN list
    // always has at least one item.
    if (to - from == 1) return terms[from];
    size_t mid = from + (to - from) / 2;
    dbExprNode* l = joinOr(terms, from, mid);
    dbExprNode* r = joinOr(terms, mid, to);
    return node(dbvmOrBool, tpBoolean, l, r);
}

// OR and AND group to the right; the operands are collected first so that
// a long chain does not recurse in the parser.
dbExprNode* dbCompiler::disjunction() {
    // Groups to the right: a OR b OR c becomes a OR (b OR c). Two integers give a bitwise OR;
    // mixing a boolean with an integer is reported at the left operand of the failing step.
    std::vector<std::pair<dbExprNode*, int>> ops;
    int pos = tokPos;
    ops.emplace_back(conjunction(), pos);
    while (lex == tkn_or) {
        next();
        pos = tokPos;
        ops.emplace_back(conjunction(), pos);
    }
    dbExprNode* right = ops.back().first;
    // Walks from the second-to-last operand down to the first. With a single operand the loop does
    // not run, and that operand is returned whatever its type.
    for (size_t i = ops.size() - 1; i-- > 0;) {
        dbExprNode* left = ops[i].first;
        if (left->type == tpBoolean && right->type == tpBoolean)
            right = node(dbvmOrBool, tpBoolean, left, right);
        else if (left->type == tpInteger && right->type == tpInteger)
            right = node(dbvmOrInt, tpInteger, left, right);
        else
            error("Bad operands for OR operator", ops[i].second);
    }
    return right;
}

// Same scheme as disjunction: booleans give a logical AND, integers a bitwise AND, and grouping is
// to the right.
dbExprNode* dbCompiler::conjunction() {
    std::vector<std::pair<dbExprNode*, int>> ops;
    int pos = tokPos;
    ops.emplace_back(comparison(), pos);
    while (lex == tkn_and) {
        next();
        pos = tokPos;
        ops.emplace_back(comparison(), pos);
    }
    dbExprNode* right = ops.back().first;
    for (size_t i = ops.size() - 1; i-- > 0;) {
        dbExprNode* left = ops[i].first;
        if (left->type == tpBoolean && right->type == tpBoolean)
            right = node(dbvmAndBool, tpBoolean, left, right);
        else if (left->type == tpInteger && right->type == tpInteger)
            right = node(dbvmAndInt, tpInteger, left, right);
        else
            error("Bad operands for AND operator", ops[i].second);
    }
    return right;
}

// A relation between two operands, typed as for "=".
// `listItem` > 0: an item of an IN list, whose type errors have their own
// message.
dbExprNode* dbCompiler::relation(dbExprNode* left, dbExprNode* right, int rel, int pos, int listItem) {
    // For an IN list item the numbered message replaces the general one. error never returns, so
    // the second call runs only outside lists.
    auto incompatible = [&](const char* msg) {
        if (listItem > 0) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "Expression %d in right part of IN operator have incompatible type",
                          listItem);
            error(buf, pos);
        }
        error(msg, pos);
    };
    int cop;
    // A real on either side promotes an integer on the other: with a real field price, "price >
    // 10" compares against the constant 10.0. A string against a real is rejected.
    if (left->type == tpReal || right->type == tpReal) {
        if (left->type == tpInteger) left = intToReal(left);
        if (right->type == tpInteger) right = intToReal(right);
        if (left->type != tpReal || right->type != tpReal)
            incompatible("operands of relation operator should be of intger, real or string type");
        cop = dbvmCompareReal;
    } else {
        // An integer compared with a reference, on either side, is converted to that reference's
        // type.
        if (left->type == tpReference && right->type == tpInteger)
            right = intToRef(right, left);
        else if (left->type == tpInteger && right->type == tpReference)
            left = intToRef(left, right);
        // After these conversions both types must match exactly.
        if (left->type != right->type)
            incompatible("operands of relation operator should be of integer, real or string type");
        switch (left->type) {
        case tpInteger: cop = dbvmCompareInt; break;
        case tpString: cop = dbvmCompareString; break;
        // Booleans and references allow only = and <> (or !=).
        case tpBoolean:
            if (rel != relEq && rel != relNe) incompatible("Boolean variables can be checked only for equality");
            cop = dbvmCompareBool;
            break;
        case tpReference:
            if (rel != relEq && rel != relNe) incompatible("References can be checked only for equality");
            cop = dbvmCompareRef;
            break;
        // The comparator and size are taken from a field, so at least one side must be a field of
        // the record itself.
        case tpRawBinary:
            if (!isRecordField(left) && !isRecordField(right))
                incompatible("Operations with raw binary types should include at least one record field");
            cop = dbvmCompareRaw;
            break;
        default:
            incompatible("operands of relation operator should be of integer, real or string type");
        }
    }
    dbExprNode* e = node(cop, tpBoolean, left, right);
    e->offs = rel;
    // The comparator comes from the left field if it is a record field, else from the right one.
    // The size is that field's stored size, or the smaller of both when both are record fields: 16
    // and 8 bytes compare 8.
    if (cop == dbvmCompareRaw) {
        const dbFieldDescriptor* fd = isRecordField(left) ? left->field : right->field;
        e->cmp = fd->comparator;
        size_t size = fd->dbsSize;
        if (isRecordField(left) && isRecordField(right)) size = std::min(left->field->dbsSize, right->field->dbsSize);
        e->ivalue = static_cast<int64_t>(size);
    }
    return e;
}

// Parses one operand and at most one relation or predicate. NOT here only prefixes LIKE, BETWEEN
// or IN; a NOT before an operand is handled in primary.
dbExprNode* dbCompiler::comparison() {
    int leftPos = tokPos;
    dbExprNode* left = addition();
    int rel = -1;
    switch (lex) {
    case tkn_eq: rel = relEq; break;
    case tkn_ne: rel = relNe; break;
    case tkn_lt: rel = relLt; break;
    case tkn_le: rel = relLe; break;
    case tkn_gt: rel = relGt; break;
    case tkn_ge: rel = relGe; break;
    default: break;
    }
    if (rel >= 0) {
        next();
        dbExprNode* right = addition();
        // A parameter on the left facing a non-parameter is moved to the right, with the relation
        // mirrored: "param < age" becomes "age > param".
        if (left->cop == dbvmParam && right->cop != dbvmParam) {
            std::swap(left, right);  // the parameter comes second
            rel = dbMirrorRelation(rel);
        }
        return relation(left, right, rel, leftPos);
    }
    bool negate = false;
    int cop = lex;
    if (cop == tkn_not) {
        next();
        cop = lex;
        if (cop != tkn_like && cop != tkn_between && cop != tkn_in) error("LIKE, BETWEEN or IN expected");
        negate = true;
    }
    dbExprNode* result = nullptr;
    // BETWEEN takes three operands. Its "AND" is consumed here, so in "x BETWEEN 1 AND 5 AND y"
    // the second AND belongs to the conjunction.
    if (cop == tkn_between) {
        next();
        dbExprNode* from = addition();
        if (lex != tkn_and) error("AND expected");
        next();
        dbExprNode* till = addition();
        int opc;
        // A real anywhere promotes every integer operand. Strings and raw binaries must all be of
        // the same kind.
        if (left->type == tpReal || from->type == tpReal || till->type == tpReal) {
            if (left->type == tpInteger) left = intToReal(left);
            if (from->type == tpInteger) from = intToReal(from);
            if (till->type == tpInteger) till = intToReal(till);
            if (left->type != tpReal || from->type != tpReal || till->type != tpReal)
                error("operand of BETWEEN operator should be of integer, real or string type", leftPos);
            opc = dbvmBetweenReal;
        } else if (left->type == tpInteger && from->type == tpInteger && till->type == tpInteger) {
            opc = dbvmBetweenInt;
        } else if (left->type == tpString && from->type == tpString && till->type == tpString) {
            opc = dbvmBetweenString;
        } else if (left->type == tpRawBinary && from->type == tpRawBinary && till->type == tpRawBinary) {
            if (!isRecordField(left) && !isRecordField(from) && !isRecordField(till))
                error("Operations with raw binary types should include at least one record field", leftPos);
            opc = dbvmBetweenRaw;
        } else {
            // error never returns, so opc is always set when the node is built.
            error("operands of BETWEEN operator should be of integer, real or string type", leftPos);
        }
        result = node(opc, tpBoolean, left, from, till);
        // Comparator and size come from the first record field among left, from and till.
        if (opc == dbvmBetweenRaw) {
            const dbExprNode* f = isRecordField(left) ? left : isRecordField(from) ? from : till;
            result->cmp = f->field->comparator;
            result->ivalue = static_cast<int64_t>(f->field->dbsSize);
        }
    } else if (cop == tkn_like) {
        // The pattern may be any string expression, not only a literal.
        next();
        dbExprNode* right = addition();
        if (left->type != tpString || right->type != tpString)
            error("operands of LIKE operator should be of string type", leftPos);
        // ESCAPE must be followed directly by a literal; it becomes the third operand.
        if (lex == tkn_escape) {
            next();
            if (lex != tkn_sconst) error("String literal espected after ESCAPE");
            dbExprNode* esc = node(dbvmStringConst, tpString);
            esc->slen = sconst.size();
            // Copied with its terminator, because sconst is reused by the next string token.
            esc->svalue = new char[esc->slen + 1];
            std::memcpy(esc->svalue, sconst.c_str(), esc->slen + 1);
            result = node(dbvmLikeEscape, tpBoolean, left, right, esc);
            next();
        } else {
            result = node(dbvmLike, tpBoolean, left, right);
        }
    } else if (cop == tkn_in) {
        // The right operand picks the form: a string gives a substring test, an array gives a
        // membership test, and a parenthesised list gives one equality test per item joined by OR.
        next();
        int rightPos = tokPos;
        dbExprNode* right = addition();
        switch (right->type) {
        case tpString:
            if (left->type != tpString) error("Left operand of IN expression hasn't string type", leftPos);
            result = node(dbvmInString, tpBoolean, left, right);
            break;
        case tpArray: {
            // An array parameter has no field and its elements are references. The element type
            // code is stored in offs for the membership test.
            int elemType = right->field ? right->field->components->type : dbTypeReference;
            int et = exprTypeOfField(elemType);
            // An integer searched in an array of references is converted to a reference first.
            if (et == tpReference && left->type == tpInteger) left = intToRef(left, right);
            if (left->type != et || et == tpArray || et == tpStructure || et == tpRawBinary)
                error("Type of selective expression of IN operator doesn't match type of the array", leftPos);
            result = node(dbvmInArray, tpBoolean, left, right);
            result->offs = elemType;
            break;
        }
        // Each item is compared with the shared left operand, using the item's number and position
        // for messages. Example: integer x IN (1, 2.5) gives x = 1 OR real(x) = 2.5, and x itself
        // stays an integer for the first test.
        case tpList: {
            std::vector<dbExprNode*> terms;
            int number = 0;
            // Each list node holds one item in operand[0] and the rest of the list in operand[1].
            for (dbExprNode* l = right; l; l = l->operand[1])
                terms.push_back(relation(left, l->operand[0], relEq, l->offs, ++number));
            result = joinOr(terms, 0, terms.size());
            break;
        }
        default:
            error("List of expressions or array expected", rightPos);
        }
    } else if (cop == tkn_is) {
        // IS [NOT] NULL applies only to references.
        if (left->type != tpReference) error("IS [NOT] NULL predicate can be applied only to references", leftPos);
        next();
        if (lex == tkn_null) {
            result = node(dbvmIsNull, tpBoolean, left);
        } else if (lex == tkn_not) {
            next();
            if (lex != tkn_null) error("NULL expected");
            result = node(dbvmIsNull, tpBoolean, left);
            // IS NOT NULL is built as IsNull wrapped in a NOT.
            negate = true;
        } else {
            error("[NOT] NULL expected");
        }
        next();
    } else {
        // No relation or predicate follows: the operand comes back as it is, of any type.
        return left;
    }
    // NOT LIKE, NOT BETWEEN, NOT IN and IS NOT NULL all end as NotBool around the plain predicate.
    if (negate) result = node(dbvmNotBool, tpBoolean, result);
    return result;
}

// A real on either side makes the result real, and each side is checked against its own position.
// Two integers stay integer. Two strings allow only "+" (concatenation); every other mix is
// reported at the right operand.
dbExprNode* dbCompiler::arithmetic(int tkn, dbExprNode* left, dbExprNode* right, int leftPos, int rightPos) {
    if (left->type == tpReal || right->type == tpReal) {
        if (left->type == tpInteger)
            left = intToReal(left);
        else if (left->type != tpReal)
            error("operands of arithmetic operators should be of integer or real type", leftPos);
        if (right->type == tpInteger)
            right = intToReal(right);
        else if (right->type != tpReal)
            error("operands of arithmetic operator should be of integer or real type", rightPos);
        // Called only with the four arithmetic tokens, so anything other than +, - or * here is
        // division.
        int cop = tkn == tkn_add ? dbvmAddReal : tkn == tkn_sub ? dbvmSubReal : tkn == tkn_mul ? dbvmMulReal
                                                                                               : dbvmDivReal;
        return node(cop, tpReal, left, right);
    }
    if (left->type == tpInteger && right->type == tpInteger) {
        int cop = tkn == tkn_add ? dbvmAddInt : tkn == tkn_sub ? dbvmSubInt : tkn == tkn_mul ? dbvmMulInt
                                                                                           : dbvmDivInt;
        return node(cop, tpInteger, left, right);
    }
    // Strings with "-" are rejected separately so the message names the operator.
    if (left->type == tpString && right->type == tpString && (tkn == tkn_add || tkn == tkn_sub)) {
        if (tkn == tkn_sub) error("Operation - is not defined for strings", rightPos);
        return node(dbvmConcat, tpString, left, right);
    }
    // error never returns, so every path above either returns a node or ends the compilation.
    error("operands of arithmentic operator should be of integer or real type", rightPos);
}

// Groups to the left: a - b - c is (a - b) - c.
dbExprNode* dbCompiler::addition() {
    int leftPos = tokPos;
    dbExprNode* left = multiplication();
    while (lex == tkn_add || lex == tkn_sub) {
        int tkn = lex;
        next();
        int rightPos = tokPos;
        dbExprNode* right = multiplication();
        left = arithmetic(tkn, left, right, leftPos, rightPos);
        // After each step the left position moves to the operand just added, so a type error on a
        // later step is reported there.
        leftPos = rightPos;
    }
    return left;
}

// Same left-grouping loop for * and /.
dbExprNode* dbCompiler::multiplication() {
    int leftPos = tokPos;
    dbExprNode* left = power();
    while (lex == tkn_mul || lex == tkn_div) {
        int tkn = lex;
        next();
        int rightPos = tokPos;
        dbExprNode* right = power();
        left = arithmetic(tkn, left, right, leftPos, rightPos);
        leftPos = rightPos;
    }
    return left;
}

// power := term ["^" power], grouping to the right; collected first.
dbExprNode* dbCompiler::power() {
    // Groups to the right: 2^3^2 is 2^(3^2) = 512. An integer base with an integer exponent stays
    // integer; a real base with an integer exponent keeps the exponent integer; otherwise both
    // sides are real.
    std::vector<std::pair<dbExprNode*, int>> ops;
    int pos = tokPos;
    ops.emplace_back(term(), pos);
    while (lex == tkn_power) {
        next();
        pos = tokPos;
        ops.emplace_back(term(), pos);
    }
    dbExprNode* right = ops.back().first;
    int rightPos = ops.back().second;
    // Walks the operands from right to left, folding each into the part already built on its
    // right.
    for (size_t i = ops.size() - 1; i-- > 0;) {
        dbExprNode* left = ops[i].first;
        int leftPos = ops[i].second;
        if (left->type != tpInteger && left->type != tpReal)
            error("operands of arithmetic operators should be of integer or real type", leftPos);
        if (right->type != tpInteger && right->type != tpReal)
            error("operands of arithmetic operator should be of integer or real type", rightPos);
        // Three cases by the types of base and exponent. In the last case an integer base is
        // converted to real.
        if (left->type == tpInteger && right->type == tpInteger) {
            right = node(dbvmPowInt, tpInteger, left, right);
        } else if (left->type == tpReal && right->type == tpInteger) {
            right = node(dbvmPowRealInt, tpReal, left, right);
        } else {
            if (left->type == tpInteger) left = intToReal(left);
            right = node(dbvmPowReal, tpReal, left, right);
        }
        // The combined node starts where its left operand starts.
        rightPos = leftPos;
    }
    return right;
}

// term := primary, or a binary user function between two primaries; no
// user functions are registered in this system.
dbExprNode* dbCompiler::term() { return primary(); }

// Reads one operand: a name or field path, a literal, a parameter, a parenthesised expression or
// list, a unary operator, a built-in function, or EXISTS.
dbExprNode* dbCompiler::primary() {
    Nesting guard(*this);
    int pos = tokPos;
    dbExprNode* e;
    switch (lex) {
    case tkn_ident: {
        // EXISTS variables are searched first, innermost first, so a bound name hides a field of
        // the same name. The variable yields an integer Variable node and is marked as used.
        for (Binding* b = bindings; b; b = b->next) {
            if (b->name == nameBuf) {
                b->used = true;
                e = node(dbvmVariable, tpInteger);
                e->offs = b->index;
                next();
                return e;
            }
        }
        // Otherwise the name must be a top-level field of the query's table.
        dbFieldDescriptor* fd = findField(table->columns, nameBuf);
        if (!fd) error("Field not found");
        next();
        if (fd->type == dbTypeStructure) return fieldPath(nullptr, fd, nullptr);  // holder: the record
        return fieldPath(nullptr, nullptr, loadField(fd, nullptr));
    }
    case tkn_true:
    case tkn_false:
        // true and false are stored as 1 and 0.
        e = node(dbvmBoolConst, tpBoolean);
        e->ivalue = lex == tkn_true;
        next();
        return e;
    case tkn_null:
        // null is a reference constant with no table, so it compares with any reference.
        e = node(dbvmNull, tpReference);
        next();
        return e;
    case tkn_iconst:
        e = node(dbvmIntConst, tpInteger);
        e->ivalue = ivalue;
        next();
        return e;
    case tkn_fconst:
        e = node(dbvmRealConst, tpReal);
        e->fvalue = fvalue;
        next();
        return e;
    case tkn_sconst:
        // A literal may be indexed: 'abc'[0] gives a character code.
        e = node(dbvmStringConst, tpString);
        e->slen = sconst.size();
        e->svalue = new char[e->slen + 1];
        std::memcpy(e->svalue, sconst.c_str(), e->slen + 1);
        next();
        return fieldPath(nullptr, nullptr, e);
    // FIRST, LAST and CURRENT are references to the query's own table and can be dereferenced:
    // "current.name".
    case tkn_first:
    case tkn_last:
    case tkn_current:
        e = node(lex == tkn_first ? dbvmFirst : lex == tkn_last ? dbvmLast : dbvmCurrent, tpReference);
        e->refTable = table;
        e->refDescribe = table->describe;
        next();
        return fieldPath(nullptr, nullptr, e);
    case tkn_var: {
        int type;
        // The parameter's element kind fixes its expression type; raw data and other kinds cannot
        // be operands.
        switch (var->type) {
        case dbQueryElement::qVarBool: type = tpBoolean; break;
        case dbQueryElement::qVarInt1: case dbQueryElement::qVarInt2:
        case dbQueryElement::qVarInt4: case dbQueryElement::qVarInt8: type = tpInteger; break;
        case dbQueryElement::qVarReal4: case dbQueryElement::qVarReal8: type = tpReal; break;
        case dbQueryElement::qVarString: case dbQueryElement::qVarStringPtr: type = tpString; break;
        case dbQueryElement::qVarReference: type = tpReference; break;
        case dbQueryElement::qVarArrayOfRef: case dbQueryElement::qVarArrayOfRefPtr: type = tpArray; break;
        default: error("operand expected");
        }
        // The node keeps the parameter's address (param) and kind (offs), so the value is read at
        // evaluation time, not now.
        e = node(dbvmParam, type);
        e->param = var->ptr;
        e->offs = var->type;
        e->refDescribe = var->ref;
        if (type == tpReference) e->refTable = tableOf(var->ref);
        next();
        return fieldPath(nullptr, nullptr, e);
    }
    case tkn_lpar: {
        // Only the "(" that starts an ORDER BY key, at the recorded piece and position, may hold
        // ASC or DESC before its ")", as in "(price desc)". Deeper parentheses start elsewhere and
        // never match.
        const bool opensOrderKey = element == orderKeyElement && tokPos == orderKeyPos;
        next();
        int itemPos = tokPos;
        e = disjunction();
        // The direction is consumed here and handed to compileOrderBy through orderKeyDirection.
        if (opensOrderKey && (lex == tkn_asc || lex == tkn_desc)) {
            orderKeyDirection = lex == tkn_desc ? -1 : 1;
            next();
        }
        // A comma makes a list, usable only as the right side of IN. Items are chained through
        // operand[1] and keep their start positions in offs.
        if (lex == tkn_comma) {
            dbExprNode* list = node(dbvmList, tpList, e);
            list->offs = itemPos;
            dbExprNode* tail = list;
            while (lex == tkn_comma) {
                next();
                itemPos = tokPos;
                dbExprNode* item = node(dbvmList, tpList, disjunction());
                item->offs = itemPos;
                tail->operand[1] = item;
                tail = item;
            }
            e = list;
        }
        if (lex != tkn_rpar) error("')' expected");
        next();
        // A list is returned without fieldPath, so it cannot be indexed or dereferenced.
        if (e->type == tpList) return e;
        return fieldPath(nullptr, nullptr, e);
    }
    // The operand is a primary, so "-2^2" negates only the 2 and gives (-2)^2 = 4.
    case tkn_sub:
        next();
        e = primary();
        if (e->type == tpInteger) {
            if (e->cop == dbvmIntConst) {
                // Negation goes through unsigned arithmetic, so negating the lowest int64 wraps
                // instead of overflowing. Example: 0 - 5 as uint64 is 2^64 - 5, which reads back
                // as -5.
                e->ivalue = static_cast<int64_t>(0 - static_cast<uint64_t>(e->ivalue));
                return e;
            }
            return node(dbvmNegInt, tpInteger, e);
        }
        if (e->type == tpReal) {
            if (e->cop == dbvmRealConst) {
                e->fvalue = -e->fvalue;
                return e;
            }
            return node(dbvmNegReal, tpReal, e);
        }
        error("Unary minus can be applied only to integer or real expressions", pos);
    // Unary plus is always rejected.
    case tkn_add:
        error("Using of unary plus operator has no sence");
    // NOT before an operand takes a whole comparison, so "not a = b" is not (a = b).
    case tkn_not:
        next();
        e = comparison();
        // Integers get a bitwise complement, folded for constants: not 0 gives -1. Boolean
        // constants are flipped in place.
        if (e->type == tpInteger) {
            if (e->cop == dbvmIntConst) {
                e->ivalue = ~e->ivalue;
                return e;
            }
            return node(dbvmNotInt, tpInteger, e);
        }
        if (e->type == tpBoolean) {
            if (e->cop == dbvmBoolConst) {
                e->ivalue = !e->ivalue;
                return e;
            }
            return node(dbvmNotBool, tpBoolean, e);
        }
        error("NOT operator can be applied only to integer or boolean expressions", pos);
    // The argument is a primary, so parentheses are optional ("length name"), and the result may
    // be indexed further: "lower(name)[0]".
    case tkn_length:
    case tkn_lower:
    case tkn_upper:
    case tkn_abs:
    case tkn_integer:
    case tkn_real:
    case tkn_string: {
        // Saved before next() replaces lex.
        int fn = lex;
        next();
        int argPos = tokPos;
        e = primary();
        switch (fn) {
        case tkn_length:
            if (e->type == tpArray)
                e = node(dbvmLengthArray, tpInteger, e);
            else if (e->type == tpString)
                e = node(dbvmLengthString, tpInteger, e);
            else
                error("LENGTH function is defined only for arrays and strings", argPos);
            break;
        case tkn_lower:
            if (e->type != tpString) error("LOWER function can be applied only to string argument", argPos);
            e = node(dbvmLower, tpString, e);
            break;
        case tkn_upper:
            if (e->type != tpString) error("UPPER function can be applied only to string argument", argPos);
            e = node(dbvmUpper, tpString, e);
            break;
        case tkn_abs:
            if (e->type == tpInteger)
                e = node(dbvmAbsInt, tpInteger, e);
            else if (e->type == tpReal)
                e = node(dbvmAbsReal, tpReal, e);
            else
                error("ABS function can be applied only to integer or real expression", argPos);
            break;
        // INTEGER accepts only reals and REAL only integers; neither passes its input through
        // unchanged.
        case tkn_integer:
            if (e->type != tpReal) error("INTEGER function can be applied only to expression of real type", argPos);
            e = node(dbvmRealToInt, tpInteger, e);
            break;
        case tkn_real:
            if (e->type != tpInteger) error("REAL function can be applied only to expression of integer type", argPos);
            e = node(dbvmIntToReal, tpReal, e);
            break;
        case tkn_string:
            if (e->type == tpInteger)
                e = node(dbvmIntToString, tpString, e);
            else if (e->type == tpReal)
                e = node(dbvmRealToString, tpString, e);
            else
                error("STRING function can be applied only to integer or real expression", argPos);
            break;
        }
        return fieldPath(nullptr, nullptr, e);
    }
    // EXISTS name ":" body binds the name for the body only. The body is a primary, so a compound
    // condition needs parentheses: "exists i: (items[i] = 5)".
    case tkn_exists: {
        next();
        if (lex != tkn_ident) error("Free variable name expected");
        // Each open EXISTS takes the next variable index; nesting is limited to maxFreeVars.
        if (nFreeVars >= maxFreeVars) error("Too many nested EXISTS clauses\n");
        // The binding lives on this stack frame and is pushed at the head of the list, making it
        // the innermost.
        Binding b{bindings, nameBuf, false, nFreeVars};
        bindings = &b;
        nFreeVars += 1;
        // Pops the binding on every way out, including the Abort thrown by error, so an outer
        // lookup never sees a dead frame.
        struct Unbind {
            dbCompiler& c;
            Binding& b;
            ~Unbind() {
                c.bindings = b.next;
                c.nFreeVars -= 1;
            }
        } unbind{*this, b};
        next();
        if (lex != tkn_col) error("':' expected");
        next();
        int bodyPos = tokPos;
        // The position is taken before the body so a non-boolean body is reported where it starts.
        e = primary();
        if (e->type != tpBoolean) error("Expresion in EXISTS clause should be of boolean type", bodyPos);
        // Without a use of the variable the body is returned as it is, with no Exists node around
        // it.
        if (b.used) {
            e = node(dbvmExists, tpBoolean, e);
            e->offs = b.index;
        }
        return e;
    }
    default:
        error("operand expected");
    }
}

// ---------------------------------------------------------------------------
// Clauses

void dbCompiler::compileStartFrom(dbQuery& q) {
    // START FROM accepts FIRST, LAST, or a parameter holding a reference, an array of references,
    // or a pointer to one. The parameter must refer to the query's own table.
    next();
    if (lex != tkn_from) error("FROM expected after START");
    next();
    // A parameter's address is stored so its value is read when the query runs.
    switch (lex) {
    case tkn_first: q.startFrom = dbCompiledQuery::StartFromFirst; break;
    case tkn_last: q.startFrom = dbCompiledQuery::StartFromLast; break;
    case tkn_var:
        switch (var->type) {
        case dbQueryElement::qVarReference:
            // The describe functions must match, so a reference to another class is rejected.
            if (var->ref != table->describe) error("Incompatiable type of reference variable");
            q.startFrom = dbCompiledQuery::StartFromRef;
            break;
        case dbQueryElement::qVarArrayOfRef:
            if (var->ref != table->describe) error("Incompatiable type of array of reference variable");
            q.startFrom = dbCompiledQuery::StartFromArray;
            break;
        case dbQueryElement::qVarArrayOfRefPtr:
            if (var->ref != table->describe) error("Incompatiable type of array of reference variable");
            q.startFrom = dbCompiledQuery::StartFromArrayPtr;
            break;
        default:
            error("Reference or array of reference variable expected");
        }
        q.startFromVar = var->ptr;
        break;
    default:
        error("FIRST, LAST or reference varaible expected");
    }
    next();
}

// FOLLOW BY takes comma-separated fields, each ending in a reference or an array of references to
// the query's own table. They are appended in order to q.follow.
void dbCompiler::compileFollowBy(dbQuery& q) {
    next();
    if (lex != tkn_by) error("BY expected after FOLLOW");
    dbFollowByNode** tail = &q.follow;
    // The next() at the top of each pass consumes "BY" the first time and the comma after that.
    do {
        next();
        int fieldPos = tokPos;
        if (lex != tkn_ident) error("Field name expected");
        dbFieldDescriptor* fd = findField(table->columns, nameBuf);
        if (!fd) error("Field not found");
        next();
        // A structure must be followed by "." down to a non-structure member; paths here allow
        // neither indexing nor dereference.
        while (fd->type == dbTypeStructure) {
            if (lex != tkn_dot) error("'.' expected");
            next();
            if (lex != tkn_ident) error("Field name expected");
            fd = findField(fd->components, nameBuf);
            if (!fd) error("Field not found");
            next();
        }
        // A plain reference, or an array whose elements are references, and in both cases to the
        // class being queried.
        bool ok = (fd->type == dbTypeReference ||
                   (fd->type == dbTypeArray && fd->components->type == dbTypeReference)) &&
                  fd->refDescribe == table->describe;
        if (!ok) error("Follow field should be of compatibale reference or array of reference type", fieldPos);
        dbFollowByNode* f = new dbFollowByNode;
        f->field = fd;
        *tail = f;
        tail = &f->next;
    } while (lex == tkn_comma);
}

// Each key is any expression whose type code is at most tpReference. A record field, or the LENGTH
// of a record array, is stored as the field itself; any other key is kept as an expression.
void dbCompiler::compileOrderBy(dbQuery& q) {
    next();
    if (lex != tkn_by) error("BY expected after ORDER");
    dbOrderByNode** tail = &q.order;
    do {
        next();
        int pos = tokPos;
        // A key that begins with "(" is an expression like any other:
        // "(category + 0) * -1" or "(0) asc, category desc" go on after
        // the ")"; only "(key desc)" keeps its direction inside.
        orderKeyElement = element;
        // Marks where this key begins, so that only a "(" at exactly this spot takes ASC or DESC
        // inside it.
        orderKeyPos = tokPos;
        orderKeyDirection = 0;
        // The key is parsed as a full expression, so "a + b desc" orders by the sum.
        dbExprNode* e = disjunction();
        // Cleared at once, so a "(" in a later key or clause is not taken as this key's opener.
        orderKeyElement = nullptr;
        orderKeyPos = -1;
        // Lists, arrays, structures and raw binaries cannot be sort keys.
        if (e->type > tpReference) error("Expressions in ORDER BY part should have scalar type", pos);
        dbOrderByNode* o = new dbOrderByNode;
        *tail = o;
        tail = &o->next;
        o->table = table;
        // Only a field of the record itself is ordered by field; one reached through a reference
        // stays an expression.
        if (e->cop == dbvmLoad && e->operand[0] == nullptr) {
            o->field = e->field;
        } else if (e->cop == dbvmLengthArray && e->operand[0]->cop == dbvmLoad && !e->operand[0]->operand[0]) {
            o->field = e->operand[0]->field;
            o->lengthOf = true;
        } else {
            o->expr = e;
        }
        // The direction given inside the parentheses holds unless another follows them: "(a desc)
        // asc" ends up ascending.
        if (orderKeyDirection != 0) o->ascent = orderKeyDirection > 0;
        if (lex == tkn_desc) {
            o->ascent = false;
            next();
        } else if (lex == tkn_asc) {
            o->ascent = true;
            next();
        }
        // A ")" here cannot close anything opened by this key.
        if (lex == tkn_rpar) error("Unbalanced parentheses ");
    } while (lex == tkn_comma);
}

// Resets all parse state, then reads an optional "where" condition and the optional START FROM,
// FOLLOW BY and ORDER BY clauses, in that fixed order. Returns false on a query error, after
// freeing every node made.
bool dbCompiler::compile(dbTableDescriptor* t, dbQuery& q, dbDatabase* database) {
    table = t;
    db = database ? database : t->db;
    // The clone-for-each-database sentinel is not a real database, so it is treated as none and
    // errors go to standard error.
    if (reinterpret_cast<intptr_t>(db) == -1) db = nullptr;  // a descriptor cloned for each database
    // Any earlier compilation held by q is thrown away before q is reused.
    q.destroy();
    compiled = &q;
    element = q.getElements();
    text = element && element->type == dbQueryElement::qExpression ? static_cast<const char*>(element->ptr)
                                                                    : nullptr;
    currPos = tokPos = lineStart = firstPos = 0;
    bindings = nullptr;
    nFreeVars = 0;
    nesting = 0;
    allocated = nullptr;
    orderKeyElement = nullptr;
    orderKeyPos = -1;
    try {
        next();
        // "where" is optional; firstPos is set just after it so no message points inside it.
        if (lex == tkn_where) {
            firstPos = currPos;
            next();
        }
        // A query that is empty or starts with ORDER or START has no condition.
        if (lex != tkn_order && lex != tkn_start && lex != tkn_eof) {
            int pos = tokPos;
            dbExprNode* e = disjunction();
            // A query whose condition is an integer, such as "x + 1", is rejected.
            if (e->type != tpBoolean) error("Conditional expression should have boolean type\n", pos);
            q.tree = e;
        }
        if (lex == tkn_start) compileStartFrom(q);
        if (lex == tkn_follow) compileFollowBy(q);
        if (lex == tkn_order) compileOrderBy(q);
        // tokens left over are ignored
        q.nodes = allocated;
        // q now owns the nodes; clearing the chain keeps a later cleanup from freeing them twice.
        allocated = nullptr;
        q.table = t;
        q.tableId = t->tableId;
        // Stores the database as passed, which may be null, not the one resolved above.
        q.database = database;
        q.compiled = true;
        return true;
    } catch (Abort&) {
        // Partial nodes and clause lists are freed, and false tells the caller the query did not
        // compile.
        cleanupAfterError(q);
        return false;
    } catch (...) {
        // Other exceptions, including one thrown by handleError, clean up the same way and then
        // propagate.
        cleanupAfterError(q);
        throw;
    }
}

// Hands the partial node chain to q so that destroy frees it together with any clause lists built
// so far.
void dbCompiler::cleanupAfterError(dbQuery& q) {
    q.nodes = allocated;  // destroy() frees them with the clause lists
    allocated = nullptr;
    q.destroy();
    // Resets the binding state so this thread's compiler starts clean next time, whatever point
    // the parse stopped at.
    bindings = nullptr;
    nFreeVars = 0;
    nesting = 0;
}
