// What the outsourced-job and settlement tests share: a database with two
// sites, two subcontract workers and two charge types, and compact writers
// of jobs, completed jobs, advances and charges.
#pragma once

#include "WorkerTestSupport.h"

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
        db.commit();
    }
    dbReference<Place> place(const char* name)
    {
        Place p;
        p.name = texts.big5(name);
        p.builder = p.worker = p.manager = texts.big5("");
        return queltCursor<Place>(&db, dbCursorForUpdate).insert(p);
    }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name, bool bad = false)
    {
        SourceWorker s;
        s.hkid = texts.big5(hkid);
        s.name = texts.big5(name);
        s.address = s.tel = s.mobile = s.employee = s.remark = texts.big5("");
        s.bad = bad;
        s.salaryDate = dbDateTime(0);
        return queltCursor<SourceWorker>(&db, dbCursorForUpdate).insert(s);
    }
    dbReference<Punishment> chargeType(const char* what, float amount)
    {
        Punishment p;
        p.description = texts.big5(what);
        p.amount = amount;
        return queltCursor<Punishment>(&db, dbCursorForUpdate).insert(p);
    }
    dbReference<OutSource> job(dbReference<SourceWorker> w, const char* what, float unitCost, float total,
                               dbDateTime at = dbDateTime(2024, 2, 1, 9, 0, 0), dbReference<Place> site = {})
    {
        OutSource j;
        j.transDate = at;
        j.place = site.isNull() ? siteA : site;
        j.worker = w;
        j.description = texts.big5(what);
        j.unitCost = unitCost;
        j.total = total;
        return queltCursor<OutSource>(&db, dbCursorForUpdate).insert(j);
    }
    dbReference<OutSourceDone> done(dbReference<SourceWorker> w, float unitCost, float total, dbDateTime at,
                                    const char* what = "油漆", float amount = 0)
    {
        OutSourceDone d;
        d.transDate = at;
        d.place = siteA;
        d.worker = w;
        d.description = texts.big5(what);
        d.unitCost = unitCost;
        d.total = total;
        d.amount = amount;
        return queltCursor<OutSourceDone>(&db, dbCursorForUpdate).insert(d);
    }
    dbReference<SourcePrePayment> advance(dbReference<SourceWorker> w, float amount, dbDateTime at,
                                          bool settled = false)
    {
        SourcePrePayment a;
        a.transDate = at;
        a.description = texts.big5("借糧");
        a.amount = amount;
        a.worker = w;
        a.place = siteB;
        a.settle = settled;
        return queltCursor<SourcePrePayment>(&db, dbCursorForUpdate).insert(a);
    }
    dbReference<SourcePunish> charge(dbReference<SourceWorker> w, dbReference<Punishment> type, dbDateTime at)
    {
        SourcePunish c;
        c.transDate = at;
        c.worker = w;
        c.punishment = type;
        c.settle = false;
        return queltCursor<SourcePunish>(&db, dbCursorForUpdate).insert(c);
    }
    template <class T>
    T read(dbReference<T> ref)
    {
        queltCursor<T> c(&db);
        const T* r = c.find(ref);
        EXPECT_NE(r, nullptr);
        return r ? *r : T{};
    }

    WorkerWriter texts{db};
    dbReference<Place> siteA, siteB;
    dbReference<SourceWorker> wong, lee;
    dbReference<Punishment> shoes, helmet;
};
