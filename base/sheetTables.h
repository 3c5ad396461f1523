// The work sheet's marks that the payroll tables have no code for, in a
// table of the frame's own (registered by frameTables), so that Work keeps
// its day codes: a statutory holiday the worker is paid for, and a medical
// certificate on a sick day. A holiday's pay is kept on its mark as a Work
// record keeps its wage share: 0 while open, the pay in cents once paid.
#pragma once

// Before Qt: see TMainForm.cpp on the METHOD macro.
#include "DateTime.h"
#include "Schema.h"
#include "class.h"

enum SheetMarkKind : int32_t { markHoliday = 1, markCertificate = 2 };

struct SheetMark {
    dbDateTime day;  // 00:00:00 local
    dbReference<Worker> worker;
    dbReference<Place> place;  // the site the holiday is paid with
    int32_t kind = 0;          // SheetMarkKind
    int32_t cents = 0;         // a holiday's pay once paid; 0 open

    TYPE_DESCRIPTOR((FIELD(day), FIELD(worker), FIELD(place), FIELD(kind), FIELD(cents)));
};
