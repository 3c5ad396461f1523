/*
 * Each write puts its cursor work inside runInTransaction's lambda and returns the lambda's text.
 * The injury writes always end with an empty text. adjustSalary is the only one that can return a
 * refusal. changeHurt and removeHurt first look the record up by reference through an update
 * cursor. If the lookup finds nothing, they end without writing anything.
 */
#include "queltCursor.h"

#include "staffStore.h"

#include "TransactionGuard.h"

QString addHurt(dbDatabase& db, const Hurt& entered)
{
    return runInTransaction(db, [&] {
        queltCursor<Hurt>(&db, dbCursorForUpdate).insert(entered);
        return QString();
    });
}

QString changeHurt(dbDatabase& db, dbReference<Hurt> ref, const Hurt& entered)
{
    return runInTransaction(db, [&] {
        queltCursor<Hurt> injuries(&db, dbCursorForUpdate);
        Hurt* h = injuries.find(ref);
        // A null find means the injury is already gone, and the empty text counts as done, so the
        // clerk sees no message.
        if (!h)
            return QString();
        // Only these five fields are copied, and entered's worker is ignored, so an injury never
        // moves to another worker.
        h->fromDate = entered.fromDate;
        h->toDate = entered.toDate;
        h->companyAmount = entered.companyAmount;
        h->insuranceAmount = entered.insuranceAmount;
        h->description = entered.description;
        injuries.update();
        return QString();
    });
}

QString removeHurt(dbDatabase& db, dbReference<Hurt> ref)
{
    return runInTransaction(db, [&] {
        queltCursor<Hurt> injuries(&db, dbCursorForUpdate);
        if (injuries.find(ref))
            injuries.remove();
        return QString();
    });
}

QString adjustSalary(dbDatabase& db, const Adjust& entered)
{
    return runInTransaction(db, [&] {
        // The worker first: an adjustment is never kept without the salary
        // it gives him.
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        Worker* w = workers.find(entered.worker);
        if (!w)
            return QStringLiteral("沒有資料.");
        w->adjustDate = entered.adjustDate;
        w->salary = entered.salary;
        workers.update();
        // The insert comes after the worker update in the same lambda, so the refusal above
        // returns before anything is written.
        queltCursor<Adjust>(&db, dbCursorForUpdate).insert(entered);
        return QString();
    });
}
