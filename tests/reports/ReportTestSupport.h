// What the report centre's tests share: a database whose report figures are
// worked out by hand, and compact writers of every record a report reads.
//
// The fixture (the period is March 2024):
//   companies 東方建築, 中區工程, 西區工程 (in that order: the site report
//   orders by company);
//   sites 沙田第一城 (東方建築, exterior, 15/01/2024), 將軍澳 (中區工程,
//   interior, no records at all), 荃灣廣場 (西區工程, interior, 01/02/2024);
//   workers 陳大文, 李小明, 張三 (no records); subcontract workers 黃師傅,
//   李判頭; Setting.sourceAmount 400.
#pragma once

#include "../masterdata/WorkerTestSupport.h"

#include <QStringList>

#include <functional>

#include "OwnerCompany.h"
#include "numberText.h"
#include "reportRules.h"

class ReportDatabase : public WorkerDatabase {
protected:
    const char* fileName() const override { return "reports.mem"; }
    void SetUp() override
    {
        frameTables();  // the owner company too, which the MPF statement heads its pages with
        WorkerDatabase::SetUp();
        setting(400);
        east = company("東方建築");
        middle = company("中區工程");
        west = company("西區工程");
        shatin = place("沙田第一城", east, 1, dbDateTime(2024, 1, 15));
        tko = place("將軍澳", middle, 0, dbDateTime(2023, 6, 1));
        tsuen = place("荃灣廣場", west, 0, dbDateTime(2024, 2, 1));
        chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1});
        lee = texts.add({.hkid = "B765432(1)", .name = "李小明", .category = 2});
        cheung = texts.add({.hkid = "C111222(3)", .name = "張三", .category = 0});
        wong = sourceWorker("D222333(4)", "黃師傅");
        leeSource = sourceWorker("E444555(6)", "李判頭");
        shoes = chargeType("安全鞋", 80);
        helmet = chargeType("安全帽", 20);

        income<Income1>(tsuen, 10000, dbDateTime(2024, 1, 20));
        income<Income1>(tsuen, 5000, dbDateTime(2024, 3, 20));
        income<Income2>(tsuen, 2000, dbDateTime(2024, 3, 21));
        income<Income3>(tsuen, 500, dbDateTime(2024, 2, 21));
        income<Income1>(shatin, 8000, dbDateTime(2024, 2, 2));

        // Paid attendance of 陳大文 at 荃灣廣場: a day in February, then in
        // March a day, a half day, paid leave (-1) and injury leave (-0.8);
        // an open day (amount 0) that no report counts.
        work(chan, tsuen, dbDateTime(2024, 2, 10), 1, 800);
        work(chan, tsuen, dbDateTime(2024, 3, 4), 1, 800);
        work(chan, tsuen, dbDateTime(2024, 3, 5), 0.5, 400);
        work(chan, tsuen, dbDateTime(2024, 3, 6), -1, 800);
        work(chan, tsuen, dbDateTime(2024, 3, 7), -0.8, 640);
        work(chan, tsuen, dbDateTime(2024, 3, 20), 1, 0);
        // 李小明: a day at 沙田第一城 in March, overtime at 荃灣廣場 in January.
        work(lee, shatin, dbDateTime(2024, 3, 11), 1, 700);
        work(lee, tsuen, dbDateTime(2024, 1, 15), 1.5, 1050);

        // Completed jobs: 1,200 paid at 400 a day is 3 days; 0.004 is still
        // unpaid by the money comparison, 0.02 is paid.
        done(wong, shatin, dbDateTime(2024, 3, 12), 300, 4, 1200);
        done(wong, shatin, dbDateTime(2024, 2, 20), 50, 10, 0.004f);
        done(wong, shatin, dbDateTime(2024, 2, 21), 20, 1, 0.02f);
        done(leeSource, shatin, dbDateTime(2024, 3, 15), 100, 2, 0);
        job(wong, shatin, dbDateTime(2024, 3, 1), 300, 4);
        job(wong, tsuen, dbDateTime(2024, 1, 10), 50, 10);
        job(leeSource, shatin, dbDateTime(2024, 3, 2), 100, 2);

        advance(chan, 200, dbDateTime(2024, 3, 9), true);
        advance(chan, 150, dbDateTime(2024, 3, 10), false);
        advance(chan, 100, dbDateTime(2024, 1, 9), true);
        charge(chan, shoes, dbDateTime(2024, 3, 9), true);
        charge(lee, helmet, dbDateTime(2024, 2, 9), true);
        sourceAdvance(wong, 300, dbDateTime(2024, 3, 3), true);
        sourceAdvance(wong, 100, dbDateTime(2024, 3, 4), false);
        sourceAdvance(leeSource, 50, dbDateTime(2024, 2, 4), true);
        sourceCharge(wong, helmet, dbDateTime(2024, 3, 5), true);
        sourceCharge(wong, shoes, dbDateTime(2024, 3, 6), false);
        sourceCharge(leeSource, shoes, dbDateTime(2024, 3, 7), true);

        pay(chan, east, dbDateTime(2024, 3, 1), 3440.5f, 172, dbDateTime(2024, 3, 31), "001234", "三月");
        pay(lee, west, dbDateTime(2024, 2, 1), 1750, 0, dbDateTime(2024, 2, 29), "001200", "");
        db.commit();
    }

    ReportPeriod march() const { return {dbDateTime(2024, 3, 1), dbDateTime(2024, 3, 31, 23, 59, 59)}; }

    void setting(float sourceAmount)
    {
        Setting s;
        s.sourceAmount = sourceAmount;
        queltCursor<Setting>(&db, dbCursorForUpdate).insert(s);
    }
    dbReference<Company> company(const char* name) { return texts.company(name); }
    dbReference<Place> place(const char* name, dbReference<Company> c, int type, dbDateTime start)
    {
        return texts.place({.name = name, .company = c, .type = type, .start = start});
    }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name) { return texts.sourceWorker(hkid, name); }
    dbReference<Punishment> chargeType(const char* what, float amount) { return texts.chargeType(what, amount); }
    template <class Income>
    void income(dbReference<Place> site, float amount, dbDateTime at) { texts.income<Income>(site, at, amount); }
    void work(dbReference<Worker> w, dbReference<Place> site, dbDateTime at, float period, float amount)
    {
        texts.work(w, site, at, period, amount);
    }
    void done(dbReference<SourceWorker> w, dbReference<Place> site, dbDateTime at, float unitCost, float total,
              float amount)
    {
        texts.done(w, site, at, "油漆", unitCost, total, amount);
    }
    void job(dbReference<SourceWorker> w, dbReference<Place> site, dbDateTime at, float unitCost, float total)
    {
        texts.job(w, site, at, "外牆", unitCost, total);
    }
    void advance(dbReference<Worker> w, float amount, dbDateTime at, bool settled)
    {
        texts.advance<PrePayment>(w, tsuen, at, amount, settled);
    }
    void charge(dbReference<Worker> w, dbReference<Punishment> type, dbDateTime at, bool settled)
    {
        texts.charge<Punish>(w, type, at, settled);
    }
    void sourceAdvance(dbReference<SourceWorker> w, float amount, dbDateTime at, bool settled)
    {
        texts.advance<SourcePrePayment>(w, shatin, at, amount, settled);
    }
    void sourceCharge(dbReference<SourceWorker> w, dbReference<Punishment> type, dbDateTime at, bool settled)
    {
        texts.charge<SourcePunish>(w, type, at, settled);
    }
    void pay(dbReference<Worker> w, dbReference<Company> c, dbDateTime month, float amount, float mpf,
             dbDateTime cheque, const char* chequeNo, const char* remark)
    {
        texts.pay(w, c, month, cheque, amount, mpf, chequeNo, remark);
    }
    // Removes one record without what points to it, as an older version or
    // another window may have left the store.
    template <class T>
    void removeOnly(dbReference<T> ref)
    {
        queltCursor<T> c(&db, dbCursorForUpdate);
        ASSERT_NE(c.find(ref), nullptr);
        c.remove();
    }
    template <class T>
    void update(dbReference<T> ref, const std::function<void(T&)>& change)
    {
        queltCursor<T> c(&db, dbCursorForUpdate);
        T* r = c.find(ref);
        ASSERT_NE(r, nullptr);
        change(*r);
        c.update();
    }

    WorkerWriter texts{db};
    dbReference<Company> east, middle, west;
    dbReference<Place> shatin, tko, tsuen;
    dbReference<Worker> chan, lee, cheung;
    dbReference<SourceWorker> wong, leeSource;
    dbReference<Punishment> shoes, helmet;
};

inline QString id(oid_t oid) { return QString::number(oid); }
