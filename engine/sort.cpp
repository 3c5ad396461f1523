// The ORDER BY comparison and the sort of a selection.
#include "sort.h"

#include <cstring>
#include <utility>
#include <vector>

#include "cursor.h"
#include "database.h"
#include "evaluate.h"

namespace {

constexpr size_t smallRange = 50;
constexpr size_t pivotSeed = 1527239318;

template <class E, class C>
void heapSort(E* a, size_t n, C& cmp) {
    auto siftDown = [&](size_t root, size_t end) {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && cmp.compare(a[child], a[child + 1]) < 0) child += 1;
            if (cmp.compare(a[root], a[child]) >= 0) return;
            std::swap(a[root], a[child]);
            root = child;
        }
    };
    for (size_t i = n / 2; i-- > 0;) siftDown(i, n);
    for (size_t end = n; end-- > 1;) {
        std::swap(a[0], a[end]);
        siftDown(0, end);
    }
}

template <class E, class C>
bool inOrder(const E* a, size_t n, C& cmp) {
    for (size_t i = 1; i < n; ++i)
        if (cmp.compare(a[i - 1], a[i]) > 0) return false;
    return true;
}

// Moves the median of a[0], a[1], a[n-1] to the front.
template <class E, class C>
void medianToFront(E* a, size_t n, C& cmp) {
    const E x = a[0], y = a[1], z = a[n - 1];
    size_t m;
    if (cmp.compare(x, y) < 0) {
        if (cmp.compare(y, z) < 0)
            m = 1;        // x < y < z
        else if (cmp.compare(x, z) < 0)
            m = n - 1;    // x < z <= y
        else
            m = 0;        // z <= x < y
    } else {
        if (cmp.compare(x, z) < 0)
            m = 0;        // y <= x < z
        else if (cmp.compare(y, z) < 0)
            m = n - 1;    // y < z <= x
        else
            m = 1;        // z <= y <= x
    }
    if (m != 0) std::swap(a[0], a[m]);
}

template <class E, class C>
void insertionSort(E* a, size_t n, C& cmp) {
    if (n < 2) return;
    size_t smallest = 0;
    for (size_t i = 1; i < n; ++i)
        if (cmp.compare(a[i], a[smallest]) < 0) smallest = i;
    std::swap(a[0], a[smallest]);
    for (size_t i = 2; i < n; ++i) {
        E v = a[i];
        size_t j = i;
        while (cmp.compare(v, a[j - 1]) < 0) {  // a[0] is a sentinel
            a[j] = a[j - 1];
            j -= 1;
        }
        a[j] = v;
    }
}

template <class E, class C>
void introSort(E* a, size_t n, int depth, C& cmp) {
    while (n > smallRange) {
        if (inOrder(a, n, cmp)) return;
        if (depth == 0) {
            heapSort(a, n, cmp);
            return;
        }
        std::swap(a[0], a[pivotSeed % (n - 1)]);
        medianToFront(a, n, cmp);
        // partition around a[0]
        size_t i = 0, j = n;
        for (;;) {
            do {
                i += 1;
            } while (i < n && cmp.compare(a[i], a[0]) < 0);
            do {
                j -= 1;
            } while (cmp.compare(a[j], a[0]) > 0);
            if (i >= j) break;
            std::swap(a[i], a[j]);
        }
        std::swap(a[0], a[j]);
        depth -= 1;
        introSort(a + j + 1, n - j - 1, depth, cmp);  // the right part
        n = j;                                         // continue with the left part
    }
    insertionSort(a, n, cmp);
}

int log2Floor(size_t x) {
    int r = 0;
    while (x > 1) {
        x >>= 1;
        r += 1;
    }
    return r;
}

template <class T>
T read(const byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Stored values of a plain field compared directly.
int compareStored(const dbOrderByNode* o, const byte* ra, const byte* rb) {
    const dbFieldDescriptor* fd = o->field;
    const byte* pa = ra + fd->dbsOffs;
    const byte* pb = rb + fd->dbsOffs;
    auto cmp3 = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (o->lengthOf || fd->type == dbTypeArray) return cmp3(read<dbVarying>(pa).size, read<dbVarying>(pb).size);
    switch (fd->type) {
    case dbTypeBool: return cmp3(*pa, *pb);
    case dbTypeInt1: return cmp3(static_cast<int8_t>(*pa), static_cast<int8_t>(*pb));
    case dbTypeInt2: return cmp3(read<int16_t>(pa), read<int16_t>(pb));
    case dbTypeInt4: return cmp3(read<int32_t>(pa), read<int32_t>(pb));
    case dbTypeInt8: {
        // high word signed, then low word unsigned
        int32_t ha = read<int32_t>(pa + 4), hb = read<int32_t>(pb + 4);
        if (ha != hb) return cmp3(ha, hb);
        return cmp3(read<uint32_t>(pa), read<uint32_t>(pb));
    }
    case dbTypeReal4: return cmp3(read<float>(pa), read<float>(pb));
    case dbTypeReal8: return cmp3(read<double>(pa), read<double>(pb));
    case dbTypeString: {
        dbVarying va = read<dbVarying>(pa), vb = read<dbVarying>(pb);
        const char* sa = reinterpret_cast<const char*>(ra + va.offs);
        const char* sb = reinterpret_cast<const char*>(rb + vb.offs);
        return dbCompareStrings(sa, va.size ? va.size - 1 : 0, sb, vb.size ? vb.size - 1 : 0);
    }
    case dbTypeReference: return cmp3(read<oid_t>(pa), read<oid_t>(pb));
    default: return fd->comparator(pa, pb, fd->dbsSize);  // raw binary
    }
}

int compareValues(int type, const dbSynthesizedAttribute& x, const dbSynthesizedAttribute& y) {
    switch (type) {
    case tpInteger: return x.ivalue < y.ivalue ? -1 : x.ivalue > y.ivalue ? 1 : 0;
    case tpBoolean: return (x.ivalue != 0) - (y.ivalue != 0);  // false first
    case tpReal: return x.fvalue < y.fvalue ? -1 : x.fvalue > y.fvalue ? 1 : 0;
    case tpString: return dbCompareStrings(x.str, x.len, y.str, y.len);
    default: return 0;  // references compare equal
    }
}

class RecordComparator : public dbIdComparator {
public:
    RecordComparator(dbInheritedAttribute& attr, const dbOrderByNode* order) : attr_(attr), order_(order) {}
    int compare(oid_t a, oid_t b) override { return dbCompareRecords(attr_, order_, a, b); }

private:
    dbInheritedAttribute& attr_;
    const dbOrderByNode* order_;
};

}  // namespace

namespace {

// The whole algorithm over elements of any kind; `cmp.compare(x, y)` orders
// them. Equal comparisons give equal steps, so the result for a given
// comparison outcome does not depend on how the keys are read.
template <class E, class C>
void sortElements(E* a, size_t n, C& cmp) {
    if (n < 2) return;
    if (inOrder(a, n, cmp)) return;
    bool nonIncreasing = true;
    for (size_t i = 1; i < n; ++i)
        if (cmp.compare(a[i - 1], a[i]) < 0) {
            nonIncreasing = false;
            break;
        }
    if (nonIncreasing) {
        for (size_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(a[i], a[j]);
        return;
    }
    int d = n < 4 ? 2 : 3 + log2Floor(n / 4);
    introSort(a, n, 2 * d, cmp);
}

// ORDER BY keys read once per record instead of once per comparison: a
// comparison then touches no record, which on a large selection is most of
// the sort's time (every record read is a random access into the file).
// Possible when every key is a stored field compared by value.
struct CachedKey {
    int64_t i;    // integers, references, lengths; strings: their length
    double r;     // reals
    const char* s;  // strings: the stored bytes (no allocation happens while sorting)
};

struct CachedKeys {
    const dbOrderByNode* order;
    size_t nKeys;
    std::vector<CachedKey> keys;  // nKeys per element, by element position

    static bool possible(const dbOrderByNode* order) {
        for (const dbOrderByNode* o = order; o; o = o->next) {
            if (!o->field) return false;
            if (o->lengthOf || o->field->type == dbTypeArray) continue;
            switch (o->field->type) {
            case dbTypeBool: case dbTypeInt1: case dbTypeInt2: case dbTypeInt4: case dbTypeInt8:
            case dbTypeReal4: case dbTypeReal8: case dbTypeString: case dbTypeReference:
                break;
            default:
                return false;  // raw binary: the field's own comparator
            }
        }
        return true;
    }

    // Element: the first key in place (most sorts have one key, and the
    // comparison then reads nothing else), the record id, and where the
    // further keys are.
    struct Element {
        CachedKey first;
        oid_t id;
        uint32_t at;
    };

    static int compareKey(const dbOrderByNode* o, const CachedKey& a, const CachedKey& b) {
        auto cmp3 = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
        int diff;
        if (o->lengthOf || o->field->type == dbTypeArray)
            diff = cmp3(a.i, b.i);
        else if (o->field->type == dbTypeReal4 || o->field->type == dbTypeReal8)
            diff = cmp3(a.r, b.r);
        else if (o->field->type == dbTypeString)
            diff = dbCompareStrings(a.s, size_t(a.i), b.s, size_t(b.i));
        else
            diff = cmp3(a.i, b.i);
        return o->ascent ? diff : -diff;
    }

    int compare(const Element& a, const Element& b) const {
        if (int diff = compareKey(order, a.first, b.first)) return diff;
        const dbOrderByNode* o = order->next;
        if (!o) return 0;
        const CachedKey* ka = &keys[size_t(a.at) * nKeys];
        const CachedKey* kb = &keys[size_t(b.at) * nKeys];
        for (size_t k = 1; o; o = o->next, ++k)
            if (int diff = compareKey(o, ka[k], kb[k])) return diff;
        return 0;
    }

    void load(const byte* rec, CachedKey* out) const {
        for (const dbOrderByNode* o = order; o; o = o->next, ++out) {
            const dbFieldDescriptor* fd = o->field;
            const byte* p = rec + fd->dbsOffs;
            *out = {0, 0, nullptr};
            if (o->lengthOf || fd->type == dbTypeArray) {
                out->i = read<dbVarying>(p).size;
                continue;
            }
            switch (fd->type) {
            case dbTypeBool: out->i = *p; break;
            case dbTypeInt1: out->i = static_cast<int8_t>(*p); break;
            case dbTypeInt2: out->i = read<int16_t>(p); break;
            case dbTypeInt4: out->i = read<int32_t>(p); break;
            case dbTypeInt8: out->i = read<int64_t>(p); break;  // the same order as high signed, low unsigned
            case dbTypeReal4: out->r = read<float>(p); break;
            case dbTypeReal8: out->r = read<double>(p); break;
            case dbTypeReference: out->i = read<oid_t>(p); break;
            case dbTypeString: {
                dbVarying v = read<dbVarying>(p);
                out->s = reinterpret_cast<const char*>(rec + v.offs);
                out->i = v.size ? v.size - 1 : 0;
                break;
            }
            default: break;
            }
        }
    }
};

// The most common sort, by one integer or reference field: an element is
// the key and the id, half the size of the general one, and a comparison
// is one compare with no choice of type.
struct IntegerKey {
    struct Element {
        int64_t key;
        oid_t id;
    };
    bool ascent;

    static bool possible(const dbOrderByNode* order) {
        if (order->next || !order->field || order->lengthOf) return false;
        switch (order->field->type) {
        case dbTypeBool: case dbTypeInt1: case dbTypeInt2: case dbTypeInt4: case dbTypeInt8: case dbTypeReference:
        case dbTypeArray:
            return true;
        default:
            return false;
        }
    }
    int compare(const Element& a, const Element& b) const {
        int diff = a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
        return ascent ? diff : -diff;
    }
};

}  // namespace

void dbSortIds(oid_t* a, size_t n, dbIdComparator& cmp) { sortElements(a, n, cmp); }

int dbCompareRecords(dbInheritedAttribute& attr, const dbOrderByNode* order, oid_t a, oid_t b) {
    const byte* ra = reinterpret_cast<const byte*>(attr.db->getRow(a));
    const byte* rb = reinterpret_cast<const byte*>(attr.db->getRow(b));
    for (const dbOrderByNode* o = order; o; o = o->next) {
        int diff;
        if (o->field) {
            diff = compareStored(o, ra, rb);
        } else {
            dbSynthesizedAttribute x, y;
            attr.reset();
            attr.oid = a;
            attr.record = ra;
            dbEvaluate(o->expr, attr, x);
            attr.oid = b;
            attr.record = rb;
            dbEvaluate(o->expr, attr, y);
            diff = compareValues(o->expr->type, x, y);
            attr.reset();
        }
        if (diff != 0) return o->ascent ? diff : -diff;
    }
    return 0;
}

void dbSortSelection(dbSelection& selection, const dbOrderByNode* order, dbInheritedAttribute& attr) {
    size_t n = selection.getNumberOfRecords();
    if (n < 2 || !order) return;
    std::vector<oid_t> ids;
    selection.toArray(ids);
    if (IntegerKey::possible(order)) {
        CachedKeys reader{order, 1, {}};
        std::vector<IntegerKey::Element> elements(n);
        for (size_t i = 0; i < n; ++i) {
            CachedKey k;
            reader.load(reinterpret_cast<const byte*>(attr.db->getRow(ids[i])), &k);
            elements[i] = {k.i, ids[i]};
        }
        IntegerKey cmp{order->ascent};
        sortElements(elements.data(), n, cmp);
        for (size_t i = 0; i < n; ++i) ids[i] = elements[i].id;
    } else if (CachedKeys::possible(order)) {
        CachedKeys cache{order, 0, {}};
        for (const dbOrderByNode* o = order; o; o = o->next) cache.nKeys++;
        std::vector<CachedKey> one(cache.nKeys);
        if (cache.nKeys > 1) cache.keys.resize(n * cache.nKeys);
        std::vector<CachedKeys::Element> elements(n);
        for (size_t i = 0; i < n; ++i) {
            CachedKey* k = cache.nKeys > 1 ? &cache.keys[i * cache.nKeys] : one.data();
            cache.load(reinterpret_cast<const byte*>(attr.db->getRow(ids[i])), k);
            elements[i] = {k[0], ids[i], static_cast<uint32_t>(i)};
        }
        sortElements(elements.data(), n, cache);
        for (size_t i = 0; i < n; ++i) ids[i] = elements[i].id;
    } else {
        RecordComparator cmp(attr, order);
        sortElements(ids.data(), ids.size(), cmp);
    }
    selection.fromArray(ids);
}
