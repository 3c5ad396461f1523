// The ordered index: keys, T-tree insert, remove, search and check.
//
// Shape rules (they fix the bytes of the file, so they are followed
// exactly):
//  - A node holds 1..125 record ids in key order. Every key in its left
//    subtree is not above its first key, every key in its right subtree not
//    below its last key. Equal keys may sit on both sides of a node.
//  - Balance is height(right) - height(left) and stays within -1..1 by AVL
//    rotations after an insert that made a subtree taller or a remove that
//    made one shorter.
//  - Insert fills the node the key falls into; a full node pushes its first
//    (or, when it leans left, its last) item down into a subtree.
//  - Remove refills a node that lost an item from the neighbouring subtree
//    while the node holds at most 123 items, so that inner nodes stay full
//    and the leaves take the change.
//
// Pointers into the mapping are only held between two allocations: every
// getForUpdate, allocateObject and freeObject may move it, so nodes are
// re-fetched by id after each of them.
#include "ttree.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "class.h"
#include "database.h"
#include "exception.h"

namespace {

// The value of a field in a stored record, read in place.
struct FieldValue {
    dbIndexKey::Kind kind;
    int64_t i;
    double r;
    const byte* p;
    size_t n;
};

template <class T>
T load(const byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

FieldValue valueOf(const byte* record, const dbFieldDescriptor& f) {
    if (f.type == dbTypeString) {
        std::string_view text = dbTextInRow(record, f);
        return {dbIndexKey::Bytes, 0, 0, reinterpret_cast<const byte*>(text.data()), text.size()};
    }
    const byte* p = dbFieldInRow(record, f);
    switch (f.type) {
    case dbTypeBool: return {dbIndexKey::Integer, *p, 0, nullptr, 0};
    case dbTypeInt1: return {dbIndexKey::Integer, static_cast<int8_t>(*p), 0, nullptr, 0};
    case dbTypeInt2: return {dbIndexKey::Integer, load<int16_t>(p), 0, nullptr, 0};
    case dbTypeInt4: return {dbIndexKey::Integer, load<int32_t>(p), 0, nullptr, 0};
    case dbTypeInt8: return {dbIndexKey::Integer, load<int64_t>(p), 0, nullptr, 0};
    case dbTypeReal4: return {dbIndexKey::Real, 0, load<float>(p), nullptr, 0};
    case dbTypeReal8: return {dbIndexKey::Real, 0, load<double>(p), nullptr, 0};
    case dbTypeReference: return {dbIndexKey::Integer, load<uint32_t>(p), 0, nullptr, 0};
    case dbTypeArray: return {dbIndexKey::Integer, load<dbVarying>(p).size, 0, nullptr, 0};
    default:  // raw binary, structure
        return {dbIndexKey::Bytes, 0, 0, p, f.dbsSize};
    }
}

int sign(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int compareNumbers(dbIndexKey::Kind ka, int64_t ia, double ra, dbIndexKey::Kind kb, int64_t ib, double rb) {
    if (ka == dbIndexKey::Integer && kb == dbIndexKey::Integer) return sign(ia, ib);
    double a = ka == dbIndexKey::Real ? ra : static_cast<double>(ia);
    double b = kb == dbIndexKey::Real ? rb : static_cast<double>(ib);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Strings byte by byte as unsigned characters, a prefix first; raw binary
// with the field's comparison function.
int compareBytes(const dbFieldDescriptor& f, const void* a, size_t na, const void* b, size_t nb) {
    size_t n = std::min(na, nb);
    int c = 0;
    if (n) c = f.type == dbTypeString ? std::memcmp(a, b, n) : f.comparator(a, b, n);
    if (c != 0) return c < 0 ? -1 : 1;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

dbTtreeNode* node(dbDatabase& db, oid_t id) {
    auto* n = reinterpret_cast<dbTtreeNode*>(db.getObject(id));
    // A damaged file must give a refusal, not a read past the node.
    if (dbEntryKind(db.getPos(id)) != dbTtreeNodeObject || n->nItems < 1 || n->nItems > dbTtreeNode::maxItems)
        throw dbException(0);
    return n;
}

dbTtreeNode* nodeForUpdate(dbDatabase& db, oid_t id) {
    return reinterpret_cast<dbTtreeNode*>(db.getForUpdate(id));
}

dbTtree* rootObject(dbDatabase& db, oid_t treeId) {
    auto* t = reinterpret_cast<dbTtree*>(db.getObject(treeId));
    if (dbEntryKind(db.getPos(treeId)) != dbTtreeObject) throw dbException(0);
    return t;
}

const byte* recordOf(dbDatabase& db, oid_t id) { return reinterpret_cast<const byte*>(db.getRow(id)); }

enum Side { Left = 0, Right = 1 };
oid_t& link(dbTtreeNode* n, int side) { return side == Left ? n->left : n->right; }
int lean(int side) { return side == Left ? -1 : 1; }

struct Tree {
    dbDatabase& db;
    const dbFieldDescriptor* field;  // null for clear, which compares nothing

    int compare(const dbIndexKey& key, oid_t record) { return dbCompareKey(*field, key, recordOf(db, record)); }

    oid_t newNode(oid_t record) {
        oid_t id = db.allocateObject(dbTtreeNodeObject);
        auto* n = nodeForUpdate(db, id);
        std::memset(n, 0, sizeof *n);
        n->nItems = 1;
        n->item[0] = record;
        return id;
    }

    // Rotates the subtree at `a` whose `heavy` side is two levels taller;
    // returns the new top. A single rotation lifts the heavy child, a double
    // one that child's inner child. Balances as in an AVL tree.
    oid_t rotate(oid_t a, int heavy, bool single) {
        int h = heavy, o = 1 - heavy, d = lean(heavy);
        oid_t b = link(node(db, a), h);
        if (single) {
            nodeForUpdate(db, a);
            nodeForUpdate(db, b);
            dbTtreeNode* A = node(db, a);
            dbTtreeNode* B = node(db, b);
            link(A, h) = link(B, o);
            link(B, o) = a;
            if (B->balance == d) {
                A->balance = B->balance = 0;
            } else {  // only after a remove: the child was balanced
                A->balance = static_cast<int8_t>(d);
                B->balance = static_cast<int8_t>(-d);
            }
            return b;
        }
        oid_t g = link(node(db, b), o);
        nodeForUpdate(db, a);
        nodeForUpdate(db, b);
        nodeForUpdate(db, g);
        dbTtreeNode* A = node(db, a);
        dbTtreeNode* B = node(db, b);
        dbTtreeNode* G = node(db, g);
        link(B, o) = link(G, h);
        link(A, h) = link(G, o);
        link(G, h) = b;
        link(G, o) = a;
        A->balance = static_cast<int8_t>(G->balance == d ? -d : 0);
        B->balance = static_cast<int8_t>(G->balance == -d ? d : 0);
        G->balance = 0;
        return g;
    }

    // ---- insert ----

    // Returns whether the subtree at `top` grew taller; `top` becomes the
    // new top when a rotation replaced it.
    bool insert(oid_t& top, oid_t record, const dbIndexKey& key) {
        dbTtreeNode* n = node(db, top);
        int count = n->nItems;
        int toFirst = compare(key, n->item[0]);
        if (toFirst <= 0) {
            if ((n->left == 0 || toFirst == 0) && count < dbTtreeNode::maxItems) {
                n = nodeForUpdate(db, top);
                std::memmove(&n->item[1], &n->item[0], count * sizeof(oid_t));
                n->item[0] = record;
                n->nItems = static_cast<int16_t>(count + 1);
                return false;
            }
            return insertBelow(top, Left, record, key);
        }
        int toLast = compare(key, n->item[count - 1]);
        if (toLast >= 0) {
            if ((n->right != 0 && toLast > 0) || count == dbTtreeNode::maxItems)
                return insertBelow(top, Right, record, key);
            n = nodeForUpdate(db, top);
            n->item[count] = record;
            n->nItems = static_cast<int16_t>(count + 1);
            return false;
        }
        // first < key < last: the first item whose key is not below `key`,
        // searched among items 1 .. count - 1.
        int lo = 1, hi = count - 1;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (compare(key, n->item[mid]) > 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        int pos = hi;
        if (count < dbTtreeNode::maxItems) {
            n = nodeForUpdate(db, top);
            std::memmove(&n->item[pos + 1], &n->item[pos], (count - pos) * sizeof(oid_t));
            n->item[pos] = record;
            n->nItems = static_cast<int16_t>(count + 1);
            return false;
        }
        // Full: push out the last item (node leans left) or the first one,
        // then insert it again from here so that it goes down a side.
        n = nodeForUpdate(db, top);
        oid_t pushed;
        if (n->balance < 0) {
            pushed = n->item[count - 1];
            std::memmove(&n->item[pos + 1], &n->item[pos], (count - 1 - pos) * sizeof(oid_t));
            n->item[pos] = record;
        } else {
            pushed = n->item[0];
            std::memmove(&n->item[0], &n->item[1], (pos - 1) * sizeof(oid_t));
            n->item[pos - 1] = record;
        }
        dbIndexKey pushedKey = dbIndexKey::ofRecord(recordOf(db, pushed), *field);
        return insert(top, pushed, pushedKey);
    }

    bool insertBelow(oid_t& top, int side, oid_t record, const dbIndexKey& key) {
        oid_t child = link(node(db, top), side);
        if (child == 0) {
            oid_t created = newNode(record);
            link(nodeForUpdate(db, top), side) = created;
        } else {
            oid_t newChild = child;
            bool grew = insert(newChild, record, key);
            if (newChild != child) link(nodeForUpdate(db, top), side) = newChild;
            if (!grew) return false;
        }
        // The `side` subtree grew.
        // Invariant: balance = height(right) - height(left), within -1..1.
        int d = lean(side);
        dbTtreeNode* n = node(db, top);
        if (n->balance == -d) {
            nodeForUpdate(db, top)->balance = 0;
            return false;
        }
        if (n->balance == 0) {
            nodeForUpdate(db, top)->balance = static_cast<int8_t>(d);
            return true;
        }
        oid_t c = link(n, side);
        top = rotate(top, side, node(db, c)->balance == d);
        return false;
    }

    // ---- remove ----

    // Returns -1 (record not in this subtree), 0 (height unchanged) or 1
    // (subtree shorter); `top` becomes the new top if it changed.
    int remove(oid_t& top, oid_t record, const dbIndexKey& key) {
        dbTtreeNode* n = node(db, top);
        int toFirst = compare(key, n->item[0]);
        if (toFirst <= 0 && n->left != 0) {
            int r = removeBelow(top, Left, record, key);
            if (r >= 0) return r;
            if (toFirst < 0) throw dbException(0);  // below the node but not on its left
            n = node(db, top);
        }
        int count = n->nItems;
        int toLast = compare(key, n->item[count - 1]);
        if (toLast <= 0) {
            for (int i = 0; i < count; i++)
                if (n->item[i] == record) return removeItem(top, i);
        }
        // Equal keys may also lie on the right of a node whose last key is
        // the same, so an equal key is looked for there too.
        if (toLast >= 0 && n->right != 0) return removeBelow(top, Right, record, key);
        return -1;
    }

    int removeItem(oid_t& top, int i) {
        dbTtreeNode* n = node(db, top);
        int count = n->nItems;
        if (count == 1 && (n->left == 0 || n->right == 0)) {
            oid_t child = n->left ? n->left : n->right;
            db.freeObject(top);
            top = child;
            return 1;
        }
        if (count <= dbTtreeNode::maxItems - 2 && n->left != 0 && n->balance != 1) {
            // Refill from the left: the greatest item of the left subtree
            // becomes this node's first.
            oid_t id = n->left;
            while (node(db, id)->right != 0) id = node(db, id)->right;
            dbTtreeNode* m = node(db, id);
            oid_t moved = m->item[m->nItems - 1];
            n = nodeForUpdate(db, top);
            std::memmove(&n->item[1], &n->item[0], i * sizeof(oid_t));
            n->item[0] = moved;
            return removeMoved(top, Left, moved);
        }
        if (count <= dbTtreeNode::maxItems - 2 && n->right != 0) {
            // Refill from the right: the smallest item of the right subtree
            // becomes this node's last.
            oid_t id = n->right;
            while (node(db, id)->left != 0) id = node(db, id)->left;
            oid_t moved = node(db, id)->item[0];
            n = nodeForUpdate(db, top);
            std::memmove(&n->item[i], &n->item[i + 1], (count - 1 - i) * sizeof(oid_t));
            n->item[count - 1] = moved;
            return removeMoved(top, Right, moved);
        }
        n = nodeForUpdate(db, top);
        std::memmove(&n->item[i], &n->item[i + 1], (count - 1 - i) * sizeof(oid_t));
        n->nItems = static_cast<int16_t>(count - 1);
        return 0;
    }

    // Takes an item that moved up into `top` out of its subtree.
    int removeMoved(oid_t& top, int side, oid_t moved) {
        dbIndexKey key = dbIndexKey::ofRecord(recordOf(db, moved), *field);
        int r = removeBelow(top, side, moved, key);
        if (r < 0) throw dbException(0);
        return r;
    }

    int removeBelow(oid_t& top, int side, oid_t record, const dbIndexKey& key) {
        oid_t child = link(node(db, top), side);
        oid_t newChild = child;
        int r = remove(newChild, record, key);
        if (r < 0) return r;
        if (newChild != child) link(nodeForUpdate(db, top), side) = newChild;
        if (r == 0) return 0;
        // The `side` subtree became shorter.
        // Invariant: balance = height(right) - height(left), within -1..1.
        int d = lean(side);
        dbTtreeNode* n = node(db, top);
        if (n->balance == d) {
            nodeForUpdate(db, top)->balance = 0;
            return 1;
        }
        if (n->balance == 0) {
            nodeForUpdate(db, top)->balance = static_cast<int8_t>(-d);
            return 0;
        }
        int heavy = 1 - side;
        int childBalance = node(db, link(n, heavy))->balance;
        if (childBalance == d) {  // leans the other way: double rotation
            top = rotate(top, heavy, false);
            return 1;
        }
        top = rotate(top, heavy, true);
        return childBalance == 0 ? 0 : 1;
    }

    void freeSubtree(oid_t id) {
        if (id == 0) return;
        dbTtreeNode* n = node(db, id);
        oid_t l = n->left, r = n->right;
        freeSubtree(l);
        freeSubtree(r);
        db.freeObject(id);
    }
};

// ---- search ----

enum class Step { Go, Stop, Done };  // Stop: the sink said so; Done: past the range

struct Search {
    dbDatabase& db;
    const dbFieldDescriptor* field;  // null for a walk, which has no bounds
    const dbIndexBound& low;
    const dbIndexBound& high;
    const dbIndexSink& sink;
    const dbIndexFilter& filter;
    bool ascending;
    // Ascending without a filter: the ids are handed here a node at a
    // time, not to the sink one by one.
    const dbIndexRunSink* runs = nullptr;
    bool lowPassed = false;   // ascending: every later item is above the low bound
    bool highPassed = false;  // descending: every later item is below the high bound

    int compare(const dbIndexKey& key, oid_t record) { return dbCompareKey(*field, key, recordOf(db, record)); }

    bool belowLow(oid_t id) {
        int c = compare(*low.key, id);
        return c > 0 || (c == 0 && !low.inclusive);
    }
    bool aboveHigh(oid_t id) {
        int c = compare(*high.key, id);
        return c < 0 || (c == 0 && !high.inclusive);
    }

    // `inside`: the node's far end is known to be within the far bound, so
    // no item of it needs that comparison (each one reads a record).
    Step item(oid_t id, bool inside) {
        if (ascending) {
            if (low.key && !lowPassed) {
                if (belowLow(id)) return Step::Go;
                lowPassed = true;
            }
            if (!inside && high.key && aboveHigh(id)) return Step::Done;
        } else {
            if (high.key && !highPassed) {
                if (aboveHigh(id)) return Step::Go;
                highPassed = true;
            }
            if (!inside && low.key && belowLow(id)) return Step::Done;
        }
        if (filter && !filter(id)) return Step::Go;
        return sink(id) ? Step::Go : Step::Stop;
    }

    // Left keys are not above the first key, right ones not below the
    // last: a side is visited only when the bound allows keys in range
    // there. `highOk` (ascending): every key of the subtree is known to be
    // within the high bound, as the left subtree of a node whose first key
    // is; only the nodes on the range's edges then compare keys, each
    // comparison reading a record.
    Step visit(oid_t id, bool highOk = false, int depth = 0) {
        if (id == 0) return Step::Go;
        // Deeper than any balanced tree of 2^32 nodes: a loop in a damaged file.
        if (depth > 96) throw dbException(0);
        dbTtreeNode* n = node(db, id);
        int count = n->nItems;
        oid_t left = n->left, right = n->right;
        Step s;
        if (ascending) {
            // The items not above the high bound: [0, to). A binary search
            // finds the end in the node that holds it.
            int to = -1;
            auto findEnd = [&] {
                dbTtreeNode* nd = node(db, id);
                to = count;
                if (!high.key || highOk || !aboveHigh(nd->item[count - 1])) return;
                nd = node(db, id);
                to = int(std::partition_point(nd->item, nd->item + count - 1, [&](oid_t r) { return !aboveHigh(r); }) -
                         nd->item);
            };
            if (left != 0) {
                // Left keys are within the high bound when the first key is.
                // Inside the range the node's end is needed anyway; on the
                // way down, the first key is read for the low bound already,
                // and the last one only if the range goes on past the left.
                bool leftMayHold = true, leftHighOk = highOk || !high.key;
                if (!low.key || lowPassed) {
                    findEnd();
                    leftHighOk = leftHighOk || to > 0;
                } else {
                    leftMayHold = compare(*low.key, node(db, id)->item[0]) <= 0;
                    if (leftMayHold && !leftHighOk) leftHighOk = !aboveHigh(node(db, id)->item[0]);
                }
                if (leftMayHold && (s = visit(left, leftHighOk, depth + 1)) != Step::Go) return s;
            }
            if (to < 0) findEnd();
            // Items below the low bound are skipped by a binary search.
            int i = 0;
            if (low.key && !lowPassed) {
                n = node(db, id);
                // A node whose last item is below the bound (the usual case
                // on the way down to the key) is passed after one comparison.
                if (belowLow(n->item[count - 1])) return visit(right, highOk, depth + 1);
                i = int(std::partition_point(n->item, n->item + count, [&](oid_t r) { return belowLow(r); }) - n->item);
                lowPassed = true;  // the item at i is not below the bound (the last one is not)
            }
            // The items are copied once: the callbacks do not change this
            // index, but a node is not held across them.
            oid_t items[dbTtreeNode::maxItems];
            std::memcpy(items, node(db, id)->item, count * sizeof(oid_t));
            if (runs) {
                if (i < to) (*runs)(items + i, size_t(to - i));
                return to < count ? Step::Done : visit(right, highOk, depth + 1);
            }
            for (; i < to; i++)
                if ((s = item(items[i], true)) != Step::Go) return s;
            if (to < count) return Step::Done;
            return visit(right, highOk, depth + 1);
        }
        if ((!high.key || compare(*high.key, n->item[count - 1]) >= 0) &&
            (s = visit(right, false, depth + 1)) != Step::Go)
            return s;
        int start = count - 1;
        if (high.key && !highPassed) {
            n = node(db, id);
            if (aboveHigh(n->item[0])) return visit(left, false, depth + 1);
            start = int(std::partition_point(n->item, n->item + count, [&](oid_t r) { return !aboveHigh(r); }) -
                        n->item) - 1;
            highPassed = true;
        }
        bool inside = low.key && start > 0 && !belowLow(node(db, id)->item[0]);
        oid_t items[dbTtreeNode::maxItems];
        std::memcpy(items, node(db, id)->item, (start + 1) * sizeof(oid_t));
        for (int i = start; i >= 0; i--)
            if ((s = item(items[i], inside)) != Step::Go) return s;
        return visit(left, false, depth + 1);
    }
};

// Counts the records between the bounds without reading each: a node whose
// first and last keys are within the bounds counts all its items, so a
// range costs about two record reads per node of 125 ids.
struct Count {
    dbDatabase& db;
    const dbFieldDescriptor& field;
    const dbIndexBound& low;
    const dbIndexBound& high;
    size_t cap;
    size_t n = 0;

    bool belowLow(oid_t id) {
        if (!low.key) return false;
        int c = dbCompareKey(field, *low.key, recordOf(db, id));
        return c > 0 || (c == 0 && !low.inclusive);
    }
    bool aboveHigh(oid_t id) {
        if (!high.key) return false;
        int c = dbCompareKey(field, *high.key, recordOf(db, id));
        return c < 0 || (c == 0 && !high.inclusive);
    }

    // `lowOk`, `highOk`: every key of this subtree is known to be within
    // that bound, so only the nodes on the two edges of the range compare
    // keys, and a subtree inside both bounds counts its nodes' items alone.
    void visit(oid_t id, int depth, bool lowOk, bool highOk) {
        if (id == 0 || n >= cap) return;
        // A balanced tree of 2^32 nodes is less than 64 deep: deeper is a
        // loop in a damaged file.
        if (depth > 96) throw dbException(0);
        dbTtreeNode* nd = node(db, id);
        const int count = nd->nItems;
        const oid_t left = nd->left, right = nd->right;
        const bool firstIn = lowOk || !belowLow(nd->item[0]);
        const bool lastIn = highOk || !aboveHigh(node(db, id)->item[count - 1]);
        int from = 0, to = count;  // the items in range: [from, to)
        if (!firstIn) {
            nd = node(db, id);
            from = int(std::partition_point(nd->item, nd->item + count, [&](oid_t r) { return belowLow(r); }) -
                       nd->item);
        }
        if (!lastIn) {
            nd = node(db, id);
            to = int(std::partition_point(nd->item + from, nd->item + count, [&](oid_t r) { return !aboveHigh(r); }) -
                     nd->item);
        }
        if (to > from) n += size_t(to - from);
        // Left keys are not above the first, right ones not below the last.
        if (firstIn) visit(left, depth + 1, lowOk, highOk || lastIn || to > 0);
        if (lastIn) visit(right, depth + 1, lowOk || firstIn || from < count, highOk);
    }
};

}  // namespace

// ---- keys ----

const byte* dbFieldInRow(const byte* record, const dbFieldDescriptor& field) {
    if (uint64_t(field.dbsOffs) + field.dbsSize > reinterpret_cast<const dbRecord*>(record)->size)
        throw dbException(0);
    return record + field.dbsOffs;
}

std::string_view dbTextInRow(const byte* record, const dbFieldDescriptor& field) {
    dbVarying v = load<dbVarying>(dbFieldInRow(record, field));
    if (uint64_t(v.offs) + v.size > reinterpret_cast<const dbRecord*>(record)->size) throw dbException(0);
    return {reinterpret_cast<const char*>(record + v.offs), v.size ? v.size - 1 : 0};
}

dbIndexKey dbIndexKey::ofRecord(const byte* record, const dbFieldDescriptor& field) {
    FieldValue v = valueOf(record, field);
    dbIndexKey k;
    k.kind = v.kind;
    k.ival = v.i;
    k.rval = v.r;
    if (v.kind == Bytes) k.bytes.assign(reinterpret_cast<const char*>(v.p), v.n);
    return k;
}

int dbCompareKey(const dbFieldDescriptor& field, const dbIndexKey& key, const byte* record) {
    FieldValue v = valueOf(record, field);
    if (v.kind == dbIndexKey::Bytes) return compareBytes(field, key.bytes.data(), key.bytes.size(), v.p, v.n);
    return compareNumbers(key.kind, key.ival, key.rval, v.kind, v.i, v.r);
}

std::string dbIndexKeyError(const dbFieldDescriptor& field, const dbIndexKey& key) {
    // Called on every search: the field's name is only spelled out for a refusal.
    auto name = [&] { return field.longName.empty() ? std::string(field.name ? field.name : "?") : field.longName; };
    switch (field.type) {
    case dbTypeString:
        if (key.kind != dbIndexKey::Bytes) return "A text key is needed to search the index of " + name();
        return "";
    case dbTypeRawBinary:
    case dbTypeStructure:
        if (key.kind != dbIndexKey::Bytes || key.bytes.size() != field.dbsSize)
            return "A key of " + std::to_string(field.dbsSize) + " bytes is needed to search the index of " + name();
        return "";
    default:
        if (key.kind == dbIndexKey::Bytes) return "A numeric key is needed to search the index of " + name();
        return "";
    }
}

// ---- dbTtree ----

namespace {

// A key of the wrong kind is refused before anything is searched.
void refuseWrongKeys(const dbFieldDescriptor& field, const dbIndexBound& low, const dbIndexBound& high) {
    for (const dbIndexBound* b : {&low, &high}) {
        if (b->key) {
            std::string problem = dbIndexKeyError(field, *b->key);
            if (!problem.empty()) throw dbException(0, problem.c_str());
        }
    }
}

}  // namespace

oid_t dbTtree::create(dbDatabase& db) {
    oid_t id = db.allocateObject(dbTtreeObject);
    rootObject(db, id);
    reinterpret_cast<dbTtree*>(db.getForUpdate(id))->root = 0;
    return id;
}

void dbTtree::insert(dbDatabase& db, oid_t treeId, oid_t recordId, const dbFieldDescriptor& field) {
    oid_t top = rootObject(db, treeId)->root;
    dbIndexKey key = dbIndexKey::ofRecord(recordOf(db, recordId), field);
    Tree t{db, &field};
    if (top == 0) {
        oid_t created = t.newNode(recordId);
        reinterpret_cast<dbTtree*>(db.getForUpdate(treeId))->root = created;
        return;
    }
    oid_t newTop = top;
    t.insert(newTop, recordId, key);
    if (newTop != top) reinterpret_cast<dbTtree*>(db.getForUpdate(treeId))->root = newTop;
}

void dbTtree::remove(dbDatabase& db, oid_t treeId, oid_t recordId, const dbFieldDescriptor& field) {
    oid_t top = rootObject(db, treeId)->root;
    if (top == 0) throw dbException(0);
    dbIndexKey key = dbIndexKey::ofRecord(recordOf(db, recordId), field);
    Tree t{db, &field};
    oid_t newTop = top;
    if (t.remove(newTop, recordId, key) < 0) throw dbException(0);
    if (newTop != top) reinterpret_cast<dbTtree*>(db.getForUpdate(treeId))->root = newTop;
}

bool dbTtree::find(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                   const dbIndexBound& high, const dbIndexSink& sink, const dbIndexFilter& filter) {
    refuseWrongKeys(field, low, high);
    Search s{db, &field, low, high, sink, filter, true};
    return s.visit(rootObject(db, treeId)->root) != Step::Stop;
}

void dbTtree::collect(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                      const dbIndexBound& high, const dbIndexRunSink& ids) {
    refuseWrongKeys(field, low, high);
    const dbIndexSink none;
    const dbIndexFilter all;
    Search s{db, &field, low, high, none, all, true, &ids};
    s.visit(rootObject(db, treeId)->root);
}

size_t dbTtree::count(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field, const dbIndexBound& low,
                      const dbIndexBound& high, size_t cap) {
    refuseWrongKeys(field, low, high);
    Count c{db, field, low, high, cap};
    c.visit(rootObject(db, treeId)->root, 0, !low.key, !high.key);
    return std::min(c.n, cap);
}

bool dbTtree::walk(dbDatabase& db, oid_t treeId, bool ascending, const dbIndexSink& sink,
                   const dbIndexFilter& filter) {
    dbIndexBound open;
    Search s{db, nullptr, open, open, sink, filter, ascending};
    return s.visit(rootObject(db, treeId)->root) != Step::Stop;
}

void dbTtree::clear(dbDatabase& db, oid_t treeId) {
    oid_t top = rootObject(db, treeId)->root;
    if (top == 0) return;
    Tree t{db, nullptr};
    t.freeSubtree(top);
    reinterpret_cast<dbTtree*>(db.getForUpdate(treeId))->root = 0;
}

void dbTtree::drop(dbDatabase& db, oid_t treeId) {
    clear(db, treeId);
    db.freeObject(treeId);
}

// ---- check ----

namespace {

struct Checker {
    dbDatabase& db;
    const dbFieldDescriptor& field;
    oid_t treeId;
    std::vector<std::string> faults;
    std::set<oid_t> nodes;
    std::set<oid_t> records;

    void fault(const std::string& s) {
        if (faults.size() < 100) faults.push_back("ordered index " + std::to_string(treeId) + ": " + s);
    }

    bool isKind(oid_t id, offs_t kind) {
        return db.isValidId(id) && dbEntryKind(db.getPos(id)) == kind;
    }

    // Does the record hold a readable value of the field?
    bool readable(oid_t id) {
        if (!isKind(id, dbRecordObject)) return false;
        const auto* r = reinterpret_cast<const dbRecord*>(db.getObject(id));
        if (field.dbsOffs + field.dbsSize > r->size) return false;
        if (field.type == dbTypeString) {
            dbVarying v = load<dbVarying>(reinterpret_cast<const byte*>(r) + field.dbsOffs);
            if (v.size == 0 || uint64_t(v.offs) + v.size > r->size) return false;
        }
        return true;
    }

    int cmp(oid_t a, oid_t b) {
        dbIndexKey ka = dbIndexKey::ofRecord(recordOf(db, a), field);
        return dbCompareKey(field, ka, recordOf(db, b));
    }

    // Returns the height of the subtree; `lo`/`hi` receive its smallest and
    // greatest item (0 when they cannot be compared).
    int visit(oid_t id, oid_t& lo, oid_t& hi) {
        lo = hi = 0;
        if (id == 0) return 0;
        if (!isKind(id, dbTtreeNodeObject)) {
            fault("node " + std::to_string(id) + " is not a live node");
            return 0;
        }
        if (!nodes.insert(id).second) {
            fault("node " + std::to_string(id) + " is reached twice");
            return 0;
        }
        dbTtreeNode copy;
        std::memcpy(&copy, db.getObject(id), sizeof copy);
        std::string at = "node " + std::to_string(id);
        if (copy.nItems < 1 || copy.nItems > dbTtreeNode::maxItems) {
            fault(at + " holds " + std::to_string(copy.nItems) + " items");
            return 0;
        }
        bool ordered = true;
        for (int i = 0; i < copy.nItems; i++) {
            oid_t r = copy.item[i];
            if (!readable(r)) {
                fault(at + " item " + std::to_string(i) + " (" + std::to_string(r) + ") is not a live record");
                ordered = false;
            } else if (!records.insert(r).second) {
                fault(at + " item " + std::to_string(i) + ": record " + std::to_string(r) + " is indexed twice");
            }
        }
        if (ordered) {
            for (int i = 1; i < copy.nItems; i++)
                if (cmp(copy.item[i - 1], copy.item[i]) > 0)
                    fault(at + " items " + std::to_string(i - 1) + " and " + std::to_string(i) + " are out of order");
        }
        oid_t llo, lhi, rlo, rhi;
        int hl = visit(copy.left, llo, lhi);
        int hr = visit(copy.right, rlo, rhi);
        oid_t first = copy.item[0], last = copy.item[copy.nItems - 1];
        if (ordered && lhi && cmp(lhi, first) > 0) fault(at + ": its left subtree holds a key above its first");
        if (ordered && rlo && cmp(rlo, last) < 0) fault(at + ": its right subtree holds a key below its last");
        if (copy.balance != hr - hl)
            fault(at + " has balance " + std::to_string(copy.balance) + " but its subtrees differ by " +
                  std::to_string(hr - hl));
        if (hr - hl < -1 || hr - hl > 1) fault(at + " is out of balance");
        lo = copy.left ? llo : (ordered ? first : 0);
        hi = copy.right ? rhi : (ordered ? last : 0);
        return 1 + std::max(hl, hr);
    }
};

}  // namespace

std::vector<std::string> dbTtree::check(dbDatabase& db, oid_t treeId, const dbFieldDescriptor& field) {
    Checker c{db, field, treeId, {}, {}, {}};
    if (!c.isKind(treeId, dbTtreeObject)) {
        c.fault("the root object is not a live ordered-index root");
        return c.faults;
    }
    oid_t lo, hi;
    c.visit(reinterpret_cast<const dbTtree*>(db.getObject(treeId))->root, lo, hi);
    return c.faults;
}

void dbTtree::listObjects(dbDatabase& db, oid_t treeId, std::vector<oid_t>& objects) {
    auto isKind = [&](oid_t id, offs_t kind) { return db.isValidId(id) && dbEntryKind(db.getPos(id)) == kind; };
    if (!isKind(treeId, dbTtreeObject)) return;
    objects.push_back(treeId);
    std::set<oid_t> seen;
    std::vector<oid_t> stack{reinterpret_cast<const dbTtree*>(db.getObject(treeId))->root};
    while (!stack.empty()) {
        oid_t id = stack.back();
        stack.pop_back();
        if (id == 0 || !isKind(id, dbTtreeNodeObject) || !seen.insert(id).second) continue;
        objects.push_back(id);
        const auto* n = reinterpret_cast<const dbTtreeNode*>(db.getObject(id));
        stack.push_back(n->right);
        stack.push_back(n->left);
    }
}
