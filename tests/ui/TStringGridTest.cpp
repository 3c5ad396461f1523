#include <optional>

#include <QHeaderView>
#include <QLocale>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "TStringGrid.h"
#include "cellText.h"

namespace {

// A summary grid as the report windows build it: hidden id column, a name,
// an amount with thousands commas, a date; a totals row last.
void fillSummary(TStringGrid& grid)
{
    grid.setColCount(4);
    grid.setColWidth(0, 1);
    const char* rows[][4] = {
        {"id", "名稱", "金額", "日期"},
        {"11", "陳大文", "1,234.00", "2024-03-01"},
        {"12", "李小明", "99.50", "2023-12-31"},
        {"13", "張三", "10,000.00", "2024-01-15"},
        {"14", "王五", "-5.00", "2024-01-02"},
        {"15", "趙六", "", ""},
        {"", "總數: ", "11,328.50", ""},
    };
    grid.setRowCount(7);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setCell(c, r, QString::fromUtf8(rows[r][c]));
    grid.setFixedRows(1);
    grid.setKeepLastRow(true);
}

QStringList column(const TStringGrid& grid, int col)
{
    QStringList l;
    for (int r = 0; r < grid.rowCount(); ++r)
        l << grid.cell(col, r);
    return l;
}

}  // namespace

TEST(CellText, NumbersAndDatesAreRecognisedStrictly)
{
    struct Case { const char* text; std::optional<double> number; };
    const Case cases[] = {
        {"1,234.50", 1234.5}, {"-5", -5.0}, {"0.500", 0.5}, {" 7 ", 7.0}, {"10,000,000.00", 1e7},
        {"1,2", std::nullopt}, {"12,34", std::nullopt}, {"1,2345", std::nullopt},
        {"總數: ", std::nullopt}, {"", std::nullopt}, {"1.2.3", std::nullopt}, {"3abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellNumber(QString::fromUtf8(c.text)), c.number) << c.text;

    const QDate d(2024, 3, 1);
    EXPECT_EQ(cellDate(QStringLiteral("2024-03-01")), d);
    EXPECT_EQ(cellDate(QStringLiteral("01/03/2024")), d);   // the office format: day first
    EXPECT_EQ(cellDate(QStringLiteral("1/3/2024")), d);
    EXPECT_FALSE(cellDate(QStringLiteral("31/02/2024")).has_value());
    EXPECT_FALSE(cellDate(QStringLiteral("1,234.00")).has_value());
    EXPECT_FALSE(cellDate(QStringLiteral("陳大文")).has_value());
}

TEST(TStringGrid, TitleClickSortsNumbersWithCommasAndKeepsTotalsLast)
{
    TStringGrid grid;
    fillSummary(grid);

    emit grid.horizontalHeader()->sectionClicked(2);   // the user clicks "金額"
    // As text, "10,000.00" would come before "99.50"; blanks sort first.
    EXPECT_EQ(column(grid, 2), (QStringList{"金額", "", "-5.00", "99.50", "1,234.00", "10,000.00", "11,328.50"}));
    // Whole rows move: the hidden ids go with their amounts.
    EXPECT_EQ(column(grid, 0), (QStringList{"id", "15", "14", "12", "11", "13", ""}));

    emit grid.horizontalHeader()->sectionClicked(2);   // a second click turns the order
    EXPECT_EQ(column(grid, 2), (QStringList{"金額", "10,000.00", "1,234.00", "99.50", "-5.00", "", "11,328.50"}));
    EXPECT_EQ(grid.cell(1, 6), QStringLiteral("總數: "));
}

TEST(TStringGrid, SortRecognisesDatesAndFallsBackToText)
{
    TStringGrid grid;
    fillSummary(grid);
    // One date in the office format among ISO dates.
    grid.setCell(3, 4, QStringLiteral("02/01/2024"));
    grid.sortRows(3, true);
    EXPECT_EQ(column(grid, 0), (QStringList{"id", "15", "12", "14", "13", "11", ""}));

    // A text among the figures makes the column text: no figure is misread.
    grid.setCell(2, 1, QStringLiteral("未定"));
    grid.setKeepLastRow(false);
    grid.sortRows(2, true);
    QStringList sorted = column(grid, 2).mid(1);
    QStringList expected = sorted;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(grid.rowCount(), 7);   // without keepLastRow the totals row took part
}

TEST(TStringGrid, IdColumnIsHiddenButKeptAndColoursReachTheRightCell)
{
    TStringGrid grid;
    fillSummary(grid);
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.colWidth(0), 1);   // the export and print read the design width
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名稱"));

    grid.setCellColors([](int col, int row, QColor& background, QColor&) {
        if (col == 2 && row == 4)
            background = Qt::red;
    });
    auto* m = grid.model();
    // Grid row 4 is view row 3: row 0 is the header.
    EXPECT_EQ(m->data(m->index(3, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->data(m->index(4, 2), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("王五"));

    EXPECT_EQ(grid.cell(9, 9), QString());   // out of range reads nothing
    grid.setCell(9, 9, QStringLiteral("x"));  // and writes nothing
    EXPECT_EQ(grid.appendRow(), 7);
    EXPECT_EQ(grid.rowCount(), 8);
}

TEST(TStringGrid, RemoveRowMovesTheRowsBelowUp)
{
    struct Case {
        int rows;  // data rows before
        int removed;
        QStringList names;  // column 1 after, titles first
        int fixedRows;
    };
    const Case cases[] = {
        {3, 1, {"名稱", "b", "c"}, 1},
        {3, 2, {"名稱", "a", "c"}, 1},
        {3, 3, {"名稱", "a", "b"}, 1},
        {1, 1, {"名稱"}, 0},  // the title row alone is no longer fixed
        {3, 0, {"名稱", "a", "b", "c"}, 1},  // the titles stay
        {3, 4, {"名稱", "a", "b", "c"}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << " rows, removing " << k.removed);
        TStringGrid grid;
        grid.setColCount(2);
        grid.setColWidth(0, 1);
        grid.setCell(1, 0, QStringLiteral("名稱"));
        for (const char* name : {"a", "b", "c"}) {
            if (grid.rowCount() > k.rows)
                break;
            const int row = grid.appendRow();
            grid.setCell(0, row, QString::number(10 + row));
            grid.setCell(1, row, QString::fromLatin1(name));
        }
        grid.setFixedRows(1);
        grid.removeRow(k.removed);
        EXPECT_EQ(column(grid, 1), k.names);
        EXPECT_EQ(grid.fixedRows(), k.fixedRows);
        EXPECT_EQ(grid.model()->rowCount(), grid.rowCount() - 1);
        // Each row's id went with it.
        for (int r = 1; r < grid.rowCount(); ++r)
            EXPECT_EQ(grid.cell(0, r).toInt() - 10, QStringLiteral("abc").indexOf(grid.cell(1, r)) + 1);
    }
}

// A figure wider than its column widens it; the title row does not count,
// narrow columns keep their width and hidden id columns stay hidden.
TEST(TStringGrid, WidenToContentsFitsTheWidestDataCell)
{
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    const int widths[] = {1, 50, 50};
    for (int c = 0; c < 3; ++c)
        grid.setColWidth(c, widths[c]);
    grid.setCell(0, 1, QStringLiteral("123456789"));
    grid.setCell(1, 0, QStringLiteral("一個很長很長的欄目標題"));
    grid.setCell(1, 1, QStringLiteral("8.50"));
    grid.setCell(2, 1, QStringLiteral("1000.00"));
    grid.setCell(2, 2, QStringLiteral("1234567.89"));
    grid.widenToContents();
    EXPECT_EQ(grid.colWidth(0), 1);
    EXPECT_EQ(grid.colWidth(1), 50);
    EXPECT_GT(grid.colWidth(2), grid.fontMetrics().horizontalAdvance(QStringLiteral("1234567.89")));
    EXPECT_TRUE(grid.isColumnHidden(0));
}

// The id a data row keeps: none for the title row, rows out of range and
// cells that hold no number.
TEST(TStringGrid, RowIdReadsOnlyDataRowsThatHoldAnId)
{
    TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    grid.setCell(0, 0, QStringLiteral("7"));
    grid.setCell(0, 1, QStringLiteral("42"));
    grid.setCell(0, 2, QStringLiteral("總數"));
    grid.setCell(1, 2, QStringLiteral("9"));
    EXPECT_EQ(grid.rowId(0), 0u);
    EXPECT_EQ(grid.rowId(1), 42u);
    EXPECT_EQ(grid.rowId(2), 0u);
    EXPECT_EQ(grid.rowId(2, 1), 9u);
    EXPECT_EQ(grid.rowId(3), 0u);
    EXPECT_EQ(grid.rowId(-1), 0u);
}

// Amounts are shown alike and on the right: a zero beside two-decimal
// figures shows "0.00"; columns of whole numbers, days with three decimals,
// texts and ids are left as written. The stored text does not change.
TEST(TStringGrid, MoneyColumnsShowZeroWithDecimalsOnTheRight)
{
    TStringGrid grid;
    grid.setColCount(6);
    grid.setRowCount(4);
    const char* rows[][6] = {
        {"ID", "名稱", "預付", "年齡", "日數", "備註"},
        {"17", "陳大文", "800.00", "46", "1.500", "0"},
        {"18", "李小明", "0", "0", "0", "好"},
        {"19", "總數", "1,234.50", "", "", ""},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            grid.setCell(c, r, QString::fromUtf8(rows[r][c]));
    EXPECT_EQ(grid.shownCell(2, 2), QStringLiteral("0.00"));
    EXPECT_EQ(grid.cell(2, 2), QStringLiteral("0"));
    for (int c : {0, 3, 4, 5}) {
        EXPECT_FALSE(grid.isMoneyColumn(c)) << c;
        EXPECT_EQ(grid.shownCell(c, 2), QString::fromUtf8(rows[2][c])) << c;
    }
    const QModelIndex zero = grid.model()->index(1, 2);
    EXPECT_EQ(grid.model()->data(zero).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(grid.model()->data(zero, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 1), Qt::TextAlignmentRole).isValid());
    // A window's own alignment wins; a text among the figures ends it.
    grid.setColAlignment(2, Qt::AlignCenter);
    EXPECT_EQ(grid.model()->data(zero, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    grid.setCell(2, 3, QStringLiteral("未定"));
    EXPECT_EQ(grid.shownCell(2, 2), QStringLiteral("0"));
}
