// TStringGrid: the string grid of every list and report window.
//
// Cells are texts addressed (column, row), as the windows' code reads them.
// Row 0 holds the column titles; the view shows it as the column header, so it
// never scrolls away and never takes part in sorting. Each row's record id
// usually sits in column 0 with a width below 5 pixels: such a column is hidden
// on screen, left out of printing and packed away by the export, yet it moves
// with its row when the grid is sorted.
//
// A click on a column title sorts the data rows by that column, ascending
// first, recognising numbers (also with thousands commas) and dates. With
// keepLastRow set, the last row (a totals row) stays last.
//
// The grid owns its texts; printing and export read them through cell(),
// colWidth(), rowCount(), colCount() and fixedRows(). GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QString>
#include <QTableView>

class TStringGridModel;

class TStringGrid : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY(TStringGrid)

public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int colCount() const { return colCount_; }
    void setColCount(int count);
    // Counts row 0: a grid with titles only has rowCount() 1.
    int rowCount() const { return static_cast<int>(cells_.size()); }
    void setRowCount(int count);
    // Takes over another grid's texts, widths, alignments, font and title
    // row: a copy that a printed page can keep while the original moves on.
    void copyFrom(const TStringGrid& other);

    // Appends an empty row and returns its index.
    int appendRow();
    // Takes data row `row` out; the rows below move up by one. With no data
    // row left the title row is no longer fixed. Row 0 and rows out of range
    // are left alone.
    void removeRow(int row);

    // Out-of-range reads give an empty text; out-of-range writes are ignored.
    QString cell(int col, int row) const;
    // The text as shown and printed: in a money column a zero written "0"
    // shows as "0.00", like the amounts beside it.
    QString shownCell(int col, int row) const;
    // A money column: every filled data cell a figure, each with two
    // decimals or a bare zero, at least one with decimals. Shown on the
    // right unless the window chose an alignment.
    bool isMoneyColumn(int col) const;
    void setCell(int col, int row, const QString& text);
    // The record id a data row keeps in column `col` (the hidden id column,
    // 0 by default); 0 for the title row, a row out of range or a cell that
    // holds no id.
    unsigned rowId(int row, int col = 0) const;

    // Widths in pixels, as the windows set them; below 5 the column is hidden.
    int colWidth(int col) const;
    void setColWidth(int col, int pixels);
    // Widens every shown column too narrow for a data cell's text to that
    // text (the title row is left out; hidden columns stay hidden), so that
    // no figure is cut on screen or on paper, which follows these widths.
    void widenToContents();

    // How a column's cells sit on screen; none set means the style's
    // (left). Summary grids put their numbers on the right.
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment align);

    // 0 or 1: whether row 0 is a fixed title row (repeated on printed pages).
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows) { fixedRows_ = rows > 0 ? 1 : 0; }

    // Set on summary grids whose last row holds the totals.
    bool keepLastRow() const { return keepLastRow_; }
    void setKeepLastRow(bool keep) { keepLastRow_ = keep; }

    // Owner-drawn colours: called for every shown cell with the default
    // colours (invalid QColor = the style's); the hook may change either.
    using CellColors = std::function<void(int col, int row, QColor& background, QColor& text)>;
    void setCellColors(CellColors hook);
    // Asks the hook again, after the data it reads has changed.
    void refreshColors();

    // Sorts the data rows (all but row 0 and, with keepLastRow, the last row)
    // by the texts of one column, as a click on its title does. Stable.
    void sortRows(int col, bool ascending);

    // The grid row of the current cell, or -1 when none (row 0 is never current).
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void gridDoubleClicked(int col, int row);

private:
    friend class TStringGridModel;
    void titleClicked(int col);
    void applyWidths();

    int colCount_ = 0;
    int fixedRows_ = 0;
    bool keepLastRow_ = false;
    std::vector<std::vector<QString>> cells_;  // cells_[row][col]
    std::vector<int> widths_;
    std::vector<Qt::Alignment> alignments_;
    mutable std::vector<signed char> moneyColumns_;   // -1 not known yet
    void textsChanged();
    CellColors cellColors_;
    int sortedCol_ = -1;
    bool sortedAscending_ = true;
    TStringGridModel* model_;
};
