/*
 * Shows the advance and charge dialogs for a worker or a source worker and stores what they
 * confirm. advance and charge are templates over the worker type. Each prefills its form, shows it
 * modally, and on mrOK passes the form's values to the store function it was given. The four
 * public functions differ only in the worker type, the store function, and the moment the form
 * starts from. Source-worker entries always start from the present time.
 */
#include "Big5Text.h"
#include "queltCursor.h"
#include "sheetStore.h"

#include "advanceDialogs.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "TPrePaymentForm.h"
#include "TPunishForm.h"
#include "commonDialogs.h"

namespace {

QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

template <class W>
bool advance(QWidget* owner, dbDatabase& db, dbReference<W> worker, dbReference<Place> place, const QDateTime& at,
             bool (*write)(dbDatabase&, dbReference<W>, dbReference<Place>, const QDateTime&, const QString&,
                           double))
{
    // The site and worker lookups sit in their own block, so both cursors are gone before the
    // dialog runs.
    TPrePaymentForm form(owner);
    form.transDate->setValue(at);
    {
        queltCursor<Place> places(&db);
        if (const Place* p = places.find(place))
            form.place->setText(stored(p->name));
        queltCursor<W> workers(&db);
        if (const W* w = workers.find(worker)) {
            form.hkid->setText(stored(w->hkid));
            form.name->setText(stored(w->name));
        }
    }
    if (form.exec() != mrOK)
        return false;
    // The result is whatever the store function reports, so a refused write also gives false.
    return write(db, worker, place, form.transDate->value(), form.description->text(), form.storedAmount());
}

template <class W>
bool charge(QWidget* owner, dbDatabase& db, dbReference<W> worker, const QDateTime& at,
            void (*write)(dbDatabase&, dbReference<W>, dbReference<Punishment>, const QDateTime&))
{
    TPunishForm form(owner, chargeTypes(db));
    // Without any charge types there is nothing to choose. The user is told and nothing is
    // written.
    if (!form.hasRows()) {
        showMessage(noChargeTypesText, owner);
        return false;
    }
    form.transDate->setValue(at);
    // Both a cancel and a confirmation with no type chosen return false. The store function
    // returns nothing, so success is assumed once it has been called.
    if (form.exec() != mrOK || form.chosenType().isNull())
        return false;
    write(db, worker, form.chosenType(), form.transDate->value());
    return true;
}

}  // namespace

bool addWorkerPrePayment(QWidget* owner, dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place,
                         const QDateTime& at)
{
    return advance<Worker>(owner, db, worker, place, at, &addAdvance);
}

bool addWorkerPunishment(QWidget* owner, dbDatabase& db, dbReference<Worker> worker, const QDateTime& at)
{
    return charge<Worker>(owner, db, worker, at, &addCharge);
}

bool addSourcePrePayment(QWidget* owner, dbDatabase& db, dbReference<SourceWorker> worker,
                         dbReference<Place> jobPlace)
{
    // A source worker has no sheet month, so the form starts at the present time.
    return advance<SourceWorker>(owner, db, worker, jobPlace, QDateTime::currentDateTime(), &addSourceAdvance);
}

bool addSourcePunishment(QWidget* owner, dbDatabase& db, dbReference<SourceWorker> worker)
{
    return charge<SourceWorker>(owner, db, worker, QDateTime::currentDateTime(), &addSourceCharge);
}
