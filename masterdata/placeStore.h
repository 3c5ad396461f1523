// The site window's writes, apart from the window: the companies that
// undertake sites, the sums received for a site, and the site itself.
//
// Adding or renaming a company and storing a site are each one transaction
// (registerWrite.h): committed at once, with whatever the window's opener
// had left open, or rolled back whole. Removing a company and adding an
// income write into the open transaction, kept or dropped with the site's
// change: the site list commits them by its next search, or rolls them back
// when the change is cancelled.
// GUI thread only (the store's thread).
#pragma once

#include <functional>

#include "Schema.h"
#include "queltBuffer.h"
#include "registerWrite.h"

#include <QString>

class dbDatabase;

// Writes a window's fields into a site record, its texts as Big5 copies in
// the buffer; false with the reason when one cannot be stored.
using PlaceFields = std::function<bool(Place&, queltBuffer&, QString*)>;

// Adds the company `name`; refused when Big5 cannot hold the name. `added`,
// when given, receives the new record.
RegisterWrite insertCompany(dbDatabase& db, const QString& name, dbReference<Company>* added = nullptr);

// Renames the company `ref`; refused when Big5 cannot hold the name, missing
// when the company no longer exists.
RegisterWrite renameCompany(dbDatabase& db, dbReference<Company> ref, const QString& name);

// Removes the company `ref` unless a site or a pay record uses it (the
// refusal of companyInUse, tested by reading only, so that a refusal leaves
// the transaction's other work as it was). Empty when removed or already
// gone; else the text for the clerk.
QString removeCompany(dbDatabase& db, dbReference<Company> ref);

// Adds `amount` received on `when` to income list 1 (正糧), 2 (後加工程) or
// 3 (保固金) of the site. Empty when written; else the failure.
QString addPlaceIncome(dbDatabase& db, dbReference<Place> place, int list, double amount, const dbDateTime& when);

// Inserts a site filled by `fields`. `added`, when given, receives it.
RegisterWrite insertPlace(dbDatabase& db, const PlaceFields& fields, dbReference<Place>* added = nullptr);

// Writes `fields` into the stored site `ref` (the income lists are not
// its fields). Missing when the site no longer exists.
RegisterWrite updatePlace(dbDatabase& db, dbReference<Place> ref, const PlaceFields& fields);
