// The monthly subcontract settlement, apart from the window: which
// subcontract workers are owed what for a month, and the payment that
// settles them.
//
// A month runs from its first day at 00:00:00 to its last day at 23:59:59:
// completed jobs count when dated inside it, so a job completed in the
// afternoon of the last day belongs to that month; open advances and
// charges count when dated up to its end, whatever month they were made in.
// A worker's net pay is work + advances - charges, each as its cell shows
// it (two decimals).
//
// What the user typed reaches the store only as bound parameters.
// GUI thread only (the store's thread).
#pragma once

#include <functional>
#include <vector>

#include "Schema.h"

#include <QString>
#include <QStringList>

class dbDatabase;
class queltDatabase;

struct SettlementMonth {
    dbDateTime start;  // the first day, 00:00:00
    dbDateTime end;    // the last day, 23:59:59
};
SettlementMonth settlementMonth(int year, int month);

namespace sourceSalaryText {
inline const QString noData = QStringLiteral("沒有資料.");
inline const QString paid = QStringLiteral("出糧已完成.");
QString blacklisted(const QString& hkid);
// A worker whose charges take all of his pay: nothing can be paid to him.
QString nothingToPay(const QString& hkid);
// The payment question, naming the month's last day.
QString payQuestion(const SettlementMonth& m);
}  // namespace sourceSalaryText

struct SettlementRow {
    dbReference<SourceWorker> worker;
    QString hkid, name;
    double work = 0;      // V, as shown
    double advances = 0;  // A, as shown
    double charges = 0;   // C, as shown
    double net = 0;       // V + A - C
    // Columns 1 to 6 of the grid (column 0 is the id).
    QStringList texts() const;
};

struct Settlement {
    bool anyDone = false;               // a row or a refusal to show
    // By worker; blacklisted workers and workers with nothing to pay (work
    // worth less than a cent, or a net below a cent) are left out.
    std::vector<SettlementRow> rows;
    QStringList refusals;               // one message per blacklisted worker
    SettlementRow totals() const;       // hkid empty, name "總數: "
};

// The month's settlement as the grid lists it. Reads only.
Settlement calculateSettlement(dbDatabase& db, const SettlementMonth& m);

// Pays `workers` for the month: each one's salaryDate becomes the month's
// end, his open advances and charges up to it are settled and his unpaid
// completed jobs of the month get their amounts. One transaction: commits
// when every worker is paid; on any error (the store's or not) rolls
// everything back and returns the message to show (empty on success).
// `afterWorker` is called after each worker (tests make it fail).
QString paySettlement(queltDatabase& db, const SettlementMonth& m, const std::vector<dbReference<SourceWorker>>& workers,
                      const std::function<void(int index)>& afterWorker = {});

// The detail of one worker's month.
struct DoneRow {
    dbReference<OutSourceDone> ref;
    int day = 0;
    QString placeName, description;
    double unitCost = 0, total = 0;
};
struct AdvanceRow {
    dbReference<SourcePrePayment> ref;
    QString placeName, description;
    double amount = 0;
};
struct ChargeRow {
    dbReference<SourcePunish> ref;
    QString description;
    double amount = 0;
};
// Unpaid completed jobs of the month, by date.
std::vector<DoneRow> unpaidDoneJobs(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m);
// Open advances and charges dated up to the month's end, in store order.
std::vector<AdvanceRow> openAdvanceRows(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m);
std::vector<ChargeRow> openChargeRows(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m);
