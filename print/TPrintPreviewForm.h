// TPrintPreviewForm ("列印報表"): the print preview every printed list goes
// through.
//
// A caller creates the window, lays its content out (drawHeading, drawGrid,
// drawControls, document() for free text, orientation and margins), then
// shows it modally with present() and frees it. A batch (every detail page of
// a month) is one window of many pages.
// The page model is PrintDocument; this window adds paging, zoom, the paper
// and printer choice, printing of a page range and the export of the grid.
// Choosing another paper lays the pages out again on it.
//
// The paper choice outlives the window through a PreviewPaperStore (the
// database's PrintPreviewSetup record); without one (database not open)
// nothing is loaded or kept. What the window asks of the user goes through
// PreviewPrompts, so that tests answer without modal boxes. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "PrintDocument.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class TStringGrid;

// `folder`/`stem``suffix`, or with "-2", "-3", ... after the stem when that
// file exists: a file is never overwritten unasked.
QString uniqueFilePath(const QString& folder, const QString& stem, const QString& suffix);

// The kept paper: the index in the page size list and the custom size (mm).
struct PreviewPaperSetting {
    int pageSize = 1;   // "A4"
    double pageHeight = 297;
    double pageWidth = 210;
};

class PreviewPaperStore {
public:
    virtual ~PreviewPaperStore() = default;
    virtual std::optional<PreviewPaperSetting> load() = 0;
    // Replaces the kept setting.
    virtual void save(const PreviewPaperSetting& setting) = 0;
};

struct PreviewPrompts {
    std::function<void(QWidget* owner, const QString& text)> message;
    std::function<bool(QWidget* owner, const QString& text)> askYesNo;   // No is the default
    std::function<QString(QWidget* owner)> exportFileName;              // empty: cancelled
    std::function<QString(QWidget* owner)> pdfFileName;                 // empty: cancelled
    std::function<void(const QString& path)> openFile;
    // Message boxes, file dialogs and the desktop's default handler.
    static PreviewPrompts standard();
};

class TPrintPreviewForm : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TPrintPreviewForm)

public:
    static inline const QString pdfPrinter = QStringLiteral("PDF 檔案");

    explicit TPrintPreviewForm(QWidget* parent = nullptr, PreviewPaperStore* store = nullptr,
                               PreviewPrompts prompts = PreviewPrompts::standard());
    ~TPrintPreviewForm() override;

    PrintDocument& document() { return doc_; }
    void drawHeading(const QString& line1, const QString& line2, const QString& line3);
    double drawGrid(double x, double y, const TStringGrid& grid, int lastColumn);
    // The visible controls of a window or panel at their positions plus x, y
    // (see drawControls.h). Grids among them keep the current lastTextColumn.
    void drawControls(QWidget& container, double x, double y, bool allComponents = false);

    // A hidden copy of `grid` that lives as long as this window: pages of a
    // batch each lay out their own copy while the source grid is refilled.
    const TStringGrid& keptGrid(const TStringGrid& grid);

    // Shows the laid-out pages modally; a set `job` (a test's) takes the
    // window instead. Every print of the program goes through here.
    int present(const std::function<void(TPrintPreviewForm&)>& job);

    // Prints every page on the chosen printer without showing the window.
    // With no printer installed it writes a PDF and tells the user where.
    bool printAtOnce();

    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    int currentPageNumber() const { return doc_.currentPage() + 1; }

    // The controls, public so that tests drive them as a clerk would.
    QComboBox* printer;
    QComboBox* pageSize;
    QLineEdit* pageHeight;
    QLineEdit* pageWidth;
    QLineEdit* fromPage;
    QLineEdit* toPage;
    QCheckBox* printFooter;
    QPushButton* uFirst;
    QPushButton* uPrevious;
    QPushButton* uNext;
    QPushButton* uLast;
    QPushButton* zoomIn;
    QPushButton* zoomOut;
    QPushButton* printCurrentButton;
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* closeButton;
    QAction* NoAction;
    QAction* frAction;
    QStatusBar* statusBar;
    QLabel* pageCountPanel;
    QLabel* currentPagePanel;

    // Handlers.
    void uFirstClick();
    void uPreviousClick();
    void uNextClick();
    void uLastClick();
    void zoomInClick();
    void zoomOutClick();
    void pageSizeChange();
    void customSizeEnter();
    void fromPageEnter();
    void printButtonClick();
    void printCurrentButtonClick();
    void printFooterClick();
    void exportButtonClick();
    void frActionExecute();

    QString footerCaption() const { return footerCaption_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    class PageView;
    // The constructor's steps.
    void makePaperFields();
    void makeButtons();
    void makeKeys();
    void makePageView();
    void makeStatusBar();
    void layOut();
    void connectHandlers();
    void fillPrinters();
    void loadPaper();

    void goToPage(int index);
    void showPaperSize();
    // The page view takes the size of the page at the zoom.
    void fitViewToPage();
    // After the paper changed (the document has laid its pages out again):
    // the view, the page counts and the current page follow.
    void pagesLaidOut(int pagesBefore);
    // Prints pages from..to on the chosen printer; false when it failed.
    bool printPages(int from, int to);

    PrintDocument doc_;
    PreviewPaperStore* store_;
    PreviewPrompts prompts_;
    int zoom_ = 80;
    static constexpr int zoomStep = 10;
    bool footerVisible_ = false;
    QString footerCaption_;
    bool shown_ = false;
    PageView* view_;
    QScrollArea* scroll_;
};
