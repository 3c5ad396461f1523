// The transaction guard: committed only by commit(); an early return, a
// refusal or any exception leaves nothing for the next commit to keep, and
// every failure is worded in one place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "Schema.h"
#include "TransactionGuard.h"
#include "check.h"
#include "exception.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

// Fresh per-process file path, removing any earlier file.
std::string scratch(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string p = std::string(base ? base : "/tmp") + "/tg-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

// Each test starts from an empty Company table in its own file; TearDown commits and expects
// checkDatabase to report nothing.
class Guard : public ::testing::Test {
protected:
    void SetUp() override {
        payrollTables();
        ASSERT_TRUE(db.open("Brakmoor", scratch("guard.mem").c_str()));
    }
    void TearDown() override {
        db.commit();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    // Inserts one Company through a temporary update cursor.
    void addCompany() {
        Company c;
        c.name = "X";
        queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
    }
    // The row count is the number select() returns for all records.
    int companies() {
        queltCursor<Company> c(&db);
        return c.select();
    }
    queltDatabase db;
};

// The first guard's insert is kept by commit(); the second guard is destroyed uncommitted, and a
// later db.commit() must not keep its insert, so exactly one company remains.
TEST_F(Guard, OnlyCommitKeeps) {
    {
        TransactionGuard guard(db);
        addCompany();
        guard.commit();
        EXPECT_TRUE(guard.committed());
    }
    {
        TransactionGuard guard(db);
        addCompany();
        // Left without commit: an early return.
    }
    db.commit();  // the next writer's commit keeps nothing of it
    EXPECT_EQ(companies(), 1);
}

// An empty result from the work commits; returned text is a refusal, given back unchanged and
// rolled back. A dbException becomes "資料庫錯誤: " plus its text, a std::exception "程式錯誤: " plus its
// message, and any other thrown value a fixed text with no detail, each ending with the
// cancellation notice.
TEST_F(Guard, RefusalsAndFailuresRollBackAndAreWorded) {
    const struct {
        const char* what;
        std::function<QString()> work;
        QString expected;  // empty: committed
    } cases[] = {
        {"done", [&] { addCompany(); return QString(); }, QString()},
        {"refused", [&] { addCompany(); return QStringLiteral("金額錯誤."); }, QStringLiteral("金額錯誤.")},
        {"store error", [&]() -> QString { addCompany(); throw dbException(5, "disk full"); },
         QStringLiteral("資料庫錯誤: disk full (這次的更改已全部取消.)")},
        {"other fault", [&]() -> QString { addCompany(); throw std::runtime_error("bad row"); },
         QStringLiteral("程式錯誤: bad row (這次的更改已全部取消.)")},
        {"anything thrown", [&]() -> QString { addCompany(); throw 7; },
         QStringLiteral("程式錯誤. (這次的更改已全部取消.)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = companies();
        // Committing first leaves nothing pending; committing afterwards shows whether the case's
        // insert survived, which is one more company only when committed.
        db.commit();
        EXPECT_EQ(runInTransaction(db, c.work), c.expected);
        db.commit();
        EXPECT_EQ(companies(), before + (c.expected.isEmpty() ? 1 : 0));
    }
}

}  // namespace
