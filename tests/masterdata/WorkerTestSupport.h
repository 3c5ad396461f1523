// What the worker tests share: a scratch database of the payroll schema and
// a compact way to write workers into it.
#pragma once

#include <deque>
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

// A worker as a test writes it; texts in UTF-8, dates by year.
struct WorkerRow {
    const char* hkid = "";
    const char* name = "";
    const char* studentNo = "";
    int category = 0;
    bool bad = false;
    bool married = false;
    const char* address = "九龍";
    const char* green = "";
    const char* silver = "";
    bool artCert = false, safeCert = false, art2Cert = false, shipCert = false;
    float salary = 800;
    int enterYear = 2015;
    int birthYear = 1980;
    const char* empNo = "";
};

// Owns the Big5 copies of the texts it stores.
class WorkerWriter {
public:
    explicit WorkerWriter(dbDatabase& db) : db_(db) {}
    dbReference<Worker> add(const WorkerRow& r)
    {
        Worker w;
        w.hkid = big5(r.hkid);
        w.name = big5(r.name);
        w.studentNo = big5(r.studentNo);
        w.empNo = big5(r.empNo);
        w.address = big5(r.address);
        w.green = big5(r.green);
        w.silver = big5(r.silver);
        w.tel = w.mobile = w.bank = w.otherCert = w.remark = big5("");
        w.category = static_cast<int8_t>(r.category);
        w.bad = r.bad;
        w.married = r.married;
        w.artCert = r.artCert;
        w.safeCert = r.safeCert;
        w.art2Cert = r.art2Cert;
        w.shipCert = r.shipCert;
        w.salary = r.salary;
        w.enterDate = dbDateTime(r.enterYear, 3, 1);
        w.birthTDate = queltTDateTime(r.birthYear, 6, 15);
        w.leaveDate = dbDateTime(0);
        w.salaryDate = dbDateTime(0);
        w.employDate = dbDateTime(r.enterYear, 3, 1);
        w.holidayDate = dbDateTime(r.enterYear + 1, 3, 1);
        w.adjustDate = dbDateTime(r.enterYear, 3, 1);
        w.greenDate = w.silverDate = w.shipDate = dbDateTime(2026, 1, 31);
        queltCursor<Worker> workers(&db_, dbCursorForUpdate);
        return workers.insert(w);
    }
    const char* big5(const char* utf8)
    {
        texts_.push_back(*toBig5(utf8));
        return texts_.back().c_str();
    }

private:
    dbDatabase& db_;
    std::deque<std::string> texts_{};  // stable: records point into it
};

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
