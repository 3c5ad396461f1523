// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "queltCursor.h"
#include "sourceWorkerQuery.h"
#include "workerQuery.h"

#include "sourceWorkerStore.h"

QString ownWorkerCardText() { return QStringLiteral("身份證已存在."); }

RegisterWrite insertSourceWorker(dbDatabase& db, const QString& hkid, const SourceWorkerFields& fields,
                                 dbReference<SourceWorker>* added)
{
    // Both tests run inside writeRegister before the insert, so a refusal returns before anything
    // is written.
    return writeRegister(db, [&] {
        if (ownWorkerHasHkid(db, hkid))
            return RegisterWrite::refusal(ownWorkerCardText());
        SourceWorker w;
        queltBuffer texts;
        QString why;
        if (!fields(w, texts, &why))
            return RegisterWrite::refusal(why);
        // Set after fields has run, so the new record starts with dbDateTime(0) whatever the
        // window wrote there.
        w.salaryDate = dbDateTime(0);
        const dbReference<SourceWorker> ref = queltCursor<SourceWorker>(&db, dbCursorForUpdate).insert(w);
        if (added)
            *added = ref;
        return RegisterWrite();
    });
}

RegisterWrite updateSourceWorker(dbDatabase& db, dbReference<SourceWorker> ref, const QString& hkid,
                                 const SourceWorkerFields& fields)
{
    return writeRegister(db, [&] {
        queltCursor<SourceWorker> workers(&db, dbCursorForUpdate);
        SourceWorker* record = workers.find(ref);
        if (!record)
            return RegisterWrite::gone();
        // The own-worker test runs only when the typed card differs from the stored one, so saving
        // a record with its unchanged card is never refused by it.
        if (hkid != storedText(record->hkid) && ownWorkerHasHkid(db, hkid))
            return RegisterWrite::refusal(ownWorkerCardText());
        queltBuffer texts;
        QString why;
        if (!fields(*record, texts, &why))
            return RegisterWrite::refusal(why);
        // fields changed the found record in place; update() writes it back through the same
        // update cursor.
        workers.update();
        return RegisterWrite();
    });
}
