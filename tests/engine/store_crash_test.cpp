// A writer killed at random moments, even inside a commit, and a second
// process that dies while it holds the database: after each, the file
// opens, every committed transaction is there and nothing else, the file
// is consistent, and nobody is locked out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "check.h"
#include "child_process.h"
#include "database.h"
#include "store_fixture.h"
#include "test_util.h"

namespace {

// Row i of the log table holds i at offset 0 and, once transaction i + 1
// has run, a confirmation mark at offset 4. The counter row holds the
// number of the last transaction. Transaction i changes all three, so a
// half-applied one shows.
void writerChild(const std::string& path, int reportFd) {
    dbDatabase db;
    if (!db.open("crash", path.c_str())) _exit(3);
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t meta = dbMetaTableId;
    oid_t log = db.getTable(meta)->firstRow;
    oid_t counterTable = db.getRow(log)->next;
    oid_t counter = db.getTable(counterTable)->firstRow;
    uint32_t n = rowValue(db, counter);
    oid_t last = db.getTable(log)->lastRow;
    for (;;) {
        n++;
        oid_t id = addRow(db, log, n, 24 + (n * 37) % 400);
        if (last) setRowValue(db, last, 1, 4);
        setRowValue(db, counter, n);
        if (n % 7 == 0) {
            // churn: a big object made and dropped in the same transaction
            oid_t tmp = db.allocateRecordObject(20000);
            db.freeObject(tmp);
        }
        db.commit();
        last = id;
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST(StoreCrash, KilledWriterLosesNothingCommitted) {
    std::string path = testPath("crash.mem");
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("crash", path.c_str()));
        oid_t log = makeBareTable(db);
        oid_t counterTable = makeBareTable(db);
        addRow(db, counterTable, 0);
        db.commit();
        ASSERT_EQ(db.getTable(dbMetaTableId)->firstRow, log);
        db.close();
    }
    std::mt19937 rng(12345);
    // BRAKMOOR_CRASH_KILLS raises the number of trials for a long run.
    const char* env = getenv("BRAKMOOR_CRASH_KILLS");
    int wanted = env ? atoi(env) : 60;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(env ? 3600 : 120);
    int kills = 0;
    uint32_t reported = 0;
    while (kills < wanted && std::chrono::steady_clock::now() < deadline) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writerChild(path, fds[1]);
        }
        close(fds[1]);
        // Let it run a little, then kill it without warning.
        usleep(2000 + rng() % 60000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        uint32_t n;
        while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        kills++;

        dbDatabase db;
        ASSERT_TRUE(db.open("crash", path.c_str())) << "after kill " << kills;
        ASSERT_EQ(checkDatabase(db), std::vector<std::string>{}) << "after kill " << kills;
        db.beginTransaction(dbDatabase::dbSharedLock);
        oid_t log = db.getTable(dbMetaTableId)->firstRow;
        oid_t counterTable = db.getRow(log)->next;
        uint32_t count = rowValue(db, db.getTable(counterTable)->firstRow);
        // The transaction in flight may or may not have reached its commit point.
        ASSERT_GE(count, reported);
        ASSERT_LE(count, reported + 1);
        std::vector<oid_t> rows = rowsOf(db, log);
        ASSERT_EQ(rows.size(), count);
        for (uint32_t i = 0; i < count; i++) {
            ASSERT_EQ(rowValue(db, rows[i]), i + 1);
            ASSERT_EQ(rowValue(db, rows[i], 4), i + 1 < count ? 1u : 0u);
        }
        reported = count;
        db.commit();
        db.close();
    }
    EXPECT_GE(kills, std::min(wanted, 50));
    EXPECT_GT(reported, 0u);
    printf("%d kills, %u transactions committed\n", kills, reported);
}

// ---- Writers killed while the object index grows --------------------------

// The smallest object index a file can have (9,216 entries), so that a
// transaction of a few hundred rows crosses its capacity.
dbDatabase smallIndexDatabase() { return dbDatabase(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 0); }

constexpr uint32_t kGrowRows = 300;  // rows a growing transaction adds

struct NearlyFull {
    std::string bytes;  // the whole file, cleanly closed
    uint32_t rows = 0;  // rows in the log table, valued 1..rows
};

// A log table and a counter row as in the test above, filled until the
// index has room for fewer ids than one growing transaction takes.
NearlyFull makeNearlyFullFile() {
    NearlyFull f;
    std::string path = testPath("nearly-full.mem");
    dbDatabase db = smallIndexDatabase();
    EXPECT_TRUE(db.open("grow", path.c_str()));
    oid_t log = makeBareTable(db);
    oid_t counterTable = makeBareTable(db);
    oid_t counter = addRow(db, counterTable, 0);
    const dbHeader* h = db.getHeader();
    size_t capacity = h->root[1 - h->curr].indexSize;
    while (db.getUsedIndexSize() + kGrowRows / 4 < capacity) addRow(db, log, ++f.rows, 24 + (f.rows * 37) % 200);
    setRowValue(db, counter, f.rows);
    db.commit();
    EXPECT_EQ(db.getHeader()->root[db.getHeader()->curr].indexSize, capacity);
    db.close();
    std::ifstream in(path, std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), {});
    removeDatabaseFile(path);
    return f;
}

// Kills its own process at the `killAtHit`-th fault point (0: never).
int gKillAtHit = 0, gHits = 0;
void countOrKill(const char*) {
    if (++gHits == gKillAtHit) kill(getpid(), SIGKILL);
}

enum : uint32_t { kBegun = 1, kCommitted = 2 };

// One transaction that crosses the index's capacity: kGrowRows new rows,
// the counter, and a mark on the first row (a committed object changed by
// copy on write). Reports kBegun before its first change, kCommitted after
// the commit, then the number of fault points it passed and the
// microseconds it took.
int growingTransaction(const std::string& path, int killAtHit, int fd) {
    dbDatabase db = smallIndexDatabase();
    if (!db.open("grow", path.c_str())) return 3;
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t log = db.getTable(dbMetaTableId)->firstRow;
    oid_t counter = db.getTable(db.getRow(log)->next)->firstRow;
    oid_t first = db.getTable(log)->firstRow;
    uint32_t n = rowValue(db, counter);
    gKillAtHit = killAtHit;
    dbFaultPointHook = countOrKill;
    auto t0 = std::chrono::steady_clock::now();
    ChildProcess::report(fd, kBegun);
    for (uint32_t i = 0; i < kGrowRows; i++) addRow(db, log, ++n, 24 + (n * 37) % 200);
    setRowValue(db, counter, n);
    setRowValue(db, first, 1, 4);
    db.commit();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    ChildProcess::report(fd, kCommitted);
    ChildProcess::report(fd, static_cast<uint32_t>(gHits));
    ChildProcess::report(fd, static_cast<uint32_t>(us));
    pause();
    return 0;
}

// The file holds `base` rows, or `base + kGrowRows` when the growing
// transaction committed: rows valued 1.. in order, the counter agreeing,
// the first row marked only in the second case. Returns the row count.
uint32_t expectOneOfTwoStates(dbDatabase& db, uint32_t base, const std::string& where) {
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t log = db.getTable(dbMetaTableId)->firstRow;
    uint32_t count = rowValue(db, db.getTable(db.getRow(log)->next)->firstRow);
    EXPECT_TRUE(count == base || count == base + kGrowRows) << where << ": counter " << count;
    std::vector<oid_t> rows = rowsOf(db, log);
    EXPECT_EQ(rows.size(), count) << where;
    for (uint32_t i = 0; i < rows.size(); i++)
        if (rowValue(db, rows[i]) != i + 1) {
            ADD_FAILURE() << where << ": row " << i << " holds " << rowValue(db, rows[i]);
            break;
        }
    if (!rows.empty()) EXPECT_EQ(rowValue(db, rows[0], 4), count > base ? 1u : 0u) << where;
    return count;
}

// A writer killed anywhere inside the transaction that grows the object
// index: at each step the store marks (the growth itself, each step of the
// commit, half way through setting the new working root) and at random
// moments. Every reopen must succeed with exactly the committed content,
// pass the check, and take the next growing transaction soundly.
TEST(StoreCrash, KilledWhileTheObjectIndexGrows) {
    const NearlyFull base = makeNearlyFullFile();
    ASSERT_GT(base.rows, 800u);
    const std::string path = testPath("grow.mem");
    auto freshCopy = [&] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << base.bytes;
    };

    // One transaction run whole: how many fault points it passes and how
    // long it takes, so that kills can be spread over it.
    freshCopy();
    uint32_t hits = 0, micros = 0;
    {
        ChildProcess child([&](int fd) { return growingTransaction(path, 0, fd); });
        uint32_t v = 0;
        ASSERT_TRUE(child.next(v) && v == kBegun);
        ASSERT_TRUE(child.next(v) && v == kCommitted);
        ASSERT_TRUE(child.next(hits) && child.next(micros));
        child.kill();
    }
    ASSERT_GE(hits, 7u);  // the growth, its two marks and the commit's steps

    // BRAKMOOR_GROWTH_KILLS raises the number of kills for a long run.
    const char* env = getenv("BRAKMOOR_GROWTH_KILLS");
    const int wanted = env ? atoi(env) : 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(env ? 3600 : 150);
    std::mt19937 rng(20261213);
    int inside = 0, atMark = 0, trials = 0, committed = 0;
    while (inside < wanted && std::chrono::steady_clock::now() < deadline) {
        trials++;
        const std::string where = "trial " + std::to_string(trials);
        freshCopy();
        // Every third trial dies at a mark, the others at a random moment.
        const bool byMark = trials % 3 == 0;
        const int killAtHit = byMark ? 1 + static_cast<int>(rng() % hits) : 0;
        ChildProcess child([&](int fd) { return growingTransaction(path, killAtHit, fd); });
        uint32_t v = 0;
        ASSERT_TRUE(child.next(v) && v == kBegun) << where;
        if (!byMark) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % (micros + micros / 4 + 1)));
            kill(child.pid(), SIGKILL);
        }
        // What the child said before it died: a commit it reported is
        // certainly there.
        bool reported = false;
        while (child.next(v, byMark ? 20000 : 0))
            if (v == kCommitted) reported = true;
        int status = child.wait();
        ASSERT_NE(status, -1) << where << ": the writer did not die";
        ASSERT_TRUE(WIFSIGNALED(status)) << where << ": the writer ended by itself";
        if (!reported) inside++;
        if (byMark) atMark++;

        dbDatabase db = smallIndexDatabase();
        ASSERT_TRUE(db.open("grow", path.c_str())) << where;
        ASSERT_EQ(checkDatabase(db), std::vector<std::string>{}) << where;
        uint32_t count = expectOneOfTwoStates(db, base.rows, where);
        if (reported) EXPECT_EQ(count, base.rows + kGrowRows) << where;
        if (count > base.rows) committed++;
        db.commit();
        // The working state recovery rebuilt takes the next growth.
        db.beginTransaction(dbDatabase::dbSharedLock);
        oid_t log = db.getTable(dbMetaTableId)->firstRow;
        oid_t counter = db.getTable(db.getRow(log)->next)->firstRow;
        for (uint32_t i = 0; i < kGrowRows; i++) addRow(db, log, ++count, 40);
        setRowValue(db, counter, count);
        db.commit();
        ASSERT_EQ(checkDatabase(db), std::vector<std::string>{}) << where << ", after the next transaction";
        ASSERT_EQ(rowsOf(db, log).size(), count) << where;
        db.commit();
        db.close();
        if (HasFailure()) return;
    }
    EXPECT_GE(inside, std::min(wanted, 100));
    EXPECT_GT(committed, 0);
    EXPECT_LT(committed, trials);
    printf("%d kills inside the growing transaction (%d at a mark), %d trials, %d ended committed\n", inside,
           atMark, trials, committed);
}

// Runs `body` in a child process that reports one int through a pipe.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    template <class F>
    explicit Child(F body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int v = body();
            if (write(fds[1], &v, sizeof v) != sizeof v) _exit(5);
            pause();  // stay alive until killed
            _exit(0);
        }
        close(fds[1]);
        fd = fds[0];
    }
    int result() {
        int v = -1;
        // Bounded: the child reports within seconds or the test fails.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{20, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) == 1 && read(fd, &v, sizeof v) == sizeof v) return v;
        return -1;
    }
    void killNow() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fd);
    }
};

TEST(StoreCrash, SecondProcessIsCountedAndItsDeathLocksNobodyOut) {
    std::string path = testPath("users.mem");
    dbDatabase db;
    ASSERT_TRUE(db.open("users", path.c_str()));
    oid_t table = makeBareTable(db);
    addRow(db, table, 1);
    db.commit();
    EXPECT_EQ(db.getUserCount(), 1);

    // A second process sees two users.
    Child second([&] {
        auto* other = new dbDatabase;  // stays open until the process is killed
        if (!other->open("users", path.c_str())) return -2;
        return other->getUserCount();
    });
    EXPECT_EQ(second.result(), 2);
    EXPECT_EQ(db.getUserCount(), 2);
    second.killNow();
    EXPECT_EQ(db.getUserCount(), 1);

    // A second process killed in the middle of a write transaction: the
    // first takes the lock over and finds only committed data.
    Child writer([&] {
        auto* other = new dbDatabase;
        if (!other->open("users", path.c_str())) return -2;
        addRow(*other, table, 99);
        setRowValue(*other, other->getTable(table)->firstRow, 555);
        return 1;  // dies holding the exclusive lock
    });
    ASSERT_EQ(writer.result(), 1);
    writer.killNow();
    addRow(db, table, 2);
    db.commit();
    std::vector<oid_t> rows = rowsOf(db, table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rowValue(db, rows[0]), 1u);
    EXPECT_EQ(rowValue(db, rows[1]), 2u);
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(db.getUserCount(), 1);
    db.close();

    // A new opener after all that is alone and works normally.
    dbDatabase again;
    ASSERT_TRUE(again.open("users", path.c_str()));
    EXPECT_EQ(again.getUserCount(), 1);
    addRow(again, table, 3);
    again.commit();
    EXPECT_EQ(rowsOf(again, table).size(), 3u);
    again.commit();
    EXPECT_EQ(checkDatabase(again), std::vector<std::string>{});
    again.close();
}

}  // namespace
