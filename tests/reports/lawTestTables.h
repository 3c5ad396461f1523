// The program registers the correction tables through frameTables(), which
// lives above the reports; these tests register the same descriptors
// themselves, once per process, before their database is opened.
#pragma once

#include "lawTables.h"

inline void registerLawTables()
{
    static const bool registered = [] {
        new dbTableDescriptor("LawHoliday", nullptr, sizeof(LawHoliday), &dbDescribeTable<LawHoliday>);
        new dbTableDescriptor("LawMinimumWage", nullptr, sizeof(LawMinimumWage), &dbDescribeTable<LawMinimumWage>);
        new dbTableDescriptor("LawSetting", nullptr, sizeof(LawSetting), &dbDescribeTable<LawSetting>);
        return true;
    }();
    (void)registered;
}
