// The Setting record a new database starts with, and the one the settings
// window offers on a database that has none: one definition, so that the two
// cannot drift apart (they once did, the window offering the contribution
// brackets of another decade).
#pragma once

#include <cstdint>

#include "Schema.h"

// Annual-leave days by completed years of service, 1 to 10 and more.
inline constexpr int8_t defaultLeaveDays[10] = {7, 7, 8, 9, 10, 11, 12, 13, 14, 14};

// Today's contribution brackets (mpfFigures.h), the apprentice salaries,
// the subcontract day amount and the leave table above.
Setting defaultSetting();
