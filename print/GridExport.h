// Export of a printed grid to a spreadsheet, CSV, HTML or word-processor file.
//
// The export grid repeats the print: the non-empty heading lines first (each
// in column 0), two empty rows after them, then every row of the grid with the
// id columns (narrower than 6 pixels) left out and the other columns packed to
// the left. Leading columns are text, the rest numbers (see textColumns).
// A number column is money when its figures show two decimals, whole when
// they show none (a year, an age); only money gets the money format.
//
// The writers are plain functions over that table: no dialogs, no cursor. Each
// file appears whole or not at all (fileWrite.h); a failure comes back as an
// error text for the caller to show. Callable from any thread that owns the
// grid (GUI thread).
#pragma once

#include <vector>

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "fileWrite.h"

class TStringGrid;

// What the figures of a number column are, read from their texts.
enum class NumberKind {
    money,   // two decimals ("1234.50"): "#,##0.00"
    whole,   // no decimals ("2020", "46"): shown as they are, no separators
    other,   // anything else (day counts with three decimals, a mix)
};

// How the grid was printed, so that an exported page looks like the printed
// one: the paper (mm, turned by the orientation), the margins, the row height
// and type size in canvas pixels, and the grid rows that began a new page.
struct PrintedPages {
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{11, 11, 11, 5};
    double rowHeight = 26;
    double fontPixels = 12;
    std::vector<int> gridPageStarts;
};

struct ExportTable {
    std::vector<std::vector<QString>> rows;  // every row has widths.size() cells
    // The first headingLines rows are the heading lines; two empty rows
    // follow them when there are any.
    int headingLines = 0;
    // Rows (of `rows`) that begin a new printed page, and the paper.
    std::vector<int> pageStarts;
    PrintedPages printed;
    std::vector<int> widths;                 // pixels, of the packed columns
    // Columns 0 .. textColumns-1 are text, the others numbers.
    int textColumns = 0;
    // One per column; meaningful for the number columns only.
    std::vector<NumberKind> numberKinds;
    int columnCount() const { return static_cast<int>(widths.size()); }
};

// lastTextColumn: the last grid column that is text; -1 makes every column
// text. The id columns at or before it are counted, and when there are fewer
// of them than lastTextColumn it is lowered by their number for the packed
// columns; otherwise it stays as given. So with a hidden id column 0 and
// lastTextColumn 1 the first two packed columns are text.
ExportTable buildExportTable(const TStringGrid& grid, const QStringList& headings, int lastTextColumn,
                             const PrintedPages& printed = {});

// Text columns as text; number columns bold, each cell that reads as a
// number stored as a number: money columns with the number format
// "#,##0.00", whole-number columns as plain integers ("0"), others as the
// spreadsheet shows any number. The heading lines are bold and span the
// table's columns; every column is as wide as its widest cell as shown.
WriteResult writeXlsx(const QString& path, const ExportTable& table);
// UTF-8 with a byte-order mark, comma-separated, quoted where needed.
WriteResult writeCsv(const QString& path, const ExportTable& table);
// UTF-8 HTML with its charset declared: the heading lines span the table,
// and the table is cut into the printed pages (the title row repeated on
// each) on the printed paper, orientation and margins, so that it prints on
// as many pages as the PDF.
WriteResult writeHtml(const QString& path, const ExportTable& table);
// An RTF table (opens in Word and Writer under a .doc name), non-ASCII text
// as \uN? escapes, the heading lines as centred paragraphs above it, on A4
// paper: portrait while the table fits its width and the print was
// portrait, landscape otherwise, and columns narrowed in proportion when it
// is wider still, so that no column falls off the page.
WriteResult writeRtf(const QString& path, const ExportTable& table);

// Whether exportGrid has a writer for the file name's ending.
bool exportSupported(const QString& path);

// Chooses the writer by the file name's ending (any case): .xlsx, .csv,
// .htm/.html, .doc/.rtf. Any other ending writes nothing and fails.
WriteResult exportGrid(const QString& path, const TStringGrid& grid, const QStringList& headings,
                       int lastTextColumn, const PrintedPages& printed = {});
