/*
 * Builds and rechecks the subcontract worker search, tests an identity card against the
 * contractor's own workers, removes a subcontract worker with his records, and maps worker ids to
 * their names. SourceWorkerSearch::build fills the query and keeps the typed texts that matches()
 * later tests on decoded records, so build must run before matches. Removal goes through
 * removeWithOwned, which looks the worker up before his owned records go and again after.
 */
#include "sourceWorkerQuery.h"

#include "Big5Text.h"
#include "queltCursor.h"
#include "removalPlan.h"
#include "storeRemoval.h"
#include "workerQuery.h"

QString SourceWorkerSearch::build(const SourceWorkerCriteria& c)
{
    query.reset();
    hkid_ = name_ = QString();
    // Index 0 is the identity card and 1 the name; both loops and the hkid_/name_ assignments
    // below rely on this order.
    const std::pair<const QString*, const char*> texts[] = {{&c.hkid, "hkid like "}, {&c.name, "name like "}};
    std::string big5[2];
    for (int i = 0; i < 2; ++i) {
        if (texts[i].first->trimmed().isEmpty())
            continue;
        std::string bad;
        const auto b = toBig5(texts[i].first->toStdString(), &bad);
        // A text Big5 cannot hold refuses the whole search before any condition is added, so the
        // query stays as reset() left it.
        if (!b)
            return QString::fromStdString(big5RefusalMessage(bad));
        big5[i] = *b;
    }
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        if (big5[i].empty())
            continue;
        if (any)
            query.addText(" and ");
        any = true;
        query.addText(texts[i].second);
        query.addValue(dbLikeContains(big5[i]).value.c_str());
        query.addText(" escape '\\'");
    }
    // Only a text that made a condition is kept for matches(); a blank box leaves its member
    // empty, which matches() treats as no condition.
    if (!big5[0].empty())
        hkid_ = c.hkid;
    if (!big5[1].empty())
        name_ = c.name;
    query.addText(c.sortBy == 1 ? " order by name" : " order by hkid");
    return QString();
}

bool SourceWorkerSearch::matches(const SourceWorker& w) const
{
    if (!hkid_.isEmpty() && !storedText(w.hkid).contains(hkid_))
        return false;
    return name_.isEmpty() || storedText(w.name).contains(name_);
}

bool ownWorkerHasHkid(dbDatabase& db, const QString& typed)
{
    return workerNumberTaken(db, WorkerNumber::hkid, typed);
}

bool removeSourceWorkerRecords(dbDatabase& db, dbReference<SourceWorker> worker)
{
    if (sourceWorkerRemovalPlan(db, worker).paid)
        return false;
    return removeWithOwned(db, worker, [&] {
        removeRecordsWith<OutSource>(db, "worker=", worker);
        removeRecordsWith<SourcePrePayment>(db, "worker=", worker);
        removeRecordsWith<OutSourceDone>(db, "worker=", worker);
        removeRecordsWith<SourcePunish>(db, "worker=", worker);
    });
}

SourceWorkerDirectory::SourceWorkerDirectory(dbDatabase& db)
{
    queltCursor<SourceWorker> workers(&db);
    if (workers.select() == 0)
        return;
    // select() returning 0 leaves the map empty; otherwise the first record is read before next()
    // moves on.
    do names_.emplace(workers.getOid(), storedText(workers->name));
    while (workers.next());
}

QString SourceWorkerDirectory::nameOf(dbReference<SourceWorker> ref) const
{
    const auto it = names_.find(ref.getOid());
    return it == names_.end() ? removedSourceWorker : it->second;
}
