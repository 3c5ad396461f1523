// Evaluation of compiled query nodes in place in the mapping.
//
// dbInheritedAttribute is the state of one evaluation: the database, the
// current record's id and address, the table, the parameter base, the
// values of the EXISTS variables and a scratch area for strings produced
// during evaluation (larger strings take heap blocks, freed by reset()).
// Errors are raised through the database's handleError with its codes
// (2 arithmetic, 3 index out of range, 8 null reference) and
// propagate to the caller as dbException.
//
// REQUIRES: the calling thread holds a lock of the database; addresses
// into the mapping stay valid during an evaluation because evaluation never
// allocates in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler.h"

class dbDatabase;

struct dbInheritedAttribute {
    dbDatabase* db = nullptr;
    dbTableDescriptor* table = nullptr;
    oid_t oid = 0;
    const byte* record = nullptr;
    oid_t current = 0;         // the cursor's current record ("current")
    size_t paramBase = 0;      // added to the address of every bound variable
    int64_t vars[dbCompiler::maxFreeVars] = {0, 0, 0};

    static constexpr size_t scratchSize = 8192;
    char scratch[scratchSize];
    size_t scratchUsed = 0;
    std::vector<char*> heap;

    dbInheritedAttribute() = default;
    dbInheritedAttribute(const dbInheritedAttribute&) = delete;
    dbInheritedAttribute& operator=(const dbInheritedAttribute&) = delete;
    ~dbInheritedAttribute() { reset(); }

    // Room for a string of n bytes (+ terminator) that lives until reset().
    char* allocate(size_t n);
    void reset();
    // Positions the evaluation on record `id`.
    void setRecord(oid_t id);
};

// A value produced by evaluation.
struct dbSynthesizedAttribute {
    int64_t ivalue = 0;       // integer, boolean
    double fvalue = 0;        // real
    const char* str = nullptr;  // string bytes (length `len`, terminated)
    size_t len = 0;           // string length without terminator, array count, raw size
    const byte* base = nullptr;  // array elements, raw bytes, structure address
    const dbFieldDescriptor* elem = nullptr;  // array element (null: references of a parameter)
    size_t elemSize = 0;
    oid_t oid = 0;            // reference
};

// Records the calling thread has positioned an evaluation on (setRecord):
// lets tests tell an index search from a scan.
extern thread_local uint64_t dbRecordsEvaluated;

void dbEvaluate(const dbExprNode* expr, dbInheritedAttribute& attr, dbSynthesizedAttribute& result);
// The condition on the record the attribute is positioned on. A null
// condition is true.
bool dbEvaluateCondition(const dbExprNode* condition, dbInheritedAttribute& attr);
// LIKE: "%" any run, "_" one byte, `escape` (or -1 for none)
// makes the next pattern byte literal.
bool dbMatchLike(const char* s, size_t sLen, const char* p, size_t pLen, int escape);
// Byte-by-byte comparison as unsigned characters, shorter first on a tie.
int dbCompareStrings(const char* a, size_t aLen, const char* b, size_t bLen);
