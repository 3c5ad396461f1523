// The tests' writers of records: each kind of record written one way, with
// its texts in UTF-8 (stored as Big5) and its arguments in one order: who,
// what kind, where, when, then the figures. A fixture keeps one writer for
// its database and gives its own defaults (its first site, its charge type)
// on top. The writer owns the Big5 copies the records point into.
#pragma once

#include <deque>
#include <string>

// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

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

// A site as a test writes it.
struct PlaceRow {
    const char* name = "";
    dbReference<Company> company{};
    int type = 0;
    const char* builder = "";
    float amount = 0;
    dbDateTime start{};
};

class RecordWriter {
public:
    explicit RecordWriter(dbDatabase& db) : db_(db) {}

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
    dbReference<Company> company(const char* name)
    {
        Company c;
        c.name = big5(name);
        return insert(c);
    }
    dbReference<Place> place(const PlaceRow& r)
    {
        Place p;
        p.name = big5(r.name);
        p.builder = big5(r.builder);
        p.worker = p.manager = big5("");
        p.amount = r.amount;
        p.startDate = r.start;
        p.type = static_cast<int8_t>(r.type);
        p.company = r.company;
        return insert(p);
    }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name, bool bad = false)
    {
        SourceWorker s;
        s.hkid = big5(hkid);
        s.name = big5(name);
        s.address = s.tel = s.mobile = s.employee = s.remark = big5("");
        s.bad = bad;
        s.salaryDate = dbDateTime(0);
        return insert(s);
    }
    dbReference<Punishment> chargeType(const char* what, float amount)
    {
        Punishment p;
        p.description = big5(what);
        p.amount = amount;
        return insert(p);
    }
    // A worker's day (period 1, a half 0.5, leave -1, injury -0.8); amount
    // 0 while unpaid.
    dbReference<Work> work(dbReference<Worker> w, dbReference<Place> site, dbDateTime when, float period,
                           float amount = 0)
    {
        Work r;
        r.transDate = when;
        r.period = period;
        r.place = site;
        r.worker = w;
        r.amount = amount;
        return insert(r);
    }
    // An advance "借糧": PrePayment of a worker, SourcePrePayment of a
    // subcontract worker.
    template <class Advance, class Person>
    dbReference<Advance> advance(dbReference<Person> who, dbReference<Place> site, dbDateTime when, float amount,
                                 bool settled = false)
    {
        Advance a;
        a.transDate = when;
        a.description = big5("借糧");
        a.amount = amount;
        a.worker = who;
        a.place = site;
        a.settle = settled;
        return insert(a);
    }
    // A charge of `type`: Punish of a worker, SourcePunish of a subcontract
    // worker.
    template <class Charge, class Person>
    dbReference<Charge> charge(dbReference<Person> who, dbReference<Punishment> type, dbDateTime when,
                               bool settled = false)
    {
        Charge c;
        c.transDate = when;
        c.worker = who;
        c.punishment = type;
        c.settle = settled;
        return insert(c);
    }
    // An outsourced job, and a completed one (amount: what was paid of it).
    dbReference<OutSource> job(dbReference<SourceWorker> w, dbReference<Place> site, dbDateTime when, const char* what,
                               float unitCost, float total)
    {
        OutSource j;
        j.transDate = when;
        j.place = site;
        j.worker = w;
        j.description = big5(what);
        j.unitCost = unitCost;
        j.total = total;
        return insert(j);
    }
    dbReference<OutSourceDone> done(dbReference<SourceWorker> w, dbReference<Place> site, dbDateTime when,
                                    const char* what, float unitCost, float total, float amount = 0)
    {
        OutSourceDone d;
        d.transDate = when;
        d.place = site;
        d.worker = w;
        d.description = big5(what);
        d.unitCost = unitCost;
        d.total = total;
        d.amount = amount;
        return insert(d);
    }
    // Income1 (正糧), Income2 (後加工程) or Income3 (保固金) of a site.
    template <class Income>
    dbReference<Income> income(dbReference<Place> site, dbDateTime when, float amount)
    {
        Income i;
        i.transDate = when;
        i.amount = amount;
        i.place = site;
        return insert(i);
    }
    // A pay record of `month`, paid by cheque on `paid`.
    dbReference<WorkSalary> pay(dbReference<Worker> w, dbReference<Company> c, dbDateTime month, dbDateTime paid,
                                float amount, float mpf, const char* chequeNo = "", const char* remark = "")
    {
        WorkSalary s;
        s.salaryDate = month;
        s.transDate = paid;
        s.worker = w;
        s.company = c;
        s.amount = amount;
        s.mpf = mpf;
        s.chequeNo = big5(chequeNo);
        s.remark = big5(remark);
        return insert(s);
    }

    const char* big5(const char* utf8)
    {
        texts_.push_back(*toBig5(utf8));
        return texts_.back().c_str();
    }

private:
    template <class T>
    dbReference<T> insert(T& record)
    {
        return queltCursor<T>(&db_, dbCursorForUpdate).insert(record);
    }

    dbDatabase& db_;
    std::deque<std::string> texts_{};  // stable: records point into it
};
