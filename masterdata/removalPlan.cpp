/*
 * Builds, for a worker, a site or a subcontract worker, the count of each kind of record that
 * would go with it and whether any of them is paid, then words the list window's question or
 * refusal. Each plan first looks the record up; when it is gone, the plan comes back with exists
 * false and no items. The counts come from tally, which selects the records whose reference field
 * matches and scans them with a paid test; count is tally with a test that never holds. All of it
 * only reads, inside whatever transaction the caller has open.
 */
#include "removalPlan.h"

#include "queltCursor.h"
#include "storeRemoval.h"
#include "workerQuery.h"

#include "numberText.h"

namespace {

// Any amount amountsEqual does not take for 0 is paid, negative ones included.
bool paidAmount(float amount) { return !amountsEqual(amount, 0); }

// Counts the T whose `field` is `ref`, and sets `paid` when `isPaid` holds
// for one of them.
template <class T, class Ref, class IsPaid>
int tally(dbDatabase& db, const char* field, const Ref& ref, IsPaid isPaid, bool& paid)
{
    dbQuery q;
    // The field text and the reference make one condition, e.g. "worker=" with the worker selects
    // that worker's records.
    q = field, ref;
    queltCursor<T> records(&db);
    // The full number of matches, even when the scan below stops early.
    const int n = records.select(q);
    if (n > 0) {
        // Stops at the first paid record; if an earlier tally already set `paid`, only the first
        // record is looked at, and the count is still the full n.
        do
            if (isPaid(*records.get()))
                paid = true;
        while (!paid && records.next());
    }
    return n;
}

template <class T, class Ref>
int count(dbDatabase& db, const char* field, const Ref& ref)
{
    bool unused = false;
    // The flag is discarded; count never marks anything paid.
    return tally<T>(db, field, ref, [](const T&) { return false; }, unused);
}

// Work and OutSourceDone are paid by a nonzero amount; advances and charges by their settle flag.
const auto paidWork = [](const auto& r) { return paidAmount(r.amount); };
const auto settled = [](const auto& r) { return r.settle; };

}  // namespace

RemovalPlan workerRemovalPlan(dbDatabase& db, dbReference<Worker> worker)
{
    RemovalPlan plan;
    {
        // The block closes the Worker cursor before the tallies open cursors of other tables.
        queltCursor<Worker> workers(&db);
        const Worker* w = workers.find(worker);
        if (!w)
            return plan;
        plan.exists = true;
        plan.name = storedText(w->name);
    }
    // A reference, so every tally sets the plan's own flag and any one paid record anywhere marks
    // the plan.
    bool& paid = plan.paid;
    plan.items = {
        {tally<Work>(db, "worker=", worker, paidWork, paid), QStringLiteral("上班記錄")},
        {tally<PrePayment>(db, "worker=", worker, settled, paid), QStringLiteral("預支")},
        {tally<Punish>(db, "worker=", worker, settled, paid), QStringLiteral("雜費")},
    };
    // His pay records stay, but they are what was paid to him: he is set as
    // left, not removed.
    if (anyRecordWith<WorkSalary>(db, "worker=", worker))
        paid = true;
    return plan;
}

RemovalPlan placeRemovalPlan(dbDatabase& db, dbReference<Place> place)
{
    RemovalPlan plan;
    {
        queltCursor<Place> places(&db);
        const Place* p = places.find(place);
        if (!p)
            return plan;
        plan.exists = true;
        plan.name = storedText(p->name);
        plan.withIncome = p->income1s.length() + p->income2s.length() + p->income3s.length() > 0;
    }
    bool& paid = plan.paid;
    // Advances join both kinds, worker and subcontract, into the single "預支" count.
    const int work = tally<Work>(db, "place=", place, paidWork, paid);
    const int advances = tally<PrePayment>(db, "place=", place, settled, paid) +
                         tally<SourcePrePayment>(db, "place=", place, settled, paid);
    // Open jobs are never paid; completed ones are once settled.
    const int jobs = count<OutSource>(db, "place=", place) + tally<OutSourceDone>(db, "place=", place, paidWork, paid);
    plan.items = {
        {work, QStringLiteral("上班記錄")},
        {advances, QStringLiteral("預支")},
        {jobs, QStringLiteral("外判工作")},
    };
    return plan;
}

RemovalPlan sourceWorkerRemovalPlan(dbDatabase& db, dbReference<SourceWorker> worker)
{
    RemovalPlan plan;
    {
        queltCursor<SourceWorker> workers(&db);
        const SourceWorker* w = workers.find(worker);
        if (!w)
            return plan;
        plan.exists = true;
        plan.name = storedText(w->name);
    }
    bool& paid = plan.paid;
    const int jobs =
        count<OutSource>(db, "worker=", worker) + tally<OutSourceDone>(db, "worker=", worker, paidWork, paid);
    plan.items = {
        {jobs, QStringLiteral("外判工作")},
        {tally<SourcePrePayment>(db, "worker=", worker, settled, paid), QStringLiteral("預支")},
        {tally<SourcePunish>(db, "worker=", worker, settled, paid), QStringLiteral("雜費")},
    };
    return plan;
}

QString removalQuestion(const QString& kind, const RemovalPlan& plan)
{
    QStringList counted;
    for (const RemovalItem& item : plan.items)
        if (item.count > 0)
            counted << QStringLiteral("%1 個%2").arg(item.count).arg(item.what);
    // Three shapes: nothing counted and no income asks the bare question; only income adds the
    // income suffix; otherwise the non-zero counts are listed, e.g. counts 22, 0, 1 with income
    // give "… 連同 22 個上班記錄, 1 個外判工作及收入.".
    QString question = QStringLiteral("刪除%1'%2'?").arg(kind, plan.name);
    if (counted.isEmpty() && !plan.withIncome)
        return question;
    if (counted.isEmpty())
        return question + QStringLiteral(" 連同收入.");
    const QString income = plan.withIncome ? QStringLiteral("及收入") : QString();
    return question + QStringLiteral(" 連同 ") + counted.join(QStringLiteral(", ")) + income + QStringLiteral(".");
}

QString paidHistoryRefusal(bool ownWorker)
{
    const QString refusal = QStringLiteral("有已出糧的記錄, 不能刪除.");
    // Only a worker gets the extra sentence, since only a worker has a left state.
    return ownWorker ? refusal + QStringLiteral(" 工人可設為離職.") : refusal;
}
