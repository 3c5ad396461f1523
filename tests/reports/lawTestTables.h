// The program registers the correction tables through frameTables(), which
// lives above the reports; these tests register the same two descriptors
// themselves, once per process, before their database is opened.
#pragma once

#include "lawTables.h"

inline void registerLawTables()
{
    static const bool registered = [] {
        new dbTableDescriptor("LawHoliday", nullptr, sizeof(LawHoliday), &dbDescribeTable<LawHoliday>);
        new dbTableDescriptor("LawMinimumWage", nullptr, sizeof(LawMinimumWage), &dbDescribeTable<LawMinimumWage>);
        return true;
    }();
    (void)registered;
}
