// The pay the employment rules fix for days of a pay period, apart from the
// rate the worker is paid for work: annual leave and statutory holidays at
// the 12-month average daily wage, and the sickness allowance at 4/5 of it.
//
// pricedDays is a plain function over the worker's days (employmentLaw.h);
// statutoryDays reads them and the sheet's marks (sheetTables.h) inside the
// caller's transaction and commits nothing. GUI thread only for the reader.
#pragma once

#include <set>
#include <unordered_map>
#include <vector>

#include "Schema.h"
#include "employmentLaw.h"
#include "salaryRules.h"

#include <QDate>
#include <QString>

class dbDatabase;

enum class StatutoryKind { leave, holiday, sick };

struct StatutoryDay {
    StatutoryKind kind = StatutoryKind::leave;
    QDate day;
    double days = 1;     // of leave: 0.5 or 1; else 1
    oid_t record = 0;    // the Work record (leave, sick) or the SheetMark (holiday)
    Cents average = 0;   // the average daily wage the pay stands on
    bool noAverage = false;  // no day counted in the 12 months: the daily rate stood in
    Cents pay = 0;
    QString why;         // the reason a holiday or sick day gets nothing
};

// Prices `open` (in date order) from the worker's `history` (his days from
// hire up to the period's end, holidays and certificates marked, paid days
// with their wages). `dailyRate` stands in for the average when no day of
// the 12 months counts (a worker paid for the first time).
//  - leave: the average before the day × its days;
//  - holiday: the average before the holiday when the contract has been
//    continuous for 3 months before it; else nothing;
//  - sick: 4/5 of the average before the spell's first day for a day of a
//    spell of at least 4 consecutive certified sick days under a
//    continuous contract, while paid sick days earned remain; else nothing.
void priceDays(std::vector<StatutoryDay>& open, const std::vector<WorkDay>& history, const QDate& hire,
               Cents dailyRate);

// Every worker's attendance over the span statutoryDays reads for a period
// (the 13 months before it to a month after it), read in one pass: a
// payroll that prices many workers reads the span once instead of each
// worker's whole history once per worker.
class AttendanceBook {
public:
    struct Entry {
        oid_t id;
        Work record;
    };
    AttendanceBook(dbDatabase& db, const PayPeriod& period);
    // The worker's records of the span; none when he has none.
    const std::vector<Entry>& of(oid_t worker) const;
    // Whether the book covers what statutoryDays reads from `from`.
    bool covers(const dbDateTime& from) const { return from.stamp >= first_.stamp; }

private:
    dbDateTime first_;
    std::unordered_map<oid_t, std::vector<Entry>> byWorker_;
};

// The worker's open leave, holiday and sick days of the period (and site)
// priced; sick days before the period that belong to a spell reaching into
// it, or that a certificate marked since their half was paid now covers,
// still open, come with them. With a book of the period, his records of
// the last year come from it.
std::vector<StatutoryDay> statutoryDays(dbDatabase& db, dbReference<Worker> worker, const PayPeriod& period,
                                        const dbReference<Place>& place, Cents dailyRate,
                                        const AttendanceBook* book = nullptr);

// The workers (of the site, when one is given) with a certified sick day
// before the period still open: a certificate brought after its half was
// paid, whose allowance statutoryDays pays with this period.
std::set<oid_t> lateCertifiedWorkers(dbDatabase& db, const PayPeriod& period, const dbReference<Place>& place);

Cents statutoryTotal(const std::vector<StatutoryDay>& days);
// The days of `days` that the daily rate no longer pays (leave and holidays).
double statutoryLeaveDays(const std::vector<StatutoryDay>& days);

// The detail's text of a priced day: "一日有薪假 812.50 (平均日薪 812.50)".
QString statutoryText(const StatutoryDay& d);
