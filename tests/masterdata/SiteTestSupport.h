// What the site and subcontract worker tests share: companies, sites and
// subcontract workers written compactly, and a count of every table that a
// removal may touch.
#pragma once

#include <map>

#include "WorkerTestSupport.h"
#include "workerQuery.h"

class SiteWriter {
public:
    explicit SiteWriter(dbDatabase& db) : db_(db), texts_(db) {}
    dbReference<Company> company(const char* name)
    {
        Company c;
        c.name = texts_.big5(name);
        queltCursor<Company> companies(&db_, dbCursorForUpdate);
        return companies.insert(c);
    }
    dbReference<Place> place(const char* name, dbReference<Company> company, int type = 0,
                             const char* builder = "金門建築")
    {
        Place p;
        p.name = texts_.big5(name);
        p.builder = texts_.big5(builder);
        p.worker = p.manager = texts_.big5("");
        p.amount = 100000;
        p.startDate = dbDateTime(2024, 3, 1);
        p.type = static_cast<int8_t>(type);
        p.company = company;
        queltCursor<Place> places(&db_, dbCursorForUpdate);
        return places.insert(p);
    }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name, bool bad = false)
    {
        SourceWorker w;
        w.hkid = texts_.big5(hkid);
        w.name = texts_.big5(name);
        w.address = w.tel = w.mobile = w.employee = w.remark = texts_.big5("");
        w.bad = bad;
        w.salaryDate = dbDateTime(0);
        queltCursor<SourceWorker> workers(&db_, dbCursorForUpdate);
        return workers.insert(w);
    }
    template <class Income>
    void income(dbReference<Place> place, float amount)
    {
        Income i;
        i.transDate = dbDateTime(2024, 4, 1);
        i.amount = amount;
        i.place = place;
        queltCursor<Income> incomes(&db_, dbCursorForUpdate);
        incomes.insert(i);
    }
    // One open record of every kind that names the site and the
    // subcontract worker (and the worker for the worker's own records):
    // nothing paid, so that the removals may take them.
    void recordsOf(dbReference<Place> place, dbReference<SourceWorker> sw, dbReference<Worker> w,
                   dbReference<Punishment> chargeType)
    {
        const char* none = texts_.big5("");
        Work day{dbDateTime(2024, 5, 2), 1, place, w, 0};
        queltCursor<Work>(&db_, dbCursorForUpdate).insert(day);
        PrePayment advance{dbDateTime(2024, 5, 2), none, 100, w, place, false};
        queltCursor<PrePayment>(&db_, dbCursorForUpdate).insert(advance);
        SourcePrePayment sourceAdvance{dbDateTime(2024, 5, 2), none, 200, sw, place, false};
        queltCursor<SourcePrePayment>(&db_, dbCursorForUpdate).insert(sourceAdvance);
        OutSource job{dbDateTime(2024, 5, 2), place, sw, none, 10, 5};
        queltCursor<OutSource>(&db_, dbCursorForUpdate).insert(job);
        OutSourceDone done{dbDateTime(2024, 5, 3), place, sw, none, 10, 5, 0};
        queltCursor<OutSourceDone>(&db_, dbCursorForUpdate).insert(done);
        SourcePunish charge{dbDateTime(2024, 5, 3), sw, chargeType, false};
        queltCursor<SourcePunish>(&db_, dbCursorForUpdate).insert(charge);
    }

private:
    dbDatabase& db_;
    WorkerWriter texts_;  // owns the Big5 copies
};

// The number of records of every table a site or subcontract worker removal
// may touch, by table name.
inline std::map<std::string, int> tableCounts(dbDatabase& db)
{
    return {
        {"Place", countRecords<Place>(db)},
        {"Company", countRecords<Company>(db)},
        {"Income1", countRecords<Income1>(db)},
        {"Income2", countRecords<Income2>(db)},
        {"Income3", countRecords<Income3>(db)},
        {"Work", countRecords<Work>(db)},
        {"PrePayment", countRecords<PrePayment>(db)},
        {"SourcePrePayment", countRecords<SourcePrePayment>(db)},
        {"OutSource", countRecords<OutSource>(db)},
        {"OutSourceDone", countRecords<OutSourceDone>(db)},
        {"SourcePunish", countRecords<SourcePunish>(db)},
        {"SourceWorker", countRecords<SourceWorker>(db)},
        {"Worker", countRecords<Worker>(db)},
        {"Punishment", countRecords<Punishment>(db)},
    };
}
