// Space and object-id allocation, copy on write, and table rows.
//
// Space is tracked by the allocation bitmap, one bit per 16-byte quantum.
// The bitmap pages are ordinary objects, so changing them goes through copy
// on write like everything else: the committed bitmap stays intact until
// the commit point, and a crash before it loses nothing. Two rules keep the
// recursion (a bitmap change needs a bitmap page copy, which needs space)
// finite and safe:
//  - an object's working entry is switched to its copy before the bits of
//    the copy are set, so a nested request for the same page finds it
//    already copied;
//  - a range being handed out is entered in `reservedLocations` until its
//    bits are set, so a nested allocation never hands it out twice.
// The old copy of a changed object keeps its bits until commit frees it;
// its bitmap pages are made writable at once, so that commit, which may no
// longer allocate, only clears bits in place.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "database.h"
#include "monitor.h"

namespace {

struct BitTables {
    uint8_t lowFree[256];   // free bits from bit 0 upwards
    uint8_t highFree[256];  // free bits from bit 7 downwards
    uint8_t maxRun[256];    // longest free run inside the byte
    uint8_t runStart[256];  // lowest bit where such a run starts
    BitTables() {
        for (int b = 0; b < 256; b++) {
            int n = 0;
            while (n < 8 && !(b & (1 << n))) n++;
            lowFree[b] = static_cast<uint8_t>(n);
            n = 0;
            while (n < 8 && !(b & (0x80 >> n))) n++;
            highFree[b] = static_cast<uint8_t>(n);
            int best = 0, bestStart = 0, run = 0;
            for (int j = 0; j < 8; j++) {
                if (b & (1 << j)) {
                    run = 0;
                } else if (++run > best) {
                    best = run;
                    bestStart = j - run + 1;
                }
            }
            maxRun[b] = static_cast<uint8_t>(best);
            runStart[b] = static_cast<uint8_t>(bestStart);
        }
    }
};
const BitTables kBits;

constexpr size_t kQuantaPerPage = dbPageSize * 8;  // 32768

}  // namespace

// ---- Object access ---------------------------------------------------------

byte* dbDatabase::get(oid_t id) {
    if (id == 0 || id >= currIndexSize) throw dbException(0);
    offs_t e = currIndex[id];
    if (dbIsFreeEntry(e) || dbEntryKind(e) != dbRecordObject) throw dbException(0);
    offs_t pos = dbEntryOffset(e);
    if (uint64_t(pos) + sizeof(dbRecord) > mappedSize) throw dbException(0);
    offs_t size = reinterpret_cast<dbRecord*>(baseAddr + pos)->size;
    if (size < sizeof(dbRecord) || uint64_t(pos) + size > mappedSize) throw dbException(0);
    return reinterpret_cast<byte*>(baseAddr + pos);
}

byte* dbDatabase::getObject(oid_t id) {
    if (id == 0 || id >= currIndexSize) throw dbException(0);
    offs_t e = currIndex[id];
    if (dbIsFreeEntry(e)) throw dbException(0);
    if (dbEntryKind(e) == dbRecordObject) return get(id);
    offs_t pos = dbEntryOffset(e);
    if (uint64_t(pos) + dbInternalObjectSize[dbEntryKind(e)] > mappedSize) throw dbException(0);
    return reinterpret_cast<byte*>(baseAddr + pos);
}

bool dbDatabase::isValidId(oid_t id) const {
    return id != 0 && id < currIndexSize && !dbIsFreeEntry(currIndex[id]);
}

static size_t objectSize(const char* base, offs_t entry) {
    offs_t kind = dbEntryKind(entry);
    if (kind == dbRecordObject) return reinterpret_cast<const dbRecord*>(base + dbEntryOffset(entry))->size;
    return dbInternalObjectSize[kind];
}

byte* dbDatabase::getForUpdate(oid_t id) {
    getObject(id);  // validates the id
    offs_t e = currIndex[id];
    if (id < committedIndexSize && index[header->curr][id] == e) {
        markDirtyPage(id);
        size_t size = objectSize(baseAddr, e);
        allocate(size, id);  // copies and switches the working entry first
        makeBitmapWritable(dbEntryOffset(e), size);
    }
    return reinterpret_cast<byte*>(baseAddr + dbEntryOffset(currIndex[id]));
}

// ---- Object ids ------------------------------------------------------------

oid_t dbDatabase::allocateId(int n) {
    beginWrite();
    int w = 1 - header->curr;
    if (n == 1 && header->root[w].freeList != 0) {
        oid_t id = header->root[w].freeList;
        // A damaged free list must not hand out a live id or lead outside
        // the index.
        if (id >= currIndexSize || !dbIsFreeEntry(currIndex[id]) ||
            (currIndex[id] & ~dbFreeHandleMarker) >= currIndexSize)
            throw dbException(0, "Database file was corrupted: the free-id list is broken");
        header->root[w].freeList = currIndex[id] & ~dbFreeHandleMarker;
        markDirtyPage(id);
        return id;
    }
    oid_t id = currIndexSize;
    size_t newUsed = size_t(id) + n;
    size_t capacity = header->root[w].indexSize;
    if (newUsed > capacity) {
        size_t newCapacity = capacity;
        while (newCapacity < newUsed) newCapacity *= 2;
        if (newCapacity > 0x40000000) handleError(OutOfMemoryError, nullptr, static_cast<int>(newCapacity * 4));
        // The committed state never reads the working root, but the open
        // tells a growth in flight from damage by the capacities: the
        // working root's capacity changes first (dbIndexGrowthInFlight),
        // and recovery rebuilds the root from the committed one.
        offs_t oldPos = header->root[w].index;
        offs_t newPos = allocate(newCapacity * sizeof(offs_t));
        memcpy(baseAddr + newPos, baseAddr + header->root[w].index, currIndexSize * sizeof(offs_t));
        header->root[w].indexSize = static_cast<offs_t>(newCapacity);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (__builtin_expect(dbFaultPointHook != nullptr, 0)) dbFaultPointHook("index.capacity");
        header->root[w].index = newPos;
        index[w] = currIndex = reinterpret_cast<offs_t*>(baseAddr + newPos);
        deallocate(oldPos, capacity * sizeof(offs_t));
        if (__builtin_expect(dbFaultPointHook != nullptr, 0)) dbFaultPointHook("index.grown");
    }
    for (oid_t i = id; i < newUsed; i++) {
        currIndex[i] = dbFreeHandle;
        markDirtyPage(i);
    }
    currIndexSize = static_cast<oid_t>(newUsed);
    header->root[w].indexUsed = currIndexSize;
    return id;
}

void dbDatabase::freeId(oid_t id, int n) {
    int w = 1 - header->curr;
    for (int i = 0; i < n; i++, id++) {
        currIndex[id] = dbFreeHandleMarker + header->root[w].freeList;
        header->root[w].freeList = id;
        markDirtyPage(id);
    }
}

// ---- The bitmap ------------------------------------------------------------

size_t dbDatabase::lastBitmapPage() const {
    size_t n = 0;
    while (n < dbBitmapPages && !dbIsFreeEntry(currIndex[dbBitmapId + n])) n++;
    return n;
}

byte* dbDatabase::bitmapPageForUpdate(size_t pageNo) { return getForUpdate(static_cast<oid_t>(dbBitmapId + pageNo)); }

void dbDatabase::setBits(offs_t pos, size_t quanta) {
    size_t q = pos / dbAllocationQuantum;
    while (quanta > 0) {
        size_t page = q / kQuantaPerPage;
        byte* bm = bitmapPageForUpdate(page);
        size_t bit = q % kQuantaPerPage;
        while (quanta > 0 && bit < kQuantaPerPage) {
            if ((bit & 7) == 0 && quanta >= 8) {
                size_t bytes = std::min(quanta / 8, (kQuantaPerPage - bit) / 8);
                memset(bm + bit / 8, 0xFF, bytes);
                bit += bytes * 8;
                q += bytes * 8;
                quanta -= bytes * 8;
            } else {
                bm[bit / 8] |= static_cast<byte>(1u << (bit & 7));
                bit++;
                q++;
                quanta--;
            }
        }
    }
}

void dbDatabase::makeBitmapWritable(offs_t pos, size_t size) {
    size_t first = pos / dbAllocationQuantum / kQuantaPerPage;
    size_t last = (pos + size - 1) / dbAllocationQuantum / kQuantaPerPage;
    for (size_t page = first; page <= last; page++) bitmapPageForUpdate(page);
}

// Scans the bitmap from byte `from` (counting across pages) up to the end
// of page `toPage` - 1. Runs that touch a reserved range are skipped.
bool dbDatabase::searchRange(size_t q, bool pageAligned, size_t fromPage, size_t fromByte, size_t toPage,
                             offs_t& found) {
    size_t b = fromPage * dbPageSize + fromByte;
    size_t end = toPage * dbPageSize;
    if (pageAligned) b = dbAlign(b, 32);
    size_t carried = 0;      // free quanta just before byte b
    size_t runStart = 0;     // first quantum of the carried run
    const byte* bm = nullptr;
    size_t page = SIZE_MAX;
    bool pageFromStart = false;
    size_t pageCarryIn = 0;
    while (b < end) {
        size_t p = b / dbPageSize, i = b % dbPageSize;
        if (p != page) {
            page = p;
            size_t need = std::min(q - std::min(carried, q), kQuantaPerPage);
            if (need >= static_cast<size_t>(maxHoleCache[page])) {
                carried = 0;
                b = (page + 1) * dbPageSize;
                continue;
            }
            bm = getObject(static_cast<oid_t>(dbBitmapId + page));
            pageFromStart = (i == 0);
            pageCarryIn = carried;
            (void)pageCarryIn;
        }
        byte v = bm[i];
        size_t here = b * 8;  // quantum of bit 0 of this byte
        size_t start = SIZE_MAX;
        if (pageAligned) {
            if (v == 0) {
                if (carried == 0) runStart = here;
                carried += 8;
                if (carried >= q) start = runStart;
            } else {
                carried = 0;
                b = dbAlign(b + 1, 32);
                goto pageEnd;
            }
        } else if (carried + kBits.lowFree[v] >= q) {
            start = here - carried;
        } else if (kBits.maxRun[v] >= q) {
            start = here + kBits.runStart[v];
        } else if (v == 0) {
            carried += 8;
        } else {
            carried = kBits.highFree[v];
        }
        if (start != SIZE_MAX) {
            offs_t pos = static_cast<offs_t>(start * dbAllocationQuantum);
            size_t size = q * dbAllocationQuantum;
            bool clash = false;
            for (const dbLocation& r : reservedLocations) {
                if (pos < r.pos + r.size && r.pos < pos + size) {
                    // Go on behind the reserved range.
                    b = dbAlign((r.pos + r.size + dbAllocationQuantum * 8 - 1) / (dbAllocationQuantum * 8),
                                pageAligned ? 32 : 1);
                    carried = 0;
                    clash = true;
                    break;
                }
            }
            if (!clash) {
                found = pos;
                return true;
            }
            if (b / dbPageSize != page) page = SIZE_MAX;
            continue;
        }
        b++;
    pageEnd:
        if (page != SIZE_MAX && b / dbPageSize != page) {
            // A page read from its first byte with no run reaching its end:
            // every free run inside it is shorter than this request.
            if (pageFromStart && carried == 0) {
                int32_t clipped = static_cast<int32_t>(std::min(q, kQuantaPerPage));
                if (clipped < maxHoleCache[page]) maxHoleCache[page] = clipped;
            }
        }
    }
    return false;
}

offs_t dbDatabase::allocateFromBitmap(size_t size, bool pageAligned) {
    size_t q = size / dbAllocationQuantum;
    size_t pages = lastBitmapPage();
    size_t& curPage = pageAligned ? currPBitmapPage : currRBitmapPage;
    size_t& curOffs = pageAligned ? currPBitmapOffs : currRBitmapOffs;
    offs_t found = 0;
    bool ok = curPage < pages && searchRange(q, pageAligned, curPage, curOffs, pages, found);
    if (!ok) ok = searchRange(q, pageAligned, 0, 0, std::min(curPage + 1, pages), found);
    if (!ok) return 0;
    curPage = found / dbAllocationQuantum / kQuantaPerPage;
    curOffs = (found / dbAllocationQuantum % kQuantaPerPage) / 8;
    return found;
}

// No free run is long enough: place the object at the free run that ends
// the last bitmap page and put new bitmap pages right behind it.
offs_t dbDatabase::growForAllocation(size_t size) {
    size_t pages = lastBitmapPage();
    const byte* bm = getObject(static_cast<oid_t>(dbBitmapId + pages - 1));
    size_t run = 0;
    for (size_t i = dbPageSize; i-- > 0;) {
        if (bm[i] == 0) {
            run += 8;
        } else {
            run += kBits.highFree[bm[i]];
            break;
        }
    }
    size_t objStart = (pages * kQuantaPerPage - run) * dbAllocationQuantum;
    // A range being handed out has no bits yet: the object it is for (the
    // one whose bits are being set when this copy of a bitmap page was
    // asked for) may lie in that free run, and must not be covered.
    for (const dbLocation& r : reservedLocations) objStart = std::max<size_t>(objStart, r.pos + r.size);
    size_t k = (std::max(extensionQuantum, size) + dbBitmapSegmentUsable - 1) / dbBitmapSegmentUsable;
    if (pages + k > dbBitmapPages) k = (size + dbBitmapSegmentUsable - 1) / dbBitmapSegmentUsable;
    size_t bitmapStart = 0, newEnd = 0;
    for (;;) {
        if (k == 0 || pages + k > dbBitmapPages) handleError(OutOfMemoryError, nullptr, static_cast<int>(size));
        bitmapStart = dbAlign(objStart + size, dbPageSize);
        newEnd = bitmapStart + k * dbPageSize;
        if ((pages + k) * dbBitmapSegmentSize >= newEnd) break;
        k++;
    }
    if (newEnd > 0xFFFFF000ull) handleError(OutOfMemoryError, nullptr, static_cast<int>(size));
    reservedLocations.push_back({static_cast<offs_t>(objStart), newEnd - objStart});
    extend(static_cast<offs_t>(newEnd));
    for (size_t j = 0; j < k; j++) {
        offs_t pos = static_cast<offs_t>(bitmapStart + j * dbPageSize);
        memset(baseAddr + pos, 0, dbPageSize);
        oid_t id = static_cast<oid_t>(dbBitmapId + pages + j);
        currIndex[id] = pos | dbPageObject;
        markDirtyPage(id);
        maxHoleCache[pages + j] = INT32_MAX;
    }
    setBits(static_cast<offs_t>(bitmapStart), k * dbPageSize / dbAllocationQuantum);
    // The object's own bits are the caller's to set, after it has switched
    // the working entry of an object it copies: setting them may copy the
    // last old bitmap page, and when that page is the object being copied,
    // a copy made here would be overwritten by the caller's and its space
    // lost (or, with the bits in the lost copy, given out twice).
    reservedLocations.pop_back();
    size_t firstFull = (objStart / dbAllocationQuantum + kQuantaPerPage - 1) / kQuantaPerPage;
    size_t endPage = (objStart + size) / dbAllocationQuantum / kQuantaPerPage;
    for (size_t p = firstFull; p < endPage; p++) maxHoleCache[p] = 0;
    bool pageAligned = size % dbPageSize == 0;
    (pageAligned ? currPBitmapPage : currRBitmapPage) = endPage;
    (pageAligned ? currPBitmapOffs : currRBitmapOffs) = 0;
    return static_cast<offs_t>(objStart);
}

offs_t dbDatabase::allocate(size_t size, oid_t id) {
    beginWrite();
    size = dbAlign(size, dbAllocationQuantum);
    allocatedDelta += static_cast<int64_t>(size);
    bool pageAligned = size % dbPageSize == 0;
    offs_t pos = allocateFromBitmap(size, pageAligned);
    if (pos == 0) pos = growForAllocation(size);
    reservedLocations.push_back({pos, size});
    // The bitmap covers more than the file: space found past its end
    // needs the file to grow first.
    if (pos + size > mappedSize) extend(static_cast<offs_t>(pos + size));
    if (id != 0) {
        offs_t e = currIndex[id];
        size_t objSize = objectSize(baseAddr, e);
        memcpy(baseAddr + pos, baseAddr + dbEntryOffset(e), objSize);
        currIndex[id] = pos | dbEntryKind(e);
        markDirtyPage(id);
    }
    setBits(pos, size / dbAllocationQuantum);
    reservedLocations.pop_back();
    return pos;
}

void dbDatabase::deallocate(offs_t pos, size_t size) {
    size_t quanta = (size + dbAllocationQuantum - 1) / dbAllocationQuantum;
    allocatedDelta -= static_cast<int64_t>(quanta * dbAllocationQuantum);
    bool pageCursor = size >= dbPageSize && pos % dbPageSize == 0;
    size_t& curPage = pageCursor ? currPBitmapPage : currRBitmapPage;
    size_t& curOffs = pageCursor ? currPBitmapOffs : currRBitmapOffs;
    size_t q = pos / dbAllocationQuantum;
    size_t startPage = q / kQuantaPerPage, startByte = (q % kQuantaPerPage) / 8;
    if (startPage == curPage && startByte < curOffs) curOffs = startByte;
    while (quanta > 0) {
        size_t page = q / kQuantaPerPage;
        byte* bm = bitmapPageForUpdate(page);
        maxHoleCache[page] = INT32_MAX;
        size_t bit = q % kQuantaPerPage;
        while (quanta > 0 && bit < kQuantaPerPage) {
            if ((bit & 7) == 0 && quanta >= 8) {
                size_t bytes = std::min(quanta / 8, (kQuantaPerPage - bit) / 8);
                memset(bm + bit / 8, 0, bytes);
                bit += bytes * 8;
                q += bytes * 8;
                quanta -= bytes * 8;
            } else {
                bm[bit / 8] &= static_cast<byte>(~(1u << (bit & 7)));
                bit++;
                q++;
                quanta--;
            }
        }
    }
}

// ---- Objects other than rows -----------------------------------------------

oid_t dbDatabase::allocateObject(dbObjectKind kind) {
    oid_t id = allocateId();
    offs_t pos = allocate(dbInternalObjectSize[kind]);
    currIndex[id] = pos | kind;
    markDirtyPage(id);
    return id;
}

oid_t dbDatabase::allocateRecordObject(size_t size) {
    oid_t id = allocateId();
    offs_t pos = allocate(size);
    currIndex[id] = pos;
    markDirtyPage(id);
    auto* rec = reinterpret_cast<dbRecord*>(baseAddr + pos);
    rec->size = static_cast<offs_t>(size);
    rec->next = rec->prev = 0;
    return id;
}

// Frees an object as a transaction may: its space at once if it was made
// in this transaction, else at commit (its bitmap pages made writable now).
void dbDatabase::freeObject(oid_t id) {
    getObject(id);
    offs_t e = currIndex[id];
    size_t size = objectSize(baseAddr, e);
    if (id < committedIndexSize && index[header->curr][id] == e)
        makeBitmapWritable(dbEntryOffset(e), size);
    else
        deallocate(dbEntryOffset(e), size);
    freeId(id);
}

// ---- Table rows ------------------------------------------------------------

dbRecord* dbDatabase::allocateRow(oid_t tableId, oid_t id, size_t size) {
    offs_t pos = allocate(size);
    currIndex[id] = pos;
    markDirtyPage(id);
    oid_t last = getTable(tableId)->lastRow;
    auto* rec = reinterpret_cast<dbRecord*>(baseAddr + pos);
    rec->size = static_cast<offs_t>(size);
    rec->next = 0;
    rec->prev = last;
    if (last != 0) {
        // In place, even on the committed copy: restoreTablesConsistency
        // undoes it if the transaction does not commit.
        getRow(last)->next = id;
    }
    dbTable* table = putTable(tableId);
    if (table->lastRow == 0) table->firstRow = id;
    table->lastRow = id;
    table->nRows += 1;
    return getRow(id);
}

dbRecord* dbDatabase::reallocateRow(oid_t id, size_t size) {
    get(id);
    offs_t e = currIndex[id];
    offs_t oldPos = dbEntryOffset(e);
    size_t oldSize = reinterpret_cast<dbRecord*>(baseAddr + oldPos)->size;
    if (id < committedIndexSize && index[header->curr][id] == e) {
        markDirtyPage(id);
        offs_t pos = allocate(size);
        memcpy(baseAddr + pos, baseAddr + oldPos, std::min(oldSize, size));
        currIndex[id] = pos;
        makeBitmapWritable(oldPos, oldSize);
    } else if (size != oldSize) {
        offs_t pos = allocate(size);
        memcpy(baseAddr + pos, baseAddr + dbEntryOffset(currIndex[id]), std::min(oldSize, size));
        currIndex[id] = pos;
        markDirtyPage(id);
        deallocate(oldPos, oldSize);
    }
    dbRecord* rec = getRow(id);
    rec->size = static_cast<offs_t>(size);
    return rec;
}

void dbDatabase::freeRow(oid_t tableId, oid_t id) {
    dbRecord* rec = getRow(id);
    oid_t next = rec->next, prev = rec->prev;
    dbTable* table = putTable(tableId);
    if (prev == 0)
        table->firstRow = next;
    else
        putRow(prev)->next = next;
    table = getTable(tableId);
    if (next == 0)
        table->lastRow = prev;
    else
        putRow(next)->prev = prev;
    getTable(tableId)->nRows -= 1;
    freeObject(id);
}
