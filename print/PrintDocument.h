// PrintDocument: the pages of one print job, laid out before anything is shown.
//
// Every printed list goes through here: a caller puts heading lines, a grid
// and free text on the pages, then the pages are shown in the preview, printed
// or written to a PDF or PNG file. Layout happens once, in canvas units of 96
// per inch measured from the top left corner of the paper (an A4 page is about
// 794 x 1123), so the layout numbers of the windows (x 50, y 120, ...) land
// where they are meant to on every paper. Rendering scales the canvas to the
// device.
//
// Every drawing call is kept as a layout step. Changing the paper, the
// orientation or the margins afterwards lays the pages out again by running
// the steps anew, so a heading stays centred and a grid keeps to the page
// whichever paper the user picks. A step that reads a widget (a grid, the
// controls of a window) names it; once such a widget is gone the pages stay
// as they were last laid out.
//
// Fonts are kept in canvas units (pixel size), so measuring text here gives
// the same figures as drawing it on a 1200 dpi printer.
//
// Needs a QGuiApplication (fonts); shows no window. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPen>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "fileWrite.h"

class QObject;
class QPainter;
class QPrinter;
class TStringGrid;

struct PrintItem {
    enum class Kind { Text, Line, Rect, Ellipse, Image };
    Kind kind = Kind::Text;
    QRectF rect;        // Text: the box; Line: from topLeft to bottomRight
    QString text;
    QFont font;
    int flags = 0;      // Qt::AlignmentFlag | Qt::TextFlag
    QPen pen;           // Text: its colour
    QBrush brush;
    QImage image;       // Image: drawn into rect
};

struct PrintPage {
    std::vector<PrintItem> items;
};

class PrintDocument {
public:
    static constexpr double unitsPerInch = 96.0;
    static double mmToUnits(double mm) { return mm * unitsPerInch / 25.4; }
    // The face for Chinese text on printed pages (fonts-noto-cjk).
    static inline const QString traditionalChineseFamily = QStringLiteral("Noto Sans CJK TC");
    // A font of the given point size in canvas units, Chinese in the
    // Traditional face.
    static QFont canvasFont(QFont font);

    // The paper names of the page size list, "自定" last (custom size).
    static const QStringList& paperNames();
    static inline const QString customPaper = QStringLiteral("自定");

    PrintDocument();

    // Paper. Unknown names are refused and change nothing; "自定" takes the
    // last custom size. A custom size must be positive and at most 10 m.
    // Each change lays the pages out again (see above).
    bool setPaper(const QString& name);
    bool setCustomPaper(double widthMm, double heightMm);
    QString paperName() const { return paperName_; }
    QSizeF paperSizeMm() const;  // portrait: width <= height for standard papers
    QPageSize pageSize() const;
    void setOrientation(QPageLayout::Orientation o);
    QPageLayout::Orientation orientation() const { return orientation_; }
    // The page in canvas units, turned by the orientation.
    double pageWidth() const;
    double pageHeight() const;

    // Margins in millimetres, 5 on every side on creation.
    QMarginsF margins() const { return margins_; }
    void setMargins(const QMarginsF& mm);

    // A layout step of a caller's own: runs it now and again at every new
    // layout. `uses` names the widgets it reads; while one of them is gone
    // no new layout happens. Drawing calls made inside a step are part of it.
    using LayoutStep = std::function<void(PrintDocument&)>;
    void addStep(LayoutStep step, std::vector<QPointer<const QObject>> uses = {});
    // Lays the pages out again from the steps; false (pages unchanged) when
    // a widget a step reads is gone. The current page stays where it was, or
    // becomes the last page when there are fewer pages now.
    bool layOutAgain();

    // Pages. There is always at least one page; drawing goes to the current
    // one. clear() also forgets the layout steps.
    void clear();
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int currentPage() const { return current_; }  // 0-based
    void setCurrentPage(int page);
    // Moves to the next page, adding one when the current page is the last.
    void newPage();
    const PrintPage& page(int index) const { return pages_.at(index); }

    // Free drawing on the current page, in canvas units.
    void drawText(double x, double y, const QString& text, const QFont& font);  // top left at x, y
    void drawText(const QRectF& box, int flags, const QString& text, const QFont& font,
                  const QColor& color = Qt::black);
    void drawLine(double x1, double y1, double x2, double y2, const QPen& pen = QPen(Qt::black));
    void drawRect(const QRectF& r, const QPen& pen, const QBrush& brush = Qt::NoBrush);
    void drawEllipse(const QRectF& r, const QPen& pen, const QBrush& brush = Qt::NoBrush);
    void drawImage(const QRectF& r, const QImage& image);

    // Heading: line 1 (the owner company name) in 18 point at y 50, line 2
    // (when not blank) in 14 point at y 75, line 3 (when not blank) in 12 point
    // at y 100, each centred; then two rules across the page below them.
    void drawHeading(const QString& line1, const QString& line2, const QString& line3);
    // The title of a list whose grid starts at y 90: the company in 11
    // point centred at y 28, the title (what the list is and its period) in
    // 14 point bold centred at y 55. Both are the document's heading lines,
    // which an export writes above the table.
    void drawListTitle(const QString& company, const QString& title);
    QString headingLine(int i) const { return headings_.value(i); }
    QStringList headings() const { return headings_; }

    // Lays a grid out from x, y onwards, continuing on new pages as needed, and
    // returns the y below its last row on the (then current) last page. Keeps a
    // pointer to the grid: the grid must outlive this document.
    // lastColumn: the last text column; -1 makes every column text.
    double drawGrid(double x, double y, const TStringGrid& grid, int lastColumn);
    const TStringGrid* grid() const { return grid_; }
    int lastTextColumn() const { return lastTextColumn_; }
    // The rows of the last grid that begin a new page.
    const std::vector<int>& gridPageStarts() const { return gridPageStarts_; }
    // How many grids the pages hold.
    int gridCount() const { return gridCount_; }
    bool cellBorders() const { return cellBorders_; }
    void setCellBorders(bool on) { cellBorders_ = on; }

    // Layout constants of the grid, public for the window and the tests.
    static double gridBottomSpace() { return mmToUnits(5); }
    static double gridContinuedTop() { return mmToUnits(15); }
    double gridRowHeight(const QFont& canvasGridFont) const;

    // Rendering. The painter works in canvas units; renderPage draws one page.
    void renderPage(QPainter& painter, int page) const;
    QImage pageImage(int page, double dpi = unitsPerInch) const;
    // Prints pages fromPage..toPage (1-based; a toPage past the end or -1
    // means the last page) on a set-up printer; an empty text on success.
    QString printTo(QPrinter& printer, int fromPage = 1, int toPage = -1) const;
    // The same pages to one PDF file.
    WriteResult writePdf(const QString& path, int fromPage = 1, int toPage = -1) const;
    WriteResult writePng(const QString& path, int page, double dpi = unitsPerInch) const;

private:
    struct Step {
        LayoutStep run;
        std::vector<QPointer<const QObject>> uses;
        bool pageMove = false;   // setCurrentPage: only the last of a row counts
    };
    PrintPage& currentItems() { return pages_[current_]; }
    // Keeps `step` unless it runs inside another step or a new layout, then
    // runs it.
    void record(const LayoutStep& step, std::vector<QPointer<const QObject>> uses = {});
    void addText(const QRectF& box, int flags, const QString& text, const QFont& font, const QColor& color);
    void addItem(PrintItem item);
    void layHeading(const QString& line1, const QString& line2, const QString& line3);
    double layGrid(double x, double y, const TStringGrid& grid, int lastColumn);
    void layoutChanged();

    std::vector<Step> steps_;
    int stepDepth_ = 0;   // > 0 while a step runs

    std::vector<PrintPage> pages_;
    int current_ = 0;
    QString paperName_;
    QSizeF customMm_{210, 297};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_{5, 5, 5, 5};
    QStringList headings_{QString(), QString(), QString()};
    const TStringGrid* grid_ = nullptr;
    int lastTextColumn_ = -1;
    int gridCount_ = 0;
    std::vector<int> gridPageStarts_;
    bool cellBorders_ = false;
};
