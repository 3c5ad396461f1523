#include "PrintDocument.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include "TStringGrid.h"
#include "pdfToUnicode.h"

namespace {

struct Paper {
    const char* name;
    QPageSize::PageSizeId id;
};

// The page size list in its order; "自定" follows as the custom size.
constexpr Paper papers[] = {
    {"A3", QPageSize::A3},   {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"A6", QPageSize::A6},   {"B5", QPageSize::B5},         {"C5", QPageSize::C5E},
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

// Cell text keeps this distance from the cell's left and right edges.
constexpr double cellPadding = 3;
// A grid column narrower than this is an id column and is not printed.
constexpr int hiddenBelow = 5;

}  // namespace

QFont PrintDocument::canvasFont(QFont font)
{
    // Chinese in the Traditional forms, whatever the locale's fallback would
    // pick (a Japanese or Simplified face draws some characters differently).
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    if (!families.contains(traditionalChineseFamily)) {
        families << traditionalChineseFamily;
        font.setFamilies(families);
    }
    // Shaping swaps digits after a Latin letter ("A123456(7)") for glyph
    // variants that the PDF's text layer cannot name, so they vanish from
    // copied or searched text; the plain glyphs look the same.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    if (font.pixelSize() <= 0) {
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * unitsPerInch / 72.0))));
    }
    return font;
}

const QStringList& PrintDocument::paperNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const Paper& p : papers)
            l << QString::fromLatin1(p.name);
        l << customPaper;
        return l;
    }();
    return names;
}

PrintDocument::PrintDocument() : pages_(1), paperName_(QStringLiteral("A4")) {}

namespace {

// Marks the run of a layout step: drawing calls inside it are not steps of
// their own.
class StepScope {
public:
    explicit StepScope(int& depth) : depth_(depth) { ++depth_; }
    ~StepScope() { --depth_; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    int& depth_;
};

}  // namespace

bool PrintDocument::setPaper(const QString& name)
{
    if (!paperNames().contains(name))
        return false;
    const bool changed = name != paperName_;
    paperName_ = name;
    if (changed)
        layoutChanged();
    return true;
}

bool PrintDocument::setCustomPaper(double widthMm, double heightMm)
{
    auto sane = [](double mm) { return std::isfinite(mm) && mm > 0 && mm <= 10000; };
    if (!sane(widthMm) || !sane(heightMm))
        return false;
    const bool changed = paperName_ != customPaper || customMm_ != QSizeF(widthMm, heightMm);
    customMm_ = QSizeF(widthMm, heightMm);
    paperName_ = customPaper;
    if (changed)
        layoutChanged();
    return true;
}

void PrintDocument::setOrientation(QPageLayout::Orientation o)
{
    if (o == orientation_)
        return;
    orientation_ = o;
    layoutChanged();
}

void PrintDocument::setMargins(const QMarginsF& mm)
{
    if (mm == margins_)
        return;
    margins_ = mm;
    layoutChanged();
}

void PrintDocument::layoutChanged()
{
    if (!steps_.empty())
        layOutAgain();
}

void PrintDocument::record(const LayoutStep& step, std::vector<QPointer<const QObject>> uses)
{
    if (stepDepth_ == 0)
        steps_.push_back({step, std::move(uses)});
    const StepScope scope(stepDepth_);
    step(*this);
}

void PrintDocument::addStep(LayoutStep step, std::vector<QPointer<const QObject>> uses)
{
    record(step, std::move(uses));
}

bool PrintDocument::layOutAgain()
{
    for (const Step& s : steps_)
        for (const QPointer<const QObject>& used : s.uses)
            if (!used)
                return false;
    const int page = current_;
    pages_.assign(1, PrintPage{});
    current_ = 0;
    headings_ = QStringList{QString(), QString(), QString()};
    grid_ = nullptr;
    lastTextColumn_ = -1;
    gridCount_ = 0;
    {
        const StepScope scope(stepDepth_);
        for (const Step& s : steps_)
            s.run(*this);
    }
    current_ = std::min(page, pageCount() - 1);
    return true;
}

QPageSize PrintDocument::pageSize() const
{
    for (const Paper& p : papers)
        if (paperName_ == QLatin1String(p.name))
            return QPageSize(p.id);
    return QPageSize(customMm_, QPageSize::Millimeter, customPaper, QPageSize::ExactMatch);
}

QSizeF PrintDocument::paperSizeMm() const
{
    return pageSize().size(QPageSize::Millimeter);
}

double PrintDocument::pageWidth() const
{
    const QSizeF mm = paperSizeMm();
    return mmToUnits(orientation_ == QPageLayout::Portrait ? mm.width() : mm.height());
}

double PrintDocument::pageHeight() const
{
    const QSizeF mm = paperSizeMm();
    return mmToUnits(orientation_ == QPageLayout::Portrait ? mm.height() : mm.width());
}

void PrintDocument::clear()
{
    steps_.clear();
    pages_.assign(1, PrintPage{});
    current_ = 0;
    headings_ = QStringList{QString(), QString(), QString()};
    grid_ = nullptr;
    lastTextColumn_ = -1;
    gridCount_ = 0;
}

void PrintDocument::setCurrentPage(int page)
{
    const LayoutStep move = [page](PrintDocument& d) {
        if (page >= 0 && page < d.pageCount())
            d.current_ = page;
    };
    // Paging through the preview moves the current page again and again:
    // a row of moves is one step, the last.
    if (stepDepth_ == 0 && !steps_.empty() && steps_.back().pageMove)
        steps_.pop_back();
    record(move);
    if (stepDepth_ == 0)
        steps_.back().pageMove = true;
}

void PrintDocument::newPage()
{
    record([](PrintDocument& d) {
        if (d.current_ == d.pageCount() - 1)
            d.pages_.emplace_back();
        ++d.current_;
    });
}

void PrintDocument::drawText(double x, double y, const QString& text, const QFont& font)
{
    const QFont f = canvasFont(font);
    const QFontMetricsF fm(f);
    const QRectF box(x, y, fm.horizontalAdvance(text), fm.height());
    drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text, f);
}

void PrintDocument::drawText(const QRectF& box, int flags, const QString& text, const QFont& font,
                             const QColor& color)
{
    const QFont f = canvasFont(font);
    record([=](PrintDocument& d) { d.addText(box, flags, text, f, color); });
}

void PrintDocument::addText(const QRectF& box, int flags, const QString& text, const QFont& font,
                            const QColor& color)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Text;
    item.rect = box;
    item.text = text;
    item.font = font;
    item.flags = flags;
    item.pen = QPen(color);
    addItem(std::move(item));
}

void PrintDocument::addItem(PrintItem item)
{
    currentItems().items.push_back(std::move(item));
}

void PrintDocument::drawLine(double x1, double y1, double x2, double y2, const QPen& pen)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Line;
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.pen = pen;
    record([item](PrintDocument& d) { d.addItem(item); });
}

void PrintDocument::drawRect(const QRectF& r, const QPen& pen, const QBrush& brush)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Rect;
    item.rect = r;
    item.pen = pen;
    item.brush = brush;
    record([item](PrintDocument& d) { d.addItem(item); });
}

void PrintDocument::drawEllipse(const QRectF& r, const QPen& pen, const QBrush& brush)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Ellipse;
    item.rect = r;
    item.pen = pen;
    item.brush = brush;
    record([item](PrintDocument& d) { d.addItem(item); });
}

void PrintDocument::drawImage(const QRectF& r, const QImage& image)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Image;
    item.rect = r;
    item.image = image;
    record([item](PrintDocument& d) { d.addItem(item); });
}

void PrintDocument::drawHeading(const QString& line1, const QString& line2, const QString& line3)
{
    record([=](PrintDocument& d) { d.layHeading(line1, line2, line3); });
}

void PrintDocument::layHeading(const QString& line1, const QString& line2, const QString& line3)
{
    headings_ = QStringList{line1, line2, line3};
    const double width = pageWidth();
    auto centred = [&](const QString& text, double points, double y) {
        QFont f = QApplication::font("QPushButton");
        f.setPointSizeF(points);
        f = canvasFont(f);
        // The layout numbers assume type whose line is as tall as its size.
        // The CJK face adds about half a size of leading, which would push
        // line 3 through the rules at y 120; centring the line on a box one
        // size tall puts the glyphs between y and y + size instead.
        const QRectF box(0, y, width, f.pixelSize());
        drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, text, f);
    };
    const bool has2 = !line2.trimmed().isEmpty();
    const bool has3 = !line3.trimmed().isEmpty();
    centred(line1, 18, 50);
    if (has2)
        centred(line2, 14, 75);
    if (has3)
        centred(line3, 12, 100);
    // The rules follow line 2: a line 3 given without line 2 prints at y 100,
    // under rules at y 80.
    const double ruleY = has2 && has3 ? 120 : has2 ? 100 : 80;
    drawLine(50, ruleY, width - 50, ruleY);
    drawLine(50, ruleY + 5, width - 50, ruleY + 5);
}

void PrintDocument::drawListTitle(const QString& company, const QString& title)
{
    record([=](PrintDocument& d) {
        d.headings_ = QStringList{company, title, QString()};
        const double width = d.pageWidth();
        QFont small;
        small.setPointSizeF(11);
        QFont big;
        big.setPointSizeF(14);
        big.setBold(true);
        if (!company.isEmpty())
            d.drawText(QRectF(0, 28, width, 20), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, company,
                       small);
        d.drawText(QRectF(0, 55, width, 24), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, title, big);
    });
}

double PrintDocument::gridRowHeight(const QFont& canvasGridFont) const
{
    return std::ceil(QFontMetricsF(canvasGridFont).height()) + 8;
}

double PrintDocument::drawGrid(double x, double y, const TStringGrid& grid, int lastColumn)
{
    // Recorded by hand: this layout's bottom is returned to the caller.
    const TStringGrid* g = &grid;
    if (stepDepth_ == 0)
        steps_.push_back({[=](PrintDocument& d) { d.layGrid(x, y, *g, lastColumn); }, {g}});
    const StepScope scope(stepDepth_);
    return layGrid(x, y, grid, lastColumn);
}

// A text wider than its column would be cut at the column's edge, and a
// figure cut on the left prints as a smaller number: such a cell is printed
// in a smaller type that fits.
static QFont fittedFont(const QFont& font, const QString& text, double room)
{
    const double need = QFontMetricsF(font).horizontalAdvance(text);
    if (need <= room || room <= 0)
        return font;
    QFont fitted = font;
    // Font sizes do not scale glyph advances exactly; the margin keeps the
    // smaller text inside after rounding.
    const double scale = room / need * 0.95;
    if (font.pointSizeF() > 0)
        fitted.setPointSizeF(font.pointSizeF() * scale);
    else
        fitted.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    return fitted;
}

double PrintDocument::layGrid(double x, double y, const TStringGrid& grid, int lastColumn)
{
    grid_ = &grid;
    ++gridCount_;
    gridPageStarts_.clear();
    lastTextColumn_ = lastColumn == -1 ? grid.colCount() - 1 : lastColumn;

    const QFont font = canvasFont(grid.font());
    const double rowHeight = gridRowHeight(font);

    // Printed columns and their left edges. Id columns (too narrow to see)
    // take no room. A grid wider than the paper is narrowed to fit, so that no
    // column falls off the page.
    std::vector<int> cols;
    std::vector<double> widths;
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.colWidth(c) < hiddenBelow)
            continue;
        cols.push_back(c);
        widths.push_back(grid.colWidth(c));
    }
    double total = 0;
    for (double w : widths)
        total += w;
    const double room = pageWidth() - mmToUnits(margins_.right()) - x;
    if (total > room && room > 0)
        for (double& w : widths)
            w *= room / total;

    const QPen border(cellBorders_ ? Qt::black : Qt::white);
    auto drawRow = [&](int row, double top) {
        double left = x;
        for (size_t i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            const QRectF cellBox(left, top, widths[i], rowHeight);
            if (cellBorders_)
                drawRect(cellBox, border);
            const bool text = c <= lastTextColumn_;
            const int align = (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            const QString t = grid.shownCell(c, row);
            if (!t.isEmpty()) {
                const QRectF textBox = cellBox.adjusted(cellPadding, 0, -cellPadding, 0);
                drawText(textBox, align, t, fittedFont(font, t, textBox.width()));
            }
            left += widths[i];
        }
    };

    // Invariant: every row lies wholly on one page, above the bottom space; a
    // continued page starts with the fixed rows. At least one data row goes on
    // each page, so even a font taller than the paper cannot loop forever.
    const double bottom = pageHeight() - std::max(mmToUnits(margins_.bottom()), 0.0) - gridBottomSpace();
    const double continuedTop = std::max(gridContinuedTop(), mmToUnits(margins_.top()));
    const int fixed = std::min(grid.fixedRows(), grid.rowCount());
    bool freshPage = false;   // a continued page that holds no data row yet
    for (int row = 0; row < grid.rowCount(); ++row) {
        const bool isFixed = row < fixed;
        // A page must not end on the title row alone: keep it with a data row.
        const double need = isFixed && row + 1 < grid.rowCount() ? 2 * rowHeight : rowHeight;
        if (y + need > bottom && !freshPage) {
            newPage();
            y = continuedTop;
            freshPage = true;
            gridPageStarts_.push_back(row);
            if (!isFixed) {
                for (int f = 0; f < fixed; ++f) {
                    drawRow(f, y);
                    y += rowHeight;
                }
            }
        }
        drawRow(row, y);
        y += rowHeight;
        if (!isFixed)
            freshPage = false;
    }
    return y;
}

void PrintDocument::renderPage(QPainter& painter, int index) const
{
    for (const PrintItem& item : pages_.at(index).items) {
        switch (item.kind) {
        case PrintItem::Kind::Text:
            painter.setFont(item.font);
            painter.setPen(item.pen);
            painter.drawText(item.rect, item.flags, item.text);
            break;
        case PrintItem::Kind::Line:
            painter.setPen(item.pen);
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PrintItem::Kind::Rect:
            painter.setPen(item.pen);
            painter.setBrush(item.brush);
            painter.drawRect(item.rect);
            break;
        case PrintItem::Kind::Ellipse:
            painter.setPen(item.pen);
            painter.setBrush(item.brush);
            painter.drawEllipse(item.rect);
            break;
        case PrintItem::Kind::Image:
            painter.drawImage(item.rect, item.image);
            break;
        }
    }
}

QImage PrintDocument::pageImage(int index, double dpi) const
{
    const double scale = dpi / unitsPerInch;
    QImage image(std::max(1, static_cast<int>(std::lround(pageWidth() * scale))),
                 std::max(1, static_cast<int>(std::lround(pageHeight() * scale))),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    renderPage(painter, index);
    painter.end();
    return image;
}

QString PrintDocument::printTo(QPrinter& printer, int fromPage, int toPage) const
{
    const int first = std::max(1, fromPage);
    const int last = toPage < 0 ? pageCount() : std::min(toPage, pageCount());
    if (first > last)
        return QStringLiteral("沒有可列印的頁 (第 %1 至 %2 頁, 共 %3 頁).").arg(fromPage).arg(toPage).arg(pageCount());
    printer.setFullPage(true);   // canvas 0,0 is the paper's corner
    printer.setPageLayout(QPageLayout(pageSize(), orientation_, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("不能在 %1 列印, 請檢查列印機是否已開啟及連接.")
            .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
    const double scale = printer.resolution() / unitsPerInch;
    for (int p = first; p <= last; ++p) {
        if (p > first && !printer.newPage())
            return QStringLiteral("不能開始列印第 %1 頁, 列印已停止.").arg(p);
        painter.save();
        painter.scale(scale, scale);
        renderPage(painter, p - 1);
        painter.restore();
    }
    if (!painter.end())
        return QStringLiteral("列印未能完成, 請檢查列印機後再列印.");
    return {};
}

WriteResult PrintDocument::writePdf(const QString& path, int fromPage, int toPage) const
{
    return writeReplacing(path, [&](const QString& tempPath) -> QString {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(tempPath);
        const QString error = printTo(printer, fromPage, toPage);
        return error.isEmpty() ? repairPdfFileToUnicode(tempPath) : error;
    });
}

WriteResult PrintDocument::writePng(const QString& path, int page, double dpi) const
{
    if (page < 0 || page >= pageCount())
        return {false, QStringLiteral("沒有第 %1 頁 (共 %2 頁).").arg(page + 1).arg(pageCount())};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (!pageImage(page, dpi).save(&file, "PNG")) {
        file.cancelWriting();
        return {false, file.errorString().isEmpty() ? QStringLiteral("不能寫入圖像檔案.") : file.errorString()};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}
