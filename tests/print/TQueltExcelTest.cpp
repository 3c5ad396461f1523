/*
 * Exercises TQueltExcel by writing cells, sheets, numbers and formats, saving, then unzipping the
 * .xlsx and parsing its XML parts with the xlsxRead.h helpers. The checks read the saved file
 * rather than the object's own view, so they see what another spreadsheet reader would see. They
 * also require every failure to return false with an errorString and to leave files on disk as
 * they were.
 */
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "TQueltExcel.h"
#include "testFiles.h"
#include "xlsxRead.h"

namespace {

// The names of the sheets in workbook.xml, in order.
QStringList sheetNames(const QByteArray& workbookXml)
{
    // Streams through workbook.xml and takes the name attribute of each sheet element in document
    // order, which is the tab order.
    QStringList names;
    QXmlStreamReader r(workbookXml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet"))
            names << r.attributes().value("name").toString();
    }
    return names;
}

// The text a cell shows: its shared string, or its number.
QString shown(const std::map<QString, XlsxCell>& cells, const QStringList& strings, const QString& ref)
{
    // A missing cell gives an empty string. A cell of type s holds an index into the shared string
    // table, and any other cell shows its raw value.
    const auto it = cells.find(ref);
    if (it == cells.end())
        return {};
    return it->second.type == QLatin1String("s") ? strings.value(it->second.value.toInt()) : it->second.value;
}

}  // namespace

// The report centre's sequence: construct on the (deleted) file, hide, set
// every cell as a string, save as, close. Number-like texts stay texts.
TEST(TQueltExcel, ReportCentreSequenceWritesStringCells)
{
    const QString path = scratchDir(QStringLiteral("excel-report")) + QStringLiteral("/地盤報表.xlsx");
    {
        // The file has not been written yet, so the object starts with a new, unnamed workbook;
        // fileName stays empty until saveAs names it.
        TQueltExcel excel(path);
        EXPECT_TRUE(excel.started());
        EXPECT_TRUE(excel.workbookOpen());
        EXPECT_TRUE(excel.fileName().isEmpty());   // a new workbook: save-as follows
        EXPECT_TRUE(excel.setVisible(false));
        // Number-like and formula-like texts such as 00123 and =SUM(B2:B3) go through setCell,
        // which must keep them as strings with leading zeros and the equals sign intact.
        const char* rows[][3] = {
            {"地盤", "日數", "金額"},
            {"九龍灣地盤", "12.500", "1,234.50"},
            {"將軍澳地盤", "00123", "=SUM(B2:B3)"},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(excel.setCell(c + 1, r + 1, QString::fromUtf8(rows[r][c])));
        // Column 30, row 1000 is AD1000: A to Z cover columns 1 to 26, then AA, AB, AC and AD are
        // 27 to 30.
        ASSERT_TRUE(excel.setCell(30, 1000, QStringLiteral("遠處")));
        ASSERT_TRUE(excel.saveAs(path)) << excel.errorString().toStdString();
        excel.close();
        EXPECT_FALSE(excel.started());
    }
    auto files = unzip(path);
    EXPECT_EQ(sheetNames(files["xl/workbook.xml"]), QStringList{QStringLiteral("Sheet1")});
    const QStringList strings = sharedStrings(files["xl/sharedStrings.xml"]);
    const auto cells = sheetCells(files["xl/worksheets/sheet1.xml"]);
    struct Expect { const char* ref; const char* text; };
    for (const Expect& e : {Expect{"A1", "地盤"}, Expect{"C1", "金額"}, Expect{"A2", "九龍灣地盤"}, Expect{"B2", "12.500"},
                            Expect{"C2", "1,234.50"}, Expect{"B3", "00123"}, Expect{"C3", "=SUM(B2:B3)"},
                            Expect{"AD1000", "遠處"}}) {
        ASSERT_TRUE(cells.count(QString::fromLatin1(e.ref))) << e.ref;
        EXPECT_EQ(cells.at(QString::fromLatin1(e.ref)).type, QStringLiteral("s")) << e.ref;   // text, not a number or formula
        EXPECT_EQ(shown(cells, strings, QString::fromLatin1(e.ref)), QString::fromUtf8(e.text)) << e.ref;
    }
    // With no f element in the sheet, no cell was written as a formula.
    EXPECT_FALSE(files["xl/worksheets/sheet1.xml"].contains("<f>"));
}

// Sheets, the active sheet, numbers with their format, column widths.
TEST(TQueltExcel, SheetsNumbersAndFormats)
{
    const QString path = scratchDir(QStringLiteral("excel-sheets")) + QStringLiteral("/book.xlsx");
    TQueltExcel excel(path);
    // The added sheet becomes the active one, so setNumber and cellText below act on it without a
    // selectSheet.
    ASSERT_TRUE(excel.addSheet(QStringLiteral("工人")));
    EXPECT_EQ(excel.sheetCount(), 2);
    // This asks for bold and the format #,##0.00. The cell keeps the plain value 1234.5, and the
    // format goes to styles.xml.
    ASSERT_TRUE(excel.setNumber(2, 1, 1234.5, {true, QStringLiteral("#,##0.00")}));
    ASSERT_TRUE(excel.setColumnWidth(2, 18));

    // Sheet numbers outside 1 .. count change nothing.
    for (int bad : {0, 3, -1}) {
        EXPECT_FALSE(excel.selectSheet(bad)) << bad;
        EXPECT_EQ(excel.cellText(2, 1), QStringLiteral("1234.5")) << "active sheet changed by " << bad;
    }
    ASSERT_TRUE(excel.selectSheet(1));
    ASSERT_TRUE(excel.setCell(1, 1, QStringLiteral("第一頁")));
    EXPECT_TRUE(excel.cellText(2, 1).isEmpty());
    ASSERT_TRUE(excel.selectSheet(2));   // saved as the active tab

    struct BadName { const char* name; };
    // The refused names are: empty, a duplicate, Sheet1 in another case, a name with a slash, one
    // wrapped in apostrophes, and one of 32 characters, over the 31-character limit.
    for (const char* bad : {"", "工人", "SHEET1", "a/b", "'quoted'", "1234567890123456789012345678901x"})
        EXPECT_FALSE(excel.addSheet(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(excel.sheetCount(), 2);

    ASSERT_TRUE(excel.saveAs(path)) << excel.errorString().toStdString();
    auto files = unzip(path);
    EXPECT_EQ(sheetNames(files["xl/workbook.xml"]), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("工人")}));
    // activeTab counts from zero, so 1 is the second sheet, the one selected last.
    EXPECT_TRUE(files["xl/workbook.xml"].contains("activeTab=\"1\""));
    const auto first = sheetCells(files["xl/worksheets/sheet1.xml"]);
    EXPECT_EQ(sharedStrings(files["xl/sharedStrings.xml"]).value(first.at(QStringLiteral("A1")).value.toInt()),
              QStringLiteral("第一頁"));
    const auto second = sheetCells(files["xl/worksheets/sheet2.xml"]);
    ASSERT_TRUE(second.count(QStringLiteral("B1")));
    const XlsxCell& number = second.at(QStringLiteral("B1"));
    // A number cell has no type attribute, and its style index refers to the format and bold font
    // found in styles.xml.
    EXPECT_TRUE(number.type.isEmpty());   // a number
    EXPECT_EQ(number.value, QStringLiteral("1234.5"));
    EXPECT_FALSE(number.style.isEmpty());
    const QByteArray styles = files["xl/styles.xml"];
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(files["xl/worksheets/sheet2.xml"].contains("width=\"18"));
}

// Errors come back, never shown; a failed save leaves the old file whole and
// no partial file; an existing file is never read nor touched until saved.
TEST(TQueltExcel, ErrorsAreReturnedAndFilesStayWhole)
{
    const QString dir = scratchDir(QStringLiteral("excel-errors"));
    const QString old = dir + QStringLiteral("/old.xlsx");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bytes");
    }
    // Bytes that are not a workbook still give a fresh empty workbook with no fileName and a
    // recorded error, and the file itself is left unchanged.
    TQueltExcel excel(old);
    EXPECT_TRUE(excel.workbookOpen());
    EXPECT_TRUE(excel.fileName().isEmpty());
    EXPECT_FALSE(excel.errorString().isEmpty());   // could not read it
    EXPECT_EQ(readAll(old), QByteArray("old bytes"));

    struct BadCell { int column, row; };
    // Columns and rows are one-based and bounded by maxColumns and maxRows. Zero or one past
    // either limit fails with an error, while the exact corner is accepted.
    for (const BadCell& b : {BadCell{0, 1}, BadCell{1, 0}, BadCell{TQueltExcel::maxColumns + 1, 1},
                             BadCell{1, TQueltExcel::maxRows + 1}}) {
        EXPECT_FALSE(excel.setCell(b.column, b.row, QStringLiteral("x"))) << b.column << "," << b.row;
        EXPECT_FALSE(excel.errorString().isEmpty());
    }
    EXPECT_TRUE(excel.setCell(TQueltExcel::maxColumns, TQueltExcel::maxRows, QStringLiteral("角落")));
    // Text one character over maxTextLength is refused and the cell stays empty; NaN is refused as
    // a number.
    EXPECT_FALSE(excel.setCell(1, 1, QString(TQueltExcel::maxTextLength + 1, QLatin1Char('x'))));
    EXPECT_TRUE(excel.cellText(1, 1).isEmpty());
    EXPECT_FALSE(excel.setNumber(1, 1, std::nan("")));

    EXPECT_FALSE(excel.saveAs(QString()));   // no name kept, none given
    EXPECT_FALSE(excel.saveAs(dir + QStringLiteral("/missing/book.xlsx")));
    EXPECT_FALSE(excel.errorString().isEmpty());
    // The listing includes hidden files and still shows only old.xlsx, so a failed save leaves no
    // temporary or partial file behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xlsx")});

    // Saving over the old file replaces it with a zip archive, whose bytes start with PK, again
    // with no leftover file.
    ASSERT_TRUE(excel.saveAs(old)) << excel.errorString().toStdString();
    EXPECT_TRUE(readAll(old).startsWith("PK"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xlsx")});

    // After close, every write, save and reopen fails, and no workbook is open.
    excel.close();
    EXPECT_FALSE(excel.setCell(1, 1, QStringLiteral("x")));
    EXPECT_FALSE(excel.saveAs(old));
    EXPECT_FALSE(excel.openWorkbook());
    EXPECT_FALSE(excel.workbookOpen());
}
