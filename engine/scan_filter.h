// dbScanFilter: a condition a scan can test on the stored bytes directly.
//
// Most conditions of the program's scans are a conjunction of integer or
// reference fields compared with values that need no record (constants and
// parameters): "worker = x and transDate.stamp between a and b". Such a
// condition is turned, once per select, into a list of terms with their
// values already evaluated; testing a record is then a few loads and
// compares instead of a walk of the expression tree. Anything else is left
// to the evaluator (plan() returns false).
#pragma once

#include <cstdint>
#include <vector>

#include "class.h"

struct dbExprNode;
struct dbInheritedAttribute;

class dbScanFilter {
public:
    // REQUIRES: `attr` is set up for the select (database, table, parameters).
    bool plan(const dbExprNode* cond, dbInheritedAttribute& attr);
    // Whether the record satisfies the condition. `decided` is false when
    // the record is too short to hold the fields: the evaluator then
    // decides, and reports what it finds.
    bool matches(const byte* record, uint32_t recordSize, bool& decided) const;

private:
    struct Term {
        offs_t offs;
        int size;       // 1, 2, 4 or 8 bytes, signed; 0 for a reference (4 bytes, unsigned)
        int relation;   // dbRelation, or -1 for BETWEEN
        int64_t low, high;
    };
    std::vector<Term> terms_;
    uint32_t needed_ = 0;  // bytes a record must have
};
