/*
 * Tests for PrintDocument that check paper sizes in canvas units, heading layout, grid drawing
 * (column alignment, shrinking figures, borders, page breaks with repeated titles), PDF and PNG
 * output read back through pdftotext and pdfinfo, reported write and print failures, and re-layout
 * after a paper change. Each test builds a fresh PrintDocument, draws into it, then inspects the
 * page items or the written files. fillWorkers and textItems are shared helpers: one fills a grid
 * shaped like the printed worker list, the other indexes a page's text items by their string so a
 * test can find a cell.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include <QFontInfo>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "PrintDocument.h"
#include "TStringGrid.h"
#include "testFiles.h"

namespace {

const QString company = QStringLiteral("東方建築工程有限公司");

// The worker list as printed: a 1-pixel id column, two text columns and two
// number columns, 300 workers.
void fillWorkers(TStringGrid& grid, int workers)
{
    // Row 0 holds the titles and rows 1..workers hold the data, so 300 workers means 301 rows.
    grid.setColCount(5);
    grid.setRowCount(workers + 1);
    const int widths[] = {1, 120, 160, 80, 110};
    const char* titles[] = {"編號", "姓名", "地盤", "日數", "金額"};
    for (int c = 0; c < 5; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setCell(c, 0, QString::fromUtf8(titles[c]));
    }
    for (int r = 1; r <= workers; ++r) {
        // Ids run from ID9001 upward, which is why the PDF test can search for "ID9" to prove the
        // 1-pixel id column was left out.
        grid.setCell(0, r, QStringLiteral("ID%1").arg(9000 + r));
        // Zero-padded to three digits (r = 7 gives 工人007), so every name matches the \d{3}
        // patterns used by the pagination tests.
        grid.setCell(1, r, QStringLiteral("工人%1").arg(r, 3, 10, QLatin1Char('0')));
        grid.setCell(2, r, QStringLiteral("九龍灣地盤"));
        // r = 31 gives "1.500", which is the shape the PDF line pattern \d+\.500 expects.
        grid.setCell(3, r, QStringLiteral("%1.500").arg(r % 30));
        // Amounts of different lengths, so only right alignment lines them up.
        const double amount = r % 7 == 0 ? 12345.67 * r : r % 3 == 0 ? 8.5 : 456.25;
        // The English locale groups thousands, so r = 7 gives 12345.67 × 7 = "86,419.69". This is
        // why the amount pattern allows commas.
        grid.setCell(4, r, QLocale(QLocale::English).toString(amount, 'f', 2));
    }
    // Makes row 0 the title row that the pagination tests expect at the top of every page.
    grid.setFixedRows(1);
}

// The grid's text items of one page, by their text.
std::multimap<QString, PrintItem> textItems(const PrintPage& page)
{
    // A multimap, because several items can share one string (the site name appears on every row).
    // find returns only one of them.
    std::multimap<QString, PrintItem> items;
    for (const PrintItem& i : page.items)
        if (i.kind == PrintItem::Kind::Text)
            items.emplace(i.text, i);
    return items;
}

}  // namespace

// The expected values are 96 units per inch: Letter is 8.5 × 96 = 816 by 11 × 96 = 1056, and A4 is
// 210 mm / 25.4 × 96 ≈ 794.
TEST(PrintDocument, PaperSizesInCanvasUnits)
{
    struct Case { QString paper; double w, h; };
    const Case cases[] = {
        {"A4", 794, 1123}, {"Letter", 816, 1056}, {"Legal", 816, 1344}, {"A3", 1123, 1587},
    };
    PrintDocument doc;
    EXPECT_EQ(doc.paperName(), QStringLiteral("A4"));   // the default
    for (const Case& c : cases) {
        ASSERT_TRUE(doc.setPaper(c.paper)) << c.paper.toStdString();
        EXPECT_NEAR(doc.pageWidth(), c.w, 1) << c.paper.toStdString();
        EXPECT_NEAR(doc.pageHeight(), c.h, 1) << c.paper.toStdString();
    }
    ASSERT_TRUE(doc.setPaper(QStringLiteral("Legal")));
    doc.setOrientation(QPageLayout::Landscape);
    // Landscape swaps the sides, so the width becomes Legal's height of 1344.
    EXPECT_NEAR(doc.pageWidth(), 1344, 1);

    // 100 × 150 mm. The orientation set above stays landscape, so the height is the short side:
    // 100 / 25.4 × 96 ≈ 378.
    ASSERT_TRUE(doc.setCustomPaper(100, 150));
    EXPECT_EQ(doc.paperName(), QStringLiteral("自定"));
    EXPECT_NEAR(doc.pageHeight(), 378, 1);   // landscape still applies

    // Bad sizes and unknown names change nothing.
    EXPECT_FALSE(doc.setCustomPaper(0, 100));
    // A NaN side is rejected just as a zero side is.
    EXPECT_FALSE(doc.setCustomPaper(100, std::nan("")));
    EXPECT_FALSE(doc.setPaper(QStringLiteral("B4")));
    EXPECT_EQ(doc.paperName(), QStringLiteral("自定"));
    // The custom paper survives the rejected calls; its long side of 150 mm gives about 567 units
    // of width.
    EXPECT_NEAR(doc.pageWidth(), 567, 1);
}

TEST(PrintDocument, HeadingRulesFollowTheLinesGiven)
{
    struct Case { QString line2, line3; double ruleY; int texts; };
    const Case cases[] = {
        {"工人列表", "陳大文", 120, 3},
        {"工人列表", "   ", 100, 2},
        {"", "", 80, 1},
        {"", "陳大文", 80, 2},
    };
    for (const Case& c : cases) {
        PrintDocument doc;
        doc.drawHeading(company, c.line2, c.line3);
        std::vector<double> rules;
        int texts = 0;
        for (const PrintItem& i : doc.page(0).items) {
            if (i.kind == PrintItem::Kind::Line) {
                rules.push_back(i.rect.top());
                // The rules span the page from 50 units in on each side, at every paper width.
                EXPECT_EQ(i.rect.left(), 50);
                EXPECT_NEAR(i.rect.right(), doc.pageWidth() - 50, 0.01);
            } else if (i.kind == PrintItem::Kind::Text) {
                ++texts;
                // Every heading line is centred horizontally on the page.
                EXPECT_NEAR(i.rect.center().x(), doc.pageWidth() / 2, 0.01) << i.text.toStdString();
            }
        }
        EXPECT_EQ(rules, (std::vector<double>{c.ruleY, c.ruleY + 5})) << c.line2.toStdString();
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(doc.headingLine(0), company);
    }
}

// Regression: the CJK face's tall line box put line 3 (y 100) through the
// rules at y 120. The glyphs must sit between their y and the rules.
TEST(PrintDocument, HeadingTextStaysAboveTheRules)
{
    PrintDocument doc;
    doc.drawHeading(company, QStringLiteral("工人列表"), QStringLiteral("陳大文"));
    // Renders page 0 so the test can look for ink by pixel rows rather than trusting the item
    // rectangles.
    const QImage page = doc.pageImage(0);
    auto inked = [&](int y) {
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160)
                return true;
        return false;
    };
    EXPECT_TRUE(inked(108));   // line 3 is drawn
    for (int y = 117; y < 119; ++y)   // the antialiased rule touches 119
        EXPECT_FALSE(inked(y)) << "ink at y " << y;
    EXPECT_TRUE(inked(120));   // the first rule
}

TEST(PrintDocument, LastTextColumnDecidesAlignment)
{
    TStringGrid grid;
    grid.setColCount(8);
    grid.setRowCount(2);
    for (int c = 0; c < 8; ++c) {
        grid.setColWidth(c, 80);
        grid.setCell(c, 1, QStringLiteral("c%1").arg(c));
    }
    struct Case { int given, kept, firstNumber; };
    // With -1 the last column (7) counts as text, so all eight columns are left-aligned. With 4,
    // columns 0–4 are left-aligned and columns 5–7 are right-aligned as numbers.
    for (const Case& c : {Case{-1, 7, 8}, Case{4, 4, 5}}) {
        PrintDocument doc;
        doc.drawGrid(50, 130, grid, c.given);
        EXPECT_EQ(doc.lastTextColumn(), c.kept);
        const auto items = textItems(doc.page(0));
        for (int col = 0; col < 8; ++col) {
            const auto it = items.find(QStringLiteral("c%1").arg(col));
            ASSERT_NE(it, items.end());
            // Only the horizontal bits are compared, because every cell also carries AlignVCenter.
            const int h = it->second.flags & Qt::AlignHorizontal_Mask;
            EXPECT_EQ(h, col < c.firstNumber ? Qt::AlignLeft : Qt::AlignRight)
                << "column " << col << " with last text column " << c.given;
            EXPECT_TRUE(it->second.flags & Qt::AlignVCenter);
        }
    }
}

// A figure wider than its column is printed whole in a smaller type: cut
// at the column's left edge, 6432821.59 would read as 432821.59.
TEST(PrintDocument, FiguresWiderThanTheirColumnPrintWhole)
{
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(2);
    const int widths[] = {100, 60, 60};
    const QString cells[] = {QStringLiteral("總數"), QStringLiteral("6432821.59"), QStringLiteral("8.50")};
    for (int c = 0; c < 3; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setCell(c, 1, cells[c]);
    }
    PrintDocument doc;
    // Last text column 0 makes both figure columns right-aligned number columns.
    doc.drawGrid(50, 130, grid, 0);
    const auto items = textItems(doc.page(0));
    for (const QString& cell : cells) {
        const auto it = items.find(cell);
        ASSERT_NE(it, items.end()) << cell.toStdString();
        const PrintItem& item = it->second;
        // Measured with each item's own font, every cell's text fits inside its rectangle,
        // including the 10-character figure in a 60-wide column.
        EXPECT_LE(QFontMetricsF(item.font).horizontalAdvance(item.text), item.rect.width()) << cell.toStdString();
    }
    // Only the cell that did not fit is smaller.
    const auto size = [&](const QString& cell) { return QFontInfo(items.find(cell)->second.font).pixelSize(); };
    // The figure that overflowed is printed at a smaller pixel size, while 8.50 keeps the normal
    // size.
    EXPECT_LT(size(cells[1]), size(cells[2]));
}

TEST(PrintDocument, CellBordersAreBlackOnlyWhenAsked)
{
    TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    for (bool borders : {false, true}) {
        PrintDocument doc;
        doc.setCellBorders(borders);
        doc.drawGrid(50, 130, grid, -1);
        const auto rects = std::count_if(doc.page(0).items.begin(), doc.page(0).items.end(), [](const PrintItem& i) {
            return i.kind == PrintItem::Kind::Rect && i.pen.color() == Qt::black;
        });
        // A 2 × 3 grid has 6 cells, so 6 black rectangles are expected with borders on and none
        // without.
        EXPECT_EQ(rects, borders ? 6 : 0);
    }
}

// The page model itself: rows stay above the bottom space, never cut, every
// continued page begins 15 mm down with the title row.
TEST(PrintDocument, LongGridRepeatsTitlesAndKeepsRowsWholeOnThePage)
{
    TStringGrid grid;
    fillWorkers(grid, 300);
    PrintDocument doc;
    doc.drawHeading(company, QStringLiteral("工人列表"), QString());
    // Titles in column 1 with last text column 2 means the name and site columns are text, and the
    // days and amounts are numbers.
    const double end = doc.drawGrid(50, 130, grid, 2);
    // 300 rows cannot fit on fewer than three A4 pages.
    ASSERT_GE(doc.pageCount(), 3);
    // After drawing, the current page is the last page the grid reached.
    EXPECT_EQ(doc.currentPage(), doc.pageCount() - 1);

    // The lowest y a row may reach: the page height, less 5 mm, less the grid's reserved bottom
    // space.
    const double bottom = doc.pageHeight() - PrintDocument::mmToUnits(5) - PrintDocument::gridBottomSpace();
    static const QRegularExpression workerName(QStringLiteral(R"(^工人\d{3}$)"));
    int seen = 0;
    double lastBottom = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The sentinels -1 and 1e9 let the assertions below tell when a page has no title row or
        // no worker row.
        double titleTop = -1, firstRowTop = 1e9;
        for (const PrintItem& i : doc.page(p).items) {
            if (i.kind != PrintItem::Kind::Text)
                continue;
            EXPECT_FALSE(i.text.startsWith(QStringLiteral("ID"))) << "id column printed";
            if (i.text == QStringLiteral("姓名"))
                titleTop = i.rect.top();
            if (workerName.match(i.text).hasMatch()) {
                ++seen;
                firstRowTop = std::min(firstRowTop, i.rect.top());
                EXPECT_LE(i.rect.bottom(), bottom) << i.text.toStdString() << " on page " << p + 1;
                lastBottom = i.rect.bottom();
            }
        }
        ASSERT_GE(titleTop, 0) << "page " << p + 1 << " has no title row";
        EXPECT_LT(titleTop, firstRowTop);
        if (p > 0) {
            // On continued pages the title row starts at the fixed top, not at the y of 130 passed
            // for page 1.
            EXPECT_NEAR(titleTop, PrintDocument::gridContinuedTop(), 0.01);
        }
    }
    EXPECT_EQ(seen, 300);
    // drawGrid returns a y at or below the bottom of the last row drawn.
    EXPECT_GE(end, lastBottom);
}

// What the reader of the PDF sees: pdftotext reads the file back.
TEST(PrintDocument, LongGridToPdfReadsBackPageByPage)
{
    TStringGrid grid;
    fillWorkers(grid, 300);
    PrintDocument doc;
    doc.drawHeading(company, QStringLiteral("工人列表"), QString());
    doc.drawGrid(50, 130, grid, 2);

    const QString dir = scratchDir(QStringLiteral("pdf"));
    const QString pdf = dir + QStringLiteral("/工人列表.pdf");
    const WriteResult written = doc.writePdf(pdf);
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    // pdftotext separates pages with form feeds. A trailing empty piece is dropped so the piece
    // count equals the page count.
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), doc.pageCount());
    EXPECT_TRUE(pages[0].contains(company));
    EXPECT_FALSE(text.contains(QStringLiteral("ID9")));   // the id column is not printed

    // One whole worker row on one text line: name, site, days and a grouped amount ending the
    // line. Capture 1 is the row number, used to check the order.
    static const QRegularExpression workerLine(QStringLiteral(R"(工人(\d{3})\s+九龍灣地盤\s+(\d+\.500)\s+([\d,]+\.\d\d)\s*$)"));
    int expected = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = pages[p].split(QLatin1Char('\n'));
        int titleLine = -1, nameStart = -1, amountEnd = -1;
        for (int l = 0; l < lines.size(); ++l) {
            const QString& line = lines[l];
            if (titleLine < 0 && line.contains(QStringLiteral("姓名"))) {
                titleLine = l;
                EXPECT_TRUE(line.contains(QStringLiteral("地盤")) && line.contains(QStringLiteral("日數"))
                            && line.contains(QStringLiteral("金額"))) << line.toStdString();
                continue;
            }
            const auto m = workerLine.match(line);
            // Only lines that contain a worker name are checked, and each of those must match the
            // full row pattern. Otherwise the row was split or garbled.
            if (!line.contains(QRegularExpression(QStringLiteral(R"(工人\d)"))))
                continue;
            ASSERT_TRUE(m.hasMatch()) << "cut or mangled row on page " << p + 1 << ": " << line.toStdString();
            EXPECT_GE(titleLine, 0) << "row before the title on page " << p + 1;
            // The number must follow on from the previous row, even across a page break, so a lost
            // or repeated row shows up here.
            EXPECT_EQ(m.captured(1).toInt(), expected) << "row lost or repeated on page " << p + 1;
            ++expected;
            // Names line up on the left, amounts on the right.
            const int start = m.capturedStart(0);
            const int endCol = m.capturedEnd(3);
            // The first row of each page sets the reference columns. Later rows must start in the
            // same column, with amounts ending within one column of the reference.
            if (nameStart < 0) {
                nameStart = start;
                amountEnd = endCol;
            }
            EXPECT_EQ(start, nameStart) << line.toStdString();
            EXPECT_NEAR(endCol, amountEnd, 1) << line.toStdString();
        }
        EXPECT_GE(titleLine, 0) << "page " << p + 1 << " lacks the title row";
    }
    EXPECT_EQ(expected, 301);
}

TEST(PrintDocument, PdfPaperAndPngPage)
{
    PrintDocument doc;
    ASSERT_TRUE(doc.setPaper(QStringLiteral("Letter")));
    doc.drawHeading(company, QString(), QString());
    doc.newPage();
    doc.drawText(50, 130, QStringLiteral("第二頁"), QFont());
    ASSERT_EQ(doc.pageCount(), 2);

    const QString dir = scratchDir(QStringLiteral("paper"));
    ASSERT_TRUE(doc.writePdf(dir + QStringLiteral("/letter.pdf")).ok);
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {dir + QStringLiteral("/letter.pdf")}));
    // A PDF point is 1/72 inch, so Letter's 8.5 × 11 inches is 612 × 792.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+612 x 792 pts)")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+2\b)"))));

    // The page range here counts from 1, so 2..99 writes only the second page.
    ASSERT_TRUE(doc.writePdf(dir + QStringLiteral("/second.pdf"), 2, 99).ok);   // a range past the end stops at the last page
    const QString second = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {dir + QStringLiteral("/second.pdf"), QStringLiteral("-")}));
    EXPECT_TRUE(second.contains(QStringLiteral("第二頁")));
    EXPECT_FALSE(second.contains(company));

    const QString png = dir + QStringLiteral("/page1.png");
    ASSERT_TRUE(doc.writePng(png, 0).ok);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // One PNG pixel per canvas unit: Letter is 816 × 1056.
    EXPECT_EQ(image.size(), QSize(816, 1056));
    bool inked = false;   // the company name is drawn near y 50
    for (int y = 50; y < 80 && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
}

TEST(PrintDocument, WriteFailuresAreReportedAndLeaveNoFile)
{
    PrintDocument doc;
    doc.drawHeading(company, QString(), QString());
    const QString dir = scratchDir(QStringLiteral("fail"));
    const QString missing = dir + QStringLiteral("/no-such-folder/a.pdf");
    const WriteResult pdf = doc.writePdf(missing);
    EXPECT_FALSE(pdf.ok);
    EXPECT_FALSE(pdf.error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(doc.writePng(dir + QStringLiteral("/no-such-folder/a.png"), 0).ok);
    // Page index 5 does not exist in this one-page document.
    EXPECT_FALSE(doc.writePng(dir + QStringLiteral("/a.png"), 5).ok);
    EXPECT_FALSE(doc.writePdf(dir + QStringLiteral("/b.pdf"), 3, 5).ok);   // no such pages
    // Hidden files are listed too, so a leftover temporary file from a failed write would also
    // fail the test.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// What a failed print tells the user is Chinese and names the cause (the
// messages were English: "cannot print on ...", "no pages to print ...").
TEST(PrintDocument, PrintFailuresAreToldInChinese)
{
    PrintDocument doc;
    doc.drawHeading(company, QString(), QString());
    const QString missing = scratchDir(QStringLiteral("print-fail")) + QStringLiteral("/no-such-folder/a.pdf");
    struct Case { const char* what; int from, to; QString output; const char* names; };
    const Case cases[] = {
        {"a printer that cannot start", 1, -1, missing, "不能在"},
        {"a range without pages", 3, 5, scratchDir(QStringLiteral("print-range")) + QStringLiteral("/b.pdf"), "沒有可列印的頁"},
    };
    // Any run of three or more lowercase Latin letters counts as an English word.
    static const QRegularExpression latinWord(QStringLiteral("\\b[a-z]{3,}\\b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.output);
        const QString error = doc.printTo(printer, c.from, c.to);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.names))) << error.toStdString();
        // Only the file's own name may be in Latin letters.
        EXPECT_FALSE(QString(error).remove(c.output).contains(latinWord)) << error.toStdString();
    }
}

// Identity card numbers and amounts mixed with letters and Chinese keep
// every character in the PDF's text layer.
TEST(PrintDocument, DigitsAfterLettersStayInTheTextLayer)
{
    const QStringList lines = {QStringLiteral("A123456(7)"), QStringLiteral("身份證 B987654(3) 日薪 850.00"),
                               QStringLiteral("0123456789")};
    PrintDocument doc;
    // Each line is 20 units below the one before, starting at y 20.
    for (int i = 0; i < lines.size(); ++i)
        doc.drawText(20, 20 + 20 * i, lines[i], PrintDocument::canvasFont(QFont()));
    const QString pdf = scratchDir(QStringLiteral("digits")) + QStringLiteral("/digits.pdf");
    ASSERT_TRUE(doc.writePdf(pdf).ok);
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    for (const QString& line : lines)
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
}

// A new paper or orientation lays the pages out again: the heading centred
// and its rules across the new width, the grid cut into the pages the new
// height gives, the current page kept where it can be. Once a grid the
// layout reads is gone, the pages stay as they are.
TEST(PrintDocument, PaperChangeLaysThePagesOutAgain)
{
    // Held in a unique_ptr so the grid can be destroyed near the end, which shows that the layout
    // then stops reading it.
    auto grid = std::make_unique<TStringGrid>();
    fillWorkers(*grid, 300);
    PrintDocument doc;
    doc.drawHeading(company, QStringLiteral("工人列表"), QString());
    doc.drawGrid(50, 130, *grid, 2);
    // At y 1000 the text lands on the grid's last page, so it must move with that page when the
    // pages are laid out again.
    doc.drawText(50, 1000, QStringLiteral("完"), QFont());   // free text after the grid, on its last page
    // Returns the right end of page 0's first rule, the centre of the company line, and the last
    // page that holds "完".
    auto shape = [&] {
        double ruleEnd = -1, headingCentre = -1;
        for (const PrintItem& i : doc.page(0).items) {
            if (i.kind == PrintItem::Kind::Line && ruleEnd < 0)
                ruleEnd = i.rect.right();
            if (i.kind == PrintItem::Kind::Text && i.text == company)
                headingCentre = i.rect.center().x();
        }
        int endPage = -1;
        for (int p = 0; p < doc.pageCount(); ++p)
            if (textItems(doc.page(p)).count(QStringLiteral("完")))
                endPage = p;
        return std::tuple{ruleEnd, headingCentre, endPage};
    };
    const int portraitPages = doc.pageCount();
    ASSERT_GT(portraitPages, 3);
    // Before any change, the free text is on the last page.
    EXPECT_EQ(std::get<2>(shape()), portraitPages - 1);
    EXPECT_EQ(doc.headingLine(1), QStringLiteral("工人列表"));

    // The current page is set to 1 so the test can check that re-layout keeps it.
    doc.setCurrentPage(1);
    doc.setOrientation(QPageLayout::Landscape);
    auto [ruleEnd, centre, endPage] = shape();
    EXPECT_NEAR(ruleEnd, doc.pageWidth() - 50, 0.01);
    EXPECT_NEAR(centre, doc.pageWidth() / 2, 0.01);
    // Landscape pages are shorter, so fewer rows fit on each page and the grid needs more pages.
    EXPECT_GT(doc.pageCount(), portraitPages);   // fewer rows to a page
    EXPECT_EQ(endPage, doc.pageCount() - 1);
    EXPECT_EQ(doc.currentPage(), 1);
    // The document still points to the same grid and keeps its last text column after re-layout.
    EXPECT_EQ(doc.grid(), grid.get());
    EXPECT_EQ(doc.lastTextColumn(), 2);
    // Every row once, in order, across the new pages.
    int rows = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const auto& [text, item] : textItems(doc.page(p)))
            rows += text.contains(QRegularExpression(QStringLiteral("^工人\\d{3}$")));
    EXPECT_EQ(rows, 300);

    ASSERT_TRUE(doc.setPaper(QStringLiteral("A3")));
    doc.setOrientation(QPageLayout::Portrait);
    EXPECT_NEAR(std::get<0>(shape()), doc.pageWidth() - 50, 0.01);
    // An A3 portrait page holds more rows than A4 portrait, so there are fewer pages than at the
    // start.
    EXPECT_LT(doc.pageCount(), portraitPages);   // a taller page
    EXPECT_EQ(doc.currentPage(), 1);

    // A wider bottom margin: more pages, the current one stays.
    const int a3Pages = doc.pageCount();
    doc.setCurrentPage(a3Pages - 1);
    // Only the bottom margin grows, so each page holds fewer rows and the page count rises.
    doc.setMargins(QMarginsF(5, 5, 5, 60));
    EXPECT_GT(doc.pageCount(), a3Pages);
    EXPECT_EQ(doc.currentPage(), a3Pages - 1);

    const int pages = doc.pageCount();
    grid.reset();
    // With the grid gone, layOutAgain reports that nothing was laid out.
    EXPECT_FALSE(doc.layOutAgain());
    // The paper change itself still succeeds, but the existing pages are kept as they are.
    EXPECT_TRUE(doc.setPaper(QStringLiteral("A5")));
    EXPECT_EQ(doc.pageCount(), pages);
}
