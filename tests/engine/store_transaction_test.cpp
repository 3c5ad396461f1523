// Copy on write, commit, rollback, id reuse, file growth and locks.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "check.h"
#include "database.h"
#include "store_fixture.h"
#include "test_util.h"

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        path = testPath("tx.mem");
        ASSERT_TRUE(db.open("tx", path.c_str()));
        table = makeBareTable(db);
        db.commit();
    }
    void TearDown() override {
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    bool bitSet(offs_t pos) {
        const byte* page = db.getObject(dbBitmapId + pos / dbAllocationQuantum / (dbPageSize * 8));
        size_t bit = pos / dbAllocationQuantum % (dbPageSize * 8);
        return (page[bit / 8] >> (bit & 7)) & 1;
    }
    std::string path;
    dbDatabase db;
    oid_t table = 0;
};

// A cursor stand-in that records what the store tells it.
struct ProbeCursor : dbCursorLink {
    int resets = 0;
    const char* oldBase = nullptr;
    char* newBase = nullptr;
    void reset() override {
        resets++;
        unlinkCursor();
    }
    void fixupAddresses(const char* o, size_t, char* n) override {
        oldBase = o;
        newBase = n;
    }
};

TEST_F(Store, ChangedObjectIsCopiedOncePerTransactionAndOldCopyFreedByCommit) {
    oid_t id = addRow(db, table, 1);
    db.commit();
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    offs_t committed = db.getPos(id);
    byte* first = db.getForUpdate(id);
    offs_t copy = db.getPos(id);
    EXPECT_NE(copy, committed);
    EXPECT_EQ(db.getForUpdate(id), first);  // no second copy
    EXPECT_EQ(db.getPos(id), copy);
    EXPECT_TRUE(bitSet(committed));  // the committed copy keeps its space until commit
    setRowValue(db, id, 2);
    db.commit();
    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_EQ(rowValue(db, id), 2u);
    EXPECT_EQ(db.committedPos(id), copy);
    EXPECT_FALSE(bitSet(dbEntryOffset(committed)));
    db.commit();
}

TEST_F(Store, RollbackRestoresIndexAndBitmapExactly) {
    std::vector<oid_t> ids;
    for (uint32_t i = 0; i < 50; i++) ids.push_back(addRow(db, table, i, 20 + i * 7));
    db.commit();

    db.beginTransaction(dbDatabase::dbSharedLock);
    auto snapshot = [&] {
        std::vector<offs_t> entries;
        for (oid_t id = 0; id < db.getUsedIndexSize(); id++) entries.push_back(db.getPos(id));
        std::string bitmap;
        for (oid_t p = dbBitmapId; !dbIsFreeEntry(db.getPos(p)); p++)
            bitmap.append(reinterpret_cast<const char*>(db.getObject(p)), dbPageSize);
        return std::make_pair(entries, bitmap);
    };
    auto before = snapshot();
    oid_t lastRow = db.getTable(table)->lastRow;
    db.commit();

    for (uint32_t i = 0; i < 50; i += 3) setRowValue(db, ids[i], 1000 + i);
    for (uint32_t i = 1; i < 50; i += 5) {
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        db.freeRow(table, ids[i]);
    }
    for (uint32_t i = 0; i < 300; i++) addRow(db, table, 5000 + i, 100);  // grows the file too
    db.rollback();

    db.beginTransaction(dbDatabase::dbSharedLock);
    auto after = snapshot();
    EXPECT_TRUE(after.first == before.first);
    EXPECT_TRUE(after.second == before.second);
    EXPECT_EQ(db.getRow(lastRow)->next, 0u);  // the appended row's link is gone
    EXPECT_EQ(rowsOf(db, table), ids);
    for (uint32_t i = 0; i < 50; i++) EXPECT_EQ(rowValue(db, ids[i]), i);
    db.commit();
}

TEST_F(Store, LastFreedIdIsReusedFirst) {
    oid_t a = addRow(db, table, 1), b = addRow(db, table, 2);
    db.commit();
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    db.freeRow(table, a);
    db.freeRow(table, b);
    EXPECT_EQ(db.allocateId(), b);
    EXPECT_EQ(db.allocateId(), a);
    oid_t fresh = db.allocateId();
    EXPECT_GT(fresh, b);
    db.freeId(fresh);
    db.freeId(a);
    db.freeId(b);
    db.commit();
}

TEST_F(Store, GrowthPastTheFileMovesTheMappingAndKeepsCursorsValid) {
    std::vector<oid_t> ids;
    for (uint32_t i = 0; i < 20; i++) ids.push_back(addRow(db, table, i));
    db.commit();
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    ProbeCursor probe;
    probe.linkCursor(&db.getThreadContext()->cursors);
    size_t before = db.getMappedSize();
    char* base = db.getBase();
    // Much larger than the free space: the file at least doubles.
    oid_t big = addRow(db, table, 77, 3 * 1024 * 1024);
    EXPECT_GE(db.getMappedSize(), 2 * before);
    if (db.getBase() != base) {
        EXPECT_EQ(probe.oldBase, base);
        EXPECT_EQ(probe.newBase, db.getBase());
    }
    db.commit();
    EXPECT_EQ(probe.resets, 1);
    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_EQ(rowValue(db, big), 77u);
    for (uint32_t i = 0; i < 20; i++) EXPECT_EQ(rowValue(db, ids[i]), i);
    EXPECT_EQ(db.getHeader()->size, db.getMappedSize());
    db.commit();
    // Lots of small objects after growth, past the bitmap pages' first cover.
    for (uint32_t i = 0; i < 20000; i++) addRow(db, table, i, 48 + (i % 5) * 16);
    db.commit();
}

// Small transactions (a row added, the one before changed) until the file
// has grown several times: every growth that copies the last bitmap page
// for the object that needs the room must leave the file sound, with no
// space lost and nothing given out twice.
TEST_F(Store, GrowthWhileTheLastBitmapPageIsCopiedLosesNoSpace) {
    oid_t last = 0;
    size_t size = db.getMappedSize();
    int growths = 0;
    for (uint32_t n = 1; growths < 2 && n < 200000; n++) {
        // A new start searches the bitmap from its first page again, as a
        // writer does after recovering from another's death.
        if (n % 64 == 0) {
            db.close();
            ASSERT_TRUE(db.open("tx", path.c_str()));
        }
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        oid_t row = addRow(db, table, n, 24 + (n * 37) % 300);
        if (last) setRowValue(db, last, 1, 4);
        db.commit();
        last = row;
        if (db.getMappedSize() != size) {
            size = db.getMappedSize();
            growths++;
            ASSERT_EQ(checkDatabase(db), std::vector<std::string>{}) << "after growth " << growths << ", row " << n;
        }
    }
    EXPECT_EQ(growths, 2);
}

TEST_F(Store, IndexGrowsBeyondItsInitialSize) {
    // 65,536 entries at first: allocate past them in one transaction,
    // then roll back another such transaction.
    std::vector<oid_t> ids;
    for (uint32_t i = 0; i < 60000; i++) ids.push_back(addRow(db, table, i, 16));
    db.commit();
    for (uint32_t i = 0; i < 1000; i++) addRow(db, table, i, 16);
    db.rollback();
    EXPECT_EQ(rowsOf(db, table).size(), 60000u);
    db.commit();
    for (uint32_t i = 0; i < 5000; i++) addRow(db, table, i, 16);
    db.commit();
    EXPECT_EQ(rowsOf(db, table).size(), 65000u);
    db.commit();
    db.close();
    ASSERT_TRUE(db.open("tx", path.c_str()));
    EXPECT_EQ(rowsOf(db, table).size(), 65000u);
    db.commit();
}

TEST_F(Store, CommitAndRollbackResetTheThreadsCursors) {
    ProbeCursor a, b;
    db.beginTransaction(dbDatabase::dbSharedLock);
    a.linkCursor(&db.getThreadContext()->cursors);
    b.linkCursor(&db.getThreadContext()->cursors);
    db.commit();
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(b.resets, 1);
    addRow(db, table, 1);
    a.linkCursor(&db.getThreadContext()->cursors);
    db.rollback();
    EXPECT_EQ(a.resets, 2);
}

TEST_F(Store, OnlyReaderUpgradesAtOnceAndTwoUpgradersDeadlock) {
    // The only reader becomes the writer at once.
    db.beginTransaction(dbDatabase::dbSharedLock);
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    EXPECT_TRUE(db.getThreadContext()->writeAccess);
    db.commit();

    // Two readers that both ask to upgrade: the second gets code 7.
    std::promise<void> readerIn, mainWaiting;
    std::atomic<int> otherCode{-1};
    std::thread other([&] {
        db.attach();
        db.beginTransaction(dbDatabase::dbSharedLock);
        readerIn.set_value();
        mainWaiting.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // main is now waiting to upgrade
        testing::internal::CaptureStderr();
        try {
            db.beginTransaction(dbDatabase::dbExclusiveLock);
            otherCode = 0;
        } catch (const dbException& e) {
            otherCode = e.getErrCode();
        }
        testing::internal::GetCapturedStderr();
        db.endTransaction();  // lets the waiting upgrader in
        db.detach(dbDatabase::DESTROY_CONTEXT);
    });
    readerIn.get_future().wait();
    db.beginTransaction(dbDatabase::dbSharedLock);
    mainWaiting.set_value();
    db.beginTransaction(dbDatabase::dbExclusiveLock);  // waits for the other reader
    other.join();
    EXPECT_EQ(otherCode.load(), 7);
    EXPECT_TRUE(db.getThreadContext()->writeAccess);
    addRow(db, table, 3);
    db.commit();
}

TEST_F(Store, ReaderWaitsForWriterAndSeesItsCommit) {
    addRow(db, table, 42);  // this thread now writes
    std::atomic<size_t> seen{0};
    std::thread reader([&] {
        db.attach();
        seen = rowsOf(db, table).size();
        db.commit();
        db.detach(dbDatabase::DESTROY_CONTEXT);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(seen.load(), 0u);
    db.commit();
    reader.join();
    EXPECT_EQ(seen.load(), 1u);
}

}  // namespace
