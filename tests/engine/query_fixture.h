// Records and a database for the query, cursor and sort tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class.h"
#include "compiler.h"
#include "cursor.h"
#include "database.h"
#include "query.h"
#include "test_util.h"

namespace qtest {

// A date-like structure: `year` is a method component.
struct Day {
    int32_t stamp = 0;
    int32_t year() const { return 2000 + stamp / 1000; }
    TYPE_DESCRIPTOR((FIELD(stamp), METHOD(year)));
};

struct Item {
    const char* name = nullptr;
    int32_t n = 0;
    double x = 0;
    bool flag = false;
    dbReference<Item> next;
    dbArray<int32_t> nums;
    dbArray<const char*> tags;
    dbArray<dbReference<Item>> kids;
    Day day;
    char code[4] = {0, 0, 0, 0};
    TYPE_DESCRIPTOR((FIELD(name), FIELD(n), FIELD(x), FIELD(flag), FIELD(next), FIELD(nums), FIELD(tags),
                     FIELD(kids), FIELD(day), RAWFIELD(code)));
};

struct Other {
    int32_t v = 0;
    TYPE_DESCRIPTOR((FIELD(v)));
};

// Keeps what handleError was told; query errors are only recorded.
class CaptureDb : public dbDatabase {
public:
    struct Error {
        int code;
        std::string msg;
        int arg;
    };
    void handleError(dbErrorClass e, const char* msg, int arg) override {
        errors.push_back({e, msg ? msg : "", arg});
        if (e == QueryError) return;
        dbDatabase::handleError(e, msg, arg);
    }
    std::vector<Error> errors;
};

// An open database with the Item and Other tables.
class QueryDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = testPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".mem");
        items = new dbTableDescriptor("Item", &db, sizeof(Item), &dbDescribeTable<Item>);
        others = new dbTableDescriptor("Other", &db, sizeof(Other), &dbDescribeTable<Other>);
        ASSERT_TRUE(db.open("querytest", path.c_str()));
    }
    void TearDown() override {
        db.close();
        delete items;
        delete others;
        removeDatabaseFile(path);
    }
    // Names of the records the query selects, in selection order.
    std::vector<std::string> names(dbQuery& q) {
        dbCursor<Item> c(items, &db);
        std::vector<std::string> out;
        if (c.select(q) > 0) do {
                out.push_back(c->name);
            } while (c.next());
        return out;
    }
    std::vector<std::string> names(const char* text) {
        dbQuery q(text);
        return names(q);
    }

    CaptureDb db;
    dbTableDescriptor* items = nullptr;
    dbTableDescriptor* others = nullptr;
    std::string path;
};

}  // namespace qtest
