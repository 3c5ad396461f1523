#include "monitor.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x4d4f4e32;  // "MON2": slots, futex waits
constexpr int kInitByte = 0;
constexpr int kFirstSlotByte = 1;

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Asks the kernel for a lock another open file description holds on the
// bytes [start, start + len) of `fd`; `fl` receives the answer, F_UNLCK in
// its type when there is none. False when the kernel cannot tell.
bool askHeldLock(int fd, off_t start, off_t len, struct flock& fl) {
    fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fcntl(fd, F_OFD_GETLK, &fl) == 0;
}

}  // namespace

std::string dbMonitorLink::sharedName(const std::string& databaseName, const std::string& absolutePath) {
    // Names are unique per database file: two installations in two folders
    // never share a monitor.
    std::string safe;
    for (char c : databaseName) safe += (isalnum(static_cast<unsigned char>(c)) ? c : '_');
    if (safe.size() > 64) safe.resize(64);
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(absolutePath)));
    return "/brakmoor." + safe + "." + hash + ".dm";
}

dbMonitorLink::~dbMonitorLink() { close(); }

bool dbMonitorLink::lockByte(int byteNo, short type, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byteNo;
    fl.l_len = 1;
    while (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void dbMonitorLink::unlockByte(int byteNo) { lockByte(byteNo, F_UNLCK, false); }

bool dbMonitorLink::slotAlive(int slot) const {
    if (slot == slot_) return true;
    struct flock fl;
    if (!askHeldLock(fd_, kFirstSlotByte + slot, 1, fl)) return true;  // cannot tell: assume alive
    return fl.l_type != F_UNLCK;
}

// A few queries rather than one per slot: the kernel names one held lock
// in a range, not necessarily the lowest (it lists locks by age), so the
// range is split around each lock found and both sides asked again, two
// queries per live user and one more.
std::bitset<dbMaxMonitorSlots> dbMonitorLink::liveSlots() const {
    std::bitset<dbMaxMonitorSlots> alive;
    std::vector<std::pair<off_t, off_t>> ranges{{kFirstSlotByte, kFirstSlotByte + dbMaxMonitorSlots}};
    while (!ranges.empty()) {
        const auto [from, end] = ranges.back();
        ranges.pop_back();
        if (from >= end) continue;
        struct flock fl;
        if (!askHeldLock(fd_, from, end - from, fl)) {
            // cannot tell: assume these alive
            for (off_t b = from; b < end; b++) alive.set(b - kFirstSlotByte);
            continue;
        }
        if (fl.l_type == F_UNLCK) continue;
        // The lock found may cover more than one slot's byte (l_len 0: to the end).
        const off_t first = std::max(from, fl.l_start);
        const off_t last = std::max(first + 1, fl.l_len == 0 ? end : std::min(end, fl.l_start + fl.l_len));
        for (off_t b = first; b < last && b < end; b++) alive.set(b - kFirstSlotByte);
        ranges.push_back({from, first});
        ranges.push_back({last, end});
    }
    if (slot_ >= 0) alive.set(slot_);
    return alive;
}

bool dbMonitorLink::open(const std::string& databaseName, const std::string& absolutePath, bool& first,
                         std::string& error) {
    name_ = sharedName(databaseName, absolutePath);
    for (int attempt = 0; attempt < 100; attempt++) {
        fd_ = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error = "Failed to start database initialization";
            return false;
        }
        if (!lockByte(kInitByte, F_WRLCK, true)) {
            error = "Failed to start database initialization";
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        // The last user may have unlinked the object between our open and
        // our lock: then start again on the current one.
        struct stat mine {}, current {};
        std::string path = "/dev/shm" + name_;
        if (fstat(fd_, &mine) == 0 && stat(path.c_str(), &current) == 0 && mine.st_ino == current.st_ino) break;
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        error = "Failed to start database initialization";
        return false;
    }
    initLocked_ = true;

    slot_ = -1;
    const std::bitset<dbMaxMonitorSlots> alive = liveSlots();
    bool alone = alive.none();
    int freeSlot = -1;
    for (int s = 0; s < dbMaxMonitorSlots && freeSlot < 0; s++)
        if (!alive[s]) freeSlot = s;
    if (freeSlot < 0 || !lockByte(kFirstSlotByte + freeSlot, F_RDLCK, false)) {
        error = "Failed to open database monitor";
        releaseInit();
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    slot_ = freeSlot;

    struct stat st {};
    fstat(fd_, &st);
    if (alone || st.st_size != static_cast<off_t>(sizeof(dbMonitorShared))) {
        if (!alone) {
            // Someone is attached, yet the block is not ours to trust.
            error = "Failed to open database monitor";
            close();
            return false;
        }
        // Emptied and grown again rather than cleared byte by byte: the
        // kernel then hands out zero pages as they are first touched, and
        // an open touches only the few it uses (the dirty page map alone
        // is half a megabyte).
        if (ftruncate(fd_, 0) != 0 || ftruncate(fd_, sizeof(dbMonitorShared)) != 0) {
            error = "Failed to open database monitor";
            close();
            return false;
        }
    }
    void* p = mmap(nullptr, sizeof(dbMonitorShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        error = "Failed to open database monitor";
        close();
        return false;
    }
    shared_ = static_cast<dbMonitorShared*>(p);
    if (alone) {
        // Whatever a dead process left here is gone with the truncation
        // above: the block reads as zeros.
        pthread_mutexattr_t ma;
        pthread_mutexattr_init(&ma);
        pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_ERRORCHECK);
        pthread_mutex_init(&shared_->cs, &ma);
        pthread_mutexattr_destroy(&ma);
        shared_->m.csCounter = 1;
        shared_->m.modCount = 1;
        shared_->m.mappingVersion = 1;
        shared_->ownerSlot = -1;
        shared_->magic = kMagic;
    } else if (shared_->magic != kMagic) {
        error = "Failed to open database monitor";
        close();
        return false;
    }
    first = alone;
    enter();
    // The slot may still hold what a dead process held: take that out of
    // the counters before the slot becomes ours.
    reapSlot(slot_);
    reapDead();
    dbMonitorSlot& me = shared_->slots[slot_];
    memset(&me, 0, sizeof me);
    me.pid = getpid();
    leave();
    if (!alone) releaseInit();
    return true;
}

void dbMonitorLink::releaseInit() {
    if (initLocked_) {
        unlockByte(kInitByte);
        initLocked_ = false;
    }
}

void dbMonitorLink::close() {
    if (fd_ < 0) return;
    if (!initLocked_) initLocked_ = lockByte(kInitByte, F_WRLCK, true);
    if (shared_) {
        enter();
        memset(&shared_->slots[slot_], 0, sizeof(dbMonitorSlot));
        leave();
        munmap(shared_, sizeof(dbMonitorShared));
        shared_ = nullptr;
    }
    std::bitset<dbMaxMonitorSlots> others = liveSlots();
    if (slot_ >= 0) others.reset(slot_);
    const bool someoneElse = others.any();
    // Holding the initialisation lock, nobody can be attaching right now.
    if (!someoneElse) shm_unlink(name_.c_str());
    if (slot_ >= 0) unlockByte(kFirstSlotByte + slot_);
    slot_ = -1;
    releaseInit();
    ::close(fd_);
    fd_ = -1;
}

void dbMonitorLink::enter() {
    int rc = pthread_mutex_lock(&shared_->cs);
    if (rc == EOWNERDEAD) {
        // The previous holder died inside the critical section, perhaps half
        // way through changing the counters: the recount replaces them.
        pthread_mutex_consistent(&shared_->cs);
        reapDead();
        recount();
    }
}

void dbMonitorLink::leave() { pthread_mutex_unlock(&shared_->cs); }

void dbMonitorLink::notifyAll() {
    __atomic_add_fetch(&shared_->changeSeq, 1, __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &shared_->changeSeq, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void dbMonitorLink::wait(int sliceMillis) {
    // Read the counter inside the critical section: a change made after we
    // leave it bumps the counter, and the futex then returns at once.
    uint32_t seen = __atomic_load_n(&shared_->changeSeq, __ATOMIC_SEQ_CST);
    leave();
    struct timespec ts;
    ts.tv_sec = sliceMillis / 1000;
    ts.tv_nsec = static_cast<long>(sliceMillis % 1000) * 1000000L;
    syscall(SYS_futex, &shared_->changeSeq, FUTEX_WAIT, seen, &ts, nullptr, 0);
    enter();
    reapDead();
}

// REQUIRES: inside. Clears one slot whose process is gone; true if that
// process held the exclusive lock.
bool dbMonitorLink::reapSlot(int s) {
    dbMonitorSlot& sl = shared_->slots[s];
    if (sl.pid == 0) return false;
    bool writer = sl.writer != 0 || shared_->ownerSlot == s;
    if (writer) shared_->needRecovery = 1;
    memset(&sl, 0, sizeof sl);
    recount();
    return writer;
}

bool dbMonitorLink::reapDead() {
    bool writerDied = false;
    for (int s = 0; s < dbMaxMonitorSlots; s++) {
        if (s == slot_ || shared_->slots[s].pid == 0 || slotAlive(s)) continue;
        writerDied |= reapSlot(s);
    }
    return writerDied;
}

// REQUIRES: inside. The counters are the sums over the slots, which only
// live processes hold; whatever a dead process left half-changed in the
// counters is replaced.
void dbMonitorLink::recount() {
    dbMonitor& m = shared_->m;
    int readers = 0, writers = 0, waitReaders = 0, waitWriters = 0, upgrade = 0, owner = -1;
    for (int s = 0; s < dbMaxMonitorSlots; s++) {
        const dbMonitorSlot& sl = shared_->slots[s];
        if (sl.pid == 0) continue;
        readers += sl.readers;
        waitReaders += sl.waitReaders;
        waitWriters += sl.waitWriters;
        upgrade |= sl.waitUpgrade;
        if (sl.writer) {
            writers += 1;
            owner = s;
        }
    }
    m.nReaders = readers;
    m.nWriters = writers;
    m.nWaitReaders = waitReaders;
    m.nWaitWriters = waitWriters;
    m.waitForUpgrade = upgrade;
    if (writers == 0) {
        m.ownerThread = 0;
        m.commitInProgress = 0;
        shared_->ownerSlot = -1;
    } else {
        shared_->ownerSlot = owner;
    }
    notifyAll();
}

int dbMonitorLink::liveUsers() {
    int n = 0;
    for (int s = 0; s < dbMaxMonitorSlots; s++)
        if (shared_->slots[s].pid != 0 && slotAlive(s)) n++;
    return n;
}
