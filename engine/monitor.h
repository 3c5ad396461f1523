// The shared monitor: a small named shared-memory block in which every
// process that has a database open keeps the lock counters, the current
// mapping version and the map of index pages changed by the transaction in
// progress.
//
// Liveness comes from the kernel, not from counters. Each process holds a
// read lock (an open-file-description lock) on its own slot byte of the
// shared object; the kernel drops it when the process dies, however it
// dies. A process that finds no other slot locked is alone and initialises
// the monitor afresh instead of trusting what a dead process left behind;
// a waiter that finds the holder of a lock dead takes the lock over (and
// recovers the file when the dead process was the writer).
//
// The critical section is a robust process-shared mutex, and the waits of
// the lock protocol are a process-shared condition variable: a waiter
// rechecks the counters whenever they change, and at least every 100 ms
// looks for dead holders.
//
// REQUIRES: used by dbDatabase only; every field of dbMonitor is changed
// only inside the critical section (enter/leave).
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

// The documented monitor block (524,360 bytes).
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

// What one attached process holds and waits for, so that a dead process's
// share can be taken back out of the counters.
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
    pthread_mutex_t cs;
    pthread_cond_t changed;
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

    // The critical section. enter() returns true when it found the previous
    // holder dead (the counters were then cleaned of dead processes).
    void enter();
    void leave();
    // REQUIRES: inside the critical section. Waits until notified or until
    // `sliceMillis` pass; returns after cleaning up dead processes.
    void wait(int sliceMillis = 100);
    void notifyAll();
    // REQUIRES: inside the critical section. Takes the shares of dead
    // processes out of the counters; returns true if one held the
    // exclusive lock (the caller must then recover the file).
    bool reapDead();
    // Live processes attached to this monitor (REQUIRES: inside).
    int liveUsers();

    static std::string sharedName(const std::string& databaseName, const std::string& absolutePath);

private:
    bool slotAlive(int slot) const;
    bool lockByte(int byteNo, short type, bool wait);
    void unlockByte(int byteNo);

    int fd_ = -1;
    dbMonitorShared* shared_ = nullptr;
    int slot_ = -1;
    bool initLocked_ = false;
    std::string name_;
};
