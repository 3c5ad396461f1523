// The worker salary's reads and writes: the calculation (records in, grid
// rows out), the payment of one row (grid row in, records out) and the
// records behind a row for its detail.
//
// What the user typed reaches the store only as bound parameters.
// GUI thread only (the store's thread).
#pragma once

#include <functional>
#include <vector>

#include "Schema.h"
#include "salaryRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class dbDatabase;

// What the window's boxes choose.
struct SalaryRequest {
    int year = 2000;
    int month = 1;
    PayPart part = PayPart::firstHalf;
    int divisor = 25;
    dbReference<Place> place;  // null: every site
};

struct SalaryResult {
    bool noData = false;             // no open attendance in the period (and site)
    QStringList refusals;            // one message per blacklisted worker, in order
    std::vector<QStringList> rows;   // worker rows then the totals row; empty for none
};

// The period's open attendance grouped by worker, with each worker's open
// advances and charges and the month's pay records. Reads only; the window
// commits. REQUIRES: request.divisor > 0.
SalaryResult calculateSalary(dbDatabase& db, const SalaryRequest& request);

// The pay record the dialog fills.
struct PayRecordInput {
    dbReference<Company> company;
    QDateTime chequeDate;
    QString remark, chequeNo;
};

// Pays `row` (a worker row of calculateSalary for `request`): the pay record,
// the worker's salaryDate, the settled advances and charges and every wage
// share, in one transaction that it commits. Returns the message to show
// when it refuses or anything fails (the store or not); then it has rolled
// back and nothing of the payment is kept. Returns an empty text when paid.
QString payWorker(dbDatabase& db, const SalaryRequest& request, const QStringList& row,
                  const PayRecordInput& record);

// Tests fail the payment between its writes: called after each write with
// its name ("record", "worker", "charge", "advance", "share", "statutory").
extern std::function<void(const char* step)> paymentStepHook;

// The records behind a worker row, as the detail lists them.
struct WorkerDetailRows {
    std::vector<QStringList> work;      // id, day of the month, site, days
    std::vector<QStringList> advances;  // id, site, description, amount
    std::vector<QStringList> charges;   // id, charge type, amount
};
WorkerDetailRows workerDetailRows(dbDatabase& db, const SalaryRequest& request, dbReference<Worker> worker);

// The days column of the detail: three decimals for work, else the kind of
// leave.
QString detailDaysText(double period);

// The companies in store order, as the pay record dialog lists them.
struct CompanyChoice {
    dbReference<Company> ref;
    QString name;
};
std::vector<CompanyChoice> companyChoices(dbDatabase& db);
