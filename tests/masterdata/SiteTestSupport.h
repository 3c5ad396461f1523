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
    dbReference<Company> company(const char* name) { return texts_.company(name); }
    dbReference<Place> place(const char* name, dbReference<Company> company, int type = 0,
                             const char* builder = "金門建築")
    {
        return texts_.place({.name = name,
                             .company = company,
                             .type = type,
                             .builder = builder,
                             .amount = 100000,
                             .start = dbDateTime(2024, 3, 1)});
    }
    dbReference<SourceWorker> sourceWorker(const char* hkid, const char* name, bool bad = false)
    {
        return texts_.sourceWorker(hkid, name, bad);
    }
    template <class Income>
    void income(dbReference<Place> place, float amount)
    {
        texts_.income<Income>(place, dbDateTime(2024, 4, 1), amount);
    }
    // One open record of every kind that names the site and the
    // subcontract worker (and the worker for the worker's own records):
    // nothing paid, so that the removals may take them.
    void recordsOf(dbReference<Place> place, dbReference<SourceWorker> sw, dbReference<Worker> w,
                   dbReference<Punishment> chargeType)
    {
        texts_.work(w, place, dbDateTime(2024, 5, 2), 1);
        texts_.advance<PrePayment>(w, place, dbDateTime(2024, 5, 2), 100);
        texts_.advance<SourcePrePayment>(sw, place, dbDateTime(2024, 5, 2), 200);
        texts_.job(sw, place, dbDateTime(2024, 5, 2), "", 10, 5);
        texts_.done(sw, place, dbDateTime(2024, 5, 3), "", 10, 5);
        texts_.charge<SourcePunish>(sw, chargeType, dbDateTime(2024, 5, 3));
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
