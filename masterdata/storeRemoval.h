// The removal steps the registers share: every record of a table that names
// a given record in one field, and a record removed after what names it.
// Commit nothing. GUI thread only (the store's thread).
#pragma once

#include <functional>

#include "queltCursor.h"

// Removes every T whose `field` (a query piece such as "place=") is `ref`.
template <class T, class Ref>
void removeRecordsWith(dbDatabase& db, const char* field, const Ref& ref)
{
    dbQuery q;
    q = field, ref;
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (records.select(q) > 0)
        records.removeAllSelected();
}

// Empties `member` in every T whose `field` (a query piece such as
// "worker=") is `ref`. Records kept as history after `ref` is removed must
// not keep its id: the store gives ids again, and a new record taking it
// would inherit them.
template <class T, class R>
void clearReferencesTo(dbDatabase& db, const char* field, const dbReference<R>& ref, dbReference<R> T::*member)
{
    dbQuery q;
    q = field, ref;
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (records.select(q) <= 0)
        return;
    do {
        records.get()->*member = dbReference<R>();
        records.update();
    } while (records.next());
}

// Whether any T has `ref` in `field`. Reads only.
template <class T, class Ref>
bool anyRecordWith(dbDatabase& db, const char* field, const Ref& ref)
{
    dbQuery q;
    q = field, ref;
    queltCursor<T> records(&db);
    return records.select(q) > 0;
}

// Removes the record `ref` after `removeOwned` has removed the records that
// go with it. False, with nothing removed, for a record that no longer
// exists.
template <class T>
bool removeWithOwned(dbDatabase& db, dbReference<T> ref, const std::function<void()>& removeOwned)
{
    {
        queltCursor<T> records(&db);
        if (!records.find(ref))
            return false;
    }
    removeOwned();
    // Found again rather than trusting a position taken before the other
    // cursors changed the store.
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (!records.find(ref))
        return false;
    records.remove();
    return true;
}
