// Export of a printed grid to a spreadsheet, CSV, HTML or word-processor file.
//
// The export grid repeats the print: the non-empty heading lines first (each
// in column 0), two empty rows after them, then every row of the grid with the
// id columns (narrower than 6 pixels) left out and the other columns packed to
// the left. Leading columns are text, the rest numbers (see textColumns).
//
// The writers are plain functions over that table: no dialogs, no cursor. Each
// file appears whole or not at all (fileWrite.h); a failure comes back as an
// error text for the caller to show. Callable from any thread that owns the
// grid (GUI thread).
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "fileWrite.h"

class TStringGrid;

struct ExportTable {
    std::vector<std::vector<QString>> rows;  // every row has widths.size() cells
    std::vector<int> widths;                 // pixels, of the packed columns
    // Columns 0 .. textColumns-1 are text, the others numbers.
    int textColumns = 0;
    int columnCount() const { return static_cast<int>(widths.size()); }
};

// lastTextColumn: the last grid column that is text; -1 makes every column
// text. The id columns at or before it are not counted among the text
// columns, so a packed column keeps its kind.
ExportTable buildExportTable(const TStringGrid& grid, const QStringList& headings, int lastTextColumn);

// Text columns as text; number columns bold with the number format
// "#,##0.00", each cell that reads as a number stored as a number.
WriteResult writeXlsx(const QString& path, const ExportTable& table);
// UTF-8 with a byte-order mark, comma-separated, quoted where needed.
WriteResult writeCsv(const QString& path, const ExportTable& table);
// UTF-8 HTML table with its charset declared.
WriteResult writeHtml(const QString& path, const ExportTable& table);
// An RTF table (opens in Word and Writer under a .doc name), non-ASCII text
// as \uN? escapes.
WriteResult writeRtf(const QString& path, const ExportTable& table);

// Whether exportGrid has a writer for the file name's ending.
bool exportSupported(const QString& path);

// Chooses the writer by the file name's ending (any case): .xlsx, .csv,
// .htm/.html, .doc/.rtf. Any other ending writes nothing and fails.
WriteResult exportGrid(const QString& path, const TStringGrid& grid, const QStringList& headings,
                       int lastTextColumn);
