// The store's headers before Qt's (their METHOD macro).
#include "placeQuery.h"
#include "queltCursor.h"

#include "placeStore.h"

#include "typedTexts.h"

namespace {

// Shared by the three income lists: the amount is narrowed to float, and the insert writes into
// whatever transaction is open, committing nothing itself.
template <class Income>
void insertIncome(dbDatabase& db, dbReference<Place> place, double amount, const dbDateTime& when)
{
    Income record;
    record.transDate = when;
    record.amount = static_cast<float>(amount);
    record.place = place;
    queltCursor<Income>(&db, dbCursorForUpdate).insert(record);
}

}  // namespace

RegisterWrite insertCompany(dbDatabase& db, const QString& name, dbReference<Company>* added)
{
    QString why;
    // The name is converted before writeRegister, so a name Big5 cannot hold is refused without
    // opening a transaction.
    const auto big5 = typedBig5(name, &why);
    if (!big5)
        return RegisterWrite::refusal(why);
    return writeRegister(db, [&] {
        Company c;
        c.name = big5->c_str();
        const dbReference<Company> ref = queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
        // Set only after the insert returns; if it throws, writeRegister rolls back and `added`
        // keeps its old value.
        if (added)
            *added = ref;
        return RegisterWrite();
    });
}

RegisterWrite renameCompany(dbDatabase& db, dbReference<Company> ref, const QString& name)
{
    QString why;
    const auto big5 = typedBig5(name, &why);
    if (!big5)
        return RegisterWrite::refusal(why);
    return writeRegister(db, [&] {
        queltCursor<Company> companies(&db, dbCursorForUpdate);
        // Null when the company was removed since the window read it; gone() is not stored, so
        // writeRegister commits nothing.
        Company* c = companies.find(ref);
        if (!c)
            return RegisterWrite::gone();
        c->name = big5->c_str();
        companies.update();
        return RegisterWrite();
    });
}

QString removeCompany(dbDatabase& db, dbReference<Company> ref)
{
    return writeIntoOpenTransaction(db, [&] {
        // Checked before any write, so a refusal returns with the open transaction exactly as it
        // was.
        const QString inUse = companyInUse(db, ref);
        if (!inUse.isEmpty())
            return inUse;
        queltCursor<Company> companies(&db, dbCursorForUpdate);
        // A company already gone counts as removed: the empty text comes back either way.
        if (companies.find(ref))
            companies.remove();
        return QString();
    });
}

QString addPlaceIncome(dbDatabase& db, dbReference<Place> place, int list, double amount, const dbDateTime& when)
{
    return writeIntoOpenTransaction(db, [&] {
        // Any list other than 1 or 2 goes to Income3, so 0 or 5 lands in the third list.
        if (list == 1)
            insertIncome<Income1>(db, place, amount, when);
        else if (list == 2)
            insertIncome<Income2>(db, place, amount, when);
        else
            insertIncome<Income3>(db, place, amount, when);
        return QString();
    });
}

RegisterWrite insertPlace(dbDatabase& db, const PlaceFields& fields, dbReference<Place>* added)
{
    return writeRegister(db, [&] {
        Place p;
        // Holds the Big5 copies of the site's texts and lives until the insert below has run.
        queltBuffer texts;
        QString why;
        if (!fields(p, texts, &why))
            return RegisterWrite::refusal(why);
        const dbReference<Place> ref = queltCursor<Place>(&db, dbCursorForUpdate).insert(p);
        if (added)
            *added = ref;
        return RegisterWrite();
    });
}

RegisterWrite updatePlace(dbDatabase& db, dbReference<Place> ref, const PlaceFields& fields)
{
    return writeRegister(db, [&] {
        queltCursor<Place> places(&db, dbCursorForUpdate);
        Place* p = places.find(ref);
        if (!p)
            return RegisterWrite::gone();
        queltBuffer texts;
        QString why;
        // A refusal returns before update(), and since it is not stored, writeRegister rolls back.
        if (!fields(*p, texts, &why))
            return RegisterWrite::refusal(why);
        places.update();
        return RegisterWrite();
    });
}
