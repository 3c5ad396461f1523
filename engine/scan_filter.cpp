#include "scan_filter.h"

#include <cstring>

#include "compiler.h"
#include "evaluate.h"

namespace {

// A field of the current record itself (not through a reference) whose
// stored value is an integer or a reference; its width, 0 for a reference.
bool plainField(const dbExprNode* e, offs_t& offs, int& size) {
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
    return reference ? static_cast<int64_t>(v.oid) : v.ivalue;
}

int64_t load(const byte* p, int size) {
    switch (size) {
    case 1: return static_cast<int8_t>(*p);
    case 2: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case 8: { int64_t v; std::memcpy(&v, p, 8); return v; }
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

}  // namespace

bool dbScanFilter::plan(const dbExprNode* cond, dbInheritedAttribute& attr) {
    terms_.clear();
    needed_ = 0;
    std::vector<const dbExprNode*> todo{cond};
    while (!todo.empty()) {
        const dbExprNode* n = todo.back();
        todo.pop_back();
        if (n->cop == dbvmAndBool) {
            todo.push_back(n->operand[1]);
            todo.push_back(n->operand[0]);
            continue;
        }
        Term t{};
        if (n->cop == dbvmCompareInt || n->cop == dbvmCompareRef) {
            const dbExprNode* f = n->operand[0];
            const dbExprNode* v = n->operand[1];
            t.relation = n->offs;
            if (!plainField(f, t.offs, t.size)) {
                std::swap(f, v);
                t.relation = dbMirrorRelation(t.relation);
                if (!plainField(f, t.offs, t.size)) return false;
            }
            bool reference = n->cop == dbvmCompareRef;
            if (reference != (t.size == 0) || !dbNeedsNoRecord(v)) return false;
            if (reference && t.relation != relEq && t.relation != relNe) return false;
            t.low = valueOf(v, attr, reference);
        } else if (n->cop == dbvmBetweenInt) {
            if (!plainField(n->operand[0], t.offs, t.size) || t.size == 0) return false;
            if (!dbNeedsNoRecord(n->operand[1]) || !dbNeedsNoRecord(n->operand[2])) return false;
            t.relation = -1;
            t.low = valueOf(n->operand[1], attr, false);
            t.high = valueOf(n->operand[2], attr, false);
        } else {
            return false;
        }
        uint32_t end = t.offs + (t.size ? t.size : 4);
        if (end > needed_) needed_ = end;
        terms_.push_back(t);
    }
    return true;
}

bool dbScanFilter::matches(const byte* record, uint32_t recordSize, bool& decided) const {
    decided = recordSize >= needed_;
    if (!decided) return false;
    for (const Term& t : terms_) {
        int64_t x = load(record + t.offs, t.size);
        bool holds;
        switch (t.relation) {
        case relEq: holds = x == t.low; break;
        case relNe: holds = x != t.low; break;
        case relLt: holds = x < t.low; break;
        case relLe: holds = x <= t.low; break;
        case relGt: holds = x > t.low; break;
        case relGe: holds = x >= t.low; break;
        default: holds = x >= t.low && x <= t.high; break;
        }
        if (!holds) return false;
    }
    return true;
}
