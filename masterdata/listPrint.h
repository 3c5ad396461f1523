// Printing a list window's grid: the preview in landscape when the grid's
// columns are wider than a portrait page takes (701 pixels), headed by the
// owner company and the list's caption, the grid from 50, 150. GUI thread
// only.
#pragma once

#include <functional>

#include <QString>

class QWidget;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

// Lays the grid out and hands the preview to `show` (tests read the pages
// there), or shows it modally when `show` is empty; then commits the paper
// chosen in the preview. `cellBorders` draws the grid's cell lines.
void printListGrid(QWidget* owner, queltDatabase& db, const TStringGrid& grid, const QString& ownerCompany,
                   const QString& caption, int lastColumn, const std::function<void(TPrintPreviewForm&)>& show,
                   bool cellBorders = false);
