#include "workerRemoval.h"

#include "queltCursor.h"
#include "storeRemoval.h"
#include "workerQuery.h"

bool removeWorkerRecords(dbDatabase& db, dbReference<Worker> worker)
{
    return removeWithOwned(db, worker, [&] {
        removeRecordsWith<Work>(db, "worker=", worker);
        removeRecordsWith<PrePayment>(db, "worker=", worker);
        removeRecordsWith<Punish>(db, "worker=", worker);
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
