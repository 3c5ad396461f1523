/*
 * Keeps the grid texts in cells_[row][col] and shows them through TStringGridModel, a table model
 * that maps grid row r to model row r-1 and serves row 0 as the horizontal header. Each
 * TStringGrid method that changes data first updates its own vectors and then notifies the model
 * (reset, cellChanged, allChanged or the append pair) so the view repaints. Column widths live in
 * widths_ and reach the view only through applyWidths, which hides narrow columns. The per-column
 * money flag is cached in moneyColumns_ and cleared by textsChanged or setCell whenever texts
 * change. Sorting reorders cells_ in place behind the view.
 */
#include "TStringGrid.h"

#include <algorithm>
#include <optional>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>

#include "cellText.h"

namespace {
// Width that setColCount gives to new columns; 64 is above hiddenBelow, so those columns start
// visible.
constexpr int defaultColWidth = 64;
// Pixel threshold: widths 0 to 4 hide a column in applyWidths and stop widenToContents from
// growing it.
constexpr int hiddenBelow = 5;
}  // namespace

// Shows grid rows 1.. as model rows 0..; grid row 0 is the header.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A titles-only grid (rowCount() 1) has no model rows; max keeps the count from going
        // negative.
        return parent.isValid() ? 0 : std::max(0, grid_->rowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->colCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int col = index.column();
        // Model row 0 is grid row 1, so every lookup below uses grid coordinates.
        const int row = index.row() + 1;
        if (role == Qt::DisplayRole)
            return grid_->shownCell(col, row);
        // An alignment set with setColAlignment wins; an unset (zero) alignment falls through, so
        // money columns are right-aligned only when none was chosen.
        if (role == Qt::TextAlignmentRole && col < int(grid_->alignments_.size()) && grid_->alignments_[col])
            return int(grid_->alignments_[col]);
        if (role == Qt::TextAlignmentRole && grid_->isMoneyColumn(col))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The hook receives invalid colours and may fill either one; a colour left invalid returns
        // an empty QVariant, so the view uses the style's colour.
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && grid_->cellColors_) {
            QColor background, text;
            grid_->cellColors_(col, row, background, text);
            const QColor& c = role == Qt::BackgroundRole ? background : text;
            if (c.isValid())
                return c;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return grid_->cell(section, 0);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void reset()
    {
        // The model holds no copy of the texts, so an empty reset pair is enough to make views
        // re-read everything after cells_ is resized or replaced.
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int col, int row)
    {
        // Grid row 0 is the header, so a change there is reported as header data, not as a cell.
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex i = index(row - 1, col);
            emit dataChanged(i, i);
        }
    }
    // Must be called before cells_ grows, so that Qt sees the old row count when the insertion
    // begins.
    void beginAppend(int modelRow) { beginInsertRows({}, modelRow, modelRow); }
    void endAppend() { endInsertRows(); }
    void allChanged()
    {
        // With no rows or columns there is no valid index to name; otherwise a single signal
        // covers the whole table.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), cells_(1), model_(new TStringGridModel(this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TStringGrid::titleClicked);
    // Converts the model row back to a grid row, so receivers get grid coordinates (model row 0
    // becomes grid row 1).
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        emit gridDoubleClicked(i.column(), i.row() + 1);
    });
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::setColCount(int count)
{
    count = std::max(0, count);
    colCount_ = count;
    // Every row is resized, including the title row; texts beyond the new count are dropped and
    // new cells start empty.
    for (auto& row : cells_)
        row.resize(count);
    widths_.resize(count, defaultColWidth);
    alignments_.resize(count, Qt::Alignment());
    textsChanged();
    model_->reset();
    applyWidths();
}

void TStringGrid::setRowCount(int count)
{
    // Row 0 always exists: it carries the titles.
    cells_.resize(std::max(1, count), std::vector<QString>(colCount_));
    textsChanged();
    model_->reset();
}

void TStringGrid::textsChanged()
{
    // -1 marks each column as not known yet; isMoneyColumn fills in a column on its first call.
    moneyColumns_.assign(std::max(0, colCount_), -1);
}

bool TStringGrid::isMoneyColumn(int col) const
{
    if (col < 0 || col >= colCount_)
        return false;
    // Rebuilds the cache when its size no longer matches colCount_.
    if (moneyColumns_.size() != size_t(colCount_))
        moneyColumns_.assign(colCount_, -1);
    if (moneyColumns_[col] < 0) {
        bool money = true, decimals = false;
        // The scan stops at the first cell that is not money. Example: "12.50" has its point at
        // index 2, and 5-2-1 = 2 decimals; blank cells are skipped; "0" stays money as a bare
        // zero, so the column caches 1. "12.5" would give 4-2-1 = 1 and end the scan.
        for (int r = 1; r < rowCount() && money; ++r) {
            const QString t = cells_[r][col].trimmed();
            if (t.isEmpty())
                continue;
            const qsizetype point = t.indexOf(QLatin1Char('.'));
            if (!cellNumber(t))
                money = false;
            else if (point >= 0)
                money = t.size() - point - 1 == 2, decimals = true;
            else
                money = t == QLatin1String("0") || t == QLatin1String("-0");
        }
        // A column holding only bare zeros or blanks has no decimals, so it is cached as 0.
        moneyColumns_[col] = money && decimals ? 1 : 0;
    }
    return moneyColumns_[col] == 1;
}

QString TStringGrid::shownCell(int col, int row) const
{
    const QString t = cell(col, row);
    // Applies to data rows only; the cheap text test runs before the cached column test.
    if (row >= 1 && (t == QLatin1String("0") || t == QLatin1String("-0")) && isMoneyColumn(col))
        return QStringLiteral("0.00");
    return t;
}

void TStringGrid::copyFrom(const TStringGrid& other)
{
    colCount_ = other.colCount_;
    fixedRows_ = other.fixedRows_;
    keepLastRow_ = other.keepLastRow_;
    cells_ = other.cells_;
    widths_ = other.widths_;
    alignments_ = other.alignments_;
    // The copied texts make the money cache stale; cellColors_ and the sort state are not copied,
    // so this grid keeps its own.
    textsChanged();
    setFont(other.font());
    model_->reset();
    applyWidths();
}

int TStringGrid::appendRow()
{
    // With N rows, the new row gets grid index N and model row N-1.
    const int row = rowCount();
    model_->beginAppend(row - 1);
    cells_.emplace_back(colCount_);
    textsChanged();
    model_->endAppend();
    return row;
}

void TStringGrid::removeRow(int row)
{
    if (row < 1 || row >= rowCount())
        return;
    cells_.erase(cells_.begin() + row);
    textsChanged();
    model_->reset();
    if (rowCount() < 2)
        setFixedRows(0);
}

QString TStringGrid::cell(int col, int row) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= colCount_)
        return {};
    return cells_[row][col];
}

void TStringGrid::setCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= colCount_)
        return;
    cells_[row][col] = text;
    // Resets only this column's flag; the cached results for the other columns stay valid.
    if (size_t(col) < moneyColumns_.size())
        moneyColumns_[col] = -1;
    model_->cellChanged(col, row);
}

int TStringGrid::colWidth(int col) const
{
    return col >= 0 && col < colCount_ ? widths_[col] : 0;
}

void TStringGrid::setColAlignment(int col, Qt::Alignment align)
{
    if (col < 0 || col >= colCount_)
        return;
    alignments_[col] = align;
    model_->allChanged();
}

Qt::Alignment TStringGrid::colAlignment(int col) const
{
    return col >= 0 && col < colCount_ ? alignments_[col] : Qt::Alignment();
}

void TStringGrid::setColWidth(int col, int pixels)
{
    if (col < 0 || col >= colCount_)
        return;
    // A negative width is clamped to 0, which hides the column.
    widths_[col] = std::max(0, pixels);
    applyWidths();
}

unsigned TStringGrid::rowId(int row, int col) const
{
    // The arguments come row first, unlike cell(col, row); the title row gives 0.
    if (row < 1 || row >= rowCount())
        return 0;
    bool ok = false;
    // An empty, negative or non-digit text fails toUInt and gives 0.
    const unsigned id = cell(col, row).toUInt(&ok);
    return ok ? id : 0;
}

void TStringGrid::widenToContents()
{
    // Room beside the text on both sides, as the cells are drawn.
    constexpr int margin = 10;
    const QFontMetrics metrics(font());
    for (int c = 0; c < colCount_; ++c) {
        if (widths_[c] < hiddenBelow)
            continue;
        int widest = 0;
        for (int r = 1; r < rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(cell(c, r)) + margin);
        if (widest > widths_[c])
            widths_[c] = widest;
    }
    applyWidths();
}

void TStringGrid::applyWidths()
{
    for (int c = 0; c < colCount_; ++c) {
        const bool hidden = widths_[c] < hiddenBelow;
        // A hidden column gets no width in the view, but its value in widths_ is kept, so it stays
        // hidden on the next apply.
        setColumnHidden(c, hidden);
        if (!hidden)
            setColumnWidth(c, widths_[c]);
    }
}

void TStringGrid::setCellColors(CellColors hook)
{
    cellColors_ = std::move(hook);
    refreshColors();
}

void TStringGrid::refreshColors()
{
    model_->allChanged();
}

int TStringGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    // Converts the model row to a grid row; -1 when there is no current index.
    return i.isValid() ? i.row() + 1 : -1;
}

void TStringGrid::setCurrentRow(int row)
{
    if (row >= 1 && row < rowCount())
        setCurrentIndex(model_->index(row - 1, std::max(0, currentIndex().column())));
}

void TStringGrid::titleClicked(int col)
{
    // A second click on the same title flips the order; a different column starts ascending.
    const bool ascending = col == sortedCol_ ? !sortedAscending_ : true;
    sortRows(col, ascending);
}

namespace {
enum class ColumnKind { Text, Number, Date };

// A column is numeric (or a date column) when every non-blank cell reads as
// one; a single text among the figures makes the whole column sort as text.
ColumnKind columnKind(const std::vector<std::vector<QString>>& cells, int col, int first, int last)
{
    // The loop stops early once both numbers and dates are ruled out.
    bool numbers = true, dates = true, any = false;
    for (int r = first; r < last && (numbers || dates); ++r) {
        const QString& t = cells[r][col];
        if (t.trimmed().isEmpty())
            continue;
        any = true;
        numbers = numbers && cellNumber(t).has_value();
        dates = dates && cellDate(t).has_value();
    }
    // An all-blank column sorts as text.
    if (!any)
        return ColumnKind::Text;
    return numbers ? ColumnKind::Number : dates ? ColumnKind::Date : ColumnKind::Text;
}
}  // namespace

void TStringGrid::sortRows(int col, bool ascending)
{
    if (col < 0 || col >= colCount_)
        return;
    const int first = 1;
    // last is exclusive. Example: rowCount() 5 with keepLastRow sorts rows 1 to 3 and leaves the
    // totals row 4 in place.
    const int last = rowCount() - (keepLastRow_ ? 1 : 0);
    sortedCol_ = col;
    sortedAscending_ = ascending;
    // With fewer than two rows there is nothing to reorder, but the column and direction are
    // already recorded, so the next click still flips.
    if (last - first < 2)
        return;

    // Blank cells sort before every value, as the smallest key.
    const ColumnKind kind = columnKind(cells_, col, first, last);
    auto less = [&](const std::vector<QString>& a, const std::vector<QString>& b) {
        const QString& x = a[col];
        const QString& y = b[col];
        switch (kind) {
        case ColumnKind::Number: {
            const auto nx = cellNumber(x), ny = cellNumber(y);
            // True only when x is blank and y is not, so two blanks compare equal and keep their
            // order.
            if (!nx || !ny)
                return !nx && ny.has_value();
            return *nx < *ny;
        }
        case ColumnKind::Date: {
            const auto dx = cellDate(x), dy = cellDate(y);
            if (!dx || !dy)
                return !dx && dy.has_value();
            return *dx < *dy;
        }
        case ColumnKind::Text:
            break;
        }
        // The text order follows the user's locale, not code points.
        return QString::localeAwareCompare(x, y) < 0;
    };
    auto begin = cells_.begin() + first;
    auto end = cells_.begin() + last;
    // Descending swaps the arguments instead of negating the result, so equal keys keep their
    // original order under stable_sort.
    if (ascending)
        std::stable_sort(begin, end, less);
    else
        std::stable_sort(begin, end, [&](const auto& a, const auto& b) { return less(b, a); });
    // Rows move in place and their count is unchanged, so dataChanged is enough without a reset.
    model_->allChanged();
}
