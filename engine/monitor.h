// The shared monitor: a small named shared-memory block in which every
// process that has a database open keeps the lock counters, the current
// mapping version and the map of index pages changed by the transaction in
// progress.
//
// Liveness comes from the kernel, not from counters. Each process holds a
// read lock (an open-file-description lock) on its own slot byte of the
// shared object; the kernel drops it when the process dies, however it
// dies. A process that finds no other slot locked is alone and initialises
// the monitor afresh instead of trusting what a dead process left behind.
//
// Each slot records what its process holds and waits for. The counters of
// the lock protocol are the sums over the live slots: whenever a dead
// process is found (its slot unlocked, or the critical section handed over
// by the kernel as "owner died") the counters are recounted from the
// slots of the living, so a process killed at any instant, even half way
// through changing the counters, leaves nothing behind. A dead process that
// held the exclusive lock leaves `needRecovery` set: its working state is
// garbage, and the next writer rebuilds it from the committed state before
// it changes anything.
//
// Every wait between processes is one the kernel cleans up: the critical
// section is a robust process-shared mutex, and waiters sleep on a futex
// over a change counter (bumped by every change of the counters) for at
// most a short slice, after which they look for dead holders. A waiter
// killed while sleeping leaves no state anywhere.
//
// REQUIRES: used by dbDatabase only; every field of dbMonitor and of the
// slots is changed only inside the critical section (enter/leave).
#pragma once

#include <pthread.h>

#include <bitset>
#include <cstdint>
#include <string>

// The lock counters and the map of index pages changed by the transaction
// in progress, at the start of the shared object. Its size is fixed
// (524,360 bytes, checked below): every process with the file open maps
// the same block, whichever build of the program it runs, so all must
// agree where each field lies. The page map has one bit for every index
// page of the largest index a 32-bit id can address.
struct dbMonitor {
    int32_t csCounter;
    int32_t mcsCounter;
    int32_t nReaders;
    int32_t nWriters;
    int32_t nWaitReaders;
    int32_t nWaitWriters;
    int32_t waitForUpgrade;
    int32_t forceCommitCount;
    int32_t backupInProgress;
    int32_t uncommittedChanges;
    int32_t curr;
    int32_t commitInProgress;
    int32_t modCount;
    uint32_t lastDeadlockRecovery;
    int32_t mappingVersion;
    int32_t users;
    int32_t ownerThread;
    int32_t delayedCommitContext;
    uint32_t dirtyPageMap[524288 / 4];
};
static_assert(sizeof(dbMonitor) == 524360);

constexpr int dbMaxMonitorSlots = 64;

// What one attached process holds and waits for.
struct dbMonitorSlot {
    int32_t pid;
    int32_t readers;
    int32_t writer;
    int32_t waitReaders;
    int32_t waitWriters;
    int32_t waitUpgrade;
};

struct dbMonitorShared {
    dbMonitor m;
    uint32_t magic;
    int32_t needRecovery;  // a writer died holding the exclusive lock
    int32_t ownerSlot;     // slot of the exclusive-lock holder, -1 if none
    uint32_t changeSeq;    // futex word: bumped whenever a waiter may proceed
    uint32_t dirtyWords;   // words of m.dirtyPageMap below which any bit is set
    pthread_mutex_t cs;
    dbMonitorSlot slots[dbMaxMonitorSlots];
};

class dbMonitorLink {
public:
    dbMonitorLink() = default;
    ~dbMonitorLink();
    dbMonitorLink(const dbMonitorLink&) = delete;
    dbMonitorLink& operator=(const dbMonitorLink&) = delete;

    // Opens (creating if needed) the monitor of the database file at
    // `absolutePath` and takes the initialisation lock. `first` tells whether
    // this process is alone and has initialised the monitor; it must then
    // call releaseInit() once the file is ready. On failure `error` holds
    // the message of the step that failed.
    bool open(const std::string& databaseName, const std::string& absolutePath, bool& first, std::string& error);
    void releaseInit();
    // Gives up the slot; unlinks the shared object when no one else is left.
    void close();

    dbMonitor* operator->() const { return &shared_->m; }
    dbMonitorShared* shared() const { return shared_; }
    dbMonitorSlot& mySlot() const { return shared_->slots[slot_]; }
    int slotNo() const { return slot_; }

    // The critical section. A holder that died inside it is reaped on entry.
    void enter();
    void leave();
    // REQUIRES: inside the critical section. Leaves it, sleeps until the
    // counters change or `sliceMillis` pass, enters again and reaps dead
    // processes.
    void wait(int sliceMillis = 100);
    // REQUIRES: inside. Wakes every waiter to look at the counters again.
    void notifyAll();
    // REQUIRES: inside the critical section. Takes dead processes out of
    // the slots and recounts; returns true if one held the exclusive lock
    // (`needRecovery` is then set for the next writer).
    bool reapDead();
    // Live processes attached to this monitor (REQUIRES: inside).
    int liveUsers();

    static std::string sharedName(const std::string& databaseName, const std::string& absolutePath);

private:
    bool slotAlive(int slot) const;
    std::bitset<dbMaxMonitorSlots> liveSlots() const;
    bool lockByte(int byteNo, short type, bool wait);
    void unlockByte(int byteNo);
    bool reapSlot(int slot);
    void recount();

    int fd_ = -1;
    dbMonitorShared* shared_ = nullptr;
    int slot_ = -1;
    bool initLocked_ = false;
    std::string name_;
};
