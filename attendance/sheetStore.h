// The work sheet's reads and writes, apart from the window: the month of
// one worker (day values, half-month totals, open advances and charges),
// a click on a day with its rules (sheetRules.h), and the advances and
// charges recorded for own and subcontract workers.
//
// What the user typed reaches the store only as bound parameters. Nothing
// here commits: the sheet's opener commits or rolls back when it closes.
// GUI thread only (the store's thread).
#pragma once

#include <functional>
#include <vector>

#include "Schema.h"
#include "sheetRules.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class dbDatabase;

// One worker's month as the sheet shows it.
struct SheetMonth {
    QString dayValue[32];  // by day of the month; empty without records
    HalfMonthTotals totals;
    double advances = 0;  // open advances dated up to the last day's 00:00
    double charges = 0;   // open charges dated up to the same moment
};
SheetMonth readSheetMonth(dbDatabase& db, dbReference<Worker> worker, int year, int month);

// The worker's records of `day` at every site, in the order the store
// yields them, with their sites' names.
std::vector<DayRecord> dayRecords(dbDatabase& db, dbReference<Worker> worker, const QDate& day);

// The day's marks (sheetTables.h) and whether it is a statutory holiday
// (the year's list, the clerk's corrections included).
DayMarks dayMarks(dbDatabase& db, dbReference<Worker> worker, const QDate& day);

// A click on `day` with `entry`. `ask` puts the second-site question and
// returns the answer. Returns the message to show (empty when none): a
// refusal leaves the store as it was. `written`, when given, tells whether
// the store was changed.
QString enterDay(dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place, const QDate& day,
                 DayEntry entry, double otDays, const QString& workerName,
                 const std::function<bool(const QString&)>& ask, bool* written = nullptr);

// A stored date from a moment of the interface (local time).
dbDateTime storedMoment(const QDateTime& at);

// The charge types in store order: what the charge dialog lists.
struct ChargeType {
    dbReference<Punishment> ref;
    QString description;
    double amount = 0;
};
std::vector<ChargeType> chargeTypes(dbDatabase& db);

// The records of an advance and a charge, open. The description must have a
// Big5 form (the dialog checks it); false when it has none.
bool addAdvance(dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place, const QDateTime& at,
                const QString& description, double amount);
void addCharge(dbDatabase& db, dbReference<Worker> worker, dbReference<Punishment> type, const QDateTime& at);
bool addSourceAdvance(dbDatabase& db, dbReference<SourceWorker> worker, dbReference<Place> place,
                      const QDateTime& at, const QString& description, double amount);
void addSourceCharge(dbDatabase& db, dbReference<SourceWorker> worker, dbReference<Punishment> type,
                     const QDateTime& at);

// The open advances and charges of a subcontract worker, of every date.
double openSourceAdvances(dbDatabase& db, dbReference<SourceWorker> worker);
double openSourceCharges(dbDatabase& db, dbReference<SourceWorker> worker);
