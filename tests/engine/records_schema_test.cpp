// Matching the program's table descriptions against the file at open:
// binding, converting stored rows, refusing what cannot be converted, the
// second process that may not change the schema, and inverse-reference
// checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "records_fixture.h"

namespace {

// Keeps the messages the store reports.
class RecordingDatabase : public dbDatabase {
public:
    // Records each report with its class before passing it on to the base handler, so a test can
    // check the message afterwards; a null text is kept as an empty string.
    void handleError(dbErrorClass error, const char* msg, int arg) override {
        messages.push_back({error, msg ? msg : ""});
        dbDatabase::handleError(error, msg, arg);
    }
    // True only when a recorded report has exactly this code and exactly this text; the search is
    // linear, in order of arrival.
    bool reported(int code, const std::string& text) const {
        for (auto& m : messages)
            if (m.first == code && m.second == text) return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> messages;
};

// The first version of a table ...
struct WorkerV1 {
    int32_t grade = 0;
    const char* name = nullptr;
    float rate = 0;
    int32_t flags = 0;
    double hours = 0;
    // These five fields are what the stored Worker table holds after fileWithV1Rows; every later
    // description is checked against them.
    TYPE_DESCRIPTOR((FIELD(grade), FIELD(name), FIELD(rate), FIELD(flags), FIELD(hours)));
};

// ... and the next one: fields added between the old ones, numeric types
// changed.
struct WorkerV2 {
    // The default of 7 does not reach converted rows: the test expects 0, so a field the stored
    // row lacks comes back as zero.
    int16_t added = 7;
    double grade = 0;   // was int4
    const char* name = nullptr;
    // Likewise "x" is not used for old rows; they read back an empty string.
    const char* remark = "x";
    // Conversions the test expects: rate -2.75 becomes -2 and 0.5 becomes 0; flags 5 becomes true
    // and 0 false; hours 7.9 becomes 7.
    int32_t rate = 0;   // was real4: truncated
    bool flags = false; // was int4: non-zero is true
    int8_t hours = 0;   // was real8
    dbArray<int8_t> photo;
    dbArray<dbReference<WorkerV2>> friends;
    TYPE_DESCRIPTOR((FIELD(added), FIELD(grade), FIELD(name), FIELD(remark), FIELD(rate), FIELD(flags),
                     FIELD(hours), FIELD(photo), FIELD(friends)));
};

// Fields removed or changed beyond conversion.
struct WorkerFewer {
    int32_t grade = 0;
    const char* name = nullptr;
    float rate = 0;
    int32_t flags = 0;
    TYPE_DESCRIPTOR((FIELD(grade), FIELD(name), FIELD(rate), FIELD(flags)));
};
// The same five names as V1, with only name's type changed, so the missing-field check passes and
// the open fails on the type check instead.
struct WorkerRetyped {
    int32_t grade = 0;
    int32_t name = 0;  // was a string
    float rate = 0;
    int32_t flags = 0;
    double hours = 0;
    TYPE_DESCRIPTOR((FIELD(grade), FIELD(name), FIELD(rate), FIELD(flags), FIELD(hours)));
};

template <class T>
struct Table {
    // Every variant binds under the one name "Worker", so each open compares its type against the
    // same stored table record. The descriptor must exist before open for it to be bound.
    Table(dbDatabase& db) : d("Worker", &db, sizeof(T), &dbDescribeTable<T>) {}
    dbTableDescriptor d;
};

// Writes two V1 rows and closes the file.
std::string fileWithV1Rows(const char* name) {
    std::string path = testPath(name);
    dbDatabase db;
    Table<WorkerV1> t(db);
    EXPECT_TRUE(db.open("records", path.c_str()));
    WorkerV1 w;
    w.grade = 3;
    w.name = "Chan Tai Man";
    w.rate = -2.75f;
    w.flags = 5;
    w.hours = 7.9;
    // The first row carries values that show each conversion in WorkerV2; the second adds a
    // negative grade, a null name and a negative hours value.
    db.insertRecord(&t.d, &w);
    w.grade = -1;
    // A null name is stored as a string and read back as "" (see the second row in the conversion
    // test).
    w.name = nullptr;
    w.rate = 0.5f;
    w.flags = 0;
    w.hours = -200.5;
    db.insertRecord(&t.d, &w);
    db.commit();
    db.close();
    return path;
}

TEST(RecordsSchema, ReopeningBindsTheSameTableRecord) {
    std::string path = testPath("same.mem");
    oid_t tableId;
    {
        dbDatabase db;
        Table<WorkerV1> t(db);
        ASSERT_TRUE(db.open("records", path.c_str()));
        tableId = t.d.getId();
        ASSERT_NE(tableId, 0u);
        db.close();
        // Closing resets the descriptor's id to 0, so the next check proves the second open found
        // the stored record again.
        EXPECT_EQ(t.d.getId(), 0u) << "close unbinds";
    }
    dbDatabase db;
    Table<WorkerV1> t(db);
    ASSERT_TRUE(db.open("records", path.c_str()));
    EXPECT_EQ(t.d.getId(), tableId);
    db.beginTransaction(dbDatabase::dbSharedLock);
    // The count stays at 1 after reopening, so the second open reused the stored record rather
    // than adding another.
    EXPECT_EQ(db.getTable(dbMetaTableId)->nRows, 1);
    db.commit();
    db.close();
}

TEST(RecordsSchema, AddedAndRetypedFieldsConvertStoredRows) {
    std::string path = fileWithV1Rows("convert.mem");
    // The first pass converts the V1 rows. The second pass finds a table that already matches and
    // must read the same values.
    for (int pass = 0; pass < 2; ++pass) {  // converted once, then bound as it is
        dbDatabase db;
        Table<WorkerV2> t(db);
        ASSERT_TRUE(db.open("records", path.c_str()));
        db.beginTransaction(dbDatabase::dbSharedLock);
        std::vector<oid_t> rows = tableRows(db, t.d);
        ASSERT_EQ(rows.size(), 2u);
        WorkerV2 w;
        t.d.fetchRecord(&w, rowBytes(db, rows[0]));
        EXPECT_EQ(w.added, 0);
        EXPECT_EQ(w.grade, 3.0);
        EXPECT_STREQ(w.name, "Chan Tai Man");
        EXPECT_STREQ(w.remark, "");
        EXPECT_EQ(w.rate, -2);
        EXPECT_TRUE(w.flags);
        EXPECT_EQ(w.hours, 7);
        EXPECT_EQ(w.photo.length(), 0u);
        EXPECT_EQ(w.friends.length(), 0u);
        // The row's stored size now equals V2's stored size for these values, so the row was
        // rewritten in the new layout, not just read through a mapping.
        EXPECT_EQ(db.getRow(rows[0])->size, t.d.storedSize(&w));
        t.d.fetchRecord(&w, rowBytes(db, rows[1]));
        EXPECT_EQ(w.grade, -1.0);
        EXPECT_STREQ(w.name, "");
        EXPECT_EQ(w.rate, 0);
        EXPECT_FALSE(w.flags);
        // -200.5 is truncated to -200 and narrowed to int8_t; the expectation applies the same
        // narrowing.
        EXPECT_EQ(w.hours, static_cast<int8_t>(-200));
        const dbTable* tr = db.getTable(t.d.getId());
        // After conversion the stored table record matches the V2 descriptor field for field. The
        // row chain keeps its insertion order.
        EXPECT_TRUE(t.d.equal(tr));
        EXPECT_EQ(tr->nRows, 2);
        EXPECT_EQ(tr->firstRow, rows[0]);
        EXPECT_EQ(tr->lastRow, rows[1]);
        db.commit();

        // converted rows take part in updates like any other
        WorkerV2 changed;
        changed.name = "Lee";
        changed.photo.append(9);
        db.updateRecord(rows[1], &t.d, &changed);
        // Rolling back keeps row 1 unchanged, so the second pass checks the same values as the
        // first.
        db.rollback();
        db.close();
    }
}

TEST(RecordsSchema, RemovedOrIncompatibleFieldsFailTheOpenAndKeepTheFile) {
    std::string path = fileWithV1Rows("refuse.mem");
    struct Case {
        const char* what;
        dbDescribeFunc describe;
        size_t size;
        const char* message;
    } cases[] = {
        {"removed field", &dbDescribeTable<WorkerFewer>, sizeof(WorkerFewer),
         "Field Worker.hours of the stored table is missing from the class definition"},
        {"string to integer", &dbDescribeTable<WorkerRetyped>, sizeof(WorkerRetyped),
         "Field Worker.name of the stored table has an incompatible type"},
    };
    for (const Case& c : cases) {
        RecordingDatabase db;
        // Built directly rather than through Table, because the describe function and size change
        // with each case.
        dbTableDescriptor t("Worker", &db, c.size, c.describe);
        EXPECT_FALSE(db.open("records", path.c_str())) << c.what;
        EXPECT_TRUE(db.reported(dbDatabase::DatabaseOpenError, c.message)) << c.what;
        // A refused open leaves the descriptor unbound and the database closed.
        EXPECT_EQ(t.getId(), 0u);
        EXPECT_FALSE(db.isOpen());
    }
    // nothing was lost
    dbDatabase db;
    Table<WorkerV1> t(db);
    ASSERT_TRUE(db.open("records", path.c_str()));
    db.beginTransaction(dbDatabase::dbSharedLock);
    std::vector<oid_t> rows = tableRows(db, t.d);
    ASSERT_EQ(rows.size(), 2u);
    WorkerV1 w;
    t.d.fetchRecord(&w, rowBytes(db, rows[0]));
    EXPECT_STREQ(w.name, "Chan Tai Man");
    EXPECT_EQ(w.rate, -2.75f);
    db.commit();
    db.close();
}

// A second process has no right to change the schema: it must refuse a
// description that differs from the file's while the first keeps it open.
TEST(RecordsSchema, SecondProcessWithAnotherDescriptionIsRefused) {
    std::string path = fileWithV1Rows("second.mem");
    dbDatabase db;
    Table<WorkerV1> t(db);
    // The parent keeps the file open for the whole time the child runs.
    ASSERT_TRUE(db.open("records", path.c_str()));

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard error goes into the pipe, so the parent can look for the store's
        // message.
        dup2(out[1], 2);
        close(out[0]);
        int rc = 3;
        {
            dbDatabase other;
            dbTableDescriptor changed("Worker", &other, sizeof(WorkerV2), &dbDescribeTable<WorkerV2>);
            // Exit code 0 means the open was refused, which is what the parent expects. 1 means it
            // was accepted. The inner block makes the database and descriptor go out of scope
            // before _exit.
            rc = other.open("records", path.c_str()) ? 1 : 0;
        }
        // _exit leaves the process without running atexit handlers or the test framework's
        // teardown in the child.
        _exit(rc);
    }
    close(out[1]);
    std::string err;
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A non-blocking read lets the loop drain the pipe and poll waitpid in turn, with 10 ms pauses
    // and a 20-second limit before the child is killed.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    for (;;) {
        char buf[512];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the second process did not finish";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the open must fail";
    EXPECT_NE(err.find("Incompatible class definition in application\n"), std::string::npos) << err;

    // the first process goes on undisturbed
    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_EQ(tableRows(db, t.d).size(), 2u);
    // The child's failed attempt left the parent's stored table record still equal to its own
    // descriptor.
    EXPECT_TRUE(t.d.equal(db.getTable(t.d.getId())));
    db.commit();
    db.close();
}

// Damaged bytes in a row or a table record are refused, never read past.
TEST(RecordsSchema, DamagedRowsAndTableRecordsAreRefused) {
    std::string path = fileWithV1Rows("damaged.mem");
    {
        dbDatabase db;
        Table<WorkerV1> t(db);
        ASSERT_TRUE(db.open("records", path.c_str()));
        // An exclusive lock is needed because putRow is used to change the row's bytes directly.
        db.beginTransaction(dbDatabase::dbExclusiveLock);
        oid_t row = tableRows(db, t.d)[0];
        struct Damage {
            size_t at;
            offs_t value;
        } damages[] = {{20, 1u << 20}, {16, 1u << 20}, {16, 0}};  // name: offset, size, no zero byte
        for (const Damage& d : damages) {
            byte* r = reinterpret_cast<byte*>(db.putRow(row));
            offs_t saved;
            // The original 4 bytes are saved so each damage is tried alone and the row is restored
            // before the next one.
            std::memcpy(&saved, r + d.at, 4);
            std::memcpy(r + d.at, &d.value, 4);
            WorkerV1 w;
            try {
                t.d.fetchRecord(&w, rowBytes(db, row));
                ADD_FAILURE() << "damage at " << d.at << " was read";
            } catch (const dbException& e) {
                // Each damage must end in a dbException with code 0, never in a successful read.
                EXPECT_EQ(e.getErrCode(), 0);
            }
            std::memcpy(reinterpret_cast<byte*>(db.putRow(row)) + d.at, &saved, 4);
        }
        // a field entry whose name runs out of the table record
        dbTable* tr = db.putTable(t.d.getId());
        // Field entry 1's name offset is moved far beyond the table record and committed, so only
        // the next open meets it.
        tr->fieldEntries()[1].name.offs = 1u << 20;
        db.commit();
        db.close();
    }
    RecordingDatabase db;
    Table<WorkerV1> t(db);
    EXPECT_FALSE(db.open("records", path.c_str()));
    EXPECT_TRUE(db.reported(dbDatabase::DatabaseOpenError, "Database file was corrupted: invalid table record"));
}

struct Site;
struct Payment {
    float amount = 0;
    dbReference<Site> site;
    // Payment.site and Site.payments name each other as inverses. Site owns its payments.
    TYPE_DESCRIPTOR((FIELD(amount), RELATION(site, payments)));
};
struct Site {
    const char* name = nullptr;
    dbArray<dbReference<Payment>> payments;
    TYPE_DESCRIPTOR((FIELD(name), OWNER(payments, site)));
};

// Descriptors cloned for each database: two open databases keep apart.
TEST(RecordsSchema, EachDatabaseBindsItsOwnClones) {
    // Both are prototypes: each database that opens gets its own clones, and findTable maps a
    // prototype to the clone in that database.
    dbTableDescriptor sites("Site", dbTableDescriptor::cloneForEachDatabase(), sizeof(Site), &dbDescribeTable<Site>);
    dbTableDescriptor payments("Payment", dbTableDescriptor::cloneForEachDatabase(), sizeof(Payment),
                               &dbDescribeTable<Payment>);
    std::string path1 = testPath("clone1.mem"), path2 = testPath("clone2.mem");
    dbDatabase one, two;
    ASSERT_TRUE(one.open("records1", path1.c_str()));
    ASSERT_TRUE(two.open("records2", path2.c_str()));
    EXPECT_EQ(sites.getId(), 0u) << "the prototype itself is never bound";
    dbTableDescriptor* s1 = one.findTable(&sites);
    dbTableDescriptor* s2 = two.findTable(&sites);
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1, s2);
    dbTableDescriptor* p1 = one.findTable(&payments);
    // A reference in a clone points to the clone of the target in the same database, not to the
    // prototype.
    EXPECT_EQ(p1->findField("site")->refTable, s1);
    EXPECT_EQ(s1->findField("payments")->inverseRef, p1->findField("site"));

    Site site;
    site.name = "one";
    oid_t id = one.insertRecord(s1, &site);
    Payment pay;
    pay.site = id;
    one.insertRecord(p1, &pay);
    one.commit();
    one.beginTransaction(dbDatabase::dbSharedLock);
    Site back;
    s1->fetchRecord(&back, rowBytes(one, id));
    // Inserting the payment filled Site.payments through the inverse link, with no write to the
    // site row by the test.
    EXPECT_EQ(back.payments.length(), 1u);
    one.commit();
    two.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_TRUE(tableRows(two, *s2).empty());
    two.commit();
    one.close();
    // Closing drops that database's clones.
    EXPECT_EQ(one.findTable(&sites), nullptr);
    two.close();
}

struct Left;
struct Right;
struct Left {
    dbReference<Right> right;
    // "nothing" is not a field of Right, and Right.left names Left.right as its inverse, whose own
    // inverse is not left. Both errors are reported.
    TYPE_DESCRIPTOR((RELATION(right, nothing)));
};
struct Right {
    dbReference<Left> left;
    TYPE_DESCRIPTOR((RELATION(left, right)));
};

TEST(RecordsSchema, InconsistentInverseReferencesAreReportedAndNotKept) {
    std::string path = testPath("inverse-check.mem");
    RecordingDatabase db;
    dbTableDescriptor left("Left", &db, sizeof(Left), &dbDescribeTable<Left>);
    dbTableDescriptor right("Right", &db, sizeof(Right), &dbDescribeTable<Right>);
    // The open still succeeds; the inconsistencies are only reported.
    ASSERT_TRUE(db.open("records", path.c_str()));
    EXPECT_TRUE(db.reported(dbDatabase::InconsistentInverseReference,
                            "Failed to locate inverse reference field Right.nothing for field Left.right"));
    EXPECT_TRUE(db.reported(dbDatabase::InconsistentInverseReference,
                            "Inverse references for field Right.left is Left.right, but its inverse reference "
                            "is nothing"));
    // the store does not write through a relation it could not pair
    Left l;
    oid_t a = db.insertRecord(&left, &l);
    Right r;
    r.left = a;
    oid_t b = db.insertRecord(&right, &r);
    Left fetched;
    left.fetchRecord(&fetched, rowBytes(db, a));
    // Storing r with left = a did not set a.right, because the pair was never linked.
    EXPECT_EQ(fetched.right.getOid(), 0u);
    EXPECT_TRUE(db.isValidId(b));
    db.commit();
    db.close();
}

}  // namespace
