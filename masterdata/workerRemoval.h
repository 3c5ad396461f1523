// Removing a worker, apart from the windows, and reading the records that
// may still point to a removed one.
//
// A worker's attendance (Work), advances (PrePayment) and charges (Punish)
// go with him; his pay records (WorkSalary), injuries (Hurt) and salary
// adjustments (Adjust) stay as the history of what was paid and what
// happened. Those kept records then point to no worker: their reference is
// emptied, since the store gives ids again and a new worker taking the id
// would otherwise inherit them. Readers still ask a WorkerDirectory, which
// knows only the workers that exist (files written before kept the id).
// GUI thread only (the store's thread).
#pragma once

#include <unordered_map>

#include "Schema.h"
#include "query.h"

#include <QString>

class dbDatabase;

// Removes the worker with his attendance, advances and charges. Commits
// nothing: the caller's list searches again, which commits. A worker who no
// longer exists, or one with paid history (removalPlan.h), is left alone
// (false).
// REQUIRES: a transaction of the calling thread may be open.
bool removeWorkerRecords(dbDatabase& db, dbReference<Worker> worker);

// ---- Leave given back ----
//
// A worker's paid-leave balance (Worker::holiday) is kept, not counted from
// his attendance: the work sheet takes a day of paid leave off it when the
// day is entered. So whatever removes an open paid-leave day gives it back,
// as clearing the day on the sheet does. Injury and sick leave never came
// off the balance; a paid leave day was paid out and gives nothing back.

// The days that removing `w` gives back to its worker's balance.
double leaveDaysBack(const Work& w);

// Gives the leave of the Work records selected by `query` back to their
// workers, before the caller removes those records. Commits nothing.
void giveBackLeave(dbDatabase& db, dbQuery& query);

// Removes one attendance record, giving its leave back to the worker.
// False for a record that no longer exists. Commits nothing.
bool removeAttendanceRecord(dbDatabase& db, dbReference<Work> record);

// The workers that exist, by id, with their names: what a list of kept
// records shows for the worker each points to.
class WorkerDirectory {
public:
    // Reads every worker (inside the caller's transaction).
    explicit WorkerDirectory(dbDatabase& db);

    static inline const QString removedWorker = QStringLiteral("(已刪除工人)");

    bool exists(dbReference<Worker> ref) const { return names_.count(ref.getOid()) != 0; }
    // The worker's name, or removedWorker for a reference to no worker.
    QString nameOf(dbReference<Worker> ref) const;

private:
    std::unordered_map<oid_t, QString> names_;
};
