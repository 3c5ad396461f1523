/*
 * Turns a string grid into an ExportTable and writes that table as XLSX, CSV, HTML or RTF.
 * buildExportTable leaves out narrow id columns, puts the non-empty heading lines and two blank
 * rows above the grid rows, maps the printed page starts onto table rows and sorts each column by
 * the decimals its figures show. The writers read only that table. exportGrid picks the writer
 * from the file ending through writerFor, builds the table and refuses one without columns. XLSX
 * is written to a temporary path through writeReplacing; the other formats are built in memory and
 * written through QSaveFile.
 */
#include "GridExport.h"

#include <algorithm>

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

#include <xlsxwriter.h>

#include "TStringGrid.h"
#include "cellText.h"

namespace {
// Columns narrower than this are id columns and are not exported.
constexpr int exportHiddenBelow = 6;
}  // namespace

namespace {

// Digits after the decimal point of a figure's text.
int decimalsOf(const QString& text)
{
    // Trimming keeps spaces around a figure out of the count: "1234.50" has its point at 4 in 7
    // characters, giving 7 - 4 - 1 = 2 decimals.
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(t.size() - point - 1);
}

// Zeros say nothing (the number format writes "0" for every kind).
NumberKind numberKindOf(const std::vector<std::vector<QString>>& rows, size_t column)
{
    // Each flag records one decimal count seen among the non-zero figures; the column is money or
    // whole only when that flag alone is set. "12.50" and "3" set money and whole, giving other.
    bool money = false, whole = false, other = false;
    for (const auto& row : rows) {
        const auto value = cellNumber(row[column]);
        // Texts that do not read as numbers (titles, blanks, heading rows) and zeros are skipped;
        // a column with none left is other.
        if (!value || *value == 0)
            continue;
        const int decimals = decimalsOf(row[column]);
        (decimals == 2 ? money : decimals == 0 ? whole : other) = true;
    }
    if (money && !whole && !other)
        return NumberKind::money;
    if (whole && !money && !other)
        return NumberKind::whole;
    return NumberKind::other;
}

}  // namespace

ExportTable buildExportTable(const TStringGrid& grid, const QStringList& headings, int lastTextColumn,
                             const PrintedPages& printed)
{
    ExportTable table;
    table.printed = printed;
    std::vector<int> cols;
    // Counting the hidden columns up to lastTextColumn lets the text boundary be moved into packed
    // column numbers below.
    int hiddenText = 0;   // id columns at or before lastTextColumn
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.colWidth(c) < exportHiddenBelow) {
            if (c <= lastTextColumn)
                ++hiddenText;
            continue;
        }
        cols.push_back(c);
        table.widths.push_back(grid.colWidth(c));
    }
    const size_t width = cols.size();
    if (lastTextColumn == -1) {
        table.textColumns = static_cast<int>(width);
    } else {
        // Example: lastTextColumn 3 with grid columns 0 and 2 hidden gives hiddenText 2, so last
        // is 1 and the packed columns from grid 1 and 3 are text. The clamp keeps textColumns
        // within 0..width.
        const int last = hiddenText < lastTextColumn ? lastTextColumn - hiddenText : lastTextColumn;
        table.textColumns = std::clamp(last + 1, 0, static_cast<int>(width));
    }
    // Without visible columns no rows are built; exportGrid refuses such a table before writing.
    if (width == 0)
        return table;   // nothing visible to export

    bool anyHeading = false;
    for (const QString& line : headings) {
        if (line.isEmpty())
            continue;
        // A heading row is padded to the full width so that every row has widths.size() cells.
        std::vector<QString> row(width);
        row[0] = line;
        table.rows.push_back(std::move(row));
        anyHeading = true;
        ++table.headingLines;
    }
    if (anyHeading)
        table.rows.insert(table.rows.end(), 2, std::vector<QString>(width));
    // Page starts are grid row numbers moved down past the heading and blank rows; a start at 0 or
    // past the last row is dropped. Example: two headings give firstGridRow 4, so grid row 30
    // becomes table row 34.
    const int firstGridRow = static_cast<int>(table.rows.size());
    for (int start : printed.gridPageStarts)
        if (start > 0 && start < grid.rowCount())
            table.pageStarts.push_back(firstGridRow + start);

    for (int r = 0; r < grid.rowCount(); ++r) {
        std::vector<QString> row;
        row.reserve(width);
        for (int c : cols)
            row.push_back(grid.shownCell(c, r));
        table.rows.push_back(std::move(row));
    }
    for (size_t c = 0; c < width; ++c)
        table.numberKinds.push_back(numberKindOf(table.rows, c));
    return table;
}

namespace {

QString xlsxError(lxw_error e)
{
    // The message carries the library's own text for the error code.
    return QStringLiteral("不能寫入試算表檔案 (%1).").arg(QString::fromUtf8(lxw_strerror(e)));
}

// The width of a text in spreadsheet character units: wide (CJK) characters
// take two.
double displayWidth(const QString& text)
{
    double w = 0;
    for (QChar ch : text)
        w += ch.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

// Writes the whole workbook to tempPath; an empty text on success.
QString writeWorkbook(const QString& tempPath, const ExportTable& table)
{
    const QByteArray name = QFile::encodeName(tempPath);
    // workbook_new returns null when the workbook cannot be created.
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return QStringLiteral("不能建立活頁簿 %1.").arg(tempPath);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Every number-column format is bold; only the number format differs.
    auto boldWith = [book](const char* numberFormat) {
        lxw_format* f = workbook_add_format(book);
        format_set_bold(f);
        if (numberFormat)
            format_set_num_format(f, numberFormat);
        return f;
    };
    lxw_format* money = boldWith("#,##0.00");
    lxw_format* whole = boldWith("0");
    lxw_format* plain = boldWith(nullptr);
    std::vector<lxw_format*> columnFormat;
    for (NumberKind kind : table.numberKinds)
        columnFormat.push_back(kind == NumberKind::money ? money : kind == NumberKind::whole ? whole : plain);

    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    format_set_align(title, LXW_ALIGN_CENTER);

    lxw_error failed = LXW_NO_ERROR;
    // Each column as wide as its widest cell shows (money with its
    // thousands separators), so no figure shows as ### and no text runs
    // into the next column. The heading lines span the table instead.
    const int columns = table.columnCount();
    // The loop stops at the first failed call, and that error is reported.
    for (int c = 0; c < columns && failed == LXW_NO_ERROR; ++c) {
        double widest = 4;
        // Heading rows are left out because they span the table; the two blank rows add nothing
        // beyond the minimum of 4.
        for (size_t r = table.headingLines; r < table.rows.size(); ++r) {
            QString shown = table.rows[r][c];
            // A money figure is measured as it will show: 1234.5 becomes "1,234.50", 8 units,
            // times 1.1 for number columns gives 8.8, plus 2 is a width of 10.8.
            const auto value = c < table.textColumns ? std::nullopt : cellNumber(shown);
            if (value && table.numberKinds[c] == NumberKind::money)
                shown = QLocale(QLocale::English).toString(*value, 'f', 2);
            widest = std::max(widest, displayWidth(shown) * (c < table.textColumns ? 1.0 : 1.1));
        }
        // Two units of room are added, and no column is made wider than 80.
        failed = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widest + 2, 80.0), nullptr);
    }
    for (int r = 0; r < table.headingLines && failed == LXW_NO_ERROR; ++r) {
        const QByteArray text = table.rows[r][0].toUtf8();
        // Only the second heading line gets the 14-point title format; every other line, a lone
        // first line included, gets the plain bold centred format.
        lxw_format* f = r == 0 && table.headingLines > 1 ? heading : r == 1 ? title : heading;
        // With one column there is nothing to merge, so the line is written as a plain string.
        failed = columns > 1 ? worksheet_merge_range(sheet, lxw_row_t(r), 0, lxw_row_t(r), lxw_col_t(columns - 1),
                                                     text.constData(), f)
                             : worksheet_write_string(sheet, lxw_row_t(r), 0, text.constData(), f);
    }
    for (size_t r = table.headingLines; r < table.rows.size() && failed == LXW_NO_ERROR; ++r) {
        const auto& row = table.rows[r];
        for (size_t c = 0; c < row.size() && failed == LXW_NO_ERROR; ++c) {
            const QString& text = row[c];
            // Empty cells are skipped, so the blank rows and padded heading cells stay empty in
            // the sheet.
            if (text.isEmpty())
                continue;
            const auto xr = static_cast<lxw_row_t>(r);
            const auto xc = static_cast<lxw_col_t>(c);
            const bool isText = static_cast<int>(c) < table.textColumns;
            // Titles in a number column stay texts, in the column's bold.
            const auto value = isText ? std::nullopt : cellNumber(text);
            lxw_format* format = isText ? nullptr : columnFormat[c];
            if (value)
                failed = worksheet_write_number(sheet, xr, xc, *value, format);
            else
                failed = worksheet_write_string(sheet, xr, xc, text.toUtf8().constData(), format);
        }
    }
    // A write error is reported before a close error, but the workbook is closed in either case.
    const lxw_error closed = workbook_close(book);   // frees the workbook in every case
    if (failed != LXW_NO_ERROR)
        return xlsxError(failed);
    if (closed != LXW_NO_ERROR)
        return xlsxError(closed);
    return {};
}

// Writes text through QSaveFile: the old file stays until the new one is whole.
WriteResult saveText(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // A short write cancels the save, so the file at `path` is left untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

QString csvField(const QString& text)
{
    // A field is quoted only when it holds a comma, a double quote, a carriage return or a line
    // feed.
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (QChar ch : text)
        quote = quote || special.contains(ch);
    if (!quote)
        return text;
    QString t = text;
    // Inner quotes are doubled: a"b becomes "a""b".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString htmlText(const QString& text)
{
    // An empty cell gets a non-breaking space rather than nothing.
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
}

// RTF is 7-bit: ASCII passes (with its three specials escaped), everything
// else goes as UTF-16 units in \uN? (N signed, '?' the fallback for old
// readers), surrogate pairs as two escapes.
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Backslash and braces are RTF control characters and need a backslash before them.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u < 0x20) {
            out += ' ';
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(u))) + '?';
        }
    }
    return out;
}

}  // namespace

WriteResult writeXlsx(const QString& path, const ExportTable& table)
{
    // The workbook goes to the temporary path that writeReplacing supplies, and writeReplacing
    // decides what happens at `path`.
    return writeReplacing(path, [&](const QString& tempPath) { return writeWorkbook(tempPath, table); });
}

WriteResult writeCsv(const QString& path, const ExportTable& table)
{
    QString text;
    // Every row goes out, heading and blank rows included; a heading row ends with the commas of
    // its empty cells.
    for (const auto& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            text += csvField(row[c]);
        }
        text += QStringLiteral("\r\n");
    }
    // The three bytes are the UTF-8 byte-order mark, placed ahead of the text.
    return saveText(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

WriteResult writeHtml(const QString& path, const ExportTable& table)
{
    const PrintedPages& p = table.printed;
    const int columns = table.columnCount();
    auto mm = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral("mm"); };
    // Placeholders: %1 the escaped file base name as title, %2 and %3 the paper in mm, %4 to %7
    // the margins in CSS order (top, right, bottom, left), %8 the type size and %9 the row height
    // in pixels.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
        "@page { size: %2 %3; margin: %4 %5 %6 %7; }\n"
        "body { margin: 0; font-family: \"Noto Sans CJK TC\", sans-serif; font-size: %8px; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "td { border: 1px solid black; padding: 0 3px; height: %9px; line-height: 1.2; white-space: nowrap; }\n"
        "td.heading { border: none; text-align: center; font-weight: bold; height: 20px; }\n"
        "table.page { break-before: page; page-break-before: always; }\n"
        "</style>\n</head>\n<body>\n")
        .arg(QFileInfo(path).completeBaseName().toHtmlEscaped())
        .arg(mm(p.paperMm.width()), mm(p.paperMm.height()))
        .arg(mm(p.marginsMm.top()), mm(p.marginsMm.right()), mm(p.marginsMm.bottom()), mm(p.marginsMm.left()))
        .arg(qRound(p.fontPixels))
        .arg(qRound(p.rowHeight));
    // Only the heading lines are written as spanning rows; the two blank rows after them are
    // skipped.
    const size_t firstGridRow = table.headingLines > 0 ? size_t(table.headingLines) + 2 : 0;
    html += QStringLiteral("<table>\n");
    for (int r = 0; r < table.headingLines; ++r)
        html += QStringLiteral("<tr><td class=\"heading\" colspan=\"%1\">%2</td></tr>\n")
                    .arg(columns)
                    .arg(htmlText(table.rows[r][0]));
    auto writeRow = [&](const std::vector<QString>& row) {
        html += QStringLiteral("<tr>");
        for (size_t c = 0; c < row.size(); ++c) {
            const bool isText = static_cast<int>(c) < table.textColumns;
            html += isText ? QStringLiteral("<td>") : QStringLiteral("<td align=\"right\">");
            html += htmlText(row[c]);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    };
    for (size_t r = firstGridRow; r < table.rows.size(); ++r) {
        // A new printed page: a new table on a new sheet, the titles first.
        if (std::find(table.pageStarts.begin(), table.pageStarts.end(), int(r)) != table.pageStarts.end()) {
            html += QStringLiteral("</table>\n<table class=\"page\">\n");
            // The repeated row is the table's first grid row.
            writeRow(table.rows[firstGridRow]);
        }
        writeRow(table.rows[r]);
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return saveText(path, html.toUtf8());
}

WriteResult writeRtf(const QString& path, const ExportTable& table)
{
    // A4 in twips, half-inch margins; 15 twips to a pixel at 96 per inch.
    constexpr int a4Short = 11906, a4Long = 16838, margin = 720, twipsPerPixel = 15;
    // Example: columns of 800 pixels in all make 12000 twips, more than the 10466 between portrait
    // margins, so the page turns landscape, with 15398 of room and no narrowing; 1200 pixels
    // (18000 twips) would be scaled by 15398 / 18000.
    long long natural = 0;
    for (int w : table.widths)
        natural += static_cast<long long>(w) * twipsPerPixel;
    const bool landscape = natural > a4Short - 2 * margin
                           || table.printed.paperMm.width() > table.printed.paperMm.height();
    const int paperWidth = landscape ? a4Long : a4Short;
    const int paperHeight = landscape ? a4Short : a4Long;
    const int room = paperWidth - 2 * margin;
    const double scale = natural > room ? static_cast<double>(room) / natural : 1.0;

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fnil\\fcharset136 Noto Sans CJK TC;}}\n";
    rtf += "\\paperw" + QByteArray::number(paperWidth) + "\\paperh" + QByteArray::number(paperHeight)
           + "\\margl" + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin) + "\\margt"
           + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin) + (landscape ? "\\landscape" : "")
           + "\n\\sectd" + (landscape ? "\\lndscpsxn" : "") + "\\pgwsxn" + QByteArray::number(paperWidth)
           + "\\pghsxn" + QByteArray::number(paperHeight) + "\n\\f0\\fs20\n";
    // One row definition, with all cell borders and right edges, is written again before every
    // row.
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    long long sum = 0;
    for (int w : table.widths) {
        sum += static_cast<long long>(w) * twipsPerPixel;
        // Edges from the running sum, rounded down: the last stays in the room.
        const long long right = static_cast<long long>(sum * scale);
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx"
                  + QByteArray::number(right);
    }
    for (int r = 0; r < table.headingLines; ++r)
        rtf += "\\pard\\qc\\b " + rtfText(table.rows[r][0]) + "\\b0\\par\n";
    if (table.headingLines > 0)
        rtf += "\\pard\\par\n";
    const size_t firstGridRow = table.headingLines > 0 ? size_t(table.headingLines) + 2 : 0;
    for (size_t r = firstGridRow; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        // The title row repeats at the top of every page.
        rtf += (r == firstGridRow ? QByteArray(rowDef).replace("\\trowd", "\\trowd\\trhdr") : rowDef) + '\n';
        for (size_t c = 0; c < row.size(); ++c) {
            const bool isText = static_cast<int>(c) < table.textColumns;
            // Text columns are left-aligned and number columns right-aligned, as in the print.
            rtf += isText ? "\\pard\\intbl\\ql " : "\\pard\\intbl\\qr ";
            rtf += rtfText(row[c]);
            rtf += "\\cell\n";
        }
        rtf += "\\row\n";
    }
    // A closing paragraph after the last row ends the table before the group closes.
    rtf += "\\pard\\par\n}\n";
    return saveText(path, rtf);
}

namespace {
using Writer = WriteResult (*)(const QString&, const ExportTable&);

Writer writerFor(const QString& path)
{
    // suffix() is the text after the last dot, so "a.b.XLSX" gives "xlsx"; a name without a dot
    // has an empty suffix and gets no writer.
    const QString suffix = QFileInfo(path).suffix().toLower();
    Writer writer = nullptr;
    if (suffix == QLatin1String("xlsx"))
        writer = writeXlsx;
    else if (suffix == QLatin1String("csv"))
        writer = writeCsv;
    else if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        writer = writeHtml;
    else if (suffix == QLatin1String("doc") || suffix == QLatin1String("rtf"))
        writer = writeRtf;
    return writer;
}
}  // namespace

bool exportSupported(const QString& path)
{
    return writerFor(path) != nullptr;
}

WriteResult exportGrid(const QString& path, const TStringGrid& grid, const QStringList& headings,
                       int lastTextColumn, const PrintedPages& printed)
{
    const Writer writer = writerFor(path);
    // An unsupported ending is refused before the grid is read.
    if (!writer)
        return {false, QStringLiteral("不支援的檔案類型: %1").arg(QFileInfo(path).fileName())};
    const ExportTable table = buildExportTable(grid, headings, lastTextColumn, printed);
    // A grid whose columns are all hidden is refused, so no empty file is written.
    if (table.columnCount() == 0)
        return {false, QStringLiteral("沒有資料.")};
    return writer(path, table);
}
