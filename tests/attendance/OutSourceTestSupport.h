// What the outsourced-job and settlement tests share: a database with two
// sites, two subcontract workers and two charge types, and compact writers
// of jobs, completed jobs, advances and charges.
#pragma once

#include "WorkerTestSupport.h"

// Fixture for the outsourced-job tests: the base SetUp runs first, then two sites, two subcontract
// workers and two charge types are written and committed, and the helpers below write further
// records through the shared WorkerWriter.
class OutSourceDatabase : public WorkerDatabase {
protected:
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        wong = sourceWorker("C111111(1)", "黃師傅");
        lee = sourceWorker("D222222(2)", "李判頭");
        shoes = chargeType("安全鞋", 80);
        helmet = chargeType("安全帽", 20);
        // The commit makes the fixture rows part of the stored state, so a test that rolls back
        // its own work still finds the sites, workers and charge types.
        db.commit();
    }
    dbReference<Place> place(const char* name) { return texts.place({.name = name}); }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name, bool bad = false)
    {
        return texts.sourceWorker(hkid, name, bad);
    }
    dbReference<Punishment> chargeType(const char* what, float amount) { return texts.chargeType(what, amount); }
    dbReference<OutSource> job(dbReference<SourceWorker> w, const char* what, float unitCost, float total,
                               dbDateTime at = dbDateTime(2024, 2, 1, 9, 0, 0), dbReference<Place> site = {})
    {
        // A null site falls back to siteA, so most callers name only the worker, the description
        // and the two numbers.
        return texts.job(w, site.isNull() ? siteA : site, at, what, unitCost, total);
    }
    dbReference<OutSourceDone> done(dbReference<SourceWorker> w, float unitCost, float total, dbDateTime at,
                                    const char* what = "油漆", float amount = 0)
    {
        // Completed jobs are always written on siteA, while advances below are always written on
        // siteB.
        return texts.done(w, siteA, at, what, unitCost, total, amount);
    }
    dbReference<SourcePrePayment> advance(dbReference<SourceWorker> w, float amount, dbDateTime at,
                                          bool settled = false)
    {
        return texts.advance<SourcePrePayment>(w, siteB, at, amount, settled);
    }
    dbReference<SourcePunish> charge(dbReference<SourceWorker> w, dbReference<Punishment> type, dbDateTime at)
    {
        return texts.charge<SourcePunish>(w, type, at);
    }
    // Looks up a record that a test wrote, using a fresh cursor on the fixture's database.
    template <class T>
    T read(dbReference<T> ref)
    {
        queltCursor<T> c(&db);
        const T* r = c.find(ref);
        EXPECT_NE(r, nullptr);
        // EXPECT_NE lets the test go on after a failed lookup, so a missing record comes back as a
        // default-built T instead of a null dereference.
        return r ? *r : T{};
    }

    WorkerWriter texts{db};
    dbReference<Place> siteA, siteB;
    dbReference<SourceWorker> wong, lee;
    dbReference<Punishment> shoes, helmet;
};
