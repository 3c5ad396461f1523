// The hash index: chains of items hanging from bucket pages.
//
// Pointers into the mapping are only held between two allocations: every
// getForUpdate, allocateObject and freeObject may move it, so objects are
// re-fetched by id after each of them.
#include "hashtab.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "class.h"
#include "database.h"
#include "exception.h"

namespace {

// An id is of a kind only when it is valid and its index entry carries that kind. Callers check
// this before every getObject on an id taken from the file.
bool isKind(dbDatabase& db, oid_t id, offs_t kind) {
    return db.isValidId(id) && dbEntryKind(db.getPos(id)) == kind;
}

// Sound geometry: buckets a power of two of at least one page, and every
// bucket page a live page. A damaged header gives a refusal, not a read
// outside the pages.
bool soundHeader(dbDatabase& db, const dbHashTable& h) {
    // Counts buckets in 64 bits, so a damaged size of 0xFFFFFFFF gives 2^32 rather than wrapping
    // to 0. The test after it then refuses such a size.
    uint64_t buckets = uint64_t(h.size) + 1;
    if (h.size < dbHashTable::bucketsPerPage - 1 || (buckets & (buckets - 1)) != 0) return false;
    uint64_t pages = buckets / dbHashTable::bucketsPerPage;
    // The page range must lie below the used part of the object index. Then pageOf never yields an
    // id past it.
    if (h.page == 0 || h.page + pages > db.getUsedIndexSize()) return false;
    return true;
}

// Returns a copy of the header, not a pointer. The copy stays valid across the allocations that
// follow it.
dbHashTable header(dbDatabase& db, oid_t hashId) {
    if (!isKind(db, hashId, dbHashTableObject)) throw dbException(0);
    dbHashTable h;
    std::memcpy(&h, db.getObject(hashId), sizeof h);
    if (!soundHeader(db, h)) throw dbException(0);
    return h;
}

oid_t pageOf(const dbHashTable& h, uint32_t bucket) {
    return h.page + static_cast<oid_t>(bucket / dbHashTable::bucketsPerPage);
}

oid_t* bucketsIn(dbDatabase& db, oid_t pageId) {
    if (!isKind(db, pageId, dbPageObject)) throw dbException(0);
    return reinterpret_cast<oid_t*>(db.getObject(pageId));
}

oid_t headOf(dbDatabase& db, const dbHashTable& h, uint32_t bucket) {
    return bucketsIn(db, pageOf(h, bucket))[bucket % dbHashTable::bucketsPerPage];
}

void setHead(dbDatabase& db, const dbHashTable& h, uint32_t bucket, oid_t item) {
    oid_t pageId = pageOf(h, bucket);
    // Checked before getForUpdate, so a damaged page id throws before anything is copied for
    // update. The write goes through the pointer that getForUpdate returns.
    bucketsIn(db, pageId);
    reinterpret_cast<oid_t*>(db.getForUpdate(pageId))[bucket % dbHashTable::bucketsPerPage] = item;
}

dbHashTableItem itemAt(dbDatabase& db, oid_t id) {
    if (!isKind(db, id, dbHashTableItemObject)) throw dbException(0);
    dbHashTableItem it;
    std::memcpy(&it, db.getObject(id), sizeof it);
    return it;
}

const byte* recordOf(dbDatabase& db, oid_t id) { return reinterpret_cast<const byte*>(db.getRow(id)); }

// The bytes the hash code of a record's value is computed over: a string
// without its terminator, an array's element count, any other field's
// stored bytes.
std::string keyBytesOfRecord(const byte* record, const dbFieldDescriptor& f) {
    // A string key is its text without the terminator. An array key is its stored element count,
    // the `size` word of its dbVarying. keyBytesOfKey builds the same 4-byte form for an integer
    // key.
    if (f.type == dbTypeString) return std::string(dbTextInRow(record, f));
    const byte* p = dbFieldInRow(record, f);
    if (f.type == dbTypeArray) return std::string(reinterpret_cast<const char*>(p), sizeof(offs_t));
    return std::string(reinterpret_cast<const char*>(p), f.dbsSize);
}

template <class T>
std::string bytesOf(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The stored bytes a value equal to `key` would have in `field`, or false
// when no stored value can equal it.
bool keyBytesOfKey(const dbFieldDescriptor& f, const dbIndexKey& key, std::string& out) {
    if (key.kind == dbIndexKey::Bytes) {
        out = key.bytes;
        return true;
    }
    // A real field takes the key as a double. For a 4-byte field the key must survive the round
    // trip through float unchanged. For example, 0.1 does not survive it, so false is returned and
    // the search finds nothing.
    if (f.type == dbTypeReal4 || f.type == dbTypeReal8) {
        double v = key.kind == dbIndexKey::Real ? key.rval : static_cast<double>(key.ival);
        if (f.type == dbTypeReal8) {
            out = bytesOf(v);
            return true;
        }
        float fv = static_cast<float>(v);
        if (static_cast<double>(fv) != v) return false;
        out = bytesOf(fv);
        return true;
    }
    int64_t v = key.ival;
    if (key.kind == dbIndexKey::Real) {
        double r = key.rval;
        // A real key only matches an integer field when it is whole and within about ±9.2e18,
        // which keeps the cast to int64_t defined. Thus 3.0 becomes 3, while 2.5 and NaN give
        // false.
        if (!(r >= -9.2e18 && r <= 9.2e18) || std::trunc(r) != r) return false;
        v = static_cast<int64_t>(r);
    }
    auto fits = [&](int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    switch (f.type) {
    // Each width accepts only values it can hold. A bool is one byte, 0 or 1, and references and
    // array counts are unsigned 32-bit.
    case dbTypeBool:
        if (!fits(0, 1)) return false;
        out = bytesOf(static_cast<uint8_t>(v));
        return true;
    case dbTypeInt1:
        if (!fits(INT8_MIN, INT8_MAX)) return false;
        out = bytesOf(static_cast<int8_t>(v));
        return true;
    case dbTypeInt2:
        if (!fits(INT16_MIN, INT16_MAX)) return false;
        out = bytesOf(static_cast<int16_t>(v));
        return true;
    case dbTypeInt4:
        if (!fits(INT32_MIN, INT32_MAX)) return false;
        out = bytesOf(static_cast<int32_t>(v));
        return true;
    case dbTypeInt8:
        out = bytesOf(v);
        return true;
    case dbTypeReference:
    case dbTypeArray:
        if (!fits(0, UINT32_MAX)) return false;
        out = bytesOf(static_cast<uint32_t>(v));
        return true;
    default:
        return false;
    }
}

}  // namespace

// Doubles the size and adds one, so a start of the form 2^k - 1 stays of that form: from 1023 the
// steps give 2047, then 4095, and for nRows 3000 the loop stops at 4095, the first size above
// nRows. The 2^30 bound stops it even when nRows is larger.
offs_t dbHashTable::sizeFor(size_t nRows) {
    size_t size = initialSize;
    // Stops well inside 32 bits: the page ids of a bigger table would not
    // fit the object index anyway.
    while (size <= nRows && size < (size_t(1) << 30)) size = size * 2 + 1;
    return static_cast<offs_t>(size);
}

// Multiplies by 31 and adds each byte, wrapping modulo 2^32. For the bytes "ab" (97, 98) that is
// 97 * 31 + 98 = 3105. The same function runs on stored records and on search keys, so both must
// pass identical bytes.
uint32_t dbHashTable::hashCode(const void* bytes, size_t n) {
    const auto* p = static_cast<const byte*>(bytes);
    uint32_t h = 0;
    for (size_t i = 0; i < n; i++) h = h * 31 + p[i];
    return h;
}

// The header is allocated first and written last. It is fetched by id only after every allocation,
// because each allocation may move the mapping. There are (size + 1) / bucketsPerPage bucket
// pages.
oid_t dbHashTable::create(dbDatabase& db, size_t nRows) {
    offs_t size = sizeFor(nRows);
    int nPages = static_cast<int>((size_t(size) + 1) / bucketsPerPage);
    oid_t hashId = db.allocateObject(dbHashTableObject);
    // The bucket pages: one zero-filled block, entered as consecutive ids.
    oid_t firstPage = db.allocateId(nPages);
    offs_t pos = db.allocate(size_t(nPages) * dbPageSize);
    // Zeroing the whole block makes every bucket head 0, an empty chain, which matches `used` 0.
    std::memset(db.getBase() + pos, 0, size_t(nPages) * dbPageSize);
    // Each page gets its own consecutive id, starting at firstPage, with the page kind in the low
    // bits. pageOf relies on this, computing a page id as `page` plus an offset.
    for (int i = 0; i < nPages; i++) db.setPos(firstPage + i, (pos + offs_t(i) * dbPageSize) | dbPageObject);
    auto* h = reinterpret_cast<dbHashTable*>(db.getForUpdate(hashId));
    h->size = size;
    h->used = 0;
    h->page = firstPage;
    return hashId;
}

void dbHashTable::insert(dbDatabase& db, oid_t hashId, oid_t recordId, const dbFieldDescriptor& field) {
    dbHashTable h = header(db, hashId);
    std::string key = keyBytesOfRecord(recordOf(db, recordId), field);
    // `code % h.size` places the item in a bucket from 0 to size - 1. The full code is kept in the
    // item so find and check can compare it without re-reading the record.
    uint32_t code = hashCode(key.data(), key.size());
    uint32_t bucket = code % h.size;
    oid_t head = headOf(db, h, bucket);
    // The head is read into a plain id before allocating, so it stays correct after the mapping
    // moves. The new item is pushed onto the front of the chain.
    oid_t itemId = db.allocateObject(dbHashTableItemObject);
    auto* it = reinterpret_cast<dbHashTableItem*>(db.getForUpdate(itemId));
    it->next = head;
    it->record = recordId;
    it->hash = code;
    setHead(db, h, bucket, itemId);
    // Invariant: `used` counts the non-empty buckets.
    if (head == 0) reinterpret_cast<dbHashTable*>(db.getForUpdate(hashId))->used = h.used + 1;
}

void dbHashTable::remove(dbDatabase& db, oid_t hashId, oid_t recordId, const dbFieldDescriptor& field) {
    dbHashTable h = header(db, hashId);
    std::string key = keyBytesOfRecord(recordOf(db, recordId), field);
    // The bucket is recomputed from the record's current bytes. The record must therefore still
    // hold the value it was inserted with, or the item is not found and dbException is thrown.
    uint32_t bucket = hashCode(key.data(), key.size()) % h.size;
    oid_t prev = 0;
    size_t steps = 0;
    for (oid_t id = headOf(db, h, bucket); id != 0;) {
        // The chain can hold at most as many items as there are used ids. More steps than that
        // means the chain loops.
        if (++steps > db.getUsedIndexSize()) throw dbException(0);  // a damaged chain that loops
        dbHashTableItem it = itemAt(db, id);
        if (it.record == recordId) {
            if (prev != 0)
                reinterpret_cast<dbHashTableItem*>(db.getForUpdate(prev))->next = it.next;
            else
                setHead(db, h, bucket, it.next);
            // The bucket becomes empty only when the removed item was both the head and the last
            // item. Only then does `used` drop by one.
            if (prev == 0 && it.next == 0)
                reinterpret_cast<dbHashTable*>(db.getForUpdate(hashId))->used = h.used - 1;
            db.freeObject(id);
            return;
        }
        prev = id;
        id = it.next;
    }
    throw dbException(0);
}

bool dbHashTable::find(dbDatabase& db, oid_t hashId, const dbFieldDescriptor& field, const dbIndexKey& key,
                       const dbIndexSink& sink, const dbIndexFilter& filter) {
    std::string problem = dbIndexKeyError(field, key);
    // A key rejected by dbIndexKeyError throws with the problem text as its message. A key that is
    // valid but can match no stored value returns true with no calls to the sink.
    if (!problem.empty()) throw dbException(0, problem.c_str());
    dbHashTable h = header(db, hashId);
    std::string bytes;
    if (!keyBytesOfKey(field, key, bytes)) return true;
    uint32_t code = hashCode(bytes.data(), bytes.size());
    size_t steps = 0;
    for (oid_t id = headOf(db, h, code % h.size); id != 0;) {
        if (++steps > db.getUsedIndexSize()) throw dbException(0);  // a damaged chain that loops
        dbHashTableItem it = itemAt(db, id);
        // The cheap stored-code test runs first. dbCompareKey then settles collisions, where
        // different values share a code.
        if (it.hash == code && dbCompareKey(field, key, recordOf(db, it.record)) == 0) {
            if (!filter || filter(it.record)) {
                // The sink returning false stops the search, and find returns false. true means
                // the whole chain was visited.
                if (!sink(it.record)) return false;
            }
        }
        id = it.next;
    }
    return true;
}

void dbHashTable::clear(dbDatabase& db, oid_t hashId) {
    dbHashTable h = header(db, hashId);
    size_t nPages = (size_t(h.size) + 1) / bucketsPerPage;
    for (size_t p = 0; p < nPages; p++) {
        oid_t pageId = h.page + static_cast<oid_t>(p);
        bool any = false;
        for (size_t b = 0; b < bucketsPerPage; b++) {
            size_t steps = 0;
            // The bucket page is re-fetched for each bucket, because freeObject may move the
            // mapping.
            for (oid_t id = bucketsIn(db, pageId)[b]; id != 0;) {
                if (++steps > db.getUsedIndexSize()) throw dbException(0);  // a damaged chain that loops
                oid_t next = itemAt(db, id).next;
                db.freeObject(id);
                id = next;
                any = true;
            }
        }
        // Only a page that held chains is copied and zeroed.
        if (any) std::memset(db.getForUpdate(pageId), 0, dbPageSize);
    }
    if (h.used != 0) reinterpret_cast<dbHashTable*>(db.getForUpdate(hashId))->used = 0;
}

void dbHashTable::drop(dbDatabase& db, oid_t hashId) {
    clear(db, hashId);
    // The header is read again after clear, whose updates may have moved it. The pages are freed
    // before the header itself.
    dbHashTable h = header(db, hashId);
    size_t nPages = (size_t(h.size) + 1) / bucketsPerPage;
    for (size_t p = 0; p < nPages; p++) db.freeObject(h.page + static_cast<oid_t>(p));
    db.freeObject(hashId);
}

std::vector<std::string> dbHashTable::check(dbDatabase& db, oid_t hashId, const dbFieldDescriptor& field) {
    std::vector<std::string> faults;
    // Keeps at most 100 faults, each prefixed with the index id.
    auto fault = [&](const std::string& s) {
        if (faults.size() < 100) faults.push_back("hash index " + std::to_string(hashId) + ": " + s);
    };
    if (!isKind(db, hashId, dbHashTableObject)) {
        fault("the header is not a live hash-table header");
        return faults;
    }
    dbHashTable h;
    std::memcpy(&h, db.getObject(hashId), sizeof h);
    // A bad header or a missing bucket page ends the check at once. Walking the buckets would read
    // through them.
    if (!soundHeader(db, h)) {
        fault("size " + std::to_string(h.size) + " with first page " + std::to_string(h.page) +
              " is not a sound table");
        return faults;
    }
    size_t nPages = (size_t(h.size) + 1) / bucketsPerPage;
    for (size_t p = 0; p < nPages; p++) {
        if (!isKind(db, h.page + static_cast<oid_t>(p), dbPageObject)) {
            fault("bucket page " + std::to_string(h.page + p) + " is not a live page");
            return faults;
        }
    }
    std::set<oid_t> items, records;
    size_t nonEmpty = 0;
    // Visits all size + 1 buckets, including the last one, which insert's modulo never selects.
    // This lets the check report items found there.
    for (uint32_t b = 0; b <= h.size; b++) {
        oid_t id = headOf(db, h, b);
        if (id != 0) nonEmpty++;
        while (id != 0) {
            std::string at = "item " + std::to_string(id) + " of bucket " + std::to_string(b);
            if (!isKind(db, id, dbHashTableItemObject)) {
                fault(at + " is not a live item");
                break;
            }
            // An item seen before ends that chain. This reports a loop or shared tail once instead
            // of walking it forever.
            if (!items.insert(id).second) {
                fault(at + " is reached twice");
                break;
            }
            dbHashTableItem it = itemAt(db, id);
            bool live = isKind(db, it.record, dbRecordObject);
            if (live) {
                const auto* r = reinterpret_cast<const dbRecord*>(db.getObject(it.record));
                live = field.dbsOffs + field.dbsSize <= r->size;
                if (live && field.type == dbTypeString) {
                    dbVarying v;
                    std::memcpy(&v, reinterpret_cast<const byte*>(r) + field.dbsOffs, sizeof v);
                    // A string field's stored pair must have a nonzero size, for at least its
                    // terminator, and lie inside the record. Only then is its text read for the
                    // code.
                    live = v.size != 0 && uint64_t(v.offs) + v.size <= r->size;
                }
            }
            if (!live) {
                fault(at + ": record " + std::to_string(it.record) + " is not a live record");
            } else {
                if (!records.insert(it.record).second)
                    fault(at + ": record " + std::to_string(it.record) + " is indexed twice");
                std::string key = keyBytesOfRecord(recordOf(db, it.record), field);
                uint32_t code = hashCode(key.data(), key.size());
                if (it.hash != code)
                    fault(at + " stores code " + std::to_string(it.hash) + " but its record's is " +
                          std::to_string(code));
                else if (code % h.size != b)
                    fault(at + " belongs in bucket " + std::to_string(code % h.size));
            }
            id = it.next;
        }
    }
    // `used` must equal the number of buckets whose head is nonzero, the count insert and remove
    // keep.
    if (nonEmpty != h.used)
        fault("used is " + std::to_string(h.used) + " but " + std::to_string(nonEmpty) + " buckets are not empty");
    return faults;
}

// Lists the header, its live bucket pages and every item reachable from them. The listing
// tolerates damage: it skips pages that are not live and stops a chain at a non-item or at any
// item already listed by an earlier chain.
void dbHashTable::listObjects(dbDatabase& db, oid_t hashId, std::vector<oid_t>& objects) {
    if (!isKind(db, hashId, dbHashTableObject)) return;
    objects.push_back(hashId);
    dbHashTable h;
    std::memcpy(&h, db.getObject(hashId), sizeof h);
    if (!soundHeader(db, h)) return;
    size_t nPages = (size_t(h.size) + 1) / bucketsPerPage;
    std::set<oid_t> seen;
    for (size_t p = 0; p < nPages; p++) {
        oid_t pageId = h.page + static_cast<oid_t>(p);
        if (!isKind(db, pageId, dbPageObject)) continue;
        objects.push_back(pageId);
        for (size_t b = 0; b < bucketsPerPage; b++) {
            for (oid_t id = bucketsIn(db, pageId)[b]; id != 0 && isKind(db, id, dbHashTableItemObject);) {
                if (!seen.insert(id).second) break;
                objects.push_back(id);
                id = itemAt(db, id).next;
            }
        }
    }
}
