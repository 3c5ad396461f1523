// What the store does when the disk fails it: a file that cannot grow on a
// full disk (a small tmpfs mounted by the test), and a commit whose last
// flush fails after the commit point was written. Each runs in a child
// process with a bounded time, so that a signal shows as a failure.
#include <gtest/gtest.h>
#include <errno.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "check.h"
#include "child_process.h"
#include "small_disk.h"
#include "database.h"
#include "store_fixture.h"
#include "test_util.h"

namespace {

uint32_t rowCount(dbDatabase& db, oid_t table) {
    db.beginTransaction(dbDatabase::dbSharedLock);
    return static_cast<uint32_t>(db.getTable(table)->nRows);
}

// Exit code of a child that ended by itself, -1 for a signal or no end.
int exitCode(ChildProcess& child) {
    int status = child.wait(60000);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoreFailure, GrowthOnAFullDiskRollsBackAndSaysSo) {
    SmallDisk disk(6 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string path = (disk.path() / "full.mem").string();
    oid_t table = 0;
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("full", path.c_str()));
        table = makeBareTable(db);
        for (uint32_t i = 0; i < 10; i++) addRow(db, table, i, 1000);
        db.commit();
        db.detach();  // left dirty, as the program leaves it
    }
    disk.fill();
    ChildProcess child([&](int) {
        freopen("/dev/null", "w", stderr);
        dbDatabase db;
        if (!db.open("full", path.c_str())) return 10;
        int stops = 0, stopCode = 0;
        db.setStopHandler([&](const dbException& e) {
            stops++;
            stopCode = e.getErrCode();
        });
        int code = 0;
        try {
            for (uint32_t i = 0;; i++) addRow(db, table, 100 + i, 4000);  // until the file must grow
        } catch (const dbException& e) {
            code = e.getErrCode();
        }
        if (code != dbDatabase::DiskFull) return 11;
        if (stops != 1 || stopCode != dbDatabase::DiskFull) return 12;
        // Rolled back already: the rows of the last commit and no more,
        // and the store goes on working.
        if (rowCount(db, table) != 10) return 13;
        db.commit();
        addRow(db, table, 50, 100);
        db.commit();
        if (!checkDatabase(db).empty()) return 14;
        return 0;
    });
    EXPECT_EQ(exitCode(child), 0);
    disk.freeUp();
    dbDatabase db;
    ASSERT_TRUE(db.open("full", path.c_str()));
    EXPECT_EQ(rowCount(db, table), 11u);
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    db.commit();
    db.close();
}

// A flush that fails before the commit point is a plain failure: roll
// back, nothing kept. After the commit point may have been written it is
// not: the store refuses everything from then on, and the next open finds
// whatever reached the file (here the whole commit).
void throwFileError(const char* point);
const char* failAt = nullptr;
void throwFileError(const char* point) {
    if (failAt && std::strcmp(point, failAt) == 0) throw dbException(dbDatabase::FileError, "flush failed", EIO);
}

TEST(StoreFailure, CommitFailingAfterItsFlipStopsTheStore) {
    struct Case {
        const char* point;
        int commitError;
        uint32_t rowsAfter;
    } cases[] = {
        {"commit.flushed", dbDatabase::FileError, 1},
        {"commit.flip", dbDatabase::CommitOutcomeUnknown, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const std::string path = testPath("flip.mem");
        oid_t table = 0;
        {
            dbDatabase db;
            ASSERT_TRUE(db.open("flip", path.c_str()));
            table = makeBareTable(db);
            addRow(db, table, 1);
            db.commit();
            db.close();
        }
        ChildProcess child([&](int) {
            freopen("/dev/null", "w", stderr);
            dbDatabase db;
            if (!db.open("flip", path.c_str())) return 10;
            int stops = 0;
            db.setStopHandler([&](const dbException&) { stops++; });
            addRow(db, table, 2);
            failAt = c.point;
            dbFaultPointHook = throwFileError;
            int code = 0;
            try {
                db.commit();
            } catch (const dbException& e) {
                code = e.getErrCode();
            }
            dbFaultPointHook = nullptr;
            if (code != c.commitError) return 11;
            if (code == dbDatabase::FileError) {
                db.rollback();
                return stops == 0 && rowCount(db, table) == 1 && !db.isStopped() ? 0 : 12;
            }
            if (stops != 1 || !db.isStopped()) return 13;
            int refused = 0;
            for (auto op : {+[](dbDatabase& d) { d.beginTransaction(dbDatabase::dbSharedLock); },
                            +[](dbDatabase& d) { d.commit(); }, +[](dbDatabase& d) { d.rollback(); }}) {
                try {
                    op(db);
                } catch (const dbException& e) {
                    if (e.getErrCode() == dbDatabase::CommitOutcomeUnknown) refused++;
                }
            }
            if (refused != 3 || stops != 1) return 14;
            db.close();
            return 0;
        });
        EXPECT_EQ(exitCode(child), 0);
        dbDatabase db;
        ASSERT_TRUE(db.open("flip", path.c_str()));
        EXPECT_EQ(rowCount(db, table), c.rowsAfter);
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.commit();
        db.close();
    }
}

}  // namespace
