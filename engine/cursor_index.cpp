// Index search and index walk of a select.
//
// A condition is answered from indexes only when every record it can be
// true for is reached through one: a comparison of an indexed field with a
// value that needs no record (constant, parameter, true, false), each
// alternative of an OR, or one operand of an AND (the rest then filters;
// see planConjunction for which). Planning comes first and evaluates no
// condition on records (it may count what an index holds), so a condition
// that turns out not to be indexable has added nothing and the select
// scans instead. The records found are selected in id order.
//
// A field reached through references (owner.hkid = 'x') is searched in the
// referenced table and the cursor's records are found through the inverse
// arrays of those references. Only inverse arrays are followed: a single
// inverse reference keeps one referrer, and the others would be missed.
// Records reached that way are checked against the condition itself.
#include "cursor_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "compiler.h"
#include "cursor.h"
#include "evaluate.h"
#include "hashtab.h"
#include "likeprefix.h"
#include "sort.h"
#include "scan_filter.h"
#include "ttree.h"

namespace {

// One search of one index.
struct Search {
    enum Kind { Hash, Range, Walk };
    Kind kind = Range;
    const dbFieldDescriptor* field = nullptr;  // the indexed field
    dbIndexKey low, high;
    bool hasLow = false, hasHigh = false;
    bool lowInclusive = true, highInclusive = true;
    // Reference fields from the cursor's table outwards to the table of
    // `field`; empty when `field` is the cursor's own.
    std::vector<const dbFieldDescriptor*> chain;
    const dbExprNode* leaf = nullptr;  // the comparison this search answers
    bool recheck = false;              // evaluate `leaf` on each record found
    std::vector<const dbExprNode*> filters;  // the rest of a conjunction
    // Other ranges of the conjunction whose ids are intersected with this
    // one's before any record is read (see planConjunction).
    std::vector<Search> also;
    size_t expected = 0;  // the records the planner counted it to reach, when it did
};

// A search that answers its operand exactly from its own table's index.
bool plainRange(const Search& s) { return s.kind == Search::Range && s.chain.empty() && !s.recheck; }

// The indexed field that `e` loads, from the cursor's record or through a
// chain of references whose inverse fields are arrays.
bool fieldOf(const dbExprNode* e, const dbFieldDescriptor*& field, std::vector<const dbFieldDescriptor*>& chain) {
    if (e->cop == dbvmIntToReal) e = e->operand[0];  // an integer field against a real value
    if (e->cop != dbvmLoad || !e->field) return false;
    switch (e->field->type) {
    case dbTypeBool: case dbTypeInt1: case dbTypeInt2: case dbTypeInt4: case dbTypeInt8:
    case dbTypeReal4: case dbTypeReal8: case dbTypeString: case dbTypeReference:
        break;
    default:
        return false;
    }
    field = e->field;
    chain.clear();
    for (const dbExprNode* h = e->operand[0]; h;) {
        if (h->cop != dbvmDeref) return false;
        const dbExprNode* ref = h->operand[0];
        if (ref->cop != dbvmLoad || !ref->field || ref->field->type != dbTypeReference) return false;
        const dbFieldDescriptor* inv = ref->field->inverseRef;
        if (!inv || inv->type != dbTypeArray) return false;
        chain.push_back(ref->field);
        h = ref->operand[0];
    }
    std::reverse(chain.begin(), chain.end());
    return true;
}

// The key of a value that needs no record; false when no index can serve
// it (a NaN compares equal to everything in a query).
bool keyOf(const dbExprNode* e, dbInheritedAttribute& attr, const dbFieldDescriptor& field, dbIndexKey& key) {
    if (!dbNeedsNoRecord(e)) return false;
    dbSynthesizedAttribute v;
    dbEvaluate(e, attr, v);
    switch (e->type) {
    case tpInteger: key = dbIndexKey::integer(v.ivalue); break;
    case tpBoolean: key = dbIndexKey::integer(v.ivalue != 0); break;
    case tpReal:
        if (std::isnan(v.fvalue)) return false;
        key = dbIndexKey::real(v.fvalue);
        break;
    case tpString: key = dbIndexKey::text(std::string_view(v.str, v.len)); break;
    case tpReference: key = dbIndexKey::integer(v.oid); break;
    default: return false;
    }
    return dbIndexKeyError(field, key).empty();
}

bool isComparison(int cop) {
    return cop == dbvmCompareInt || cop == dbvmCompareReal || cop == dbvmCompareString || cop == dbvmCompareBool ||
           cop == dbvmCompareRef;
}

// Plans the search of one comparison.
bool planLeaf(const dbExprNode* n, dbInheritedAttribute& attr, Search& s) {
    s.leaf = n;
    if (isComparison(n->cop)) {
        const dbExprNode* f = n->operand[0];
        const dbExprNode* v = n->operand[1];
        int rel = n->offs;
        if (!fieldOf(f, s.field, s.chain)) {
            std::swap(f, v);
            rel = dbMirrorRelation(rel);
            if (!fieldOf(f, s.field, s.chain)) return false;
        }
        if (rel == relNe) return false;
        dbIndexKey key;
        if (!keyOf(v, attr, *s.field, key)) return false;
        if (rel == relEq && s.field->hashTable) {
            s.kind = Search::Hash;
            s.low = std::move(key);
            return true;
        }
        if (!s.field->tTree) return false;
        s.kind = Search::Range;
        if (rel == relEq || rel == relGe || rel == relGt) {
            s.hasLow = true;
            s.lowInclusive = rel != relGt;
            s.low = key;
        }
        if (rel == relEq || rel == relLe || rel == relLt) {
            s.hasHigh = true;
            s.highInclusive = rel != relLt;
            s.high = key;
        }
        return true;
    }
    if (n->cop == dbvmBetweenInt || n->cop == dbvmBetweenReal || n->cop == dbvmBetweenString) {
        if (!fieldOf(n->operand[0], s.field, s.chain)) return false;
        if (!keyOf(n->operand[1], attr, *s.field, s.low) || !keyOf(n->operand[2], attr, *s.field, s.high))
            return false;
        bool same = s.low.kind == s.high.kind && s.low.ival == s.high.ival && s.low.rval == s.high.rval &&
                    s.low.bytes == s.high.bytes;
        if (same && s.field->hashTable) {
            s.kind = Search::Hash;
            return true;
        }
        if (!s.field->tTree) return false;
        s.kind = Search::Range;
        s.hasLow = s.hasHigh = true;
        return true;
    }
    if (n->cop == dbvmLike || n->cop == dbvmLikeEscape) {
        if (!fieldOf(n->operand[0], s.field, s.chain) || s.field->type != dbTypeString) return false;
        dbIndexKey pattern;
        if (!keyOf(n->operand[1], attr, *s.field, pattern)) return false;
        int escape = -1;
        if (n->cop == dbvmLikeEscape && n->operand[2]->slen) escape = static_cast<unsigned char>(n->operand[2]->svalue[0]);
        dbLikePlan plan = dbPlanLike(pattern.bytes, escape);
        // With "%" as the escape character, "%" alone matches nothing: the
        // walk then keeps LIKE as a filter.
        s.recheck = plan.filter || (plan.kind == dbLikePlan::WalkAll && escape >= 0);
        switch (plan.kind) {
        case dbLikePlan::Equality:
            if (s.field->hashTable) {
                s.kind = Search::Hash;
                s.low = dbIndexKey::text(plan.low);
                return true;
            }
            if (!s.field->tTree) return false;
            s.kind = Search::Range;
            s.hasLow = s.hasHigh = true;
            s.low = s.high = dbIndexKey::text(plan.low);
            return true;
        case dbLikePlan::Range:
            if (!s.field->tTree) return false;
            s.kind = Search::Range;
            s.hasLow = true;
            s.low = dbIndexKey::text(plan.low);
            if (plan.hasHigh) {
                s.hasHigh = true;
                s.highInclusive = false;
                s.high = dbIndexKey::text(plan.high);
            }
            return true;
        case dbLikePlan::WalkAll:
            if (!s.field->tTree) return false;
            s.kind = Search::Walk;
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool plan(const dbExprNode* n, std::vector<const dbExprNode*>& filters, dbInheritedAttribute& attr,
          std::vector<Search>& out);

// The operands of a chain of ANDs, left to right.
void conjuncts(const dbExprNode* n, std::vector<const dbExprNode*>& out) {
    while (n->cop == dbvmAndBool) {
        conjuncts(n->operand[0], out);
        n = n->operand[1];
    }
    out.push_back(n);
}

// Orders two keys of one field as its index does.
int compareKeys(const dbIndexKey& a, const dbIndexKey& b) {
    if (a.kind == dbIndexKey::Bytes || b.kind == dbIndexKey::Bytes) {
        int c = a.bytes.compare(b.bytes);  // unsigned bytes, a prefix first
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.kind == dbIndexKey::Integer && b.kind == dbIndexKey::Integer) return a.ival < b.ival ? -1 : a.ival > b.ival;
    double x = a.kind == dbIndexKey::Real ? a.rval : static_cast<double>(a.ival);
    double y = b.kind == dbIndexKey::Real ? b.rval : static_cast<double>(b.ival);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Narrows the range of `into` by that of `from` (one field, one index).
void intersect(Search& into, const Search& from) {
    if (from.hasLow) {
        int c = into.hasLow ? compareKeys(from.low, into.low) : 1;
        if (c > 0 || (c == 0 && !from.lowInclusive)) {
            into.low = from.low;
            into.lowInclusive = from.lowInclusive;
        }
        into.hasLow = true;
    }
    if (from.hasHigh) {
        int c = into.hasHigh ? compareKeys(from.high, into.high) : -1;
        if (c < 0 || (c == 0 && !from.highInclusive)) {
            into.high = from.high;
            into.highInclusive = from.highInclusive;
        }
        into.hasHigh = true;
    }
}

// One way to answer a conjunction: the searches of one of its operands
// (several for an OR), the other operands filtering.
struct Candidate {
    std::vector<Search> searches;
    std::vector<size_t> answered;  // the operands the searches answer exactly
    bool chained = false;
    size_t counted = SIZE_MAX;  // how many records it reaches, once counted below a cap
};

// The records of the table of `field` that the search finds, in index order.
bool find(dbDatabase& db, const Search& s, const dbIndexSink& sink, const dbIndexFilter& filter);

// How many records the candidate's searches deliver, counted up to `cap`.
size_t countUpTo(dbDatabase& db, const Candidate& c, size_t cap) {
    size_t n = 0;
    for (const Search& s : c.searches) {
        if (s.kind == Search::Range) {
            dbIndexBound low{s.hasLow ? &s.low : nullptr, s.lowInclusive};
            dbIndexBound high{s.hasHigh ? &s.high : nullptr, s.highInclusive};
            n += dbTtree::count(db, s.field->tTree, *s.field, low, high, cap - n);
        } else {
            find(db, s, [&](oid_t) { return ++n < cap; }, {});
        }
        if (n >= cap) break;
    }
    return n;
}

// A conjunction of two or more operands: each operand an index can answer
// is a candidate; comparisons of one field with an ordered index are
// joined into one range ("d >= x and d < y"). The candidate that reaches
// the fewest records is searched, the rest of the conjunction filtering:
// the candidates are counted side by side with a growing cap (an ordered
// index counts node by node, not record by record), so that
// choosing costs about as much as the chosen search itself. A candidate
// through references is taken only when no field of the table's own
// serves.
bool planConjunction(const std::vector<const dbExprNode*>& terms, std::vector<const dbExprNode*>& filters,
                     dbInheritedAttribute& attr, std::vector<Search>& out) {
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < terms.size(); i++) {
        Candidate c;
        std::vector<const dbExprNode*> none;
        if (!plan(terms[i], none, attr, c.searches)) continue;
        c.answered.push_back(i);
        c.chained = std::any_of(c.searches.begin(), c.searches.end(),
                                [](const Search& s) { return !s.chain.empty(); });
        const Search* s = c.searches.size() == 1 ? &c.searches[0] : nullptr;
        bool range = s && s->kind == Search::Range && s->chain.empty() && !s->recheck;
        if (range) {
            auto same = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& o) {
                const Search& t = o.searches[0];
                return o.searches.size() == 1 && t.kind == Search::Range && t.chain.empty() && !t.recheck &&
                       t.field == s->field;
            });
            if (same != candidates.end()) {
                intersect(same->searches[0], *s);
                same->answered.push_back(i);
                continue;
            }
        }
        candidates.push_back(std::move(c));
    }
    if (candidates.empty()) return false;
    if (std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return !c.chained; }))
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [](const Candidate& c) { return c.chained; }),
                         candidates.end());
    size_t best = 0;
    size_t fewest = SIZE_MAX;
    if (candidates.size() > 1 && !candidates[0].chained) {
        dbDatabase& db = *attr.db;
        for (size_t cap = 64;; cap *= 16) {
            // More records than ids in use: a damaged index, which the
            // search itself reports or bounds.
            if (cap / 16 > size_t(db.getUsedIndexSize())) break;
            for (size_t i = 0; i < candidates.size(); i++) {
                // A candidate counted whole keeps its count: the next cap,
                // sixteen times larger, would walk its range again.
                size_t n = candidates[i].counted;
                if (n == SIZE_MAX) {
                    n = countUpTo(db, candidates[i], cap);
                    if (n < cap) candidates[i].counted = n;
                }
                if (n < cap && n < fewest) {
                    fewest = n;
                    best = i;
                }
            }
            if (fewest != SIZE_MAX) break;
        }
    }
    Candidate& chosen = candidates[best];
    if (fewest != SIZE_MAX && chosen.searches.size() == 1) chosen.searches[0].expected = fewest;
    // Reading a record costs far more than taking an id from an index node
    // (a node holds 125): another range that reaches not many more records
    // is searched too, and only the records both find are read. One
    // worker's month out of his ten years reads its days, not his years.
    constexpr size_t kIdsPerRecordRead = 8;
    if (fewest != SIZE_MAX && fewest >= 16 && chosen.searches.size() == 1 && plainRange(chosen.searches[0])) {
        dbDatabase& db = *attr.db;
        for (size_t i = 0; i < candidates.size(); i++) {
            Candidate& other = candidates[i];
            if (i == best || other.searches.size() != 1 || !plainRange(other.searches[0])) continue;
            size_t cap = fewest * kIdsPerRecordRead;
            const size_t n = other.counted != SIZE_MAX ? other.counted : countUpTo(db, other, cap);
            if (n >= cap) continue;
            other.searches[0].expected = n;
            chosen.searches[0].also.push_back(other.searches[0]);
            chosen.answered.insert(chosen.answered.end(), other.answered.begin(), other.answered.end());
        }
    }
    size_t mark = filters.size();
    for (size_t i = 0; i < terms.size(); i++)
        if (std::find(chosen.answered.begin(), chosen.answered.end(), i) == chosen.answered.end())
            filters.push_back(terms[i]);
    for (Search& s : chosen.searches) {
        s.filters.insert(s.filters.end(), filters.begin(), filters.end());
        out.push_back(std::move(s));
    }
    filters.resize(mark);
    return true;
}

// Plans `n` with `filters` applying to every record it finds; false (and
// `out` as it was) when some part cannot be answered from an index.
bool plan(const dbExprNode* n, std::vector<const dbExprNode*>& filters, dbInheritedAttribute& attr,
          std::vector<Search>& out) {
    if (n->cop == dbvmOrBool) {
        size_t mark = out.size();
        if (plan(n->operand[0], filters, attr, out) && plan(n->operand[1], filters, attr, out)) return true;
        out.resize(mark);
        return false;
    }
    if (n->cop == dbvmAndBool) {
        std::vector<const dbExprNode*> terms;
        conjuncts(n, terms);
        return planConjunction(terms, filters, attr, out);
    }
    Search s;
    if (!planLeaf(n, attr, s)) return false;
    if (!s.chain.empty()) s.recheck = true;
    s.filters = filters;
    out.push_back(std::move(s));
    return true;
}

// The records of the table of `field` that the search finds, in index order.
bool find(dbDatabase& db, const Search& s, const dbIndexSink& sink, const dbIndexFilter& filter) {
    switch (s.kind) {
    case Search::Hash: return dbHashTable::find(db, s.field->hashTable, *s.field, s.low, sink, filter);
    case Search::Walk: return dbTtree::walk(db, s.field->tTree, true, sink, filter);
    default: {
        dbIndexBound low{s.hasLow ? &s.low : nullptr, s.lowInclusive};
        dbIndexBound high{s.hasHigh ? &s.high : nullptr, s.highInclusive};
        return dbTtree::find(db, s.field->tTree, *s.field, low, high, sink, filter);
    }
    }
}

// Hands the ids the search finds to `ids` in runs, in index order.
void collect(dbDatabase& db, const Search& s, const dbIndexRunSink& ids) {
    if (s.kind != Search::Range) {
        find(db, s, [&](oid_t id) {
            ids(&id, 1);
            return true;
        }, {});
        return;
    }
    dbIndexBound low{s.hasLow ? &s.low : nullptr, s.lowInclusive};
    dbIndexBound high{s.hasHigh ? &s.high : nullptr, s.highInclusive};
    dbTtree::collect(db, s.field->tTree, *s.field, low, high, ids);
}

// Appends the ids the search finds, in index order.
void collect(dbDatabase& db, const Search& s, std::vector<oid_t>& ids) {
    // Grown by doubling, a month's ids would be copied four times over.
    ids.reserve(ids.size() + s.expected);
    collect(db, s, [&](const oid_t* run, size_t n) { ids.insert(ids.end(), run, run + n); });
}

// A filter tested on the stored bytes where it can be (see scan_filter.h),
// else by the evaluator.
struct Filter {
    const dbExprNode* cond;
    dbScanFilter fast;
    bool useFast;
};

// A set of ids as bits over their span, in a bitmap kept by the thread
// and cleared again over that span only, so that marking a month of
// attendance in a large file costs no allocation and no clearing of the
// whole map.
class IdMarks {
public:
    IdMarks(oid_t low, oid_t high) : low_(low), words_((size_t(high) - low) / 64 + 1) {
        if (map().size() < words_) map().resize(words_);
    }
    ~IdMarks() { std::fill_n(map().begin(), words_, 0); }
    IdMarks(const IdMarks&) = delete;
    IdMarks& operator=(const IdMarks&) = delete;
    void mark(oid_t id) {
        if (id < low_ || (id - low_) / 64 >= words_) return;
        map()[(id - low_) >> 6] |= uint64_t(1) << ((id - low_) & 63);
    }
    bool has(oid_t id) const {
        if (id < low_ || (id - low_) / 64 >= words_) return false;
        return (map()[(id - low_) >> 6] >> ((id - low_) & 63)) & 1;
    }

private:
    static std::vector<uint64_t>& map() {
        thread_local std::vector<uint64_t> bits;
        return bits;
    }
    oid_t low_;
    size_t words_;
};

// The least and the greatest id offered. Ids at or beyond `idsInUse`
// (only a damaged index gives them) are left out: they must not size a
// map. An empty span has low above high.
struct IdSpan {
    oid_t low = std::numeric_limits<oid_t>::max();
    oid_t high = 0;
    size_t idsInUse;
    explicit IdSpan(size_t inUse) : idsInUse(inUse) {}
    void add(oid_t id) {
        if (id >= idsInUse) return;
        low = std::min(low, id);
        high = std::max(high, id);
    }
    bool empty() const { return low > high; }
    size_t width() const { return empty() ? 0 : size_t(high) - low; }
};

// Delivers the records of one search that pass its filters into `found`.
void run(dbDatabase& db, const Search& s, dbInheritedAttribute& attr, std::vector<oid_t>& found) {
    std::vector<Filter> filters(s.filters.size());
    for (size_t i = 0; i < filters.size(); i++) {
        filters[i].cond = s.filters[i];
        filters[i].useFast = filters[i].fast.plan(s.filters[i], attr);
    }
    // A record counts as evaluated once, however many filters test it.
    auto holds = [&](oid_t id) {
        if (s.recheck) {
            attr.setRecord(id);
            if (!dbEvaluateCondition(s.leaf, attr)) return false;
        }
        for (Filter& f : filters) {
            if (f.useFast) {
                const dbRecord* rec = db.getRow(id);
                bool decided = false;
                bool match = f.fast.matches(reinterpret_cast<const byte*>(rec), rec->size, decided);
                if (decided) {
                    if (!match) return false;
                    continue;
                }
            }
            attr.setRecord(id);
            if (!dbEvaluateCondition(f.cond, attr)) return false;
        }
        return true;
    };
    auto passes = [&](oid_t id) {
        uint64_t before = dbRecordsEvaluated;
        bool ok = holds(id);
        dbRecordsEvaluated = before + 1;
        return ok;
    };
    if (!s.also.empty()) {
        // The ids found so far are marked in a bitmap and the next range
        // keeps those marked, or the other way round: the map covers the
        // list whose ids lie closer together. A month of attendance spans
        // a few thousand ids where one worker's ten years span the file,
        // and zeroing a map of the whole file was a fifth of the pages a
        // fresh process touched for a worker's month.
        const size_t inUse = db.getUsedIndexSize();
        std::vector<oid_t> both;
        collect(db, s, both);
        for (const Search& other : s.also) {
            if (both.empty()) break;
            IdSpan ours(inUse);
            for (oid_t id : both) ours.add(id);
            if (ours.empty()) {
                both.clear();
                break;
            }
            // Their span is learnt from a first pass over their ids rather
            // than by keeping them: a month's ids are pages of memory that
            // a fresh process would touch, a second pass over the same
            // nodes costs less.
            std::vector<oid_t> common;
            IdSpan theirs(inUse);
            // A map no larger than the list itself needs no comparison.
            if (ours.width() / 64 > both.size())
                collect(db, other, [&](const oid_t* run, size_t n) {
                    for (size_t i = 0; i < n; i++) theirs.add(run[i]);
                });
            if (!theirs.empty() && theirs.width() < ours.width()) {
                IdMarks marks(theirs.low, theirs.high);
                collect(db, other, [&](const oid_t* run, size_t n) {
                    for (size_t i = 0; i < n; i++) marks.mark(run[i]);
                });
                for (oid_t id : both)
                    if (marks.has(id)) common.push_back(id);
            } else {
                IdMarks marks(ours.low, ours.high);
                for (oid_t id : both) marks.mark(id);
                collect(db, other, [&](const oid_t* run, size_t n) {
                    for (size_t i = 0; i < n; i++)
                        if (marks.has(run[i])) common.push_back(run[i]);
                });
            }
            both.swap(common);
        }
        for (oid_t id : both)
            if (s.filters.empty() || passes(id)) found.push_back(id);
        return;
    }
    if (s.chain.empty()) {
        if (!s.recheck && s.filters.empty()) {
            collect(db, s, found);
            return;
        }
        dbIndexFilter filter = passes;
        find(db, s, [&](oid_t id) {
            found.push_back(id);
            return true;
        }, filter);
        return;
    }
    std::vector<oid_t> ids;
    collect(db, s, ids);
    // Back along the chain: the records that refer to those found are
    // listed in the inverse array of each reference.
    for (size_t level = s.chain.size(); level-- > 0;) {
        const dbFieldDescriptor* inv = s.chain[level]->inverseRef;
        std::vector<oid_t> referrers;
        for (oid_t id : ids) {
            const byte* rec = reinterpret_cast<const byte*>(db.getRow(id));
            dbVarying v;
            std::memcpy(&v, rec + inv->dbsOffs, sizeof v);
            if (uint64_t(v.offs) + uint64_t(v.size) * sizeof(oid_t) > reinterpret_cast<const dbRecord*>(rec)->size)
                throw dbException(0);
            for (size_t i = 0; i < v.size; ++i) {
                oid_t r;
                std::memcpy(&r, rec + v.offs + i * sizeof(oid_t), sizeof r);
                if (r != 0 && db.isValidId(r)) referrers.push_back(r);
            }
        }
        ids = std::move(referrers);
    }
    for (oid_t id : ids)
        if (passes(id)) found.push_back(id);
}

// Sorts `ids` and drops repeats. Ids that lie close together (a month of
// attendance, made over a month) or cover a good share of the file (a
// year) are ordered through a bitmap of their span, linear where a sort
// of a hundred thousand ids was a fifth of the report.
void inIdOrder(std::vector<oid_t>& ids, size_t idsInUse) {
    if (ids.empty()) return;
    const auto [least, most] = std::minmax_element(ids.begin(), ids.end());
    const oid_t low = *least, high = *most;
    const size_t words = (size_t(high) - low) / 64 + 1;
    // (An id beyond those in use comes from a damaged index: the cursor
    // refuses it, and it must not size the bitmap.)
    if (ids.size() < 256 || words > 4 * ids.size() || high >= idsInUse) {
        // One worker's records come from his index in the order they were
        // made, which is mostly already theirs.
        if (!std::is_sorted(ids.begin(), ids.end()))
            std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return;
    }
    std::vector<uint64_t> bits(words);
    for (oid_t id : ids) bits[(id - low) >> 6] |= uint64_t(1) << ((id - low) & 63);
    ids.clear();
    for (size_t w = 0; w < words; w++)
        for (uint64_t b = bits[w]; b; b &= b - 1)
            ids.push_back(static_cast<oid_t>(low + w * 64 + std::countr_zero(b)));
}

}  // namespace

bool dbIndexSearch(dbAnyCursor& cursor, dbQuery& query, dbInheritedAttribute& attr) {
    if (!query.tree) return false;
    std::vector<const dbExprNode*> filters;
    std::vector<Search> searches;
    if (!plan(query.tree, filters, attr, searches)) return false;
    std::vector<oid_t> found;
    for (const Search& s : searches) run(*cursor.getDatabase(), s, attr, found);
    // In id order, which is the order of insertion for rows that were
    // never removed: what a scan of the same table finds in the same order,
    // so that records with equal ORDER BY keys keep the order a scan gives
    // them. A record found by two alternatives, or through two referenced
    // records, is selected once.
    inIdOrder(found, cursor.getDatabase()->getUsedIndexSize());
    for (oid_t id : found)
        if (!cursor.add(id)) break;
    return true;
}

bool dbIndexWalk(dbAnyCursor& cursor, dbQuery& query, dbInheritedAttribute& attr) {
    const dbOrderByNode* key = query.order;
    if (!key || key->expr || key->lengthOf || !key->field || !key->field->tTree) return false;
    const dbExprNode* cond = query.tree;
    dbIndexFilter filter;
    if (cond)
        filter = [&](oid_t id) {
            attr.setRecord(id);
            return dbEvaluateCondition(cond, attr);
        };
    dbTtree::walk(*cursor.getDatabase(), key->field->tTree, key->ascent, [&](oid_t id) { return cursor.add(id); },
                  filter);
    // The walk orders by the first key only; records equal on it still
    // need the other keys.
    if (key->next) dbSortSelection(cursor.selection, query.order, attr);
    return true;
}
