#include "workerRemoval.h"

#include "queltCursor.h"
#include "workerQuery.h"

namespace {

// Every record of T whose `worker` is `ref`.
template <class T>
void removeOwnedBy(dbDatabase& db, const dbReference<Worker>& ref)
{
    dbQuery q;
    q = "worker=", ref;
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (records.select(q) > 0)
        records.removeAllSelected();
}

}  // namespace

bool removeWorkerRecords(dbDatabase& db, dbReference<Worker> worker)
{
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    if (!workers.find(worker))
        return false;
    removeOwnedBy<Work>(db, worker);
    removeOwnedBy<PrePayment>(db, worker);
    removeOwnedBy<Punish>(db, worker);
    // The selects above may have moved nothing, but find again rather than
    // trust a position taken before other cursors changed the store.
    if (!workers.find(worker))
        return false;
    workers.remove();
    return true;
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
