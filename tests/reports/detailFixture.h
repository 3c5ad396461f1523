// A small payroll with figures worked out by hand, for the detail lists
// behind the summary reports:
//
//   site 荃灣廣場 (A): 陳大文 paid 04/03 1 day 800, 05/03 half a day 400,
//     06/03 paid leave (-1) 800, and an open day 07/03 (not paid, never
//     listed); 李小明 paid 10/02 1 day 600. 黃師傅's completed jobs: 12 at
//     100, paid 1,200 on 12/03 (3 days at the setting's 400), and 4 at 50
//     unpaid on 15/03; his outsourced job 10 at 30 on 20/03. Income 正糧
//     10,000 on 15/01 and 5,000 on 15/03, 後加工程 3,000 on 01/02, 保固金
//     1,000 on 02/02.
//   site 沙田第一城 (B): 陳大文 paid 10/03 1 day 800.
//   site 空地盤 (C): nothing at all.
//   site 外判地盤 (D): only 黃師傅's completed job of 800, no attendance.
//   陳大文: a settled advance of 200 on 08/03 (and an open one of 100), a
//     settled charge 遲到 (50) on 09/03. 黃師傅: a settled advance of 300 on
//     18/03 and a settled charge 遲到 on 19/03.
#pragma once

#include "WorkerTestSupport.h"

#include "detailLists.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class DetailDatabase : public WorkerDatabase {
protected:
    const char* fileName() const override { return "detail.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        Setting s;
        s.sourceAmount = 400;
        queltCursor<Setting>(&db, dbCursorForUpdate).insert(s);
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        siteC = place("空地盤");
        siteD = place("外判地盤");
        chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1});
        lee = texts.add({.hkid = "B765432(1)", .name = "李小明", .category = 2});
        wong = sourceWorker("C111111(1)", "黃師傅");
        late = chargeType("遲到", 50);

        chanDay = work(chan, siteA, dbDateTime(2024, 3, 4), 1, 800);
        chanHalf = work(chan, siteA, dbDateTime(2024, 3, 5), 0.5, 400);
        chanLeave = work(chan, siteA, dbDateTime(2024, 3, 6), -1, 800);
        work(chan, siteA, dbDateTime(2024, 3, 7), 1, 0);
        leeDay = work(lee, siteA, dbDateTime(2024, 2, 10), 1, 600);
        chanAtB = work(chan, siteB, dbDateTime(2024, 3, 10), 1, 800);

        paidJob = done(siteA, dbDateTime(2024, 3, 12), "外牆", 100, 12, 1200);
        unpaidJob = done(siteA, dbDateTime(2024, 3, 15), "天井", 50, 4, 0);
        done(siteD, dbDateTime(2024, 3, 16), "後樓梯", 100, 8, 800);
        job = texts.job(wong, siteA, dbDateTime(2024, 3, 20), "天台", 30, 10);
        incomeJan = income(siteA, dbDateTime(2024, 1, 15), 10000);
        incomeMar = income(siteA, dbDateTime(2024, 3, 15), 5000);
        extra = texts.income<Income2>(siteA, dbDateTime(2024, 2, 1), 3000);
        retention = texts.income<Income3>(siteA, dbDateTime(2024, 2, 2), 1000);

        chanAdvance = advance<PrePayment>(chan, dbDateTime(2024, 3, 8), 200, true);
        advance<PrePayment>(chan, dbDateTime(2024, 3, 9), 100, false);
        chanCharge = charge<Punish>(chan, dbDateTime(2024, 3, 9));
        wongAdvance = advance<SourcePrePayment>(wong, dbDateTime(2024, 3, 18), 300, true);
        wongCharge = charge<SourcePunish>(wong, dbDateTime(2024, 3, 19));
        db.commit();
    }

    dbReference<Place> place(const char* name) { return texts.place({.name = name, .start = dbDateTime(2024, 1, 2)}); }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name) { return texts.sourceWorker(hkid, name); }
    dbReference<Punishment> chargeType(const char* what, float amount) { return texts.chargeType(what, amount); }
    dbReference<Work> work(dbReference<Worker> w, dbReference<Place> at, dbDateTime when, float period, float amount)
    {
        return texts.work(w, at, when, period, amount);
    }
    dbReference<OutSourceDone> done(dbReference<Place> at, dbDateTime when, const char* what, float unitCost,
                                    float total, float amount)
    {
        return texts.done(wong, at, when, what, unitCost, total, amount);
    }
    dbReference<Income1> income(dbReference<Place> at, dbDateTime when, float amount)
    {
        return texts.income<Income1>(at, when, amount);
    }
    template <class Advance, class Person>
    dbReference<Advance> advance(dbReference<Person> who, dbDateTime when, float amount, bool settled)
    {
        return texts.advance<Advance>(who, siteA, when, amount, settled);
    }
    template <class Charge, class Person>
    dbReference<Charge> charge(dbReference<Person> who, dbDateTime when)
    {
        return texts.charge<Charge>(who, late, when, true);
    }
    template <class T>
    static QString id(dbReference<T> ref)
    {
        return QString::number(static_cast<qulonglong>(ref.getOid()));
    }
    template <class T>
    void removeOnly(dbReference<T> ref)
    {
        queltCursor<T> c(&db, dbCursorForUpdate);
        ASSERT_TRUE(c.find(ref));
        c.remove();
    }

    // A click on `column` of the row of `record` in a report of `kind`, with
    // March 2024 as the centre's period.
    static DetailRequest request(int kind, int column, oid_t record, const char* identity, const char* columnTitle)
    {
        DetailRequest r;
        r.reportKind = kind;
        r.column = column;
        r.recordId = record;
        r.identity = QString::fromUtf8(identity);
        r.columnTitle = QString::fromUtf8(columnTitle);
        r.from = dbDateTime(2024, 3, 1);
        r.to = dbDateTime(2024, 3, 31, 23, 59, 59);
        return r;
    }

    WorkerWriter texts{db};
    dbReference<Place> siteA, siteB, siteC, siteD;
    dbReference<Worker> chan, lee;
    dbReference<SourceWorker> wong;
    dbReference<Punishment> late;
    dbReference<Work> chanDay, chanHalf, chanLeave, leeDay, chanAtB;
    dbReference<OutSourceDone> paidJob, unpaidJob;
    dbReference<OutSource> job;
    dbReference<Income1> incomeJan, incomeMar;
    dbReference<Income2> extra;
    dbReference<Income3> retention;
    dbReference<PrePayment> chanAdvance;
    dbReference<Punish> chanCharge;
    dbReference<SourcePrePayment> wongAdvance;
    dbReference<SourcePunish> wongCharge;
};
