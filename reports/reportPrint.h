// How the report windows print a grid: at once, without showing the
// preview, on margins of 11 mm (5 mm at the bottom), the title in 14-point
// bold at 60, 60 and the grid from 60, 90. GUI thread only.
#pragma once

#include <functional>

class QString;
class QWidget;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

// Nothing for a grid without a data row. A set `job` ends the print instead
// of the printer (tests read the pages there).
void printReportGrid(QWidget* owner, queltDatabase& db, const QString& title, const TStringGrid& grid,
                     int lastTextColumn, const std::function<void(TPrintPreviewForm&)>& job);
