// The employment-rule settings the clerk corrects, in tables of the frame's
// own (registered by frameTables), so that the payroll tables keep their
// layout: a year's statutory holidays, and the hourly minimum wage with the
// day each rate starts. A year without records, or no rates at all, means
// the figures built into the program (reports/employmentLaw.h).
#pragma once

// Before Qt: see TMainForm.cpp on the METHOD macro.
#include "DateTime.h"
#include "class.h"

struct LawHoliday {
    dbDateTime day;              // 00:00:00 local
    const char* name = nullptr;  // Big5

    TYPE_DESCRIPTOR((FIELD(day), FIELD(name)));
};

struct LawMinimumWage {
    dbDateTime start;    // the first day of the rate, 00:00:00 local
    int32_t cents = 0;   // per hour

    TYPE_DESCRIPTOR((FIELD(start), FIELD(cents)));
};

// One record at most: the working hours of a whole day (a half day is half
// of it, overtime by its own hours), in hundredths of an hour. No record
// means 8 hours.
struct LawSetting {
    int32_t dayHundredths = 800;

    TYPE_DESCRIPTOR((FIELD(dayHundredths)));
};
