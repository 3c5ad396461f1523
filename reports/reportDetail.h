// The detail list behind one figure of a summary report: the report centre
// hands over the click, the list is built, shown modally ("沒有資料." and not
// shown when empty) and freed.
#pragma once

#include <QString>

// The store's headers before Qt's (their METHOD macro).
#include "DateTime.h"
#include "file_format.h"

class QWidget;
class queltDatabase;

struct DetailRequest {
    int reportKind = 0;  // 1..6
    int column = 0;      // the clicked column of the summary grid
    oid_t recordId = 0;  // the site (kinds 1, 2) or the (subcontract) worker
    QString identity;    // site name or identity card number, for the title
    QString columnTitle; // the clicked column's title
    dbDateTime from, to; // the centre's period at the moment of the click
};

// Opens the list for `request`. Returns true when records were removed in
// it, so that the centre produces its report again. Kinds and columns
// without a list do nothing and return false.
bool openReportDetail(QWidget* owner, queltDatabase& db, const DetailRequest& request);
