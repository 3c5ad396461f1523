// The owner company name: the name of the user's own company, shown in the
// main window and printed as the first heading line of printed lists.
//
// It is kept in the database, in a one-record table of the frame's own,
// `OwnerCompany`, so that the 23 payroll tables keep their layout. The
// table is described like the others and registered with them by
// frameTables(), which the program calls instead of payrollTables() before
// it opens the database; opening adds the table to an older file.
//
// The main window asks for the name at a start where it is empty; the
// settings window changes it with setOwnerCompanyName and commits or rolls
// back with the rest of its changes. Neither function commits.
// REQUIRES: the database is open; the calling thread is the one that opened it.
#pragma once

#include <vector>

// Before Qt: see TMainForm.cpp on the METHOD macro.
#include "class.h"

#include <QString>

class dbDatabase;

struct OwnerCompany {
    const char* name = nullptr;  // Big5

    TYPE_DESCRIPTOR((FIELD(name)));
};

// The payroll tables followed by the frame's own (OwnerCompany, CardAlert,
// MpfFiguresOffer, LawHoliday, LawMinimumWage, LawSetting, SheetMark, and the MPF scheme tables of
// mpfScheme.h).
const std::vector<dbTableDescriptor*>& frameTables();

// The name, or an empty text when none has been entered.
QString ownerCompanyName(dbDatabase& db);

// Stores `name` (creating the record when there is none). A name with a
// character that has no Big5 form is refused: nothing is stored and
// `refusal` (when given) receives the message naming the character.
bool setOwnerCompanyName(dbDatabase& db, const QString& name, QString* refusal = nullptr);
