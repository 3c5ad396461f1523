// How the report windows print a grid: in the print preview, on margins of
// 11 mm (5 mm at the bottom), the owner company and the title centred above
// (PrintDocument::drawListTitle) and the grid from 60, 90. GUI thread only.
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
