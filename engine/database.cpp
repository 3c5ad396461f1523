// dbDatabase: opening, closing, the lock protocol, commit, rollback and
// recovery. Allocation lives in allocator.cpp.
//
// The order of writes in a commit, and why a crash at any point is safe
// (commitLocked runs the phases; each one's comment says more):
//  - Every change of the transaction went to fresh space (copy on write)
//    or to objects created in this transaction; the committed objects and
//    the committed index are untouched, except for the `next` link of a
//    table's committed last row, which recovery resets.
//  - freeOldCopies: the old copies are freed in the working bitmap only
//    (the committed bitmap pages are themselves untouched objects).
//  - flushWorkingState: the whole mapping is flushed; the new state is on
//    disk, unreferenced.
//  - flipRoot: the header's `curr` flips to the working root and is
//    flushed: this single aligned word is the commit point. Before it, the
//    file's committed state is the old one; after it, the new one.
//  - prepareNextWorkingRoot: the new working root is prepared from the
//    committed one. A crash here is repaired by recovery, which rebuilds
//    the working root from the committed root whenever a dirty file is
//    opened.
// A transaction that needs more ids than the object index holds moves the
// working index to a bigger place, and its commit gives the committed index
// a bigger shadow (growShadowIndex). Both are fresh space, and the header's
// working root is the one thing they change that the open reads: it then
// no longer mirrors the committed root. The working root's capacity is
// always written before its place when the index grows, and its places
// before its capacities when it is set back to mirror
// (prepareNextWorkingRoot, rollback, recovery), so at any instant the
// roots either mirror or their capacities disagree. The open takes
// disagreeing capacities for a growth in flight (a damaged place alone is
// refused) and rebuilds the working root from the committed one; the
// committed root is written only by the flip.
// A writable open of a clean file rebuilds the working root and index too:
// the next commit keeps every entry it did not change from the working
// index, so a damaged copy there would otherwise become committed.
// Other processes: the committer holds the exclusive lock from its first
// change until the next working root is ready, and its monitor slot says
// so. A process killed anywhere in between is found dead by the next one
// to wait or enter the monitor; the next writer then runs the same
// recovery before it changes anything, and readers, who read only the
// committed root and stop at each table's committed last row, never see
// the dead one's work.
#include "database.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "monitor.h"

void (*dbFaultPointHook)(const char* point) = nullptr;

namespace {

inline void faultPoint(const char* point) {
    if (__builtin_expect(dbFaultPointHook != nullptr, 0)) dbFaultPointHook(point);
}

int currentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

constexpr int32_t kVersionMajor = dbStoreVersionMajor;
constexpr int32_t kVersionMinor = dbStoreVersionMinor;

bool isDiskFull(int err) { return err == ENOSPC || err == EDQUOT; }

// Does the file have pages without disk space behind them? A file without
// any is left alone (reserving would still touch its times, and a file that
// is refused must be left exactly as it was).
bool hasHoles(int fd, size_t size) {
    off_t hole = lseek(fd, 0, SEEK_HOLE);
    return hole >= 0 && static_cast<size_t>(hole) < size;
}

// Makes the file's bytes [from, to) take real space on the disk and the
// file at least `to` long. A file made longer by ftruncate alone holds no
// space behind its new pages: the first write into them on a full disk,
// or on some file systems even the first read, kills the process with
// SIGBUS instead of failing. Returns 0, or the error number with the file
// cut back to `cutBackTo` (when not negative) after a full disk. A file
// system that cannot reserve space at all gets the plain length as before.
int reserveSpace(int fd, size_t from, size_t to, off_t cutBackTo = -1) {
    if (to <= from) return 0;
    int err;
    do err = posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(to - from));
    while (err == EINTR);
    if (err == 0) return 0;
    if (isDiskFull(err)) {
        // What the failed reservation added past the old end is given back
        // (if that fails too, the header's size still says what counts).
        if (cutBackTo >= 0) (void)!ftruncate(fd, cutBackTo);
        return err;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= to) return 0;
    return ftruncate(fd, static_cast<off_t>(to)) == 0 ? 0 : errno;
}

// The metatable's own field list: name, type code, offset, size.
struct MetaField {
    const char* name;
    int type;
    offs_t offset;
    offs_t size;
};
constexpr MetaField kMetaFields[16] = {
    {"name", 7, 12, 8},
    {"fields", 9, 20, 8},
    {"fields[]", 19, 0, 44},
    {"fields[].name", 7, 0, 8},
    {"fields[].tableName", 7, 8, 8},
    {"fields[].inverse", 7, 16, 8},
    {"fields[].type", 3, 24, 4},
    {"fields[].offset", 3, 28, 4},
    {"fields[].size", 3, 32, 4},
    {"fields[].hashTable", 8, 36, 4},
    {"fields[].tTree", 8, 40, 4},
    {"fixedSize", 3, 28, 4},
    {"nRows", 3, 32, 4},
    {"nColumns", 3, 36, 4},
    {"firstRow", 8, 40, 4},
    {"lastRow", 8, 44, 4},
};

}  // namespace

dbDatabase::dbDatabase(dbAccessType type, size_t dbInitSize, size_t dbExtensionQuantum, size_t dbInitIndexSize,
                       int nThreads)
    : accessType(type),
      initSize(dbInitSize),
      extensionQuantum(dbExtensionQuantum),
      initIndexSize(dbInitIndexSize),
      nThreads(nThreads <= 0 ? static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) : (nThreads > 64 ? 64 : nThreads)) {}

dbDatabase::~dbDatabase() {
    // Memory only: the file is not closed here.
    while (threadContextList) {
        dbDatabaseThreadContext* ctx = threadContextList;
        threadContextList = ctx->next;
        delete ctx;
    }
    threadContext.set(nullptr);
}

void dbDatabase::handleError(dbErrorClass error, const char* msg, int arg) {
    switch (error) {
        case NoError:
            return;
        case QueryError:
            fprintf(stderr, "%s in position %d\n", msg, arg);
            return;
        case ArithmeticError:
            fprintf(stderr, "%s\n", msg);
            break;
        case IndexOutOfRangeError: {
            fprintf(stderr, "Index %d is out of range\n", arg);
            // The exception says it too, not "consistency check failed".
            std::string text = "Index " + std::to_string(arg) + " is out of range";
            throw dbException(error, text.c_str(), arg);
        }
        case DatabaseOpenError:
            fprintf(stderr, "%s\n", msg);
            return;
        case FileError: {
            const char* text = strerror(arg);
            if (text)
                fprintf(stderr, "%s: %s\n", msg, text);
            else
                fprintf(stderr, "%s: unknown error code %u\n", msg, static_cast<unsigned>(arg));
            break;
        }
        case OutOfMemoryError:
            fprintf(stderr, "Not enough memory: failed to allocate %d bytes\n", arg);
            break;
        case Deadlock:
            fprintf(stderr, "Deadlock is caused by upgrading shared locks to exclusive\n");
            msg = "Deadlock is caused by upgrading shared locks to exclusive";
            break;
        case NullReferenceError:
            fprintf(stderr, "Null object reference is accessed\n");
            msg = "Null object reference is accessed";
            break;
        case LockRevoked:
            fprintf(stderr, "Lock is revoked by some other client\n");
            msg = "Lock is revoked by some other client";
            break;
        case FileLimitExeeded:
            return;
        case InconsistentInverseReference:
            fprintf(stderr, "%s\n", msg);
            return;
        case DatabaseReadOnly:
            fprintf(stderr, "Attempt to modify readonly database\n");
            msg = "Attempt to modify readonly database";
            break;
        case LockTimedOut:
            fprintf(stderr, "%s\n", msg);
            break;
        case DiskFull:
            fprintf(stderr, "%s: %s\n", msg, strerror(arg));
            break;
        case CommitOutcomeUnknown:
            fprintf(stderr, "%s\n", msg);
            break;
    }
    if ((error == DiskFull || error == CommitOutcomeUnknown) && stopHandler && !stopReported) {
        stopReported = true;
        stopHandler(dbException(error, msg, arg));
    }
    throw dbException(error, msg, arg);
}

// ---- Thread contexts -------------------------------------------------------

void dbDatabase::attach() {
    if (threadContext.get()) return;
    auto* ctx = new dbDatabaseThreadContext;
    ctx->threadId = currentThreadId();
    {
        dbCriticalSection cs(threadContextListMutex);
        ctx->next = threadContextList;
        threadContextList = ctx;
    }
    threadContext.set(ctx);
}

void dbDatabase::detach(int flags) {
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (!ctx) return;
    if (flags & COMMIT) {
        commit();
    } else if (monitor && monitor->shared()) {
        monitor->enter();
        (*monitor)->uncommittedChanges = 1;
        if (ctx->readAccess || ctx->writeAccess) ctx->concurrentId = (*monitor)->modCount;
        monitor->leave();
        endTransaction(ctx);
    }
    if (flags & DESTROY_CONTEXT) {
        {
            dbCriticalSection cs(threadContextListMutex);
            for (dbDatabaseThreadContext** pp = &threadContextList; *pp; pp = &(*pp)->next)
                if (*pp == ctx) {
                    *pp = ctx->next;
                    break;
                }
        }
        delete ctx;
        threadContext.set(nullptr);
    }
}

// ---- The lock protocol -----------------------------------------------------

// How a lock is waited for. The counters live in the monitor and change
// only inside its critical section; a waiter sleeps on the monitor's change
// counter and looks again after every change (and every 100 ms, when it
// also reaps processes that died holding what it waits for). A holder
// that is alive is never overridden: with a lock timeout the wait gives up
// (dbException LockTimedOut) instead of taking a live process's lock.
bool dbDatabase::waitFor(dbMonitorLink& mon, const std::function<bool()>& ready, const Clock::time_point& deadline) {
    bool announced = false;
    while (!ready()) {
        if (!announced) {
            announced = true;
            mon.leave();
            if (lockWaitNotice) lockWaitNotice();
            mon.enter();
            continue;
        }
        int slice = 100;
        if (lockTimeout >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            if (left < slice) slice = static_cast<int>(left);
        }
        mon.wait(slice);
    }
    return true;
}

// REQUIRES: inside the monitor's critical section, holding the exclusive
// lock. A writer died holding the lock (or in the middle of its commit):
// its working state is garbage and the committed state intact. Rebuild the
// working state before this writer changes anything.
void dbDatabase::recoverFromDeadWriter() {
    dbMonitorLink& mon = *monitor;
    if (!mon.shared()->needRecovery) return;
    remapIfNeeded();
    recovery();
    mon.shared()->needRecovery = 0;
    clearDirtyPages();
    mon->curr = header->curr;
    mon->commitInProgress = 0;
    mon->modCount += 1;
}

bool dbDatabase::beginTransaction(dbLockType mode) {
    if (!opened && !monitor) handleError(NoError);
    if (stopped) refuseWhenStopped();
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (ctx) {
        // Already holding what is asked: nothing can have changed beneath
        // us (a writer changes only what it writes, a reader excludes
        // writers), so the index pointers are current.
        if (ctx->writeAccess) {
            if (mode != dbSharedLock && (*monitor)->ownerThread != ctx->threadId) handleError(LockRevoked);
            return true;
        }
        if (ctx->readAccess && mode == dbSharedLock) return true;
    } else {
        attach();
        ctx = threadContext.get();
    }
    dbMonitorLink& mon = *monitor;
    int tid = ctx->threadId;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(lockTimeout < 0 ? 0 : lockTimeout);
    auto timedOut = [&] {
        mon.leave();
        handleError(LockTimedOut, "The database is in use by another process");
        return false;
    };

    if (mode != dbSharedLock) {
        if (accessType == dbReadOnly || accessType == dbConcurrentRead) handleError(DatabaseReadOnly);
        mon.enter();
        dbMonitorSlot& me = mon.mySlot();
        if (ctx->readAccess) {
            if (mon->nReaders != 1) {
                if (mon->waitForUpgrade) {
                    mon.leave();
                    handleError(Deadlock);
                }
                mon->waitForUpgrade = 1;
                mon->nWaitWriters++;
                me.waitUpgrade = 1;
                me.waitWriters++;
                bool ok = waitFor(mon, [&] { return mon->nWriters == 0 && mon->nReaders == 1; }, deadline);
                mon->waitForUpgrade = 0;
                mon->nWaitWriters--;
                me.waitUpgrade = 0;
                me.waitWriters--;
                if (!ok) return timedOut();
            }
            mon->nReaders = 0;
            me.readers--;
            ctx->readAccess = false;
        } else if (mon->nWriters != 0 || mon->nReaders != 0 || mon->waitForUpgrade) {
            mon->nWaitWriters++;
            me.waitWriters++;
            bool ok = waitFor(
                mon, [&] { return mon->nWriters == 0 && mon->nReaders == 0 && !mon->waitForUpgrade; }, deadline);
            mon->nWaitWriters--;
            me.waitWriters--;
            if (!ok) return timedOut();
        }
        // The slot first: a death between these lines leaves the slot,
        // from which the counters are recounted, saying what was held.
        me.writer = 1;
        mon->nWriters = 1;
        mon->ownerThread = tid;
        mon.shared()->ownerSlot = mon.slotNo();
        ctx->writeAccess = true;
        faultPoint("lock.writer");
        try {
            remapIfNeeded();
            recoverFromDeadWriter();
        } catch (dbException&) {
            mon.leave();
            endTransaction(ctx);
            throw;
        }
        refreshIndexPointers();
        mon.leave();
        return true;
    }

    mon.enter();
    dbMonitorSlot& me = mon.mySlot();
    if (mon->nWriters != 0 || mon->nWaitWriters != 0) {
        mon->nWaitReaders++;
        me.waitReaders++;
        bool ok = waitFor(mon, [&] { return mon->nWriters == 0 && mon->nWaitWriters == 0; }, deadline);
        mon->nWaitReaders--;
        me.waitReaders--;
        if (!ok) return timedOut();
    }
    me.readers++;
    mon->nReaders++;
    ctx->readAccess = true;
    mon.leave();
    try {
        remapIfNeeded();
    } catch (dbException&) {
        endTransaction(ctx);
        return false;
    }
    mon.enter();
    refreshIndexPointers();
    mon.leave();
    return true;
}

void dbDatabase::endTransaction(dbDatabaseThreadContext* ctx) {
    if (!ctx) return;
    while (!ctx->cursors.empty()) {
        dbCursorLink* c = ctx->cursors.first();
        c->reset();
        c->unlinkCursor();  // a cursor that forgot to unlink must not loop us
    }
    if (!ctx->readAccess && !ctx->writeAccess) return;
    dbMonitorLink& mon = *monitor;
    mon.enter();
    dbMonitorSlot& me = mon.mySlot();
    if (ctx->writeAccess) {
        me.writer = 0;
        mon->nWriters -= 1;
        mon->ownerThread = 0;
        mon->commitInProgress = 0;
        mon.shared()->ownerSlot = -1;
    } else if (ctx->readAccess) {
        me.readers -= 1;
        mon->nReaders -= 1;
    }
    ctx->readAccess = ctx->writeAccess = false;
    mon.notifyAll();
    mon.leave();
}

int dbDatabase::getUserCount() {
    if (!monitor || !monitor->shared()) return 0;
    monitor->enter();
    int n = monitor->liveUsers();
    (*monitor)->users = n;
    monitor->leave();
    return n;
}

// REQUIRES: inside the monitor's critical section, holding a lock.
//
// A writer works on the working root; a reader reads the committed root.
// Readers thus never see what a writer that died left in the working
// state, and need no recovery before they read.
void dbDatabase::refreshIndexPointers() {
    header = reinterpret_cast<dbHeader*>(baseAddr);
    int c = header->curr;
    index[0] = reinterpret_cast<offs_t*>(baseAddr + header->root[0].index);
    index[1] = reinterpret_cast<offs_t*>(baseAddr + header->root[1].index);
    dbDatabaseThreadContext* ctx = threadContext.get();
    bool writer = ctx && ctx->writeAccess;
    int w = (accessType == dbConcurrentRead || !writer) ? c : 1 - c;
    currIndex = index[w];
    currIndexSize = header->root[w].indexUsed;
    committedIndexSize = header->root[c].indexUsed;
}

offs_t dbDatabase::committedPos(oid_t id) const { return index[header->curr][id]; }

// ---- File mapping ----------------------------------------------------------

void dbDatabase::flushMapping() {
    if (baseAddr && accessType != dbReadOnly && accessType != dbConcurrentRead) {
        if (msync(baseAddr, mappedSize, MS_SYNC) != 0) handleError(FileError, "Failed to flush database file", errno);
    }
}

bool dbDatabase::mapFile(size_t size, bool writable, bool privateCopy) {
    void* p = mmap(nullptr, size, writable || privateCopy ? PROT_READ | PROT_WRITE : PROT_READ,
                   privateCopy ? MAP_PRIVATE : MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    baseAddr = static_cast<char*>(p);
    mappedSize = size;
    header = reinterpret_cast<dbHeader*>(baseAddr);
    if (!writable) coverHoles(privateCopy);
    // Pages are mapped as they are first touched, and the kernel reads
    // ahead around each. Faulting every page in here, or asking for the
    // whole file ahead, made each open cost as much as the whole file,
    // however few records the program then reads.
    return true;
}

// A hole of a sparse file reads as zeros, but on some file systems (tmpfs)
// faulting it in through a mapping allocates a page, and on a full one the
// read ends the process with SIGBUS. A reader takes the zeros from
// anonymous memory instead. Only files no writer of this store has opened
// have holes (a writer reserves every page at open), so nobody fills them
// behind the reader's back.
void dbDatabase::coverHoles(bool writableCopy) {
    const off_t end = static_cast<off_t>(mappedSize);
    const off_t page = static_cast<off_t>(dbPageSize);
    off_t hole = lseek(fd, 0, SEEK_HOLE);
    while (hole >= 0 && hole < end) {
        off_t data = lseek(fd, hole, SEEK_DATA);
        if (data < 0 || data > end) data = end;  // ENXIO: a hole up to the end
        off_t from = (hole + page - 1) / page * page, to = data / page * page;
        if (to > from &&
            mmap(baseAddr + from, static_cast<size_t>(to - from), PROT_READ | (writableCopy ? PROT_WRITE : 0),
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            return;  // the file's own pages stay mapped there
        if (data >= end) break;
        hole = lseek(fd, data, SEEK_HOLE);
    }
}

// Another process grew the file: follow it to the new mapping.
void dbDatabase::remapIfNeeded() {
    int version = (*monitor)->mappingVersion;
    if (version == mappedVersion) return;
    struct stat st {};
    if (fstat(fd, &st) != 0) handleError(FileError, "Failed to reopen database file", errno);
    size_t size = static_cast<size_t>(st.st_size);
    if (size != mappedSize) {
        char* oldBase = baseAddr;
        size_t oldSize = mappedSize;
        void* p = mremap(baseAddr, mappedSize, size, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) handleError(FileError, "Failed to reopen database file", errno);
        baseAddr = static_cast<char*>(p);
        mappedSize = size;
        header = reinterpret_cast<dbHeader*>(baseAddr);
        if (baseAddr != oldBase) fixupCursors(oldBase, oldSize, baseAddr);
    }
    mappedVersion = version;
}

void dbDatabase::growthFailed(const char* what, int err) {
    if (!isDiskFull(err)) {
        handleError(FileError, what, err);
        throw dbException(FileError, what, err);
    }
    if (opening) {
        // The open fails and says why; it rolls back what it began.
        openProblem_ = dbOpenDiskFull;
        fprintf(stderr, "%s: %s\n", what, strerror(err));
        throw dbException(DiskFull, what, err);
    }
    // Nothing of the transaction can be kept: give it back now, so that
    // the file and every other process see the last commit only.
    reservedLocations.clear();
    try {
        rollback();
    } catch (dbException&) {
        // Reported by itself; the next open recovers the last commit.
    }
    handleError(DiskFull, what, err);
    throw dbException(DiskFull, what, err);
}

void dbDatabase::commitOutcomeUnknown() {
    stopped = true;
    handleError(CommitOutcomeUnknown,
                "The commit failed after its commit point may have reached the disk: whether it is kept will be "
                "known when the database is opened again");
    throw dbException(CommitOutcomeUnknown);
}

void dbDatabase::refuseWhenStopped() {
    handleError(CommitOutcomeUnknown,
                "The outcome of the last commit is not known: the database must be opened again before it is used");
    throw dbException(CommitOutcomeUnknown);
}

void dbDatabase::fixupCursors(const char* oldBase, size_t oldSize, char* newBase) {
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (!ctx) return;
    for (dbCursorLink* c = ctx->cursors.first(); !ctx->cursors.isEnd(c); c = c->nextCursor())
        c->fixupAddresses(oldBase, oldSize, newBase);
}

void dbDatabase::extend(offs_t size) {
    if (header->used < size) header->used = size;
    size_t current = mappedSize;
    if (size <= current) return;
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (ctx && ctx->readAccess && !ctx->writeAccess) beginTransaction(dbCommitLock);
    size_t newSize = current * 2;
    if (newSize > dbMaxFileSize) {
        // Past the doubling limit the file grows by the extension quantum.
        newSize = current + extensionQuantum;
    }
    if (newSize < size) newSize = dbAlign(size, extensionQuantum);
    if (newSize > 0xFFFFF000ull) handleError(OutOfMemoryError, nullptr, static_cast<int>(size));
    // The space first: a growth the disk cannot hold is given up before
    // anything is written into it or another process is told of it.
    if (int err = reserveSpace(fd, current, newSize, static_cast<off_t>(current)))
        growthFailed("Failed to extend file", err);
    monitor->enter();
    int version = ++(*monitor)->mappingVersion;
    monitor->leave();
    mappingName = databaseName + "." + std::to_string(version);
    char* oldBase = baseAddr;
    size_t oldSize = mappedSize;
    void* p = mremap(baseAddr, mappedSize, newSize, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) handleError(FileError, "Failed to extend file", errno);
    baseAddr = static_cast<char*>(p);
    mappedSize = newSize;
    mappedVersion = version;
    header = reinterpret_cast<dbHeader*>(baseAddr);
    header->size = static_cast<offs_t>(newSize);
    // The new length must survive a power cut along with what lies there.
    fsync(fd);
    if (baseAddr != oldBase) {
        ptrdiff_t delta = baseAddr - oldBase;
        index[0] = reinterpret_cast<offs_t*>(reinterpret_cast<char*>(index[0]) + delta);
        index[1] = reinterpret_cast<offs_t*>(reinterpret_cast<char*>(index[1]) + delta);
        currIndex = reinterpret_cast<offs_t*>(reinterpret_cast<char*>(currIndex) + delta);
        fixupCursors(oldBase, oldSize, baseAddr);
    }
}

// ---- Opening and closing ---------------------------------------------------

void dbDatabase::initializeFile() {
    // Whole index pages; a file of whole bitmap segments, at least twice
    // what the two index copies take.
    size_t n = initIndexSize < dbFirstUserId ? dbFirstUserId : initIndexSize;
    n = dbAlign(n, dbHandlesPerPage);
    size_t fileSize = initSize == 0 ? 1024 * 1024 : initSize;
    if (fileSize < 16 * n) fileSize = 16 * n;
    fileSize = dbAlign(fileSize, dbBitmapSegmentSize);
    if (mappedSize < fileSize) {
        if (int err = reserveSpace(fd, mappedSize, fileSize, static_cast<off_t>(mappedSize)))
            growthFailed("Failed to extend file", err);
        void* p = mremap(baseAddr, mappedSize, fileSize, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) handleError(FileError, "Failed to extend file", errno);
        baseAddr = static_cast<char*>(p);
        mappedSize = fileSize;
    }
    memset(baseAddr, 0, mappedSize);
    header = reinterpret_cast<dbHeader*>(baseAddr);

    // Two index copies side by side, each the other's shadow. `initialized`
    // stays 0 to the end: a format cut short is done again by the next open.
    offs_t idx0 = dbPageSize, idx1 = static_cast<offs_t>(dbPageSize + 4 * n);
    header->root[0] = dbRoot{idx0, idx1, static_cast<offs_t>(n), static_cast<offs_t>(n), dbFirstUserId, 0};
    header->root[1] = dbRoot{idx1, idx0, static_cast<offs_t>(n), static_cast<offs_t>(n), dbFirstUserId, 0};
    header->curr = 0;
    header->dirty = 0;
    header->initialized = 0;
    size_t pos = dbPageSize + 8 * n;
    header->used = static_cast<offs_t>(pos);
    header->versionMajor = kVersionMajor;
    header->versionMinor = kVersionMinor;
    header->size = static_cast<offs_t>(mappedSize);

    // The bitmap pages follow the indexes and mark the header, the indexes
    // and themselves used.
    size_t o = (pos + dbBitmapSegmentUsable - 1) / dbBitmapSegmentUsable;
    index[0] = reinterpret_cast<offs_t*>(baseAddr + idx0);
    index[1] = reinterpret_cast<offs_t*>(baseAddr + idx1);
    currIndex = index[1];
    offs_t* idx = currIndex;
    idx[0] = dbFreeHandle;
    idx[1] = dbFreeHandle;
    for (size_t i = 0; i < dbBitmapPages; i++)
        idx[dbBitmapId + i] = i < o ? static_cast<offs_t>(pos + i * dbPageSize) | dbPageObject : dbFreeHandle;
    memset(baseAddr + pos, 0xFF, (o * dbPageSize + pos) / (dbAllocationQuantum * 8));
    currIndexSize = dbFirstUserId;
    committedIndexSize = 0;  // nothing is committed yet: no copy on write while formatting
    maxHoleCache.assign(dbBitmapPages, INT32_MAX);
    currRBitmapPage = currPBitmapPage = 0;
    currRBitmapOffs = currPBitmapOffs = 0;

    // The metatable's own record as id 1: the table of tables describes
    // itself.
    size_t size = sizeof(dbTable) + 16 * sizeof(dbField) + strlen("Metatable") + 1;
    for (const MetaField& f : kMetaFields) size += strlen(f.name) + 3;
    header->dirty = 1;  // beginWrite must not flush a half-made header
    modified = true;
    offs_t metaPos = allocate(size);
    idx = currIndex;
    idx[dbMetaTableId] = metaPos;
    auto* table = reinterpret_cast<dbTable*>(baseAddr + metaPos);
    table->size = static_cast<offs_t>(size);
    table->next = table->prev = 0;
    offs_t strOffs = sizeof(dbTable) + 16 * sizeof(dbField);
    table->name = {static_cast<offs_t>(strlen("Metatable") + 1), strOffs};
    strcpy(reinterpret_cast<char*>(table) + strOffs, "Metatable");
    strOffs += table->name.size;
    table->fields = {16, sizeof(dbTable)};
    table->fixedSize = sizeof(dbTable);
    table->nRows = 0;
    table->nColumns = 5;
    table->firstRow = table->lastRow = 0;
    dbField* field = table->fieldEntries();
    for (int i = 0; i < 16; i++, field++) {
        offs_t fieldOffs = static_cast<offs_t>(sizeof(dbTable) + i * sizeof(dbField));
        size_t len = strlen(kMetaFields[i].name) + 1;
        field->name = {static_cast<offs_t>(len), strOffs - fieldOffs};
        strcpy(reinterpret_cast<char*>(table) + strOffs, kMetaFields[i].name);
        strOffs += static_cast<offs_t>(len);
        field->tableName = {1, strOffs - fieldOffs};
        reinterpret_cast<char*>(table)[strOffs++] = '\0';
        field->inverse = {1, strOffs - fieldOffs};
        reinterpret_cast<char*>(table)[strOffs++] = '\0';
        field->type = kMetaFields[i].type;
        field->offset = kMetaFields[i].offset;
        field->size = kMetaFields[i].size;
        field->hashTable = 0;
        field->tTree = 0;
    }

    // Both index copies equal and on disk before the file counts as
    // formatted, so that its roots mirror from the first open on.
    memcpy(index[0], index[1], 4 * n);
    flushMapping();
    header->initialized = 1;
    flushMapping();
    committedIndexSize = currIndexSize;
    modified = false;
}

// Bounds of a header we are about to trust: a damaged file must give a
// message, never a read outside the mapping.
static bool rootLooksSane(const dbRoot& r, size_t fileSize) {
    if (r.index % 8 || r.shadowIndex % 8) return false;
    if (r.indexSize < dbFirstUserId || r.shadowIndexSize < dbFirstUserId) return false;
    if (r.indexSize % dbHandlesPerPage || r.shadowIndexSize % dbHandlesPerPage) return false;
    if (uint64_t(r.index) + 4ull * r.indexSize > fileSize) return false;
    if (uint64_t(r.shadowIndex) + 4ull * r.shadowIndexSize > fileSize) return false;
    if (r.index < dbPageSize || r.shadowIndex < dbPageSize) return false;
    if (r.indexUsed < dbFirstUserId || r.indexUsed > r.indexSize) return false;
    // Recovery copies the used entries into the other copy: they must fit,
    // and the copies must not overlap.
    if (r.indexUsed > r.shadowIndexSize) return false;
    if (uint64_t(r.index) < uint64_t(r.shadowIndex) + 4ull * r.shadowIndexSize &&
        uint64_t(r.shadowIndex) < uint64_t(r.index) + 4ull * r.indexSize)
        return false;
    if (r.freeList >= r.indexUsed) return false;
    return true;
}

bool dbDatabase::checkHeader(bool writable, std::string& problem) {
    workingRootUnchecked = false;
    size_t fileSize = mappedSize;
    const dbHeader& h = *header;
    if (static_cast<uint32_t>(h.curr) > 1) {
        problem = "Database file was corrupted: invalid root index";
        return false;
    }
    int c = h.curr;
    // A dirty file's working root is rebuilt by recovery, and may be one
    // that a dead writer left half way through growing the object index.
    // A clean file's must mirror the committed root; the first writer
    // rebuilds it all the same (see below).
    auto structureOk = [&](bool dirty) {
        const dbRoot& rc = h.root[c];
        const dbRoot& rw = h.root[1 - c];
        if (!rootLooksSane(rc, fileSize)) return false;
        if (dirty) return dbRootsMirror(rc, rw) || dbIndexGrowthInFlight(rc, rw);
        return rootLooksSane(rw, fileSize) && dbRootsMirror(rc, rw);
    };
    if (h.initialized == 1) {
        if (h.versionMajor > kVersionMajor || (h.versionMajor == kVersionMajor && h.versionMinor > kVersionMinor)) {
            // Before recovery, which would write by this store's rules.
            problem = "Database file was made by a newer version of the program";
            openProblem_ = dbOpenNewerVersion;
            return false;
        }
        if (h.dirty == 1) {
            if (!writable && !recoverPrivately) {
                problem = "Can not open dirty file in read only moode";
                return false;
            }
            if (!structureOk(true)) {
                problem = "Database file was corrupted: invalid header";
                return false;
            }
            header->size = static_cast<offs_t>(fileSize);
            recovery();
            return true;
        }
        if (h.size != fileSize) {
            problem = "Database file was corrupted: file size in header differs from actual file size";
            return false;
        }
        if (h.dirty != 0 || !structureOk(false)) {
            problem = "Database file was corrupted: invalid header";
            return false;
        }
        // The next commit takes every index entry it did not change from
        // the working index, so that copy must equal the committed one: a
        // damaged one would become the committed index. The first writer
        // rebuilds it before it changes anything (open() asks for that), so
        // a process that only reads never pays for a copy of the whole
        // index. Both hold only the committed state, so a crash half way
        // through the copy loses nothing and the file stays clean.
        workingRootUnchecked = true;
        return true;
    }
    if (!writable) {
        problem = "Can not open uninitialized file in read only mode";
        return false;
    }
    // Format only a file that is ours to format: a blank one, or one whose
    // formatting was cut short. Anything else is somebody's file.
    bool blank = true;
    for (size_t i = 0; i < sizeof(dbHeader) && i < fileSize; i++)
        if (baseAddr[i] != 0) blank = false;
    bool halfFormatted =
        h.initialized == 0 && h.versionMajor == kVersionMajor && h.versionMinor == kVersionMinor && h.curr == 0;
    if (!blank && !halfFormatted) {
        problem = "Database file was corrupted: invalid header";
        return false;
    }
    initializeFile();
    return true;
}

void dbDatabase::recovery() {
    header->size = static_cast<offs_t>(mappedSize);
    rebuildWorkingRoot();
    restoreTablesConsistency();
}

// The working root and index become a copy of the committed ones. The
// places are written before the capacities, so that a crash in between
// leaves a state the open still recognises (dbIndexGrowthInFlight).
void dbDatabase::rebuildWorkingRoot() {
    int c = header->curr, w = 1 - c;
    dbRoot& rc = header->root[c];
    dbRoot& rw = header->root[w];
    rw.indexUsed = rc.indexUsed;
    rw.freeList = rc.freeList;
    rw.index = rc.shadowIndex;
    rw.shadowIndex = rc.index;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    rw.indexSize = rc.shadowIndexSize;
    rw.shadowIndexSize = rc.indexSize;
    index[c] = reinterpret_cast<offs_t*>(baseAddr + rc.index);
    index[w] = reinterpret_cast<offs_t*>(baseAddr + rw.index);
    // A page at a time, written only where it differs: on a sound file the
    // copy is a fast comparison and leaves the mapping's pages clean.
    constexpr size_t kStep = dbPageSize / sizeof(offs_t);
    for (size_t i = 0; i < rc.indexUsed; i += kStep) {
        size_t n = std::min<size_t>(kStep, rc.indexUsed - i) * sizeof(offs_t);
        if (memcmp(index[w] + i, index[c] + i, n) != 0) memcpy(index[w] + i, index[c] + i, n);
    }
    currIndex = index[w];
    currIndexSize = rc.indexUsed;
    committedIndexSize = rc.indexUsed;
    maxHoleCache.assign(dbBitmapPages, INT32_MAX);
    currRBitmapPage = currPBitmapPage = 0;
    currRBitmapOffs = currPBitmapOffs = 0;
}

void dbDatabase::restoreTablesConsistency() {
    // Undo the one in-place change of a transaction: the `next` link that
    // allocateRow wrote into the committed last row of a table.
    // A damaged file must not make this loop: the walk stops at the
    // metatable's last row and after as many rows as there are ids.
    auto fix = [&](oid_t tableId) {
        dbTable* t = getTable(tableId);
        if (t->size < sizeof(dbTable)) throw dbException(0, "Database file was corrupted: invalid table record");
        if (t->lastRow != 0) {
            dbRecord* last = getRow(t->lastRow);
            if (last->next != 0) last->next = 0;
        }
    };
    fix(dbMetaTableId);
    dbTable* meta = getTable(dbMetaTableId);
    oid_t id = meta->firstRow;
    const oid_t lastTable = meta->lastRow;
    for (int64_t n = std::min<int64_t>(meta->nRows, currIndexSize); id != 0 && n > 0; n--) {
        fix(id);
        if (id == lastTable) break;
        id = getRow(id)->next;
    }
}

bool dbDatabase::open(const char* dbName, const char* fName, int waitLockTimeoutMillis, unsigned commitDelaySec) {
    if (opened) {
        handleError(DatabaseOpenError, "Database is already opened");
        return false;
    }
    databaseName = dbName ? dbName : "";
    fileName = fName ? fName : databaseName + ".fdb";
    lockTimeout = waitLockTimeoutMillis;
    commitDelay = commitDelaySec;
    tables = nullptr;
    modified = false;
    openProblem_ = dbOpenFailed;
    stopped = stopReported = false;
    if (accessType == dbConcurrentUpdate || commitDelay != 0) {
        handleError(DatabaseOpenError, "Concurrent update access and delayed commits are not supported");
        return false;
    }
    bool writable = accessType == dbAllAccess;
    std::error_code ec;
    std::string absPath = std::filesystem::absolute(fileName, ec).lexically_normal().string();

    monitor = std::make_unique<dbMonitorLink>();
    bool first = false;
    std::string err;
    if (!monitor->open(databaseName, absPath, first, err)) {
        handleError(DatabaseOpenError, err.c_str());
        monitor.reset();
        return false;
    }
    refusedShared = false;
    openTimedOut = false;
    if (refuseShared && !first) {
        // Before anything that could wait for the other process's lock.
        monitor->enter();
        int users = monitor->liveUsers();
        monitor->leave();
        if (users > 1) {
            refusedShared = true;
            handleError(DatabaseOpenError, "Database is open in another process");
            monitor.reset();
            return false;
        }
    }
    maxHoleCache.assign(dbBitmapPages, INT32_MAX);
    currRBitmapPage = currPBitmapPage = 0;
    currRBitmapOffs = currPBitmapOffs = 0;
    reservedLocations.clear();
    attach();

    opening = true;
    struct stat st {};
    bool reserved = false;  // space was reserved in a file that was there
    auto fail = [&](const char* msg) {
        opening = false;
        if (msg) handleError(DatabaseOpenError, msg);
        // A refused file is left as it was found, its times too.
        if (reserved) {
            const timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(fd, times);
        }
        if (baseAddr) munmap(baseAddr, mappedSize);
        baseAddr = nullptr;
        mappedSize = 0;
        header = nullptr;
        if (fd >= 0) ::close(fd);
        fd = -1;
        detach(DESTROY_CONTEXT);
        monitor.reset();
        return false;
    };

    fd = ::open(fileName.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0) {
        int err = errno;
        if (writable && (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY)) {
            openProblem_ = dbOpenNotWritable;
            return fail("Database file cannot be written: check the permissions of the file and of its folder");
        }
        if (writable && isDiskFull(err)) {
            openProblem_ = dbOpenDiskFull;
            return fail("Not enough disk space to create the database file");
        }
        return fail(writable ? "Failed to create database file" : "Failed to open database file");
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("Failed to open database file");
    if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) {
        try {
            throw dbException(0, "Database file is larger than 4 GiB");
        } catch (dbException& e) {
            return fail(e.getMsg());
        }
    }
    size_t fileSize = static_cast<size_t>(st.st_size);
    if (first) {
        if (fileSize == 0) {
            if (!writable) return fail("Can not open uninitialized file in read only mode");
            size_t size = initSize ? initSize : 1024 * 1024;
            // Cut back to empty after a full disk: the next start formats it.
            if (int err = reserveSpace(fd, 0, size, 0)) {
                if (!isDiskFull(err)) return fail("Failed to create database file");
                openProblem_ = dbOpenDiskFull;
                return fail("Not enough disk space to create the database file");
            }
            fileSize = size;
        } else if (fileSize < sizeof(dbHeader)) {
            return fail("Database file was corrupted: file size in header differs from actual file size");
        } else if (writable) {
            // Space behind every page before anything is mapped: a file
            // that is sparse (grown by ftruncate, copied or restored) would
            // otherwise end the process with SIGBUS at its first write, or
            // read, into a hole on a full disk.
            reserved = hasHoles(fd, fileSize);
            if (int err = reserved ? reserveSpace(fd, 0, fileSize) : 0) {
                if (!isDiskFull(err)) return fail("Failed to open database file");
                openProblem_ = dbOpenDiskFull;
                return fail("Not enough disk space for the database file");
            }
        }
        if (!mapFile(fileSize, writable)) return fail("Failed to open database file");
        if (!writable && recoverPrivately && reinterpret_cast<dbHeader*>(baseAddr)->dirty) {
            munmap(baseAddr, mappedSize);
            if (!mapFile(fileSize, false, true)) return fail("Failed to open database file");
        }
        mappedVersion = 1;
        mappingName = databaseName + ".1";
        std::string problem;
        try {
            if (!checkHeader(writable, problem)) return fail(problem.c_str());
        } catch (dbException& e) {
            return fail(e.getMsg() ? e.getMsg() : "Database file was corrupted: invalid header");
        }
        if (writable) futimens(fd, nullptr);
        if (!writable || workingRootUnchecked) {
            // The working state on disk was not rebuilt (a reader may not
            // write, and recovers a dirty file in a private copy; a writer
            // may never write): the first writer to come rebuilds it
            // before it changes anything, as after a dead writer.
            monitor->enter();
            monitor->shared()->needRecovery = 1;
            monitor->leave();
        }
        (*monitor)->curr = header->curr;
        clearDirtyPages();
        opened = true;
        bool ok = false;
        try {
            ok = loadSchema(true);
        } catch (dbException& e) {
            ok = false;
        }
        monitor->releaseInit();
        if (!ok) {
            opened = false;
            return fail(nullptr);
        }
    } else {
        if (fileSize < sizeof(dbHeader) || !mapFile(fileSize, writable)) return fail("Failed to open database file");
        mappedVersion = (*monitor)->mappingVersion;
        mappingName = databaseName + "." + std::to_string(mappedVersion);
        opened = true;
        bool ok = false;
        try {
            ok = loadSchema(false);
        } catch (dbException& e) {
            ok = false;
            openTimedOut = e.getErrCode() == LockTimedOut;
        }
        if (!ok) {
            opened = false;
            return fail(nullptr);
        }
    }
    opening = false;
    getUserCount();
    return true;
}

void dbDatabase::close() {
    if (!opened) return;
    if (stopped) {
        // After an uncertain commit the file is left as it is, dirty: the
        // next open, or the next writer here, recovers whatever reached the
        // disk, as after a writer that died.
        monitor->enter();
        monitor->shared()->needRecovery = 1;
        monitor->leave();
        endTransaction(threadContext.get());
        threadContext.set(nullptr);
    } else {
        try {
            detach(COMMIT | DESTROY_CONTEXT);
        } catch (dbException&) {
            // The commit failed and reported itself; the file stays dirty
            // and the next open recovers the last committed state.
        }
    }
    while (threadContextList) {
        dbDatabaseThreadContext* ctx = threadContextList;
        threadContextList = ctx->next;
        delete ctx;
    }
    dbMonitorLink& mon = *monitor;
    mon.enter();
    mon->users = mon.liveUsers() - 1;
    if (!stopped && header->dirty && accessType == dbAllAccess && mon->nWriters == 0 && mon.liveUsers() == 1) {
        flushMapping();
        header->dirty = 0;
        flushMapping();
    }
    mon.leave();
    unbindTables();
    munmap(baseAddr, mappedSize);
    baseAddr = nullptr;
    header = nullptr;
    mappedSize = 0;
    ::close(fd);
    fd = -1;
    monitor.reset();
    opened = false;
}

void dbDatabase::touchFile() {
    if (fd >= 0) futimens(fd, nullptr);
}

// ---- Commit and rollback ---------------------------------------------------

void dbDatabase::setDirty() {
    if (accessType == dbReadOnly || accessType == dbConcurrentRead) handleError(DatabaseReadOnly);
    header->dirty = 1;
    flushMapping();
}

void dbDatabase::beginWrite() {
    if (header->dirty == 0) setDirty();
    modified = true;
}

void dbDatabase::markDirtyPage(oid_t id) {
    size_t page = id >> dbHandlesPerPageBits;
    (*monitor)->dirtyPageMap[page >> 5] |= 1u << (page & 31);
    uint32_t& words = monitor->shared()->dirtyWords;
    if (page >> 5 >= words) words = static_cast<uint32_t>((page >> 5) + 1);
}

// The map covers 16 GB of index; a file uses the first few words of it, so
// only the words ever set are cleared.
void dbDatabase::clearDirtyPages() {
    uint32_t& words = monitor->shared()->dirtyWords;
    const size_t n = std::min<size_t>(words, std::size((*monitor)->dirtyPageMap));
    memset((*monitor)->dirtyPageMap, 0, n * sizeof(uint32_t));
    words = 0;
}

bool dbDatabase::isDirtyPage(size_t page) const {
    return ((*monitor)->dirtyPageMap[page >> 5] >> (page & 31)) & 1;
}

void dbDatabase::freeOldCopy(offs_t entry) {
    offs_t pos = dbEntryOffset(entry);
    offs_t kind = dbEntryKind(entry);
    // A damaged committed entry stops the commit before its commit point;
    // the committed state stays as it was.
    if (uint64_t(pos) + sizeof(dbRecord) > mappedSize || kind == 7)
        throw dbException(0, "Database file was corrupted: an object lies outside the file");
    size_t size = kind == dbRecordObject ? reinterpret_cast<dbRecord*>(baseAddr + pos)->size
                                         : dbInternalObjectSize[kind];
    if (uint64_t(pos) + size > mappedSize)
        throw dbException(0, "Database file was corrupted: an object lies outside the file");
    deallocate(pos, size);
}

bool dbDatabase::holdsExclusiveLock() const {
    const dbDatabaseThreadContext* ctx = threadContext.get();
    return ctx && ctx->writeAccess && (*monitor)->ownerThread == ctx->threadId;
}

void dbDatabase::commit() {
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (!ctx || ctx->commitDelayed) return;
    if (!opened) return;
    if (stopped) refuseWhenStopped();
    dbMonitorLink& mon = *monitor;
    if (ctx->writeAccess && mon->ownerThread != ctx->threadId) handleError(LockRevoked);
    mon.enter();
    // A commit holds the exclusive lock throughout, so no other commit can
    // be in progress here; a dead committer's flag is cleared when it is
    // reaped.
    bool hasWork = modified && (mon->uncommittedChanges || ctx->writeAccess || ctx->concurrentId == mon->modCount);
    mon.leave();
    if (!hasWork) {
        endTransaction(ctx);
        return;
    }
    if (!ctx->writeAccess) beginTransaction(dbCommitLock);
    commitLocked(ctx);
}

// A commit is the sequence of phases below, each a function whose comment
// says what it needs, what it leaves and what a crash inside it leaves on
// disk. The writer keeps the exclusive lock from the first phase to the
// last. Readers read the committed root; after the flip, the root that was
// committed until then is rewritten as the next working root, and a commit
// that dies half way must leave readers on the last committed state. So
// they come in only once the next working state is ready and the lock is
// released. While it runs, this process's monitor slot says "writer",
// so whoever finds it dead recovers before anything is read from the
// working root or written.
// REQUIRES: `ctx` holds the exclusive lock, and the transaction changed
// something (the file is then marked dirty on disk).
void dbDatabase::commitLocked(dbDatabaseThreadContext* ctx) {
    assert(ctx == threadContext.get() && holdsExclusiveLock());
    int w = 1 - header->curr;
    oid_t committedUsed = committedIndexSize;

    bool grew = growShadowIndex();
    markCommitInProgress();
    freeOldCopies(committedUsed);
    flushWorkingState();
    flipRoot(w);
    prepareNextWorkingRoot(grew);
    publishCommit();
    // Releases the exclusive lock: readers now come in on the new
    // committed root, writers on the new working one.
    endTransaction(ctx);
}

// A transaction that needed more ids than the object index held moved the
// working index to a bigger place. After the flip that index is the
// committed one, and the next working index is its shadow, so the shadow
// must be as big: this allocates one of the working index's capacity and
// records it in the working root, and frees the committed index's place,
// which nothing will read once the flip is done. Returns whether the
// index grew (false: nothing is done).
// REQUIRES: the exclusive lock; the transaction made its last change (an
// id allocated later could grow the working index past its new shadow).
// GUARANTEES: when it grew, the working root's shadow is fresh space of
// the working index's capacity. Both the allocation and the freeing are
// recorded in the working bitmap only, whose changed pages are themselves
// fresh copies. A crash here leaves a dirty file whose committed root and
// index are untouched and whose working root's capacities disagree with
// the committed root's: the open takes that for a growth in flight and
// rebuilds the working root from the committed one, and the new shadow,
// referenced by nothing committed, is free space again.
bool dbDatabase::growShadowIndex() {
    assert(holdsExclusiveLock());
    int c = header->curr, w = 1 - c;
    bool grew = header->root[w].indexSize > header->root[c].indexSize;
    if (grew) {
        size_t newSize = header->root[w].indexSize;
        offs_t shadow = allocate(newSize * sizeof(offs_t));
        offs_t oldIndex = header->root[c].index;
        size_t oldSize = header->root[c].indexSize;
        header->root[w].shadowIndex = shadow;
        header->root[w].shadowIndexSize = static_cast<offs_t>(newSize);
        deallocate(oldIndex, oldSize * sizeof(offs_t));
        assert(header->root[w].shadowIndexSize == header->root[w].indexSize);
    }
    return grew;
}

// Marks in the monitor that the holder of the exclusive lock is committing.
// The mark is for whoever inspects the monitor; the safety of other
// processes rests on the slot, which already says "writer".
// REQUIRES: the exclusive lock.
// GUARANTEES: nothing on disk changes; a crash here is a dead writer like
// any other, and the next writer recovers the committed state.
void dbDatabase::markCommitInProgress() {
    assert(holdsExclusiveLock());
    dbMonitorLink& mon = *monitor;
    mon.enter();
    mon->commitInProgress = 1;
    mon.leave();
    faultPoint("commit.start");
}

// Frees the committed copies of the objects this transaction changed or
// deleted: every id below the committed used count whose working entry
// differs from its committed one. Only index pages marked dirty can hold
// such an id; the last, partial page is compared entry by entry, marked
// or not. Nothing earlier could free them: until the flip they are the
// committed state.
// REQUIRES: the exclusive lock; `committedUsed` is the committed root's
// used count, at most the working one's.
// GUARANTEES: the old copies are free in the working bitmap only, whose
// changed pages are fresh copies, so the committed bitmap still holds
// them; a crash here loses the transaction and nothing else. A damaged
// committed entry throws before the commit point, leaving the committed
// state as it was.
void dbDatabase::freeOldCopies(oid_t committedUsed) {
    assert(holdsExclusiveLock());
    int c = header->curr, w = 1 - c;
    assert(committedUsed == header->root[c].indexUsed);
    assert(committedUsed <= header->root[w].indexUsed);
    // Freeing may copy a bitmap page to fresh space and so remap the file:
    // the index addresses are taken again for every entry.
    offs_t* committed = reinterpret_cast<offs_t*>(baseAddr + header->root[c].index);
    size_t fullPages = committedUsed / dbHandlesPerPage;
    for (size_t page = 0; page < fullPages; page++) {
        if (!isDirtyPage(page)) continue;
        for (oid_t i = static_cast<oid_t>(page * dbHandlesPerPage); i < (page + 1) * dbHandlesPerPage; i++) {
            offs_t* working = reinterpret_cast<offs_t*>(baseAddr + header->root[w].index);
            committed = reinterpret_cast<offs_t*>(baseAddr + header->root[c].index);
            if (committed[i] != working[i] && !dbIsFreeEntry(committed[i])) freeOldCopy(committed[i]);
        }
    }
    for (oid_t i = static_cast<oid_t>(fullPages * dbHandlesPerPage); i < committedUsed; i++) {
        offs_t* working = reinterpret_cast<offs_t*>(baseAddr + header->root[w].index);
        committed = reinterpret_cast<offs_t*>(baseAddr + header->root[c].index);
        if (committed[i] != working[i] && !dbIsFreeEntry(committed[i])) freeOldCopy(committed[i]);
    }
}

// Writes the whole mapping to the disk: the new objects, the working index
// and bitmap, and the working root in the header. The flip must not reach
// the disk before what it makes committed, or a power cut could leave a
// committed root pointing at pages never written.
// REQUIRES: the exclusive lock; the file is marked dirty; not flipped yet.
// GUARANTEES: on return the new state is on disk, referenced only by the
// working root. A crash here (some pages written, some not) leaves the
// committed root and everything it references as they were, apart from
// the `next` link a new row wrote into its table's committed last row,
// which the open's recovery of the dirty file resets with the working
// root.
void dbDatabase::flushWorkingState() {
    assert(holdsExclusiveLock());
    assert(header->dirty == 1);
    flushMapping();
    faultPoint("commit.flushed");
}

// The commit point: the header's `curr` names root `w`, and the header is
// written to the disk. One aligned word decides which root is committed,
// so the disk holds the one or the other, never a mix.
// REQUIRES: the exclusive lock; the working state flushed; the file
// marked dirty, so that whatever happens after the flip the open runs
// recovery; `w` is the working root, sound enough to be committed.
// GUARANTEES: `curr` is `w` in memory and, on return, on disk. A crash
// before the header page reaches the disk leaves the old committed state;
// after, the new one, whose working root the open rebuilds (the file is
// dirty). A failed write does not say "not committed": the kernel may
// write the page whenever it likes, so the flip may be on the disk
// anyway, and a clerk told "not saved" would pay the same wages twice.
// The store stops instead, and the next open tells which state won.
void dbDatabase::flipRoot(int w) {
    assert(holdsExclusiveLock());
    assert(header->curr == 1 - w);
    assert(header->dirty == 1);
    assert(header->root[w].indexUsed <= header->root[w].indexSize);
    assert(header->root[w].indexUsed <= header->root[w].shadowIndexSize);
    header->curr = w;
    try {
        faultPoint("commit.flip");
        flushMapping();
    } catch (dbException&) {
        commitOutcomeUnknown();
    }
    faultPoint("commit.flipped");
}

// Makes the root that was committed before the flip the next working root:
// a copy of the new committed root and index. When the index did not grow
// the roots already mirror and only the index pages this transaction
// dirtied (and the last, partial page) are copied; when it grew, the next
// working index moves to the committed one's shadow and takes all its used
// entries. Clears the dirty page map.
// REQUIRES: the exclusive lock; flipped; `grew` says whether
// growShadowIndex gave the committed index a new shadow, and when it did
// not the roots mirror.
// GUARANTEES: the roots mirror and the working index equals the committed
// one up to the used count. Only the working root and index are written,
// which the committed state never reads; when the index grew, the places
// are written before the capacities, so at every instant the roots either
// mirror or have disagreeing capacities, which the open takes for a growth
// in flight. A crash here leaves a dirty file whose open rebuilds the
// working root from the committed one anyway.
void dbDatabase::prepareNextWorkingRoot(bool grew) {
    int w = header->curr, c = 1 - w;
    dbRoot& rc = header->root[c];
    dbRoot& rw = header->root[w];
    assert(holdsExclusiveLock());
    assert(grew || dbRootsMirror(rc, rw));
    assert(!grew || rw.shadowIndexSize == rw.indexSize);
    rc.indexUsed = rw.indexUsed;
    rc.freeList = rw.freeList;
    offs_t* from = reinterpret_cast<offs_t*>(baseAddr + rw.index);
    if (!grew) {
        offs_t* to = reinterpret_cast<offs_t*>(baseAddr + rc.index);
        size_t used = rw.indexUsed;
        size_t pages = used / dbHandlesPerPage;
        for (size_t page = 0; page < pages; page++) {
            if (isDirtyPage(page)) {
                memcpy(to + page * dbHandlesPerPage, from + page * dbHandlesPerPage, dbPageSize);
                (*monitor)->dirtyPageMap[page >> 5] &= ~(1u << (page & 31));
            }
        }
        memcpy(to + pages * dbHandlesPerPage, from + pages * dbHandlesPerPage,
               (used - pages * dbHandlesPerPage) * sizeof(offs_t));
        (*monitor)->dirtyPageMap[pages >> 5] &= ~(1u << (pages & 31));
        for (size_t page = pages + 1; page < rw.indexSize / dbHandlesPerPage; page++)
            (*monitor)->dirtyPageMap[page >> 5] &= ~(1u << (page & 31));
    } else {
        // Places before capacities: until the capacities mirror, the open
        // sees an index growth in flight and rebuilds this root.
        rc.index = rw.shadowIndex;
        rc.shadowIndex = rw.index;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        faultPoint("commit.rootPlaced");
        rc.indexSize = rw.shadowIndexSize;
        rc.shadowIndexSize = rw.indexSize;
        memcpy(baseAddr + rc.index, from, rw.indexUsed * sizeof(offs_t));
        clearDirtyPages();
    }
    faultPoint("commit.prepared");
}

// Tells the other processes that a new state is committed: the monitor's
// `curr` and a new modification count, by which readers and the next
// transaction of every process see the change; this process's own index
// pointers follow the flip.
// REQUIRES: the exclusive lock; flipped, and the next working root ready.
// GUARANTEES: the transaction counts as done in this process and in the
// monitor. Nothing on disk changes; a crash here is a dead writer whose
// commit is complete, and the recovery the next writer runs rebuilds a
// working root that is already right.
void dbDatabase::publishCommit() {
    assert(holdsExclusiveLock());
    assert(dbRootsMirror(header->root[0], header->root[1]));
    dbMonitorLink& mon = *monitor;
    mon.enter();
    modified = false;
    mon->uncommittedChanges = 0;
    mon->commitInProgress = 0;
    mon->curr = header->curr;
    mon->modCount += 1;
    refreshIndexPointers();
    faultPoint("commit.monitor");
    mon.leave();
}

void dbDatabase::rollback() {
    dbDatabaseThreadContext* ctx = threadContext.get();
    if (!opened) return;
    if (!ctx) return;
    // The working state may be the committed one by now: nothing to undo.
    if (stopped) refuseWhenStopped();
    dbMonitorLink& mon = *monitor;
    mon.enter();
    bool hasWork = modified && (mon->uncommittedChanges || ctx->writeAccess || ctx->concurrentId == mon->modCount);
    mon.leave();
    if (hasWork) {
        if (!ctx->writeAccess) beginTransaction(dbCommitLock);
        currRBitmapPage = currPBitmapPage = 0;
        currRBitmapOffs = currPBitmapOffs = 0;
        int c = header->curr, w = 1 - c;
        dbRoot& rc = header->root[c];
        dbRoot& rw = header->root[w];
        offs_t* committed = reinterpret_cast<offs_t*>(baseAddr + rc.index);
        if (rw.index == rc.shadowIndex) {
            offs_t* working = reinterpret_cast<offs_t*>(baseAddr + rw.index);
            size_t pages = rw.indexSize / dbHandlesPerPage;
            for (size_t page = 0; page < pages; page++)
                if (isDirtyPage(page))
                    memcpy(working + page * dbHandlesPerPage, committed + page * dbHandlesPerPage, dbPageSize);
        } else {
            size_t pages = (rc.indexUsed + dbHandlesPerPage - 1) / dbHandlesPerPage;
            memcpy(baseAddr + rc.shadowIndex, committed, pages * dbPageSize);
        }
        // The place before the capacity, as in rebuildWorkingRoot: the
        // working root may be one whose index grew in this transaction.
        rw.indexUsed = rc.indexUsed;
        rw.freeList = rc.freeList;
        rw.index = rc.shadowIndex;
        rw.shadowIndex = rc.index;  // a commit that failed may have moved it
        std::atomic_signal_fence(std::memory_order_seq_cst);
        rw.indexSize = rc.shadowIndexSize;
        rw.shadowIndexSize = rc.indexSize;
        mon.enter();
        clearDirtyPages();
        modified = false;
        mon->uncommittedChanges = 0;
        mon->modCount += 1;
        refreshIndexPointers();
        mon.leave();
        restoreTablesConsistency();
    }
    endTransaction(ctx);
}
