// dbDatabase: one database file mapped whole into memory, with shadow-paged
// transactions.
//
// Every stored thing is an object with a 32-bit id; the object index turns
// an id into the object's offset. There are two copies of the index: root
// `curr` of the header describes the committed state, the other root the
// working state of the transaction in progress. A committed object is never
// changed in place: getForUpdate() copies it to fresh space and points the
// working index at the copy. Commit makes the working state durable and then
// flips the header's `curr` — that one word is the commit point.
//
// Threads: a thread must be attached (open attaches the opening thread).
// All changes run under the exclusive lock, taken implicitly by the first
// change; reads take the shared lock. commit() and rollback() end the
// thread's transaction and reset every cursor of the thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cursor_link.h"
#include "exception.h"
#include "file_format.h"
#include "sync.h"

class dbMonitorLink;
class dbTableDescriptor;

// Test seam: called with the name of each step of the lock protocol, the
// growth of the object index and the commit ("lock.writer",
// "index.capacity", "index.grown", "commit.start", "commit.flushed",
// "commit.flip" (the flip is written, not yet flushed; a hook may throw
// there as a failing flush would), "commit.flipped", "commit.rootPlaced",
// "commit.prepared", "commit.monitor"), so that a fault test can kill its
// own process at exactly that step. Null (and never called) otherwise.
extern void (*dbFaultPointHook)(const char* point);
class dbFieldDescriptor;
class dbAnyCursor;

// One per thread and database: which lock the thread holds and which
// cursors it has open.
struct dbDatabaseThreadContext {
    dbDatabaseThreadContext* next = nullptr;
    bool readAccess = false;
    bool writeAccess = false;
    int concurrentId = 0;
    bool mutatorCSLocked = false;
    dbCursorList cursors;
    int threadId = 0;
    bool commitDelayed = false;
    bool removeContext = false;
};

class dbDatabase {
public:
    enum dbAccessType { dbReadOnly = 0, dbAllAccess = 1, dbConcurrentRead = 2, dbConcurrentUpdate = 3 };

    enum dbErrorClass {
        NoError = 0,
        QueryError = 1,
        ArithmeticError = 2,
        IndexOutOfRangeError = 3,
        DatabaseOpenError = 4,
        FileError = 5,
        OutOfMemoryError = 6,
        Deadlock = 7,
        NullReferenceError = 8,
        LockRevoked = 9,
        FileLimitExeeded = 10,
        InconsistentInverseReference = 11,
        DatabaseReadOnly = 12,
        // A lock wait that passed the open's lock timeout while the holder
        // is alive (the program never sets a timeout): thrown.
        LockTimedOut = 13,
        // The file cannot grow: the disk (or the user's quota) is full. The
        // transaction has been rolled back before it is thrown.
        DiskFull = 14,
        // A commit failed after its commit point may have reached the disk:
        // whether it is kept is not known until the file is opened again.
        // From then on the object refuses every transaction (thrown).
        CommitOutcomeUnknown = 15,
    };

    // Why the last open failed, where that is worth more than "failed".
    enum dbOpenProblem {
        dbOpenFailed = 0,       // anything else (its message went to handleError)
        dbOpenDiskFull,         // no disk space for the file
        dbOpenNotWritable,      // the file (or its folder) cannot be written
        dbOpenNewerVersion,     // the file was made by a newer store
    };

    static constexpr int dbWaitForever = -1;

    explicit dbDatabase(dbAccessType type = dbAllAccess, size_t dbInitSize = 1024 * 1024,
                        size_t dbExtensionQuantum = 4 * 1024 * 1024, size_t dbInitIndexSize = 64 * 1024,
                        int nThreads = 1);
    // Reports an error: writes its line to standard error, then throws a
    // dbException for codes 2, 3, 5, 6, 7, 8, 9, 12, 13, 14 and 15 and returns
    // otherwise. For codes 14 and 15 the stop handler (below) runs first.
    virtual void handleError(dbErrorClass error, const char* msg = nullptr, int arg = 0);
    // Releases memory only; does not close the file.
    virtual ~dbDatabase();

    dbDatabase(const dbDatabase&) = delete;
    dbDatabase& operator=(const dbDatabase&) = delete;

    // REQUIRES: not open. `fileName` defaults to "<databaseName>.fdb".
    bool open(const char* databaseName, const char* fileName = nullptr, int waitLockTimeoutMillis = dbWaitForever,
              unsigned commitDelaySec = 0);
    void close();
    void commit();
    void rollback();
    // Sets the file's last-write time to now.
    void touchFile();

    void attach();
    enum { COMMIT = 1, DESTROY_CONTEXT = 2 };
    void detach(int flags = COMMIT | DESTROY_CONTEXT);
    // Takes the exclusive lock for the calling thread's transaction.
    void lock() { beginTransaction(dbExclusiveLock); }
    // Processes that have this database open (live ones only).
    int getUserCount();

    // A read-only database that finds its file dirty (the program never
    // closes its file) recovers the committed state in a private copy of
    // the mapping instead of refusing; the file itself is never written.
    // For administrators' tools; set before open.
    void setRecoverPrivately(bool on) { recoverPrivately = on; }
    // Refuse to open, before any wait, when another live process has the
    // database open (the program's single-copy rule); inUseElsewhere()
    // then tells why open failed. Set before open.
    void setRefuseShared(bool on) { refuseShared = on; }
    bool inUseElsewhere() const { return refusedShared; }
    // True when open failed because a lock wait passed the lock timeout.
    bool lockTimedOut() const { return openTimedOut; }
    // Called once each time a lock request has to wait for another process
    // (outside the monitor), so that a tool can say what it waits for.
    void setLockWaitNotice(std::function<void()> notice) { lockWaitNotice = std::move(notice); }

    dbOpenProblem openProblem() const { return openProblem_; }

    // The errors after which a program must not go on: a full disk (code 14,
    // its transaction already rolled back) and a commit of unknown outcome
    // (code 15). The handler is called once with the error before it is
    // thrown; the program's handler tells the user and ends the process, so
    // that no window goes on as if nothing had happened. Without one (tools,
    // tests) the error is only thrown.
    void setStopHandler(std::function<void(const dbException&)> handler) { stopHandler = std::move(handler); }
    // After a commit of unknown outcome: every transaction is refused, and
    // close() leaves the file for the next open to recover.
    bool isStopped() const { return stopped; }

    bool isOpen() const { return opened; }
    dbAccessType getAccessType() const { return accessType; }
    const std::string& getDatabaseName() const { return databaseName; }
    const std::string& getFileName() const { return fileName; }

    // ---- Internal operations of the store (tables, cursors, indexes) ----

    // Address of a committed or already copied object.
    // Throws dbException(0) on a free entry or an offset outside the file.
    byte* get(oid_t id);
    // Address of an object of any kind (index nodes, pages, ...).
    byte* getObject(oid_t id);
    dbRecord* getRow(oid_t id) { return reinterpret_cast<dbRecord*>(get(id)); }
    // Hints that the row of `id` will be read soon: the index entry first,
    // then (once that is in the cache) the row. Ids not in use are ignored.
    void prefetchEntry(oid_t id) const {
        if (id < currIndexSize) __builtin_prefetch(currIndex + id);
    }
    void prefetchRow(oid_t id) const {
        if (id >= currIndexSize) return;
        offs_t e = currIndex[id];
        if (!dbIsFreeEntry(e) && dbEntryKind(e) == dbRecordObject && e < mappedSize) __builtin_prefetch(baseAddr + e);
    }
    dbTable* getTable(oid_t id) { return reinterpret_cast<dbTable*>(get(id)); }
    // A writable copy of the object (copy on write, once per transaction).
    byte* getForUpdate(oid_t id);
    dbRecord* putRow(oid_t id) { return reinterpret_cast<dbRecord*>(getForUpdate(id)); }
    dbTable* putTable(oid_t id) { return reinterpret_cast<dbTable*>(getForUpdate(id)); }

    oid_t allocateId(int n = 1);
    void freeId(oid_t id, int n = 1);
    // Allocates size bytes; with an id, copies the object there and points
    // its working entry at the new place (keeping the kind bits).
    offs_t allocate(size_t size, oid_t id = 0);
    void deallocate(offs_t pos, size_t size);
    void extend(offs_t size);

    // Objects other than rows (index nodes, pages): a new id with kind bits.
    oid_t allocateObject(dbObjectKind kind);
    // A record-kind object of the given size that is not a table row.
    oid_t allocateRecordObject(size_t size);
    // Frees an object of any kind and its id (copy-on-write aware).
    void freeObject(oid_t id);

    dbRecord* allocateRow(oid_t tableId, oid_t id, size_t size);
    dbRecord* reallocateRow(oid_t id, size_t size);
    void freeRow(oid_t tableId, oid_t id);

    void beginWrite();

    enum dbLockType { dbSharedLock = 0, dbExclusiveLock = 1, dbCommitLock = 2 };
    bool beginTransaction(dbLockType mode);
    void endTransaction() { endTransaction(threadContext.get()); }
    void endTransaction(dbDatabaseThreadContext* ctx);

    dbDatabaseThreadContext* getThreadContext() { return threadContext.get(); }

    // Working-index access (REQUIRES: the calling thread holds a lock).
    offs_t getPos(oid_t id) const { return currIndex[id]; }
    void setPos(oid_t id, offs_t pos) { currIndex[id] = pos; }
    offs_t committedPos(oid_t id) const;
    oid_t getUsedIndexSize() const { return currIndexSize; }
    char* getBase() const { return baseAddr; }
    size_t getMappedSize() const { return mappedSize; }
    const dbHeader* getHeader() const { return header; }
    // Is `id` a live object of the current (working or committed) state?
    bool isValidId(oid_t id) const;

    // For tests and the administrator's tool.
    void flushMapping();  // msync of the whole mapping (and fsync)
    int64_t getAllocatedDelta() const { return allocatedDelta; }

    // ---- Tables and records: kept by the table descriptors' module ----
    bool loadSchema(bool changesAllowed);
    // One attempt at binding the tables: 1 bound, 0 failed; with `probe`
    // (a shared lock), -1 when a table or an index must be changed first.
    int bindSchema(bool changesAllowed, bool probe);
    void unbindTables();  // run by close()
    oid_t insertRecord(dbTableDescriptor* table, const void* record);
    void updateRecord(oid_t id, dbTableDescriptor* table, const void* record);
    void removeRecord(dbTableDescriptor* table, oid_t id);
    // Inverse-reference upkeep: `target` gains or loses `owner` in the
    // inverse field of `field`. REQUIRES: the exclusive lock.
    void insertInverseReference(dbFieldDescriptor* field, oid_t owner, oid_t target);
    void removeInverseReference(dbFieldDescriptor* field, oid_t owner, oid_t target);
    // The descriptor this database bound for `desc`: itself, or the clone
    // made of it for this database; null when not bound here.
    dbTableDescriptor* findTable(const dbTableDescriptor* desc) const;
    // Tells every cursor of the calling thread that `id` changed or went.
    void notifyCursors(oid_t id, bool removed);
    dbTableDescriptor* tables = nullptr;        // descriptors bound to this database
    oid_t updatedRecordId = 0;                  // record whose update is in progress
    std::vector<oid_t> removedRecords;          // chain of records being removed
    bool schemaChangesAllowed = true;

protected:
    friend class dbMonitorLink;

    void initializeFile();
    bool checkHeader(bool writable, std::string& problem);
    void recovery();
    void rebuildWorkingRoot();
    void restoreTablesConsistency();
    void refreshIndexPointers();
    void fixupCursors(const char* oldBase, size_t oldSize, char* newBase);
    void releaseLocks(dbDatabaseThreadContext* ctx) { endTransaction(ctx); }
    bool mapFile(size_t size, bool writable, bool privateCopy = false);
    void remapIfNeeded();
    void coverHoles(bool writableCopy);  // REQUIRES: a read-only or private mapping
    void setDirty();
    void markDirtyPage(oid_t id);
    bool isDirtyPage(size_t page) const;
    void clearDirtyPages();
    void makeBitmapWritable(offs_t pos, size_t size);
    byte* bitmapPageForUpdate(size_t pageNo);  // pageNo from 0
    offs_t allocateFromBitmap(size_t size, bool pageAligned);
    bool searchRange(size_t quanta, bool pageAligned, size_t fromPage, size_t fromByte, size_t toPage,
                     offs_t& found);
    offs_t growForAllocation(size_t size);
    void setBits(offs_t pos, size_t quanta);
    size_t lastBitmapPage() const;
    void freeOldCopy(offs_t entry);
    // The phases of a commit, in order (their contracts in database.cpp).
    void commitLocked(dbDatabaseThreadContext* ctx);
    bool growShadowIndex();
    void markCommitInProgress();
    void freeOldCopies(oid_t committedUsed);
    void flushWorkingState();
    void flipRoot(int w);
    void prepareNextWorkingRoot(bool grew);
    void publishCommit();
    bool holdsExclusiveLock() const;  // for the phases' asserts
    // The file could not grow (errno `err`): roll the transaction back and
    // report a full disk (code 14) or a file error (code 5).
    [[noreturn]] void growthFailed(const char* what, int err);
    // The commit point may be on disk but the commit failed: stop.
    [[noreturn]] void commitOutcomeUnknown();
    // Every operation after an uncertain commit: refused (code 15).
    [[noreturn]] void refuseWhenStopped();
    using Clock = std::chrono::steady_clock;
    // REQUIRES: inside the monitor. False when the lock timeout passed.
    bool waitFor(dbMonitorLink& mon, const std::function<bool()>& ready, const Clock::time_point& deadline);
    void recoverFromDeadWriter();

    dbAccessType accessType;
    size_t initSize;
    size_t extensionQuantum;
    size_t initIndexSize;
    int nThreads;

    std::string databaseName;
    std::string fileName;
    std::string mappingName;
    int lockTimeout = dbWaitForever;
    unsigned commitDelay = 0;

    int fd = -1;
    char* baseAddr = nullptr;
    size_t mappedSize = 0;
    int mappedVersion = 0;
    dbHeader* header = nullptr;
    offs_t* index[2] = {nullptr, nullptr};
    offs_t* currIndex = nullptr;      // the working index
    oid_t currIndexSize = 0;          // the working index's used count
    oid_t committedIndexSize = 0;     // the committed used count at transaction start
    bool modified = false;
    bool opened = false;
    bool recoverPrivately = false;
    bool refuseShared = false;
    bool refusedShared = false;
    bool openTimedOut = false;
    std::function<void()> lockWaitNotice;
    std::function<void(const dbException&)> stopHandler;
    bool stopped = false;
    bool stopReported = false;
    bool opening = false;  // inside open(): failures are open failures
    bool workingRootUnchecked = false;  // a clean file opened: the first writer copies the committed index
    dbOpenProblem openProblem_ = dbOpenFailed;
    int64_t allocatedDelta = 0;

    // allocation cursors: [0] small objects, [1] page-sized requests
    size_t currPBitmapPage = 0, currPBitmapOffs = 0;
    size_t currRBitmapPage = 0, currRBitmapOffs = 0;
    std::vector<int32_t> maxHoleCache;  // per bitmap page (from page 2)
    struct dbLocation {
        offs_t pos;
        size_t size;
    };
    std::vector<dbLocation> reservedLocations;

    std::unique_ptr<dbMonitorLink> monitor;
    dbThreadContext<dbDatabaseThreadContext> threadContext;
    dbDatabaseThreadContext* threadContextList = nullptr;
    dbMutex threadContextListMutex;
    dbMutex delayedCommitStartTimerMutex;
    dbMutex delayedCommitStopTimerMutex;
    dbMutex backupMutex;
};
