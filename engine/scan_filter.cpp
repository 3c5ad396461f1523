/*
 * Reduces a compiled condition to a list of range terms over integer and reference fields of the
 * record itself. plan walks the tree of AND nodes and accepts only comparisons and BETWEEN of such
 * a field against an expression that needs no record. It evaluates each such value once with the
 * given attribute and stores the term as a start plus an unsigned span with an outside flag. Any
 * other node makes plan return false. needed_ keeps the furthest byte any term reads.
 */
#include "scan_filter.h"

#include <cstring>

#include "compiler.h"
#include "evaluate.h"

namespace {

// A field of the current record itself (not through a reference) whose
// stored value is an integer or a reference; its width, 0 for a reference.
bool plainField(const dbExprNode* e, offs_t& offs, int& size) {
    // A set operand[0] means the field is reached through another expression rather than read from
    // the current record.
    if (e->cop != dbvmLoad || !e->field || e->operand[0]) return false;
    switch (e->field->type) {
    case dbTypeInt1: size = 1; break;
    case dbTypeInt2: size = 2; break;
    case dbTypeInt4: size = 4; break;
    case dbTypeInt8: size = 8; break;
    case dbTypeReference: size = 0; break;
    default: return false;
    }
    offs = e->field->dbsOffs;
    return true;
}

int64_t valueOf(const dbExprNode* e, dbInheritedAttribute& attr, bool reference) {
    dbSynthesizedAttribute v;
    dbEvaluate(e, attr, v);
    // A reference compare takes the object id; any other compare takes the integer value.
    return reference ? static_cast<int64_t>(v.oid) : v.ivalue;
}

}  // namespace

// The term that holds for x in [low, high] (or outside it); a range with
// no value in it becomes a term that holds for nothing.
void dbScanFilter::setRange(Range& t, int64_t low, int64_t high, bool outside) {
    if (low > high) {
        t.low = 0;
        t.span = UINT64_MAX;  // every value is inside: an "outside" term never holds
        t.outside = true;
        return;
    }
    t.low = low;
    // Taken in unsigned arithmetic, so even [INT64_MIN, INT64_MAX] fits with span UINT64_MAX; for
    // [-5, 3] the span is 8.
    t.span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    t.outside = outside;
}

bool dbScanFilter::plan(const dbExprNode* cond, dbInheritedAttribute& attr) {
    terms_.clear();
    needed_ = 0;
    std::vector<const dbExprNode*> todo{cond};
    while (!todo.empty()) {
        const dbExprNode* n = todo.back();
        todo.pop_back();
        if (n->cop == dbvmAndBool) {
            // operand[1] is pushed first so the left conjunct is planned first and the terms keep
            // source order.
            todo.push_back(n->operand[1]);
            todo.push_back(n->operand[0]);
            continue;
        }
        Range t{};
        if (n->cop == dbvmCompareInt || n->cop == dbvmCompareRef) {
            const dbExprNode* f = n->operand[0];
            const dbExprNode* v = n->operand[1];
            int relation = n->offs;
            if (!plainField(f, t.offs, t.size)) {
                std::swap(f, v);
                // With the field on the right the relation is mirrored: 5 < x is planned as x > 5.
                relation = dbMirrorRelation(relation);
                if (!plainField(f, t.offs, t.size)) return false;
            }
            bool reference = n->cop == dbvmCompareRef;
            // The compare kind and the field kind must agree (size 0 only for references), and the
            // value must be computable once, before any record is read.
            if (reference != (t.size == 0) || !dbNeedsNoRecord(v)) return false;
            if (reference && relation != relEq && relation != relNe) return false;
            int64_t x = valueOf(v, attr, reference);
            const int64_t lo = INT64_MIN, hi = INT64_MAX;
            switch (relation) {
            case relEq: setRange(t, x, x, false); break;
            case relNe: setRange(t, x, x, true); break;
            // x - 1 would overflow at INT64_MIN and no value is smaller, so the empty range (1, 0)
            // is used; relGt does the same at INT64_MAX, and x > 10 gives [11, INT64_MAX].
            case relLt: if (x == lo) setRange(t, 1, 0, false); else setRange(t, lo, x - 1, false); break;
            case relLe: setRange(t, lo, x, false); break;
            case relGt: if (x == hi) setRange(t, 1, 0, false); else setRange(t, x + 1, hi, false); break;
            default: setRange(t, x, hi, false); break;  // relGe
            }
        } else if (n->cop == dbvmBetweenInt) {
            // BETWEEN is accepted only for integer fields, since a reference field reports size 0.
            if (!plainField(n->operand[0], t.offs, t.size) || t.size == 0) return false;
            if (!dbNeedsNoRecord(n->operand[1]) || !dbNeedsNoRecord(n->operand[2])) return false;
            setRange(t, valueOf(n->operand[1], attr, false), valueOf(n->operand[2], attr, false), false);
        } else {
            return false;
        }
        // A reference reads 4 bytes; an 8-byte field at offset 16 makes needed_ at least 24.
        uint32_t end = t.offs + (t.size ? t.size : 4);
        if (end > needed_) needed_ = end;
        terms_.push_back(t);
    }
    return true;
}
