/*
 * Tests buildExportTable and exportGrid, which turn a TStringGrid into xlsx, csv, htm or doc (RTF)
 * output chosen by the path's ending. Columns narrower than 6 pixels count as id or hidden columns
 * and are packed away. The last text column index decides which of the remaining columns stay
 * text; the others are written as numbers. fillGrid supplies a shared eight-column grid; the xlsx
 * tests read the zip back through the xlsxRead helpers, and decodeRtf turns RTF into plain text
 * with | after each cell and a newline after each row.
 */
#include <algorithm>
#include <map>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "GridExport.h"
#include "TStringGrid.h"
#include "testFiles.h"
#include "xlsxRead.h"

namespace {

// The first heading line, checked in every format.
const QString company = QStringLiteral("東方建築工程有限公司");
const QString caption = QStringLiteral("工人列表");

// Eight columns, the first a 1-pixel id column; columns 1-4 text, 5-7 numbers.
void fillGrid(TStringGrid& grid)
{
    // Row 0 is the title row and row 3 a totals row with empty middle cells.
    grid.setColCount(8);
    grid.setRowCount(4);
    const int widths[] = {1, 80, 90, 100, 70, 80, 80, 80};
    // The second data row's name holds a comma and double quotes to test csv quoting and html
    // escaping; the number cells carry thousands separators and a minus sign.
    const char* rows[][8] = {
        {"編號", "姓名", "身份證", "地盤", "工種", "日數", "金額", "扣除"},
        {"ID9001", "陳大文", "A123456(7)", "九龍灣地盤", "室內油漆", "12.500", "1,234.50", "-12.50"},
        {"ID9002", "李小明, \"明仔\"", "B765432(1)", "將軍澳地盤", "室外噴漆", "3", "10,000.00", "0.00"},
        {"ID9003", "總數: ", "", "", "", "15.500", "11,234.50", "-12.50"},
    };
    for (int c = 0; c < 8; ++c)
        grid.setColWidth(c, widths[c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            grid.setCell(c, r, QString::fromUtf8(rows[r][c]));
    grid.setFixedRows(1);
}

// Reads RTF text back: \uN? escapes (N signed UTF-16) and \\ \{ \} escapes;
// other control words dropped.
QString decodeRtf(const QByteArray& rtf)
{
    // Group braces and line breaks carry no text and are skipped.
    QString out;
    for (int i = 0; i < rtf.size(); ++i) {
        const char ch = rtf[i];
        if (ch == '{' || ch == '}' || ch == '\n' || ch == '\r')
            continue;
        if (ch != '\\') {
            out += QLatin1Char(ch);
            continue;
        }
        // A backslash at the very end reads next as 0 and falls through to an empty control word.
        const char next = i + 1 < rtf.size() ? rtf[i + 1] : 0;
        if (next == '\\' || next == '{' || next == '}') {
            out += QLatin1Char(next);
            ++i;
            continue;
        }
        // The control word's letters run from i + 1 to j, then an optional minus or digit and
        // further digits form its parameter: \cellx1200 gives word cellx and number 1200.
        int j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
            ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
            ++k;
        // An empty parameter reads as 0.
        const int number = rtf.mid(j, k - j).toInt();
        if (word == "u") {
            out += QChar(static_cast<char16_t>(number & 0xFFFF));
            if (k < rtf.size() && rtf[k] == '?')
                ++k;   // the fallback character
        } else {
            // cell and row become | and a newline so table rows can be split and compared; cellx
            // and every other word add nothing.
            if (word == "cell")
                out += QLatin1Char('|');
            if (word == "row")
                out += QLatin1Char('\n');
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;   // a control word's delimiter
        }
        // Leaves i at k - 1 so the loop's ++i resumes just after the control word and its
        // delimiter.
        i = k - 1;
    }
    return out;
}

}  // namespace

TEST(GridExport, IdColumnsArePackedAwayAndTextColumnsCounted)
{
    // From these cases: the last text column indexes the original grid and is reduced by the
    // number of id columns only when that number is smaller than it; textColumns is then that
    // index + 1, and -1 makes every packed column text.
    struct Case { std::vector<int> widths; int lastTextColumn; int textColumns; int packed; };
    const Case cases[] = {
        {{60, 60, 60, 60, 60, 60, 60, 60}, -1, 8, 8},   // -1: every column text
        {{60, 60, 60, 60, 60, 60, 60, 60}, 4, 5, 8},
        {{1, 60, 60, 60, 60, 60, 60, 60}, 4, 4, 7},     // last text column 4 becomes 3
        // One id column is not fewer than a last text column of 1: it stays
        // 1, so two packed columns are text (it used to be one).
        {{1, 60, 60, 60}, 1, 2, 3},
        {{0, 60, 60, 5, 60, 60}, 4, 3, 4},              // a hidden column in the middle
        {{1, 60, 60}, 0, 1, 2},                         // last text column 0 stays 0
        {{1, 2, 60, 60, 60}, 2, 3, 3},                  // two ids, last 2: stays 2
    };
    for (const Case& c : cases) {
        TStringGrid grid;
        grid.setColCount(static_cast<int>(c.widths.size()));
        grid.setRowCount(2);
        for (size_t i = 0; i < c.widths.size(); ++i) {
            grid.setColWidth(static_cast<int>(i), c.widths[i]);
            grid.setCell(static_cast<int>(i), 1, QString::number(i));
        }
        // Three empty heading lines add no rows, so rows holds only the title row and the one data
        // row.
        const ExportTable t = buildExportTable(grid, {QString(), QString(), QString()}, c.lastTextColumn);
        EXPECT_EQ(t.textColumns, c.textColumns) << "case with " << c.widths.size() << " columns, last " << c.lastTextColumn;
        ASSERT_EQ(t.columnCount(), c.packed);
        ASSERT_EQ(t.rows.size(), 2u);   // no heading lines: no empty rows either
        // Packed in order: the texts are the original column numbers.
        int k = 0;
        for (size_t i = 0; i < c.widths.size(); ++i)
            if (c.widths[i] >= 6) {
                EXPECT_EQ(t.rows[1][k++], QString::number(i));
            }
    }
}

TEST(GridExport, XlsxHasHeadingsEmptyRowsTextAndFormattedNumbers)
{
    TStringGrid grid;
    fillGrid(grid);
    const QString path = scratchDir(QStringLiteral("xlsx")) + QStringLiteral("/工人.xlsx");
    // Last text column 4 (工種) becomes packed column D; 日數, 金額 and 扣除 become number cells E to G.
    const WriteResult r = exportGrid(path, grid, {company, caption, QString()}, 4);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    auto files = unzip(path);
    ASSERT_TRUE(files.count("xl/worksheets/sheet1.xml"));
    const QStringList strings = sharedStrings(files["xl/sharedStrings.xml"]);
    const auto cells = sheetCells(files["xl/worksheets/sheet1.xml"]);
    // A text cell has type s and its value indexes the shared string table; anything else returns
    // a marker that fails the compare.
    auto text = [&](const QString& ref) {
        const auto it = cells.find(ref);
        if (it == cells.end() || it->second.type != QLatin1String("s"))
            return QStringLiteral("<not a text>");
        return strings.value(it->second.value.toInt());
    };

    EXPECT_EQ(text("A1"), company);
    EXPECT_EQ(text("A2"), caption);
    // Headings sit in rows 1 and 2, rows 3 and 4 are left empty, the title row is 5 and the data
    // rows are 6 to 8.
    for (const char* ref : {"A3", "A4", "B3", "B4"})
        EXPECT_FALSE(cells.count(ref)) << ref << ": the two rows after the heading are empty";
    // The title row, packed: no id column.
    EXPECT_EQ(text("A5"), QStringLiteral("姓名"));
    EXPECT_EQ(text("D5"), QStringLiteral("工種"));
    EXPECT_EQ(text("F5"), QStringLiteral("金額"));
    EXPECT_EQ(text("A6"), QStringLiteral("陳大文"));
    EXPECT_EQ(text("D6"), QStringLiteral("室內油漆"));   // the last text column, now D
    for (const QString& s : strings)
        EXPECT_FALSE(s.startsWith(QStringLiteral("ID"))) << "id exported";
    // Seven packed columns end at G, so H5 must not exist.
    EXPECT_FALSE(cells.count("H5"));

    // Numbers are numbers, in the bold "#,##0.00" style.
    struct Number { const char* ref; double value; };
    // Values are parsed from the grid text without separators: 1,234.50 becomes 1234.5 and -12.50
    // stays negative; F8 is the totals row.
    for (const Number& n : {Number{"E6", 12.5}, Number{"F6", 1234.5}, Number{"G6", -12.5}, Number{"F7", 10000}, Number{"F8", 11234.5}}) {
        const auto it = cells.find(QString::fromLatin1(n.ref));
        ASSERT_NE(it, cells.end()) << n.ref;
        // A cell with no type attribute is a numeric cell in xlsx.
        EXPECT_TRUE(it->second.type.isEmpty()) << n.ref << " is not a number cell";
        EXPECT_DOUBLE_EQ(it->second.value.toDouble(), n.value) << n.ref;
        EXPECT_FALSE(it->second.style.isEmpty()) << n.ref;
    }
    const QString styles = QString::fromUtf8(files["xl/styles.xml"]);
    const auto fmt = QRegularExpression(QStringLiteral(R"re(<numFmt numFmtId="(\d+)" formatCode="#,##0.00"/>)re")).match(styles);
    ASSERT_TRUE(fmt.hasMatch()) << styles.toStdString();
    // The number cells' style uses that format and bold.
    const int style = cells.at("F6").style.toInt();
    QXmlStreamReader x(files["xl/styles.xml"]);
    int fontIndex = -1, xfIndex = -1, numFmt = -1;
    std::vector<bool> boldFonts;
    bool inFonts = false, inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("fonts")) inFonts = true;
            else if (x.name() == QLatin1String("cellXfs")) inCellXfs = true;
            else if (inFonts && x.name() == QLatin1String("font")) boldFonts.push_back(false);
            else if (inFonts && x.name() == QLatin1String("b")) boldFonts.back() = true;
            else if (inCellXfs && x.name() == QLatin1String("xf") && ++xfIndex == style) {
                numFmt = x.attributes().value("numFmtId").toInt();
                fontIndex = x.attributes().value("fontId").toInt();
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("fonts")) inFonts = false;
            if (x.name() == QLatin1String("cellXfs")) inCellXfs = false;
        }
    }
    EXPECT_EQ(numFmt, fmt.captured(1).toInt());
    ASSERT_GE(fontIndex, 0);
    ASSERT_LT(fontIndex, static_cast<int>(boldFonts.size()));
    EXPECT_TRUE(boldFonts[fontIndex]);
}

// Only money columns get the money format: a year or an age stays a whole
// number (they used to show as "2,020.00" and "46.00"), day counts keep
// their decimals. Zeros do not decide a column's kind.
TEST(GridExport, XlsxFormatsOnlyMoneyAsMoney)
{
    TStringGrid grid;
    grid.setColCount(7);
    grid.setRowCount(4);
    const int widths[] = {1, 80, 70, 60, 40, 60, 60};
    const char* rows[][7] = {
        {"ID", "名稱", "日薪", "入職年份", "年齡", "日數", "扣除"},
        {"1", "陳大文", "850.00", "2020", "46", "12.500", "0"},
        {"2", "李小明", "0", "2008", "0", "3", "0"},
        {"3", "黃志強", "1,234.50", "2015", "61", "0.500", "0"},
    };
    for (int c = 0; c < 7; ++c)
        grid.setColWidth(c, widths[c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c)
            grid.setCell(c, r, QString::fromUtf8(rows[r][c]));
    grid.setFixedRows(1);
    const QString path = scratchDir(QStringLiteral("xlsx-kinds")) + QStringLiteral("/工人.xlsx");
    // Last text column 0, the id: it stays 0, so the name is the one text
    // column.
    ASSERT_TRUE(exportGrid(path, grid, {QString(), QString(), QString()}, 0).ok);

    auto files = unzip(path);
    const auto cells = sheetCells(files["xl/worksheets/sheet1.xml"]);
    // Each cell style's number format code ("" for General, built-in
    // formats by their code).
    std::map<int, QString> codes{{0, QString()}, {1, QStringLiteral("0")}, {4, QStringLiteral("#,##0.00")}};
    std::vector<QString> styleFormat;
    std::vector<bool> styleBold;
    std::vector<bool> boldFonts;
    QXmlStreamReader x(files["xl/styles.xml"]);
    bool inFonts = false, inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                codes[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
            else if (x.name() == QLatin1String("fonts")) inFonts = true;
            else if (x.name() == QLatin1String("cellXfs")) inCellXfs = true;
            else if (inFonts && x.name() == QLatin1String("font")) boldFonts.push_back(false);
            else if (inFonts && x.name() == QLatin1String("b")) boldFonts.back() = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                // Relies on fonts coming before cellXfs in styles.xml, since boldFonts must
                // already be filled when the xf entries are read; at() throws on a font id out of
                // range.
                styleFormat.push_back(codes[x.attributes().value("numFmtId").toInt()]);
                styleBold.push_back(boldFonts.at(x.attributes().value("fontId").toInt()));
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("fonts")) inFonts = false;
            if (x.name() == QLatin1String("cellXfs")) inCellXfs = false;
        }
    }
    struct Expect { const char* ref; double value; const char* format; };
    // 日薪 gets the money format, whole-number year and age get "0", the day counts keep General
    // with their decimals, and a column of only zeros stays General.
    const Expect expected[] = {
        {"B2", 850, "#,##0.00"}, {"B3", 0, "#,##0.00"}, {"B4", 1234.5, "#,##0.00"},   // money
        {"C2", 2020, "0"},       {"C4", 2015, "0"},                                     // year
        {"D2", 46, "0"},         {"D3", 0, "0"},                                        // age
        {"E2", 12.5, ""},        {"E3", 3, ""},                                         // days: as they are
        {"F2", 0, ""},                                                                  // only zeros
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.ref);
        const auto it = cells.find(QString::fromLatin1(e.ref));
        ASSERT_NE(it, cells.end());
        EXPECT_TRUE(it->second.type.isEmpty()) << "not a number cell";
        EXPECT_DOUBLE_EQ(it->second.value.toDouble(), e.value);
        const int style = it->second.style.toInt();
        ASSERT_LT(style, static_cast<int>(styleFormat.size()));
        EXPECT_EQ(styleFormat[style], QString::fromLatin1(e.format));
        // Every number cell is bold, whatever its format.
        EXPECT_TRUE(styleBold[style]);
    }
    // The name column is text, with no number format.
    const auto name = cells.find(QStringLiteral("A2"));
    ASSERT_NE(name, cells.end());
    EXPECT_EQ(name->second.type, QStringLiteral("s"));
}

// Every column is as wide as its widest cell shows, so money never shows as
// ### and a card number does not run into the name; the heading lines span
// the table.
TEST(GridExport, XlsxColumnsFitTheirContentAndHeadingsSpan)
{
    TStringGrid grid;
    fillGrid(grid);
    // Puts a long number in the totals row of column 5, so that column's width has to grow to fit
    // it.
    grid.setCell(5, 3, QStringLiteral("1,234,567.89"));
    const QString path = scratchDir(QStringLiteral("xlsx-widths")) + QStringLiteral("/工人.xlsx");
    ASSERT_TRUE(exportGrid(path, grid, {company, caption, QString()}, 4).ok);
    auto files = unzip(path);
    const QString sheet = QString::fromUtf8(files["xl/worksheets/sheet1.xml"]);
    // Seven packed columns, A to G: each heading line is merged across all of them.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:G1\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A2:G2\"/>")));
    std::map<int, double> widths;
    // A col element can cover a range from min to max; each column in it gets that width.
    static const QRegularExpression col(QStringLiteral(R"re(<col min="(\d+)" max="(\d+)" width="([\d.]+)")re"));
    for (auto it = col.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths[c] = m.captured(3).toDouble();
    }
    // Characters as the spreadsheet counts them: a Chinese one takes two.
    auto needs = [](const QString& t) {
        double w = 0;
        for (QChar ch : t)
            w += ch.unicode() >= 0x1100 ? 2 : 1;
        return w;
    };
    // Grid columns 1 to 7 are the non-id columns; after column 0 is packed away they are also the
    // sheet's 1-based column numbers, so c indexes widths directly.
    for (int c = 1; c < grid.colCount(); ++c) {
        double widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            widest = std::max(widest, needs(grid.cell(c, r)));
        ASSERT_TRUE(widths.count(c)) << "column " << c << " has no width";
        EXPECT_GE(widths[c], widest) << "column " << c;
    }
}

// The page as printed: an htm export is cut where the PDF's pages were cut,
// each part on a new sheet with the titles again, on the printed paper.
TEST(GridExport, HtmlPagesFollowThePrintedPages)
{
    TStringGrid grid;
    fillGrid(grid);
    PrintedPages printed;
    printed.paperMm = QSizeF(297, 210);
    // Paper 297 by 210 mm must reach the CSS page size; with these page starts the asserts require
    // two tables of class page and three copies of the title row.
    printed.gridPageStarts = {2, 3};
    const QString path = scratchDir(QStringLiteral("htm-pages")) + QStringLiteral("/工人.htm");
    ASSERT_TRUE(exportGrid(path, grid, {company, caption, QString()}, 4, printed).ok);
    const QString html = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(html.contains(QStringLiteral("size: 297.0mm 210.0mm"))) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<table class=\"page\">")), 2);
    EXPECT_EQ(html.count(QStringLiteral("<td>姓名</td>")), 3);
}

TEST(GridExport, CsvIsUtf8WithBomAndQuotedFields)
{
    TStringGrid grid;
    fillGrid(grid);
    const QString path = scratchDir(QStringLiteral("csv")) + QStringLiteral("/工人.csv");
    ASSERT_TRUE(exportGrid(path, grid, {company, caption, QString()}, 4).ok);
    const QByteArray bytes = readAll(path);
    // Starts with the UTF-8 byte order mark; the rest is decoded after those three bytes, with
    // CRLF line ends.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8);
    // Every line has the seven packed columns, so a heading line carries six trailing commas.
    EXPECT_EQ(lines[0], company + QStringLiteral(",,,,,,"));
    EXPECT_EQ(lines[1], caption + QStringLiteral(",,,,,,"));
    EXPECT_EQ(lines[2], QStringLiteral(",,,,,,"));
    EXPECT_EQ(lines[3], QStringLiteral(",,,,,,"));
    EXPECT_EQ(lines[4], QStringLiteral("姓名,身份證,地盤,工種,日數,金額,扣除"));
    EXPECT_EQ(lines[5], QStringLiteral("陳大文,A123456(7),九龍灣地盤,室內油漆,12.500,\"1,234.50\",-12.50"));
    // A field with a comma or a double quote is quoted and its inner quotes are doubled; amounts
    // with thousands separators are quoted because of their commas.
    EXPECT_EQ(lines[6], QStringLiteral("\"李小明, \"\"明仔\"\"\",B765432(1),將軍澳地盤,室外噴漆,3,\"10,000.00\",0.00"));
    EXPECT_FALSE(bytes.contains("ID900"));
}

TEST(GridExport, HtmlDeclaresItsCharsetAndKeepsTheText)
{
    TStringGrid grid;
    fillGrid(grid);
    const QString path = scratchDir(QStringLiteral("htm")) + QStringLiteral("/工人.htm");
    ASSERT_TRUE(exportGrid(path, grid, {company, caption, QString()}, 4).ok);
    const QString html = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // The heading lines span the table; no empty rows in between.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 2 + 4);
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"heading\" colspan=\"7\">") + company + QStringLiteral("</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"heading\" colspan=\"7\">") + caption + QStringLiteral("</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>李小明, &quot;明仔&quot;</td>")));
    // Number cells are right-aligned.
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\">1,234.50</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>室內油漆</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("ID900")));
}

TEST(GridExport, RtfIsSevenBitAndItsEscapesDecodeBack)
{
    TStringGrid grid;
    fillGrid(grid);
    // The second data row's name: the braces and backslash must be escaped, and the last character
    // needs a UTF-16 surrogate pair.
    grid.setCell(1, 2, QStringLiteral("李{小}明\\ 𠀋"));   // RTF specials and a character beyond 16 bits
    const QString path = scratchDir(QStringLiteral("doc")) + QStringLiteral("/工人.doc");
    ASSERT_TRUE(exportGrid(path, grid, {company, caption, QString()}, 4).ok);
    const QByteArray rtf = readAll(path);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    for (char ch : rtf)
        ASSERT_GE(static_cast<signed char>(ch), 0) << "raw 8-bit byte in RTF";
    // The unescaped braces must balance.
    EXPECT_EQ(rtf.count("{") - rtf.count("\\{"), rtf.count("}") - rtf.count("\\}"));

    // The heading lines are paragraphs above the table, not its first cells.
    const qsizetype table = rtf.indexOf("\\trowd");
    const QString above = decodeRtf(rtf.left(table));
    EXPECT_TRUE(above.contains(company)) << above.toStdString();
    EXPECT_TRUE(above.contains(caption)) << above.toStdString();
    const QStringList rows = decodeRtf(rtf.mid(table)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four grid rows, title, two data rows and totals, each cell ending in | from \cell.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("姓名|身份證|地盤|工種|日數|金額|扣除|"));
    EXPECT_EQ(rows[2], QStringLiteral("李{小}明\\ 𠀋|B765432(1)|將軍澳地盤|室外噴漆|3|10,000.00|0.00|"));
    EXPECT_TRUE(rtf.contains("\\trowd\\trhdr"));   // the title row repeats on each page
    EXPECT_FALSE(rtf.contains("ID900"));
}

// The document fits A4: portrait while the table fits its width, landscape
// when it does not, narrowed columns when it is wider still. The worker
// list's last four columns used to fall off a Letter page.
TEST(GridExport, RtfTableFitsItsA4Page)
{
    struct Case { const char* what; std::vector<int> widths; bool landscape; bool narrowed; };
    const Case cases[] = {
        {"narrow list", {1, 80, 90, 100, 70, 80, 80, 80}, false, false},
        {"worker list", {1, 100, 80, 70, 90, 90, 200, 60, 70, 70, 80, 80, 30}, true, false},
        {"very wide", {1, 300, 300, 300, 300, 300, 300, 300}, true, true},
    };
    const QString dir = scratchDir(QStringLiteral("doc-a4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringGrid grid;
        const int columns = static_cast<int>(c.widths.size());
        grid.setColCount(columns);
        grid.setRowCount(2);
        int natural = 0;
        for (int i = 0; i < columns; ++i) {
            grid.setColWidth(i, c.widths[i]);
            grid.setCell(i, 0, QStringLiteral("欄%1").arg(i));
            grid.setCell(i, 1, QString::number(i));
            // natural is the expected right edge of the last cell: each kept column's pixel width
            // times 15 twips, with columns under 6 pixels left out.
            natural += c.widths[i] >= 6 ? c.widths[i] * 15 : 0;
        }
        const QString path = dir + QStringLiteral("/%1.doc").arg(QString::fromLatin1(c.what).replace(' ', '-'));
        // A single heading line and last text column 1.
        ASSERT_TRUE(exportGrid(path, grid, {company, QString(), QString()}, 1).ok);
        const QString rtf = QString::fromLatin1(readAll(path));
        auto word = [&](const char* name) {
            const auto m = QRegularExpression(QStringLiteral("\\\\%1(\\d+)").arg(QLatin1String(name))).match(rtf);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int width = word("paperw"), height = word("paperh");
        // 11906 by 16838 twips is A4 in either orientation.
        EXPECT_EQ(std::min(width, height), 11906) << "not A4";
        EXPECT_EQ(std::max(width, height), 16838) << "not A4";
        EXPECT_EQ(width > height, c.landscape);
        EXPECT_EQ(rtf.contains(QStringLiteral("\\landscape")), c.landscape);
        // room is the paper width less both margins.
        const int room = width - word("margl") - word("margr");
        int right = 0, cells = 0;
        auto it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(rtf);
        while (it.hasNext()) {
            right = std::max(right, it.next().captured(1).toInt());
            ++cells;
        }
        // One \cellx per cell per row: two rows times the non-id columns.
        EXPECT_EQ(cells, (columns - 1) * 2);   // two grid rows; the heading is a paragraph
        EXPECT_LE(right, room);
        // Narrowed columns must fill the room to within one twip per column, allowing for
        // rounding.
        if (c.narrowed)
            EXPECT_GE(right, room - columns);
        else
            EXPECT_EQ(right, natural);
    }
}

TEST(GridExport, FailuresAreReportedAndKeepTheOldFile)
{
    TStringGrid grid;
    fillGrid(grid);
    const QString dir = scratchDir(QStringLiteral("fail"));
    for (const char* name : {"a.xlsx", "a.csv", "a.htm", "a.doc"}) {
        // The folder does not exist, so each format's write must fail and give a message.
        const QString missing = dir + QStringLiteral("/no-such-folder/") + QLatin1String(name);
        const WriteResult r = exportGrid(missing, grid, {company}, 4);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.error.isEmpty()) << name;
    }
    // An unknown ending writes nothing and says so.
    const WriteResult txt = exportGrid(dir + QStringLiteral("/a.txt"), grid, {company}, 4);
    EXPECT_FALSE(txt.ok);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/a.txt")));

    // Writing over an existing file replaces it whole.
    const QString path = dir + QStringLiteral("/b.xlsx");
    ASSERT_TRUE(exportGrid(path, grid, {company}, 4).ok);
    grid.setCell(1, 1, QStringLiteral("黃大仙"));
    ASSERT_TRUE(exportGrid(path, grid, {company}, 4).ok);
    EXPECT_TRUE(sharedStrings(unzip(path)["xl/sharedStrings.xml"]).contains(QStringLiteral("黃大仙")));
    // Only b.xlsx remains, hidden files included, so no temporary or partial file is left in the
    // folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("b.xlsx")});
}
