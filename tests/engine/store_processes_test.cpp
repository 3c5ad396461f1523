// Several processes on one database, one of them killed at a chosen step of
// the lock protocol or the commit, or at random: the others go on exactly
// from the last committed state, nobody waits for ever, and every
// transaction whose commit returned is in the file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "check.h"
#include "child_process.h"
#include "database.h"
#include "monitor.h"
#include "store_fixture.h"
#include "test_util.h"

namespace {

// Two writers' worth of tables: each writes its own log and counter.
struct Layout {
    oid_t log[2];
    oid_t counter[2];
};

Layout makeFile(const std::string& path) {
    Layout l{};
    dbDatabase db;
    EXPECT_TRUE(db.open("procs", path.c_str()));
    for (int w = 0; w < 2; w++) {
        l.log[w] = makeBareTable(db);
        oid_t counterTable = makeBareTable(db);
        l.counter[w] = addRow(db, counterTable, 0);
    }
    db.commit();
    db.close();  // clean: a read-only process may map it
    return l;
}

// Transaction n of writer w: row n in its log, the previous row marked, the
// counter set to n. A half-applied transaction shows in any of the three.
void writeOne(dbDatabase& db, const Layout& l, int w, uint32_t n) {
    oid_t last = (db.beginTransaction(dbDatabase::dbExclusiveLock), db.getTable(l.log[w])->lastRow);
    addRow(db, l.log[w], n, 24 + (n * 37) % 300);
    if (last) setRowValue(db, last, 1, 4);
    setRowValue(db, l.counter[w], n);
    db.commit();
}

// The number of writer w's transactions in the file, after checking that
// its log and counter agree row by row.
uint32_t committedOf(dbDatabase& db, const Layout& l, int w) {
    std::vector<oid_t> rows = rowsOf(db, l.log[w]);
    uint32_t count = rowValue(db, l.counter[w]);
    EXPECT_EQ(rows.size(), count) << "writer " << w;
    for (uint32_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rowValue(db, rows[i]), i + 1) << "writer " << w;
        EXPECT_EQ(rowValue(db, rows[i], 4), i + 1 < rows.size() ? 1u : 0u) << "writer " << w;
    }
    db.commit();
    return count;
}

const char* killAt = nullptr;
void killHere(const char* point) {
    if (killAt && strcmp(point, killAt) == 0) raise(SIGKILL);
}

// A writer process: `before` transactions that commit and are reported,
// then one more that dies at `point`.
int dyingWriter(const std::string& path, const Layout& l, const char* point, int before, int fd) {
    dbDatabase db;
    if (!db.open("procs", path.c_str())) return 3;
    for (int n = 1; n <= before; n++) {
        writeOne(db, l, 0, n);
        ChildProcess::report(fd, n);
    }
    killAt = point;
    dbFaultPointHook = killHere;
    writeOne(db, l, 0, before + 1);
    return 7;  // the point was never reached
}

TEST(StoreProcesses, WriterKilledAtEachStepLeavesOthersOnTheLastCommit) {
    struct Case {
        const char* point;
        bool committed;  // the killed transaction passed its commit point
    };
    const Case cases[] = {
        {"lock.writer", false},   {"commit.start", false},    {"commit.flushed", false},
        {"commit.flipped", true}, {"commit.prepared", true}, {"commit.monitor", true},
    };
    for (bool otherWrites : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.point) + (otherWrites ? " with a writer attached" : " with a reader attached"));
            std::string path = testPath("procs.mem");
            Layout l = makeFile(path);
            const uint32_t expected = c.committed ? 4 : 3;

            dbDatabase other(otherWrites ? dbDatabase::dbAllAccess : dbDatabase::dbReadOnly);
            ASSERT_TRUE(other.open("procs", path.c_str()));
            ChildProcess dying([&](int fd) { return dyingWriter(path, l, c.point, 3, fd); });
            int status = dying.wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

            // What the survivor sees at once: the last committed state.
            EXPECT_EQ(committedOf(other, l, 0), expected);
            if (otherWrites) {
                writeOne(other, l, 1, 1);
                writeOne(other, l, 1, 2);
                EXPECT_EQ(committedOf(other, l, 0), expected);
                EXPECT_EQ(committedOf(other, l, 1), 2u);
                EXPECT_EQ(checkDatabase(other), std::vector<std::string>{});
            } else {
                // A new writer opens at once beside the reader, recovers the
                // dead one's work away and commits.
                ChildProcess next([&](int fd) {
                    dbDatabase db;
                    if (!db.open("procs", path.c_str())) return 3;
                    writeOne(db, l, 1, 1);
                    ChildProcess::report(fd, 1);
                    return 0;
                });
                uint32_t v = 0;
                ASSERT_TRUE(next.next(v)) << "the new writer did not open and commit";
                EXPECT_EQ(next.wait(), 0);
                EXPECT_EQ(committedOf(other, l, 0), expected);
                EXPECT_EQ(committedOf(other, l, 1), 1u);
            }
            other.close();

            dbDatabase after;
            ASSERT_TRUE(after.open("procs", path.c_str()));
            EXPECT_EQ(checkDatabase(after), std::vector<std::string>{});
            EXPECT_EQ(committedOf(after, l, 0), expected);
            EXPECT_EQ(committedOf(after, l, 1), otherWrites ? 2u : 1u);
            after.close();
            removeDatabaseFile(path);
        }
    }
}

// A copy killed while it waits for the lock leaves nothing behind: the
// holder's next commits and later openers never wait for it.
TEST(StoreProcesses, KilledWaitersNeverFreezeTheHolder) {
    std::string path = testPath("waiters.mem");
    Layout l = makeFile(path);
    dbDatabase db;
    ASSERT_TRUE(db.open("procs", path.c_str()));
    alarm(120);  // a freeze fails the test instead of hanging it
    for (uint32_t round = 1; round <= 25; round++) {
        db.beginTransaction(dbDatabase::dbExclusiveLock);  // holds the lock
        ChildProcess waiter([&](int fd) {
            dbDatabase other;
            other.setLockWaitNotice([fd] { ChildProcess::report(fd, 1); });
            other.open("procs", path.c_str());
            return 0;
        });
        uint32_t v = 0;
        ASSERT_TRUE(waiter.next(v)) << "round " << round << ": the second copy never waited";
        waiter.kill();
        writeOne(db, l, 0, round);  // commits, waking whoever waits
    }
    ChildProcess last([&](int fd) {
        dbDatabase other;
        if (!other.open("procs", path.c_str())) return 3;
        writeOne(other, l, 1, 1);
        ChildProcess::report(fd, 1);
        return 0;
    });
    uint32_t v = 0;
    EXPECT_TRUE(last.next(v));
    EXPECT_EQ(last.wait(), 0);
    alarm(0);
    EXPECT_EQ(committedOf(db, l, 0), 25u);
    EXPECT_EQ(committedOf(db, l, 1), 1u);
    db.close();
    removeDatabaseFile(path);
}

// The program's second copy is refused before it could wait, even while the
// first holds a transaction open; a tool with a lock timeout says it waits
// and gives up instead of taking a live process's lock.
TEST(StoreProcesses, SecondCopyRefusedAtOnceAndTimedWaitGivesUp) {
    std::string path = testPath("second.mem");
    Layout l = makeFile(path);
    dbDatabase db;
    ASSERT_TRUE(db.open("procs", path.c_str()));
    addRow(db, l.log[0], 1);  // a transaction left open
    enum { Refused = 10, TimedOut = 11, Opened = 12, Other = 13 };
    ChildProcess second([&](int) {
        dbDatabase other;
        other.setRefuseShared(true);
        if (other.open("procs", path.c_str())) return int(Opened);
        return other.inUseElsewhere() ? int(Refused) : int(Other);
    });
    int status = second.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Refused);

    ChildProcess tool([&](int fd) {
        dbDatabase other(dbDatabase::dbReadOnly);
        other.setRecoverPrivately(true);
        other.setLockWaitNotice([fd] { ChildProcess::report(fd, 1); });
        if (other.open("procs", path.c_str(), 200)) return int(Opened);
        return other.lockTimedOut() ? int(TimedOut) : int(Other);
    });
    uint32_t v = 0;
    EXPECT_TRUE(tool.next(v)) << "the tool did not say it waits";
    status = tool.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), TimedOut);

    // The holder was never disturbed.
    db.commit();
    EXPECT_EQ(rowsOf(db, l.log[0]).size(), 1u);
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    db.close();
    removeDatabaseFile(path);
}

// Users come and go in any order: a newcomer takes the lowest slot no live
// user holds, knows whether it is alone, and is refused when all are held.
// (The kernel names held locks by age, not by place: a newcomer asking
// which slots are held must not step over a young lock on a low slot.)
TEST(StoreProcesses, MonitorSlotsFollowTheUsersThatComeAndGo) {
    const std::string path = testPath("slots.mem");
    std::map<int, std::unique_ptr<dbMonitorLink>> users;  // by slot
    std::mt19937 rng(20261214);
    for (int step = 0; step < 600; step++) {
        const bool full = users.size() == size_t(dbMaxMonitorSlots);
        // Fill up for a while, then drain, then at random.
        const int phase = step / 150;
        const bool join = full ? false : phase == 0 ? true : phase == 1 ? rng() % 4 == 0 : rng() % 2 == 0;
        if (join) {
            int lowest = 0;
            while (users.count(lowest)) lowest++;
            auto link = std::make_unique<dbMonitorLink>();
            bool first = false;
            std::string error;
            ASSERT_TRUE(link->open("slots", path, first, error)) << "step " << step << ": " << error;
            link->releaseInit();
            ASSERT_EQ(link->slotNo(), lowest) << "step " << step;
            EXPECT_EQ(first, users.empty()) << "step " << step;
            users[lowest] = std::move(link);
        } else if (!users.empty()) {
            auto it = std::next(users.begin(), rng() % users.size());
            users.erase(it);
        }
        if (!users.empty() && step % 25 == 0) {
            dbMonitorLink& any = *users.begin()->second;
            any.enter();
            EXPECT_EQ(any.liveUsers(), int(users.size())) << "step " << step;
            any.leave();
        }
        if (users.size() == size_t(dbMaxMonitorSlots)) {
            dbMonitorLink extra;
            bool first = false;
            std::string error;
            EXPECT_FALSE(extra.open("slots", path, first, error)) << "a 65th user was let in";
        }
    }
}

// Two writers, one killed at a random moment while the other goes on, then
// the other killed too: every transaction whose commit returned survives.
// BRAKMOOR_TWO_WRITER_KILLS raises the number of trials for a long run.
int endlessWriter(const std::string& path, const Layout& l, int w, int fd) {
    dbDatabase db;
    if (!db.open("procs", path.c_str())) return 3;
    db.beginTransaction(dbDatabase::dbSharedLock);
    uint32_t n = rowValue(db, l.counter[w]);
    db.commit();
    for (;;) {
        writeOne(db, l, w, ++n);
        ChildProcess::report(fd, n);
    }
}

TEST(StoreProcesses, TwoWritersOneKilledAtRandom) {
    std::string path = testPath("two.mem");
    Layout l = makeFile(path);
    const char* env = getenv("BRAKMOOR_TWO_WRITER_KILLS");
    const int trials = env ? atoi(env) : 30;
    std::mt19937 rng(20261212);
    uint32_t known[2] = {0, 0};
    int failures = 0;
    for (int t = 0; t < trials && failures == 0; t++) {
        SCOPED_TRACE("trial " + std::to_string(t));
        ChildProcess a([&](int fd) { return endlessWriter(path, l, 0, fd); });
        ChildProcess b([&](int fd) { return endlessWriter(path, l, 1, fd); });
        uint32_t v = 0, reported[2] = {known[0], known[1]};
        // Both under way, then a dies at a random moment.
        ASSERT_TRUE(a.next(v));
        reported[0] = v;
        ASSERT_TRUE(b.next(v));
        reported[1] = v;
        usleep(rng() % 20000);
        a.kill();
        while (a.next(v, 0)) reported[0] = v;
        // b must go on committing after a's death, then dies too.
        for (int k = 0; k < 5; k++) {
            ASSERT_TRUE(b.next(v)) << "the surviving writer stopped";
            reported[1] = v;
        }
        usleep(rng() % 5000);
        b.kill();
        while (b.next(v, 0)) reported[1] = v;

        dbDatabase db;
        ASSERT_TRUE(db.open("procs", path.c_str()));
        std::vector<std::string> faults = checkDatabase(db);
        EXPECT_EQ(faults, std::vector<std::string>{});
        for (int w = 0; w < 2; w++) {
            uint32_t count = committedOf(db, l, w);
            // The transaction in flight may or may not have reached its commit point.
            EXPECT_GE(count, reported[w]) << "writer " << w << " lost committed transactions";
            EXPECT_LE(count, reported[w] + 1) << "writer " << w;
            known[w] = count;
        }
        db.close();
        if (::testing::Test::HasFailure()) failures++;
    }
    printf("%d two-writer trials, %u + %u transactions committed\n", trials, known[0], known[1]);
    removeDatabaseFile(path);
}

}  // namespace
