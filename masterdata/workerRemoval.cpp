/*
 * Removes a worker with his owned records, empties the references of kept history, and gives leave
 * back when attendance goes. removeWorkerRecords refuses paid history first, then lets
 * removeWithOwned remove the owned tables and clear the kept references before the worker himself.
 * giveBackLeave and removeAttendanceRecord total leave per worker in a map, reading Work with a
 * read cursor closed before creditLeave opens its update cursor.
 */
#include "workerRemoval.h"

#include <cmath>
#include <map>

#include "queltCursor.h"
#include "removalPlan.h"
#include "storeRemoval.h"
#include "workerQuery.h"

#include "numberText.h"

bool removeWorkerRecords(dbDatabase& db, dbReference<Worker> worker)
{
    // His own leave days go with him: there is no balance left to give
    // them back to.
    if (workerRemovalPlan(db, worker).paid)
        return false;
    return removeWithOwned(db, worker, [&] {
        removeRecordsWith<Work>(db, "worker=", worker);
        removeRecordsWith<PrePayment>(db, "worker=", worker);
        removeRecordsWith<Punish>(db, "worker=", worker);
        // Pay, injury and adjustment records stay, with their worker reference emptied rather than
        // left pointing at an id the store may give again.
        clearReferencesTo(db, "worker=", worker, &WorkSalary::worker);
        clearReferencesTo(db, "worker=", worker, &Hurt::worker);
        clearReferencesTo(db, "worker=", worker, &Adjust::worker);
    });
}

WorkerDirectory::WorkerDirectory(dbDatabase& db)
{
    queltCursor<Worker> workers(&db);
    if (workers.select() == 0)
        return;
    do names_.emplace(workers.getOid(), storedText(workers->name));
    while (workers.next());
}

QString WorkerDirectory::nameOf(dbReference<Worker> ref) const
{
    const auto it = names_.find(ref.getOid());
    return it == names_.end() ? removedWorker : it->second;
}

double leaveDaysBack(const Work& w)
{
    // A record carrying any amount was paid out and gives nothing back.
    if (!amountsEqual(w.amount, 0))
        return 0;  // paid out
    // Only a negative period other than -0.8 gives days back: -1 gives 1 day, -0.5 gives 0.5.
    if (w.period >= 0 || amountsEqual(w.period, -0.8))
        return 0;  // work, sick leave or injury leave
    return std::fabs(static_cast<double>(w.period));
}

namespace {

// Adds the days to the workers' balances.
void creditLeave(dbDatabase& db, const std::map<oid_t, double>& back)
{
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    for (const auto& [id, days] : back) {
        Worker* w = workers.find(dbReference<Worker>(id));
        if (!w)
            continue;  // the worker has gone, and his balance with him
        // holiday is a float; the sum is taken in double and narrowed when stored.
        w->holiday = static_cast<float>(w->holiday + days);
        workers.update();
    }
}

}  // namespace

void giveBackLeave(dbDatabase& db, dbQuery& query)
{
    std::map<oid_t, double> back;
    {
        queltCursor<Work> work(&db);
        if (work.select(query) > 0) {
            // Several selected records of one worker add up in the map, so each worker is found
            // and updated once.
            do
                if (const double days = leaveDaysBack(*work.get()); days > 0)
                    back[work->worker.getOid()] += days;
            while (work.next());
        }
    }
    creditLeave(db, back);
}

bool removeAttendanceRecord(dbDatabase& db, dbReference<Work> record)
{
    std::map<oid_t, double> back;
    {
        queltCursor<Work> work(&db);
        const Work* w = work.find(record);
        if (!w)
            return false;
        // A record that gives nothing back leaves the map empty, so creditLeave updates no worker.
        if (const double days = leaveDaysBack(*w); days > 0)
            back[w->worker.getOid()] = days;
    }
    creditLeave(db, back);
    // Found again: the worker's update moved the store.
    queltCursor<Work> work(&db, dbCursorForUpdate);
    if (!work.find(record))
        return false;
    work.remove();
    return true;
}
