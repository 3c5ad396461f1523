// What the worker tests share: a scratch database of the payroll schema and
// a compact way to write workers into it.
#pragma once

#include <string>
#include <vector>
#include <unistd.h>

// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "Schema.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "sheetTables.h"

#include "../reports/lawTestTables.h"

#include <QString>

#include <gtest/gtest.h>

inline std::string workerScratchFile(const char* name)
{
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    const std::string p = std::string(base ? base : "/tmp") + "/workers-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

// The writers of every record (one order of arguments for all the tests).
#include "../support/records.h"

// The older name of the record writer, which most worker tests use.
using WorkerWriter = RecordWriter;

// The frame's own tables that the domains read (the program registers them
// with frameTables()), once per process.
inline void registerFrameTestTables()
{
    static const bool registered = [] {
        registerLawTables();
        new dbTableDescriptor("SheetMark", nullptr, sizeof(SheetMark), &dbDescribeTable<SheetMark>);
        return true;
    }();
    (void)registered;
}

// A fresh database of the payroll schema in the test's scratch folder.
class WorkerDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        payrollTables();
        registerFrameTestTables();
        ASSERT_TRUE(db.open("Brakmoor", workerScratchFile(fileName()).c_str()));
    }
    void TearDown() override
    {
        if (!db.isOpen())
            return;
        db.commit();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    virtual const char* fileName() const { return "workers.mem"; }

    // The Setting record with apprentice base salaries.
    void addSetting(float first, float second, float third)
    {
        Setting s;
        s.firstTypeSalary = first;
        s.secondTypeSalary = second;
        s.thirdTypeSalary = third;
        queltCursor<Setting> settings(&db, dbCursorForUpdate);
        settings.insert(s);
    }
    // The worker whose identity card is `hkid`, copied out of the store.
    bool findWorker(const char* hkid, Worker& out, dbReference<Worker>* ref = nullptr)
    {
        dbQuery q;
        q.addText("hkid=");
        const std::string b = *toBig5(hkid);
        q.addValue(b.c_str());
        queltCursor<Worker> workers(&db);
        if (workers.select(q) != 1)
            return false;
        out = *workers.get();
        if (ref)
            *ref = workers.currentId();
        return true;
    }

    queltDatabase db;
};

template <class T>
int countRecords(dbDatabase& db)
{
    queltCursor<T> c(&db);
    return c.select();
}
