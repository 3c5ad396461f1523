// The staff reports the report centre hosts besides its summaries:
// non-continuous employment, holiday expiry, salary adjustments with the
// not-adjusted workers, and work injuries.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "DateTime.h"

#include "reportTable.h"

class QWidget;
class queltDatabase;

enum class StaffReport { discontinue, holiday, adjust, noAdjust, hurt };

// Produces `which` over the period into `table`. Returns false when there is
// nothing to show (the report was refused or cancelled; any message has been
// shown); the centre then leaves its grid as it was.
bool runStaffReport(StaffReport which, QWidget* owner, queltDatabase& db, const dbDateTime& from,
                    const dbDateTime& to, ReportTable& table);
