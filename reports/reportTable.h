// A report as the report centre shows it: title, columns with their widths
// in pixels, and the rows already written as cell texts. The computations
// return figures; their presentation turns them into a ReportTable, which
// the centre writes into its grid (row 0 the column titles).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct ReportColumn {
    QString title;
    int width = 0;  // 0 or 1: a hidden column (never printed nor saved)
};

struct ReportTable {
    int kind = 0;  // the centre's reportKind: 1..7 summaries, 8..11 staff reports
    QString title;
    std::vector<ReportColumn> columns;
    std::vector<QStringList> rows;  // data rows, then the totals row when `totals`
    bool totals = false;
};
