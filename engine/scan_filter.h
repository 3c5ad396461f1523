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
#include <cstring>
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
    // Inline: a scan calls it once per row.
    bool matches(const byte* record, uint32_t recordSize, bool& decided) const {
        decided = recordSize >= needed_;
        if (!decided) return false;
        for (const Range& t : terms_) {
            // x in [low, high], computed without a branch per relation
            bool inRange = static_cast<uint64_t>(load(record + t.offs, t.size)) - static_cast<uint64_t>(t.low) <=
                           t.span;
            if (inRange == t.outside) return false;
        }
        return true;
    }

private:
    // Every relation is a range of values, or (for "<>") its complement.
    struct Range {
        offs_t offs;
        int size;         // 1, 2, 4 or 8 bytes, signed; 0 for a reference (4 bytes, unsigned)
        bool outside;     // the condition holds outside the range
        int64_t low;
        uint64_t span;    // high - low, as an unsigned distance
    };
    static int64_t load(const byte* p, int size) {
        switch (size) {
        case 4: { int32_t v; std::memcpy(&v, p, 4); return v; }
        case 0: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        case 1: return static_cast<int8_t>(*p);
        case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
        default: { int64_t v; std::memcpy(&v, p, 8); return v; }
        }
    }
    static void setRange(Range& t, int64_t low, int64_t high, bool outside);
    std::vector<Range> terms_;
    uint32_t needed_ = 0;  // bytes a record must have
};
