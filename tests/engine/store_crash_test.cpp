// A writer killed at random moments, even inside a commit, and a second
// process that dies while it holds the database: after each, the file
// opens, every committed transaction is there and nothing else, the file
// is consistent, and nobody is locked out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "check.h"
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
