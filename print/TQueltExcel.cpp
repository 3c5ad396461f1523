/*
 * Holds the workbook in memory as a vector of sheets, each a map from (row, column) to a text or
 * number cell plus a map of column widths, with active_ indexing the sheet that cell operations
 * touch. Every operation checks its input first, and on refusal records the reason through fail
 * and changes nothing. Only saveAs reaches the disk: it hands write a temporary path, and write
 * turns the sheets into libxlsxwriter calls. The constructor must set started_ before opening,
 * because openWorkbook and addWorkbook refuse to run otherwise.
 */
#include "TQueltExcel.h"

#include <cmath>

#include <QFile>

#include <xlsxwriter.h>

#include "fileWrite.h"

namespace {

// The single sheet addWorkbook gives every new workbook, so selectSheet(1) always has a sheet to
// find.
const QString firstSheetName = QStringLiteral("Sheet1");

// The file format's rules for sheet names; an empty text when name is fine.
QString sheetNameProblem(const QString& name)
{
    // The rules are checked in order and the first broken one is reported; for example "A:B"
    // passes the empty and length checks and fails on ':'.
    if (name.isEmpty())
        return QStringLiteral("工作表需要名稱.");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two toward the
    // 31.
    if (name.size() > 31)
        return QStringLiteral("工作表名稱超過 31 個字: %1").arg(name);
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar ch : name)
        if (forbidden.contains(ch))
            return QStringLiteral("工作表名稱不能有 %1: %2").arg(ch).arg(name);
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("工作表名稱不能以單引號開始或結束: %1").arg(name);
    return {};
}

}  // namespace

TQueltExcel::TQueltExcel(const QString& fileName) : fileName_(fileName)
{
    // Nothing external to start: the workbook lives in memory.
    started_ = true;
    // When started, openWorkbook always ends with an open one-sheet workbook, so this selection
    // succeeds even if opening reported an existing file (that notice stays in errorString()).
    openWorkbook();
    selectSheet(1);
}

TQueltExcel::~TQueltExcel()
{
    close();
}

// Returns false so that callers can write `return fail(...)` or `ok || fail(...)`.
bool TQueltExcel::fail(const QString& error)
{
    error_ = error;
    return false;
}

bool TQueltExcel::openWorkbook()
{
    if (!started_)
        return fail(QStringLiteral("試算表未啟動."));
    closeWorkbook();
    // Existing workbooks cannot be read: a file of that name is left alone
    // and a new workbook takes its place, as when opening fails.
    const bool existed = !fileName_.isEmpty() && QFile::exists(fileName_);
    const QString kept = fileName_;
    if (!addWorkbook())
        return false;
    // A false result here still leaves a usable empty workbook open; only the message tells the
    // caller that the old file was not read.
    if (existed)
        return fail(QStringLiteral("不能讀取現有的活頁簿 %1, 已加入新的活頁簿.").arg(kept));
    return true;
}

bool TQueltExcel::addWorkbook()
{
    if (!started_)
        return fail(QStringLiteral("試算表未啟動."));
    // assign drops every earlier sheet and its cells, leaving only "Sheet1".
    sheets_.assign(1, Sheet{firstSheetName, {}, {}});
    active_ = 0;
    workbookOpen_ = true;
    fileName_.clear();
    return true;
}

void TQueltExcel::closeWorkbook()
{
    sheets_.clear();
    active_ = 0;
    workbookOpen_ = false;
}

bool TQueltExcel::setVisible(bool)
{
    return started_ || fail(QStringLiteral("試算表未啟動."));
}

bool TQueltExcel::selectSheet(int n)
{
    if (!workbookOpen_)
        return fail(QStringLiteral("沒有開啟的活頁簿."));
    // n counts from 1 and active_ from 0; with two sheets, n = 2 sets active_ to 1, while n = 3
    // fails and leaves active_ unchanged.
    if (n < 1 || n > sheetCount())
        return fail(QStringLiteral("沒有第 %1 張工作表 (共 %2 張).").arg(n).arg(sheetCount()));
    active_ = n - 1;
    return true;
}

bool TQueltExcel::addSheet(const QString& name)
{
    if (!workbookOpen_)
        return fail(QStringLiteral("沒有開啟的活頁簿."));
    if (const QString problem = sheetNameProblem(name); !problem.isEmpty())
        return fail(problem);
    // Comparison ignores case, so "sheet1" is refused while "Sheet1" exists.
    for (const Sheet& s : sheets_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("工作表 %1 已存在.").arg(name));
    sheets_.push_back(Sheet{name, {}, {}});
    active_ = sheetCount() - 1;
    return true;
}

bool TQueltExcel::checkCell(int column, int row)
{
    if (!workbookOpen_)
        return fail(QStringLiteral("沒有開啟的活頁簿."));
    if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
        return fail(QStringLiteral("沒有第 %1 欄第 %2 列的儲存格.").arg(column).arg(row));
    return true;
}

bool TQueltExcel::setCell(int column, int row, const QString& value, const CellFormat& format)
{
    if (!checkCell(column, row))
        return false;
    if (value.size() > maxTextLength)
        return fail(QStringLiteral("第 %2 欄第 %3 列的文字有 %1 個字, 超過儲存格的上限.")
                        .arg(value.size()).arg(column).arg(row));
    // operator[] creates a missing cell; an existing one is replaced whole, so its old number and
    // format are lost.
    Cell& cell = sheets_[active_].cells[{row, column}];
    cell = Cell{value, false, 0, format};
    return true;
}

bool TQueltExcel::setNumber(int column, int row, double value, const CellFormat& format)
{
    if (!checkCell(column, row))
        return false;
    // NaN and the infinities are refused before the map is touched, so a refused call creates no
    // empty cell.
    if (!std::isfinite(value))
        return fail(QStringLiteral("第 %1 欄第 %2 列不是數值.").arg(column).arg(row));
    sheets_[active_].cells[{row, column}] = Cell{QString(), true, value, format};
    return true;
}

bool TQueltExcel::setColumnWidth(int column, double width)
{
    // Row 1 is only a placeholder; the call reuses the open-workbook and column-range checks.
    if (!checkCell(column, 1))
        return false;
    if (!std::isfinite(width) || width < 0 || width > 255)
        return fail(QStringLiteral("欄寬 %1 超出範圍.").arg(width));
    sheets_[active_].widths[column] = width;
    return true;
}

QString TQueltExcel::cellText(int column, int row) const
{
    if (!workbookOpen_)
        return {};
    const auto& cells = sheets_[active_].cells;
    const auto it = cells.find({row, column});
    if (it == cells.end())
        return {};
    // Numbers read back with up to 15 significant digits, for example 1234.5 gives "1234.5".
    return it->second.isNumber ? QString::number(it->second.number, 'g', 15) : it->second.text;
}

QString TQueltExcel::write(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return QStringLiteral("不能建立活頁簿 %1.").arg(path);

    // One format object per distinct look, shared by its cells.
    std::map<CellFormat, lxw_format*> formats;
    // A cell that is neither bold nor number-formatted gets no format object. Equal formats are
    // matched through CellFormat's operator<, so a thousand bold cells share a single lxw_format.
    auto formatOf = [&](const CellFormat& f) -> lxw_format* {
        if (!f.bold && f.numberFormat.isEmpty())
            return nullptr;
        auto [it, added] = formats.try_emplace(f, nullptr);
        if (added) {
            it->second = workbook_add_format(book);
            if (f.bold)
                format_set_bold(it->second);
            if (!f.numberFormat.isEmpty())
                format_set_num_format(it->second, f.numberFormat.toUtf8().constData());
        }
        return it->second;
    };

    QString error;
    for (size_t s = 0; s < sheets_.size() && error.isEmpty(); ++s) {
        const Sheet& sheet = sheets_[s];
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        if (!ws) {
            error = QStringLiteral("不能加入工作表 %1.").arg(sheet.name);
            break;
        }
        // The sheet that was active in memory opens as the selected sheet of the file.
        if (static_cast<int>(s) == active_)
            worksheet_activate(ws);
        for (const auto& [column, width] : sheet.widths) {
            // The model's 1-based columns become the library's 0-based ones; column 1 is index 0.
            const auto c = static_cast<lxw_col_t>(column - 1);
            if (lxw_error e = worksheet_set_column(ws, c, c, width, nullptr); e != LXW_NO_ERROR)
                error = QString::fromUtf8(lxw_strerror(e));
        }
        // The map is ordered by (row, column), so cells are handed over row by row, left to right.
        for (const auto& [at, cell] : sheet.cells) {
            if (!error.isEmpty())
                break;
            const auto r = static_cast<lxw_row_t>(at.first - 1);
            const auto c = static_cast<lxw_col_t>(at.second - 1);
            const lxw_error e = cell.isNumber
                ? worksheet_write_number(ws, r, c, cell.number, formatOf(cell.format))
                : worksheet_write_string(ws, r, c, cell.text.toUtf8().constData(), formatOf(cell.format));
            if (e != LXW_NO_ERROR)
                error = QStringLiteral("%1 (column %2, row %3)").arg(QString::fromUtf8(lxw_strerror(e))).arg(at.second).arg(at.first);
        }
    }
    const lxw_error closed = workbook_close(book);   // frees the workbook in every case
    // A failure during writing is reported ahead of any failure reported by closing.
    if (!error.isEmpty())
        return error;
    if (closed != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(closed));
    return {};
}

bool TQueltExcel::saveAs(const QString& name)
{
    if (!workbookOpen_)
        return fail(QStringLiteral("沒有開啟的活頁簿."));
    // The same name as the kept one saves in place; both write the file whole.
    const QString target = name == fileName_ ? fileName_ : name;
    // fileName_ is empty after any open, so an empty name always fails here.
    if (target.isEmpty())
        return fail(QStringLiteral("沒有檔案名稱, 不能儲存."));
    // write only ever sees the temporary path; the result becomes false with writeReplacing's
    // reason on failure.
    const WriteResult r = writeReplacing(target, [this](const QString& tempPath) { return write(tempPath); });
    return r.ok || fail(r.error);
}

void TQueltExcel::close()
{
    // A second close, such as the destructor's after an explicit close, does nothing.
    if (!started_)
        return;
    closeWorkbook();
    started_ = false;
}
