// TQueltExcel: writes cells into a spreadsheet file (.xlsx) for the report
// centre's save.
//
// The operations are those of a spreadsheet application driven by a program
// (open or add a workbook, select a sheet, set cells, save as, close), but no
// application runs: the workbook is kept in memory and written whole with
// libxlsxwriter when it is saved. The file appears complete or not at all, and
// an old file of the same name stays as it was when writing fails.
//
// Existing workbooks cannot be read, so opening the kept file always falls
// back to a new workbook with one sheet ("Sheet1") and clears the kept name,
// as a failed open does; saving under a name then writes a new file there.
//
// Nothing is shown to the user: every operation returns whether it worked and
// leaves the reason in errorString(). Rows and columns count from 1.
// GUI thread or any one thread; not shared between threads.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QString>
#include <QtGlobal>

// How one cell looks: bold, and a number format such as "#,##0.00".
struct ExcelCellFormat {
    bool bold = false;
    QString numberFormat;
    bool operator<(const ExcelCellFormat& o) const
    {
        return std::pair(bold, numberFormat) < std::pair(o.bold, o.numberFormat);
    }
};

class TQueltExcel {
    Q_DISABLE_COPY(TQueltExcel)

public:
    using CellFormat = ExcelCellFormat;

    // The limits of a sheet and of a text cell in the file format.
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
    static constexpr int maxTextLength = 32767;

    // Keeps the file name, starts, opens a workbook (a new one: see above)
    // and selects sheet 1.
    explicit TQueltExcel(const QString& fileName);
    // Closes without saving.
    ~TQueltExcel();

    // Only when started: closes the open workbook and opens the kept file;
    // as existing files cannot be read, this adds a new workbook instead.
    bool openWorkbook();
    // A new workbook with one empty sheet, active; the kept name becomes empty.
    bool addWorkbook();
    // Drops the open workbook without saving.
    void closeWorkbook();
    // Nothing is ever shown; true while started.
    bool setVisible(bool visible);

    // Makes sheet n (1 .. sheetCount()) the active one; anything else does
    // nothing and fails.
    bool selectSheet(int n);
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // Appends a sheet and makes it active. Sheet names are unique (ignoring
    // case), 1 to 31 characters, without [ ] : * ? / \ and not starting or
    // ending with an apostrophe.
    bool addSheet(const QString& name);

    // Sets a cell of the active sheet to a text (kept as text, also when it
    // reads as a number) or a finite number. A cell outside the sheet or a
    // text longer than maxTextLength is refused and nothing changes.
    bool setCell(int column, int row, const QString& value, const CellFormat& format = {});
    bool setNumber(int column, int row, double value, const CellFormat& format = {});
    // Width of a column in characters, as spreadsheets count it.
    bool setColumnWidth(int column, double width);

    // Writes the open workbook to name, or to the kept file name when name is
    // that name (saving in place). An empty name with no kept name fails.
    bool saveAs(const QString& name);
    // Closes the workbook (not saved) and stops.
    void close();

    bool started() const { return started_; }
    bool workbookOpen() const { return workbookOpen_; }
    QString fileName() const { return fileName_; }
    // The reason the last failing operation failed.
    QString errorString() const { return error_; }

    // What the workbook holds, for callers that check before saving.
    QString cellText(int column, int row) const;

private:
    struct Cell {
        QString text;
        bool isNumber = false;
        double number = 0;
        CellFormat format;
    };
    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, Cell> cells;   // (row, column)
        std::map<int, double> widths;                // column -> width
    };

    bool fail(const QString& error);
    bool checkCell(int column, int row);
    // Writes the workbook to path; an empty text on success.
    QString write(const QString& path) const;

    bool started_ = false;
    bool workbookOpen_ = false;
    QString fileName_;
    QString error_;
    std::vector<Sheet> sheets_;
    int active_ = 0;   // index into sheets_
};
