/*
 * Removes one record of a worker's or subcontract worker's month, each inside its own
 * runInTransaction call. Attendance records go through removeAttendanceRecord; every other record
 * type shares one generic cursor removal.
 */
#include "queltCursor.h"
#include "workerRemoval.h"

#include "detailStore.h"

#include "TransactionGuard.h"

namespace {

template <class T>
QString removeRecord(dbDatabase& db, dbReference<T> ref)
{
    return runInTransaction(db, [&] {
        queltCursor<T> records(&db, dbCursorForUpdate);
        // A record that is already gone is skipped, and the lambda still returns empty text.
        if (records.find(ref))
            records.remove();
        return QString();
    });
}

}  // namespace

QString removeWorkDetailRecord(dbDatabase& db, dbReference<Work> ref)
{
    return runInTransaction(db, [&] {
        // Goes through the worker register's removal instead of the generic cursor removal, so the
        // leave balance is handled there.
        removeAttendanceRecord(db, ref);
        return QString();
    });
}

QString removeWorkDetailRecord(dbDatabase& db, dbReference<PrePayment> ref) { return removeRecord(db, ref); }
QString removeWorkDetailRecord(dbDatabase& db, dbReference<Punish> ref) { return removeRecord(db, ref); }
QString removeWorkDetailRecord(dbDatabase& db, dbReference<OutSourceDone> ref) { return removeRecord(db, ref); }
QString removeWorkDetailRecord(dbDatabase& db, dbReference<SourcePrePayment> ref) { return removeRecord(db, ref); }
QString removeWorkDetailRecord(dbDatabase& db, dbReference<SourcePunish> ref) { return removeRecord(db, ref); }
