// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "workerQuery.h"

#include "workerStore.h"

#include "numberText.h"

namespace {

// The refusal of the first of `typed` that a worker other than `self`
// holds; empty when none. Only numbers that differ from `stored` are looked
// up (a new worker has none stored).
QString takenNumber(dbDatabase& db, const WorkerNumbers& typed, const Worker* stored, dbReference<Worker> self)
{
    // The three numbers sit in one table so that each is checked in the same order (identity card,
    // employee, then contract number); the first one found taken decides the refusal text.
    const struct {
        WorkerNumber which;
        QString typed;
        QString storedValue;  // read before any lookup moves the store
    } numbers[] = {
        {WorkerNumber::hkid, typed.hkid, stored ? storedText(stored->hkid) : QString()},
        {WorkerNumber::empNo, typed.empNo, stored ? storedText(stored->empNo) : QString()},
        {WorkerNumber::studentNo, typed.studentNo, stored ? storedText(stored->studentNo) : QString()},
    };
    for (const auto& n : numbers) {
        // On update, a number typed as it is stored is skipped, so a worker never finds his own
        // number taken. With `stored` null, as on insert, every typed number goes to
        // workerNumberTaken.
        if (stored && n.typed == n.storedValue)
            continue;
        if (workerNumberTaken(db, n.which, n.typed, self))
            return workerNumberTakenText(n.which);
    }
    return QString();
}

}  // namespace

RegisterWrite insertWorker(dbDatabase& db, const WorkerNumbers& typed, const WorkerFields& fields,
                           dbReference<Worker>* added)
{
    return writeRegister(db, [&] {
        // A new worker has no stored record and no reference yet, so a null record and an empty
        // reference are passed and none of the typed numbers is skipped.
        const QString taken = takenNumber(db, typed, nullptr, dbReference<Worker>());
        if (!taken.isEmpty())
            return RegisterWrite::refusal(taken);
        Worker w;  // every date starts unset (-1)
        queltBuffer texts;
        QString why;
        if (!fields(w, texts, &why))
            return RegisterWrite::refusal(why);
        w.salaryDate = dbDateTime(0);
        // A salary equal to 0 means no starting wage, so neither the adjustment date nor an Adjust
        // record is written.
        const bool startingWage = !amountsEqual(w.salary, 0);
        if (startingWage)
            w.adjustDate = w.enterDate;
        // The worker is inserted first because the first adjustment needs his reference.
        const dbReference<Worker> ref = queltCursor<Worker>(&db, dbCursorForUpdate).insert(w);
        if (startingWage) {
            Adjust first;
            first.worker = ref;
            first.adjustDate = w.adjustDate;
            first.salary = w.salary;
            queltCursor<Adjust>(&db, dbCursorForUpdate).insert(first);
        }
        if (added)
            *added = ref;
        return RegisterWrite();
    });
}

RegisterWrite updateWorker(dbDatabase& db, dbReference<Worker> ref, const WorkerNumbers& typed,
                           const WorkerFields& fields)
{
    return writeRegister(db, [&] {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        // The record is found through an update cursor inside the transaction; a worker removed
        // since the window read him comes back as gone().
        Worker* record = workers.find(ref);
        if (!record)
            return RegisterWrite::gone();
        // The stored record is passed before `fields` writes into it, so the typed numbers are
        // still compared with the stored ones.
        const QString taken = takenNumber(db, typed, record, ref);
        if (!taken.isEmpty())
            return RegisterWrite::refusal(taken);
        queltBuffer texts;
        QString why;
        if (!fields(*record, texts, &why))
            return RegisterWrite::refusal(why);
        // `fields` changed the found record in place; update() writes it back through the same
        // cursor.
        workers.update();
        return RegisterWrite();
    });
}
