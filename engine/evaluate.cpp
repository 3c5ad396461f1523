// Evaluation of every node kind of the compiled query.
//
// Records are read in place: a field load reads the stored bytes at the
// holder's address (the current record, a record reached through a
// reference, or an array element) plus the field's stored offset; strings
// and arrays are {size, offset} pairs whose offsets count from the holder.
// Integers of every width are widened with their sign, real4 to real8.
#include "evaluate.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "database.h"

namespace {

// An index by an EXISTS variable went out of range: ends that EXISTS.
struct ExistsEnd {
    // Slot number of the EXISTS variable whose index went out of range. dbvmExists compares it
    // with its own slot to tell whether the end is its own or belongs to an outer EXISTS.
    int var;
};

// Copies the stored {size, offset} pair byte by byte, so a pair at any address in the record can
// be read without meeting an alignment requirement.
dbVarying pairAt(const byte* p) {
    dbVarying v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads a T from any byte address through memcpy, so stored fields, method results and parameters
// need no alignment.
template <class T>
T read(const byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Loads the stored field `fd` of the holder at `holder`.
void loadField(const dbFieldDescriptor* fd, const byte* holder, dbSynthesizedAttribute& r) {
    // The field's bytes start at its stored offset from the holder (record, referenced record or
    // array element).
    const byte* p = holder + fd->dbsOffs;
    switch (fd->type) {
    case dbTypeBool: r.ivalue = *p; break;
    // Going through int8_t widens with sign: a stored byte 0xFF gives -1, not 255.
    case dbTypeInt1: r.ivalue = static_cast<int8_t>(*p); break;
    case dbTypeInt2: r.ivalue = read<int16_t>(p); break;
    case dbTypeInt4: r.ivalue = read<int32_t>(p); break;
    case dbTypeInt8: r.ivalue = read<int64_t>(p); break;
    case dbTypeReal4: r.fvalue = read<float>(p); break;
    case dbTypeReal8: r.fvalue = read<double>(p); break;
    // The stored size counts one byte more than the string's length, so a stored size of 4 gives
    // len 3; a size of 0 gives 0 instead of wrapping around.
    case dbTypeString: {
        dbVarying v = pairAt(p);
        r.str = reinterpret_cast<const char*>(holder + v.offs);
        r.len = v.size ? v.size - 1 : 0;
        break;
    }
    case dbTypeReference: r.oid = read<oid_t>(p); break;
    // Element bytes start at the pair's offset from the holder. elementOf later loads element i
    // with base + i * elemSize as its holder, through the components descriptor.
    case dbTypeArray: {
        dbVarying v = pairAt(p);
        r.base = holder + v.offs;
        r.len = v.size;
        r.elem = fd->components;
        r.elemSize = fd->components->dbsSize;
        break;
    }
    // A structure yields the holder itself; its member fields are then loaded with this same
    // holder and their own offsets.
    case dbTypeStructure: r.base = holder; break;
    // Raw binary keeps the address and stored size, for comparison through the node's cmp
    // function.
    default:  // raw binary
        r.base = p;
        r.len = fd->dbsSize;
        break;
    }
}

// The method writes its result into a zeroed, 8-aligned 16-byte buffer. The switch maps fd->type -
// dbTypeMethodBool onto the plain type codes to decide how to read that result.
void invokeMethod(const dbFieldDescriptor* fd, const byte* holder, dbSynthesizedAttribute& r) {
    alignas(8) byte buf[16] = {};
    fd->method->invoke(const_cast<byte*>(holder), buf);
    switch (fd->type - dbTypeMethodBool) {
    case dbTypeBool: r.ivalue = *reinterpret_cast<bool*>(buf); break;
    case dbTypeInt1: r.ivalue = read<int8_t>(buf); break;
    case dbTypeInt2: r.ivalue = read<int16_t>(buf); break;
    case dbTypeInt4: r.ivalue = read<int32_t>(buf); break;
    case dbTypeInt8: r.ivalue = read<int64_t>(buf); break;
    case dbTypeReal4: r.fvalue = read<float>(buf); break;
    case dbTypeReal8: r.fvalue = read<double>(buf); break;
    case dbTypeString: {
        // A string result arrives as a pointer. Null becomes the empty string, and its length
        // comes from strlen.
        const char* s = read<const char*>(buf);
        r.str = s ? s : "";
        r.len = std::strlen(r.str);
        break;
    }
    // Every remaining method type is read as a reference id.
    default: r.oid = read<oid_t>(buf); break;  // reference
    }
}

// Three-way results normalised to -1, 0 or 1. For reals, a NaN on either side makes both tests
// false and gives 0, so it compares as equal.
int compareInts(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }
int compareReals(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Turns a three-way result into the truth of the relation code. Any code other than the five named
// ones is treated as greater-or-equal.
bool relationHolds(int rel, int c) {
    switch (rel) {
    case relEq: return c == 0;
    case relNe: return c != 0;
    case relLt: return c < 0;
    case relLe: return c <= 0;
    case relGt: return c > 0;
    default: return c >= 0;
    }
}

// The sum, difference and product are done in uint64_t, so overflow wraps modulo 2^64 instead of
// being undefined signed overflow. For example, INT64_MAX + 1 gives INT64_MIN.
int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t wrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// The clamps run before the cast, so the cast only ever sees values inside the int64_t range. NaN
// gives 0, and truncation gives 3 for 3.9 and -3 for -3.9.
int64_t realToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);  // truncation towards zero
}

// handleError throws for code 2. The throw after it keeps the evaluation from going on if an
// override returns instead.
void arithmeticError(dbInheritedAttribute& attr, const char* msg) {
    attr.db->handleError(dbDatabase::ArithmeticError, msg);
    throw dbException(dbDatabase::ArithmeticError, msg);  // in case an override returns
}

// The index operand of an element or byte access went out of range.
[[noreturn]] void indexOutOfRange(const dbExprNode* index, int64_t i, dbInheritedAttribute& attr) {
    // An index that is an EXISTS variable ends that EXISTS search instead of being an error. Any
    // other index is reported with its value, truncated to int, as the argument.
    if (index->cop == dbvmVariable) throw ExistsEnd{index->offs};
    attr.db->handleError(dbDatabase::IndexOutOfRangeError, nullptr, static_cast<int>(i));
    throw dbException(dbDatabase::IndexOutOfRangeError, nullptr, static_cast<int>(i));
}

// The element `i` of an array value as a value of the element's type.
void elementOf(const dbSynthesizedAttribute& arr, size_t i, dbSynthesizedAttribute& r) {
    // Element i starts i * elemSize bytes after the array's base.
    const byte* e = arr.base + i * arr.elemSize;
    // A null elem marks a parameter's array of references (set by loadParam): each element is a
    // bare oid.
    if (!arr.elem) {
        r.oid = read<oid_t>(e);  // a parameter's array of references
        return;
    }
    loadField(arr.elem, e, r);
}

// Compares element i with v by the element type. Bools compare by truth, integers and reals by
// their widened values, strings by length and then bytes, and everything else by reference id.
bool elementEquals(const dbSynthesizedAttribute& arr, size_t i, int elemType, const dbSynthesizedAttribute& v) {
    dbSynthesizedAttribute e;
    elementOf(arr, i, e);
    switch (elemType) {
    case dbTypeBool: return (e.ivalue != 0) == (v.ivalue != 0);
    case dbTypeInt1: case dbTypeInt2: case dbTypeInt4: case dbTypeInt8: return e.ivalue == v.ivalue;
    case dbTypeReal4: case dbTypeReal8: return e.fvalue == v.fvalue;
    case dbTypeString: return e.len == v.len && std::memcmp(e.str, v.str, v.len) == 0;
    default: return e.oid == v.oid;
    }
}

const void* paramAddress(const dbExprNode* n, const dbInheritedAttribute& attr) {
    // For qVarString the node's param is the text itself; for every other kind, param added to
    // paramBase gives the variable's address.
    if (n->offs == dbQueryElement::qVarString) return n->param;  // the text itself
    return static_cast<const char*>(n->param) + attr.paramBase;
}

void loadParam(const dbExprNode* n, dbInheritedAttribute& attr, dbSynthesizedAttribute& r) {
    const byte* p = static_cast<const byte*>(paramAddress(n, attr));
    switch (n->offs) {
    case dbQueryElement::qVarBool: r.ivalue = *reinterpret_cast<const bool*>(p); break;
    case dbQueryElement::qVarInt1: r.ivalue = read<int8_t>(p); break;
    case dbQueryElement::qVarInt2: r.ivalue = read<int16_t>(p); break;
    case dbQueryElement::qVarInt4: r.ivalue = read<int32_t>(p); break;
    case dbQueryElement::qVarInt8: r.ivalue = read<int64_t>(p); break;
    case dbQueryElement::qVarReal4: r.fvalue = read<float>(p); break;
    case dbQueryElement::qVarReal8: r.fvalue = read<double>(p); break;
    case dbQueryElement::qVarString:
        r.str = reinterpret_cast<const char*>(p);
        r.len = std::strlen(r.str);
        break;
    // The parameter holds a pointer to text; a null pointer reads as the empty string.
    case dbQueryElement::qVarStringPtr: {
        const char* s = read<const char*>(p);
        r.str = s ? s : "";
        r.len = std::strlen(r.str);
        break;
    }
    case dbQueryElement::qVarReference: r.oid = reinterpret_cast<const dbAnyReference*>(p)->getOid(); break;
    case dbQueryElement::qVarArrayOfRef:
    case dbQueryElement::qVarArrayOfRefPtr: {
        // A parameter is either an array object held in place or a pointer to one. A null pointer
        // gives an empty array (null base, length 0).
        const dbAnyArray* a = n->offs == dbQueryElement::qVarArrayOfRef
                                  ? reinterpret_cast<const dbAnyArray*>(p)
                                  : read<const dbAnyArray*>(p);
        r.base = a ? static_cast<const byte*>(a->base()) : nullptr;
        r.len = a ? a->length() : 0;
        r.elem = nullptr;
        r.elemSize = sizeof(oid_t);
        break;
    }
    // Parameter kinds not listed leave r untouched.
    default: break;
    }
}

// Powers of 2 use a shift: exponents outside 0..63 give 0, so 2^-1 and 2^64 are both 0. A negative
// exponent first replaces the base by the integer 1/base: 1 stays 1, -1 stays -1 and anything else
// becomes 0 (3^-2 gives 0). The exponent is negated in uint64_t, so INT64_MIN does not overflow.
// The loop is square-and-multiply; for 3^5 it gives result 3, then base 9, then base 81 and result
// 243, skipping the last squaring.
int64_t powInt(int64_t base, int64_t exp, dbInheritedAttribute& attr) {
    if (base == 2) return exp >= 0 && exp < 64 ? static_cast<int64_t>(uint64_t(1) << exp) : 0;
    if (base == 0 && exp < 0) arithmeticError(attr, "Raise zero to negative power");
    uint64_t e;
    if (exp < 0) {
        base = 1 / base;  // the integer quotient
        e = 0 - static_cast<uint64_t>(exp);
    } else {
        e = static_cast<uint64_t>(exp);
    }
    int64_t result = 1;
    while (e != 0) {
        if (e & 1) result = wrapMul(result, base);
        e >>= 1;
        if (e) base = wrapMul(base, base);
    }
    return result;
}

// Same square-and-multiply as powInt, on doubles; a negative exponent inverts the base first, so
// 2.0^-2 gives 0.25.
double powRealInt(double base, int64_t exp, dbInheritedAttribute& attr) {
    if (base == 0 && exp < 0) arithmeticError(attr, "Raise zero to negative power");
    uint64_t e;
    if (exp < 0) {
        base = 1 / base;
        e = 0 - static_cast<uint64_t>(exp);
    } else {
        e = static_cast<uint64_t>(exp);
    }
    double result = 1;
    while (e != 0) {
        if (e & 1) result *= base;
        e >>= 1;
        if (e) base *= base;
    }
    return result;
}

// Declared ahead because the helpers below and eval recurse into each other.
void eval(const dbExprNode* n, dbInheritedAttribute& attr, dbSynthesizedAttribute& r);

// Only ivalue is read, so this is used on nodes whose result lands in ivalue.
int64_t evalInt(const dbExprNode* n, dbInheritedAttribute& attr) {
    dbSynthesizedAttribute r;
    eval(n, attr, r);
    return r.ivalue;
}

double evalReal(const dbExprNode* n, dbInheritedAttribute& attr) {
    dbSynthesizedAttribute r;
    eval(n, attr, r);
    return r.fvalue;
}

// Any nonzero integer result counts as true.
bool evalBool(const dbExprNode* n, dbInheritedAttribute& attr) { return evalInt(n, attr) != 0; }

// With no holder operand the field belongs to the current record. Otherwise the operand (a
// dereference, a structure element or a structure field) supplies the holder's address in r.base.
const byte* holderOf(const dbExprNode* h, dbInheritedAttribute& attr) {
    if (!h) return attr.record;
    dbSynthesizedAttribute r;
    eval(h, attr, r);
    return r.base;
}

void eval(const dbExprNode* n, dbInheritedAttribute& attr, dbSynthesizedAttribute& r) {
    // a, b and c receive operand results for the cases that need the whole attribute rather than
    // one number.
    dbSynthesizedAttribute a, b, c;
    switch (n->cop) {
    case dbvmLoad:
        loadField(n->field, holderOf(n->operand[0], attr), r);
        return;
    case dbvmInvoke:
        invokeMethod(n->field, holderOf(n->operand[0], attr), r);
        return;
    // Id 0 is the null reference. handleError throws for code 8, and the throw after it covers an
    // override that returns.
    case dbvmDeref: {
        eval(n->operand[0], attr, a);
        if (a.oid == 0) {
            attr.db->handleError(dbDatabase::NullReferenceError);
            throw dbException(dbDatabase::NullReferenceError);
        }
        r.base = reinterpret_cast<const byte*>(attr.db->getRow(a.oid));  // a freed object throws (code 0)
        return;
    }
    // The array is evaluated before the index. Negative indices and indices ≥ len go to
    // indexOutOfRange. A structure element yields only its address, so its fields load from there.
    case dbvmGetAt: {
        eval(n->operand[0], attr, a);
        int64_t i = evalInt(n->operand[1], attr);
        if (i < 0 || static_cast<uint64_t>(i) >= a.len) indexOutOfRange(n->operand[1], i, attr);
        if (n->type == tpStructure) {
            r.base = a.base + static_cast<size_t>(i) * a.elemSize;
            return;
        }
        elementOf(a, static_cast<size_t>(i), r);
        return;
    }
    // The byte is returned as 0..255. Since len excludes the terminator, index len is already out
    // of range.
    case dbvmCharAt: {
        eval(n->operand[0], attr, a);
        int64_t i = evalInt(n->operand[1], attr);
        if (i < 0 || static_cast<uint64_t>(i) >= a.len) indexOutOfRange(n->operand[1], i, attr);
        r.ivalue = static_cast<unsigned char>(a.str[i]);
        return;
    }
    // Reads the variable's slot, which dbvmExists sets.
    case dbvmVariable: r.ivalue = attr.vars[n->offs]; return;
    case dbvmIntConst: case dbvmBoolConst: r.ivalue = n->ivalue; return;
    case dbvmRealConst: r.fvalue = n->fvalue; return;
    case dbvmStringConst:
        r.str = n->svalue;
        r.len = n->slen;
        return;
    case dbvmNull: r.oid = 0; return;
    // Rows of the query's table come from its table object, looked up by the table descriptor's
    // id.
    case dbvmFirst:
    case dbvmLast: {
        const dbTable* t = attr.db->getTable(attr.table->tableId);
        r.oid = n->cop == dbvmFirst ? t->firstRow : t->lastRow;
        return;
    }
    case dbvmCurrent: r.oid = attr.current; return;
    case dbvmParam: loadParam(n, attr, r); return;
    case dbvmIntToReal: r.fvalue = static_cast<double>(evalInt(n->operand[0], attr)); return;
    case dbvmRealToInt: r.ivalue = realToInt(evalReal(n->operand[0], attr)); return;
    case dbvmIntToRef: r.oid = static_cast<oid_t>(evalInt(n->operand[0], attr)); return;
    // The number is formatted on the stack and then copied, with its terminator, into the
    // attribute's scratch space. "%f" gives six decimals, so 2.5 becomes "2.500000".
    case dbvmIntToString:
    case dbvmRealToString: {
        char buf[512];
        if (n->cop == dbvmIntToString)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(evalInt(n->operand[0], attr)));
        else
            std::snprintf(buf, sizeof buf, "%f", evalReal(n->operand[0], attr));
        size_t len = std::strlen(buf);
        char* s = attr.allocate(len);
        std::memcpy(s, buf, len + 1);
        r.str = s;
        r.len = len;
        return;
    }
    // Negation goes through wrapSub, so the absolute value of INT64_MIN stays INT64_MIN.
    case dbvmAbsInt: {
        int64_t v = evalInt(n->operand[0], attr);
        r.ivalue = v < 0 ? wrapSub(0, v) : v;
        return;
    }
    case dbvmAbsReal: r.fvalue = std::fabs(evalReal(n->operand[0], attr)); return;
    case dbvmNegInt: r.ivalue = wrapSub(0, evalInt(n->operand[0], attr)); return;
    case dbvmNegReal: r.fvalue = -evalReal(n->operand[0], attr); return;
    case dbvmNotInt: r.ivalue = ~evalInt(n->operand[0], attr); return;
    case dbvmNotBool: r.ivalue = !evalBool(n->operand[0], attr); return;
    // Only ASCII letters change case; every other byte, including those ≥ 0x80, is copied
    // unchanged into scratch space with a terminator.
    case dbvmUpper:
    case dbvmLower: {
        eval(n->operand[0], attr, a);
        char* s = attr.allocate(a.len);
        for (size_t i = 0; i < a.len; ++i) {
            char ch = a.str[i];
            if (n->cop == dbvmUpper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (n->cop == dbvmLower && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            s[i] = ch;
        }
        s[a.len] = '\0';
        r.str = s;
        r.len = a.len;
        return;
    }
    // A string's length excludes its terminator; an array's length counts its elements.
    case dbvmLengthString:
    case dbvmLengthArray:
        eval(n->operand[0], attr, a);
        r.ivalue = static_cast<int64_t>(a.len);
        return;
    case dbvmAddInt: {
        int64_t x = evalInt(n->operand[0], attr);  // the left operand first
        int64_t y = evalInt(n->operand[1], attr);
        r.ivalue = wrapAdd(x, y);
        return;
    }
    case dbvmSubInt: {
        int64_t x = evalInt(n->operand[0], attr);  // the left operand first
        int64_t y = evalInt(n->operand[1], attr);
        r.ivalue = wrapSub(x, y);
        return;
    }
    case dbvmMulInt: {
        int64_t x = evalInt(n->operand[0], attr);  // the left operand first
        int64_t y = evalInt(n->operand[1], attr);
        r.ivalue = wrapMul(x, y);
        return;
    }
    // A zero divisor is reported. INT64_MIN / -1 is answered as INT64_MIN without dividing, and
    // other quotients truncate towards zero, so -7 / 2 gives -3.
    case dbvmDivInt: {
        int64_t x = evalInt(n->operand[0], attr);
        int64_t y = evalInt(n->operand[1], attr);
        if (y == 0) arithmeticError(attr, "Division by zero");
        r.ivalue = (x == INT64_MIN && y == -1) ? INT64_MIN : x / y;
        return;
    }
    case dbvmPowInt: {
        int64_t x = evalInt(n->operand[0], attr);
        r.ivalue = powInt(x, evalInt(n->operand[1], attr), attr);
        return;
    }
    case dbvmAddReal: {
        double x = evalReal(n->operand[0], attr);  // the left operand first
        double y = evalReal(n->operand[1], attr);
        r.fvalue = x + y;
        return;
    }
    case dbvmSubReal: {
        double x = evalReal(n->operand[0], attr);  // the left operand first
        double y = evalReal(n->operand[1], attr);
        r.fvalue = x - y;
        return;
    }
    case dbvmMulReal: {
        double x = evalReal(n->operand[0], attr);  // the left operand first
        double y = evalReal(n->operand[1], attr);
        r.fvalue = x * y;
        return;
    }
    // A zero divisor, including -0.0, is reported instead of giving an infinity.
    case dbvmDivReal: {
        double x = evalReal(n->operand[0], attr);
        double y = evalReal(n->operand[1], attr);
        if (y == 0) arithmeticError(attr, "Division by zero");
        r.fvalue = x / y;
        return;
    }
    case dbvmPowRealInt: {
        double x = evalReal(n->operand[0], attr);
        r.fvalue = powRealInt(x, evalInt(n->operand[1], attr), attr);
        return;
    }
    // Any negative base is refused, even with an integral exponent such as (-2.0)^2.0; real bases
    // with integer exponents are handled by dbvmPowRealInt.
    case dbvmPowReal: {
        double x = evalReal(n->operand[0], attr);
        double y = evalReal(n->operand[1], attr);
        if (x < 0) arithmeticError(attr, "Power operator returns complex result");
        if (x == 0 && y < 0) arithmeticError(attr, "Raise zero to negative power");
        r.fvalue = std::pow(x, y);
        return;
    }
    case dbvmAndInt: {
        int64_t x = evalInt(n->operand[0], attr);  // the left operand first
        int64_t y = evalInt(n->operand[1], attr);
        r.ivalue = x & y;
        return;
    }
    case dbvmOrInt: {
        int64_t x = evalInt(n->operand[0], attr);  // the left operand first
        int64_t y = evalInt(n->operand[1], attr);
        r.ivalue = x | y;
        return;
    }
    // Both strings are evaluated before the copy; the result lives in scratch space with a
    // terminator.
    case dbvmConcat: {
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        char* s = attr.allocate(a.len + b.len);
        std::memcpy(s, a.str, a.len);
        std::memcpy(s + a.len, b.str, b.len);
        s[a.len + b.len] = '\0';
        r.str = s;
        r.len = a.len + b.len;
        return;
    }
    // Short-circuit: the right operand is not evaluated, and raises nothing, when the left one
    // decides.
    case dbvmAndBool: r.ivalue = evalBool(n->operand[0], attr) && evalBool(n->operand[1], attr); return;
    case dbvmOrBool: r.ivalue = evalBool(n->operand[0], attr) || evalBool(n->operand[1], attr); return;
    // In the comparison cases, the node's offs holds the relation code.
    case dbvmCompareInt:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, compareInts(a.ivalue, b.ivalue));
        return;
    case dbvmCompareReal:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, compareReals(a.fvalue, b.fvalue));
        return;
    case dbvmCompareString:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, dbCompareStrings(a.str, a.len, b.str, b.len));
        return;
    // Bools and references only know equal or not. An unequal pair maps to 1, so Ne, Gt and Ge
    // hold for it while Lt and Le do not.
    case dbvmCompareBool:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, (a.ivalue != 0) == (b.ivalue != 0) ? 0 : 1);
        return;
    case dbvmCompareRef:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, a.oid == b.oid ? 0 : 1);
        return;
    // The raw comparison function gets the byte count from the node's ivalue.
    case dbvmCompareRaw:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = relationHolds(n->offs, n->cmp(a.base, b.base, static_cast<size_t>(n->ivalue)));
        return;
    // Both bounds are inclusive. The value is evaluated once, and the upper bound only when the
    // lower test passes.
    case dbvmBetweenInt: {
        int64_t x = evalInt(n->operand[0], attr);
        r.ivalue = x >= evalInt(n->operand[1], attr) && x <= evalInt(n->operand[2], attr);
        return;
    }
    case dbvmBetweenReal: {
        double x = evalReal(n->operand[0], attr);
        r.ivalue = x >= evalReal(n->operand[1], attr) && x <= evalReal(n->operand[2], attr);
        return;
    }
    // All three strings are evaluated before any comparison.
    case dbvmBetweenString:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        eval(n->operand[2], attr, c);
        r.ivalue = dbCompareStrings(a.str, a.len, b.str, b.len) >= 0 &&
                   dbCompareStrings(a.str, a.len, c.str, c.len) <= 0;
        return;
    case dbvmBetweenRaw: {
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        eval(n->operand[2], attr, c);
        size_t size = static_cast<size_t>(n->ivalue);
        r.ivalue = n->cmp(a.base, b.base, size) >= 0 && n->cmp(a.base, c.base, size) <= 0;
        return;
    }
    // An escape of -1 means the pattern has no escape character.
    case dbvmLike:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = dbMatchLike(a.str, a.len, b.str, b.len, -1);
        return;
    // The escape character is the first byte of the third operand's string constant; an empty one
    // gives -1, meaning no escape.
    case dbvmLikeEscape: {
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        const dbExprNode* e = n->operand[2];
        int esc = e->slen ? static_cast<unsigned char>(e->svalue[0]) : -1;
        r.ivalue = dbMatchLike(a.str, a.len, b.str, b.len, esc);
        return;
    }
    // Searches for the first operand inside the second, so the empty string is always found. For
    // example, "bc" in "abc" fails at offset 0 and matches at offset 1. The length guard stops the
    // search at once when the sought string is longer.
    case dbvmInString:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        if (a.len == 0) {
            r.ivalue = 1;
        } else {
            r.ivalue = 0;
            for (size_t i = 0; a.len <= b.len && i + a.len <= b.len; ++i)
                if (std::memcmp(b.str + i, a.str, a.len) == 0) {
                    r.ivalue = 1;
                    break;
                }
        }
        return;
    // The first operand is the value and the second the array; offs gives the element type used by
    // elementEquals.
    case dbvmInArray:
        eval(n->operand[0], attr, a);
        eval(n->operand[1], attr, b);
        r.ivalue = 0;
        for (size_t i = 0; i < b.len; ++i)
            if (elementEquals(b, i, n->offs, a)) {
                r.ivalue = 1;
                break;
            }
        return;
    case dbvmIsNull:
        eval(n->operand[0], attr, a);
        r.ivalue = a.oid == 0;
        return;
    // Tries 0, 1, 2, … in the variable's slot until the condition holds or an index by this
    // variable runs out of range. An end thrown for another variable restores this slot and passes
    // on to the outer EXISTS. Other exceptions pass through without the restore.
    case dbvmExists: {
        int v = n->offs;
        int64_t saved = attr.vars[v];
        r.ivalue = 0;
        try {
            for (int64_t i = 0;; ++i) {
                attr.vars[v] = i;
                if (evalBool(n->operand[0], attr)) {
                    r.ivalue = 1;
                    break;
                }
            }
        } catch (ExistsEnd& end) {
            if (end.var != v) {
                attr.vars[v] = saved;
                throw;
            }
        }
        attr.vars[v] = saved;
        return;
    }
    default:
        throw dbException(0);  // dbvmList never reaches evaluation
    }
}

}  // namespace

// ---------------------------------------------------------------------------

char* dbInheritedAttribute::allocate(size_t n) {
    // Each request takes n + 1 bytes for the terminator. With a scratch size of 256 and 250 used,
    // n = 5 just fits, and n = 6 goes to the heap, where the block is kept until reset.
    if (scratchUsed + n + 1 <= scratchSize) {
        char* p = scratch + scratchUsed;
        scratchUsed += n + 1;
        return p;
    }
    char* p = new char[n + 1];
    heap.push_back(p);
    return p;
}

// Frees the heap blocks and rewinds the scratch space, so any string made by an earlier evaluation
// is no longer valid.
void dbInheritedAttribute::reset() {
    for (char* p : heap) delete[] p;
    heap.clear();
    scratchUsed = 0;
}

// Counts, per thread, the records loaded through setRecord.
thread_local uint64_t dbRecordsEvaluated = 0;

// The record address is the row's place in the mapping as returned by getRow, which throws for a
// freed id.
void dbInheritedAttribute::setRecord(oid_t id) {
    ++dbRecordsEvaluated;
    oid = id;
    record = reinterpret_cast<const byte*>(db->getRow(id));
}

// An ExistsEnd that escapes every EXISTS is reported as a range error, with the variable's current
// value truncated to int as the argument.
void dbEvaluate(const dbExprNode* expr, dbInheritedAttribute& attr, dbSynthesizedAttribute& result) {
    try {
        eval(expr, attr, result);
    } catch (ExistsEnd& end) {
        // an index by an EXISTS variable outside its EXISTS cannot happen;
        // report it as the range error it is
        attr.db->handleError(dbDatabase::IndexOutOfRangeError, nullptr, static_cast<int>(attr.vars[end.var]));
        throw dbException(dbDatabase::IndexOutOfRangeError);
    }
}

// No condition matches every record. Resetting before and after keeps scratch strings from piling
// up from one record to the next.
bool dbEvaluateCondition(const dbExprNode* condition, dbInheritedAttribute& attr) {
    if (!condition) return true;
    dbSynthesizedAttribute r;
    attr.reset();
    dbEvaluate(condition, attr, r);
    attr.reset();
    return r.ivalue != 0;
}

// The common prefix decides first; if it is equal, the shorter string sorts first, so "ab" <
// "abc". Results are normalised to -1, 0 or 1.
int dbCompareStrings(const char* a, size_t aLen, const char* b, size_t bLen) {
    int c = std::memcmp(a, b, aLen < bLen ? aLen : bLen);  // memcmp compares as unsigned char
    if (c != 0) return c < 0 ? -1 : 1;
    return aLen < bLen ? -1 : aLen > bLen ? 1 : 0;
}

// Left to right; on a mismatch return to just after the last "%" seen and
// retry one byte further in the subject; without an earlier "%" fail;
// succeed when subject and pattern end together.
bool dbMatchLike(const char* s, size_t sn, const char* p, size_t pn, int escape) {
    // wildP is the pattern position just after the last "%"; wildS is the subject position where
    // that "%" began to match.
    size_t si = 0, pi = 0;
    bool haveWild = false;
    size_t wildP = 0, wildS = 0;
    for (;;) {
        // An escape makes the next pattern byte match only itself. An escape that is the last
        // pattern byte, or met at the end of the subject, counts as a mismatch.
        if (pi < pn && escape >= 0 && static_cast<unsigned char>(p[pi]) == escape) {
            if (pi + 1 < pn && si < sn && p[pi + 1] == s[si]) {
                pi += 2;
                si += 1;
                continue;
            }
        } else if (pi < pn && p[pi] == '%') {
            pi += 1;
            haveWild = true;
            wildP = pi;
            wildS = si;
            continue;
        } else if (si == sn) {
            return pi == pn;
        } else if (pi < pn && (p[pi] == '_' || p[pi] == s[si])) {
            pi += 1;
            si += 1;
            continue;
        }
        // mismatch
        if (!haveWild || wildS >= sn) return false;
        si = ++wildS;
        pi = wildP;
    }
}
