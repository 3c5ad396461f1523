// The preview's paper setting kept in the database's one PrintPreviewSetup record.
#include <gtest/gtest.h>
#include <unistd.h>

#include "DatabasePaperStore.h"
#include "Schema.h"
#include "queltCursor.h"

namespace {

std::string scratch(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string p = std::string(base ? base : "/tmp") + "/paper-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

TEST(DatabasePaperStore, KeepsOneRecordInTheCallersTransaction) {
    payrollTables();
    dbDatabase db;
    ASSERT_TRUE(db.open("paper", scratch("paper.mem").c_str()));
    DatabasePaperStore store(db);
    EXPECT_FALSE(store.load().has_value());  // a new database has no setting

    store.save({8, 120.5, 80.25});  // "自定"
    store.save({6, 279.4, 215.9});  // "Letter" replaces it
    db.commit();
    queltCursor<PrintPreviewSetup> records(&db);
    EXPECT_EQ(records.select(), 1);
    auto loaded = store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pageSize, 6);
    EXPECT_DOUBLE_EQ(loaded->pageHeight, 279.4);
    EXPECT_DOUBLE_EQ(loaded->pageWidth, 215.9);

    store.save({0, 420, 297});
    db.rollback();  // the caller decides: dropped with its transaction
    EXPECT_EQ(store.load()->pageSize, 6);
    db.commit();
    db.close();
    EXPECT_FALSE(store.load().has_value());  // closed: nothing to load
}

}  // namespace
