/*
 * Runs the print preview dialog around one PrintDocument (doc_). Callers lay pages out through
 * drawHeading, drawGrid and drawControls, then present() either runs a job on the form without
 * showing it or opens it modally. The paper combo and the size fields feed doc_ through
 * pageSizeChange and customSizeEnter, and pagesLaidOut then refreshes the view, the counts and the
 * page buttons. Printing goes to the chosen printer or, for the PDF entry, to a file; export
 * writes the single laid-out grid using the printed page geometry. The paper choice is loaded from
 * the optional store on creation and saved on close, and every user prompt goes through the
 * replaceable PreviewPrompts.
 */
#include "TPrintPreviewForm.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "GridExport.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "drawControls.h"
#include "windowKeys.h"

namespace {

// The two captions that footerCaption_ switches between. The brace fields are kept as literal
// text; nothing in this file fills them in.
const QString footerWithDate = QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁  列印日期: {DATE} {TIME}");
const QString footerPlain = QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁");
// Compared with the combo's current text to tell the custom entry apart from the named papers.
const QString customPaperName = QStringLiteral("自定");

// The money-text reading: thousands separators removed, empty text 0.
std::optional<double> moneyText(const QString& text)
{
    // Example: " 1,234.5 " becomes 1234.5. A blank field reads as 0, not as a failure. Text that
    // does not parse, or that parses to an infinite or NaN value, gives nullopt.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString millimetres(double mm)
{
    // Rounds to one decimal so the canvas round trip does not show long fractions. For example,
    // 209.9996 shows as "210" and 215.94 shows as "215.9".
    return QString::number(std::round(mm * 10) / 10);
}

bool sameMoney(double a, double b)
{
    // Treats values as equal when they are less than 0.01 apart. So 209.995 matches 210, but
    // 209.98 does not (209.99 < 209.98 is false).
    return b - 0.01 < a && a - 0.01 < b;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QPushButton* button(const QString& text, QWidget* parent, const QString& hint = {})
{
    auto* b = new QPushButton(text, parent);
    // A tooltip is set only when a hint is given.
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

}  // namespace

// The current page at the window's zoom, on white paper.
class TPrintPreviewForm::PageView : public QWidget {
public:
    // The view owns no state; it reads zoom_ and doc_ from the form on every size query and every
    // paint.
    explicit PageView(TPrintPreviewForm* form) : QWidget(form), form_(form) {}

    QSize sizeHint() const override
    {
        // Canvas size times zoom, truncated. For example, an A4 portrait page (about 793.7 x
        // 1122.5 units) at zoom 150 gives 1190 x 1683 pixels.
        const double scale = form_->zoom_ / 100.0;
        return QSize(static_cast<int>(form_->doc_.pageWidth() * scale),
                     static_cast<int>(form_->doc_.pageHeight() * scale));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The page is filled white first, then the painter is scaled so renderPage can draw in
        // canvas units. Only the document's current page is drawn.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(form_->zoom_ / 100.0, form_->zoom_ / 100.0);
        form_->doc_.renderPage(painter, form_->doc_.currentPage());
    }

private:
    TPrintPreviewForm* form_;
};

PreviewPrompts PreviewPrompts::standard()
{
    PreviewPrompts p;
    p.message = [](QWidget* owner, const QString& text) { showMessage(text, owner); };
    p.askYesNo = [](QWidget* owner, const QString& text) { return ::askYesNo(text, owner); };
    p.exportFileName = [](QWidget* owner) {
        // The window asks about an existing file itself.
        QString filter;
        QString name = QFileDialog::getSaveFileName(
            owner, QString(), QString(),
            QStringLiteral("Excel 試算表 (*.xlsx);;逗號分隔檔案 (*.csv);;網頁檔案 (*.htm);;Word 文件 (*.doc)"), &filter,
            QFileDialog::DontConfirmOverwrite);
        // A name typed without a suffix takes it from the chosen filter. For "逗號分隔檔案 (*.csv)", mid
        // after "*" gives ".csv)" and chopped(1) gives ".csv". A filter without "*." falls back to
        // .xlsx.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
            const int star = filter.indexOf(QLatin1String("*."));
            name += star >= 0 ? filter.mid(star + 1).chopped(1) : QStringLiteral(".xlsx");
        }
        return name;
    };
    p.pdfFileName = [](QWidget* owner) {
        QString name = QFileDialog::getSaveFileName(owner, QString(), QString(), QStringLiteral("PDF 檔案 (*.pdf)"));
        // Same suffix completion for PDF; here the dialog's own overwrite confirmation is left on.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".pdf");
        return name;
    };
    // Opens the written file with whatever application the desktop associates with it.
    p.openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return p;
}

TPrintPreviewForm::TPrintPreviewForm(QWidget* parent, PreviewPaperStore* store, PreviewPrompts prompts)
    : QDialog(parent), store_(store), prompts_(std::move(prompts))
{
    setWindowTitle(QStringLiteral("列印報表"));
    // In this order: the widgets' order is the order of the Tab key.
    makePaperFields();
    makeButtons();
    makeKeys();
    makePageView();
    makeStatusBar();
    layOut();
    connectHandlers();
    fillPrinters();
    // loadPaper calls pageSizeChange, which resizes view_ and reads the paper fields, so it must
    // run after every widget exists. shown_ is still false at this point, so the counts are left
    // for showEvent.
    loadPaper();
}

// The paper bar: printer, paper, its size, the pages and the footer.
void TPrintPreviewForm::makePaperFields()
{
    printer = new QComboBox(this);
    pageSize = new QComboBox(this);
    // Item indexes match PrintDocument::paperNames(), so the stored index and the "A4" lookup in
    // loadPaper point at the same paper.
    pageSize->addItems(PrintDocument::paperNames());
    // A4 portrait in millimetres until loadPaper or pageSizeChange replaces the values. Height
    // comes before width, in the Tab order too.
    pageHeight = new QLineEdit(QStringLiteral("297"), this);
    pageWidth = new QLineEdit(QStringLiteral("210"), this);
    fromPage = new QLineEdit(QStringLiteral("1"), this);
    toPage = new QLineEdit(QStringLiteral("1"), this);
    for (QLineEdit* e : {pageHeight, pageWidth, fromPage, toPage})
        e->setMaximumWidth(60);
    printFooter = new QCheckBox(QStringLiteral("列印日期"), this);
}

// The button bar: the pages, the zoom, print, export and close.
void TPrintPreviewForm::makeButtons()
{
    uFirst = button(QStringLiteral("最前"), this, QStringLiteral("最前一頁"));
    uPrevious = button(QStringLiteral("前頁"), this, QStringLiteral("前一頁"));
    uNext = button(QStringLiteral("後頁"), this, QStringLiteral("後一頁"));
    uLast = button(QStringLiteral("最後"), this, QStringLiteral("最後一頁"));
    // These stay disabled until goToPage sets them from the current page.
    for (QPushButton* b : {uFirst, uPrevious, uNext, uLast})
        b->setEnabled(false);
    zoomIn = button(QStringLiteral("放大"), this);
    zoomOut = button(QStringLiteral("縮小"), this);
    printCurrentButton = button(QStringLiteral("列印此頁"), this);
    printButton = button(QStringLiteral("列印"), this);
    exportButton = button(QStringLiteral("輸出"), this);
    closeButton = button(QStringLiteral("關閉 Esc"), this);
}

void TPrintPreviewForm::makeKeys()
{
    // Escape fires while focus is anywhere inside the dialog. The close button is routed through
    // this action as well, so both paths end in reject().
    NoAction = new QAction(QStringLiteral("關閉 Esc"), this);
    NoAction->setShortcut(Qt::Key_Escape);
    NoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(NoAction);
    frAction = new QAction(this);
    // A shortcut-only action with no caption; it leads to frActionExecute.
    frAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    frAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(frAction);
}

void TPrintPreviewForm::makePageView()
{
    view_ = new PageView(this);
    scroll_ = new QScrollArea(this);
    // The scroll area keeps the view at its own size (widgetResizable is off by default), so
    // fitViewToPage must resize it after every zoom or layout change.
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
}

void TPrintPreviewForm::makeStatusBar()
{
    statusBar = new QStatusBar(this);
    pageCountPanel = new QLabel(this);
    currentPagePanel = new QLabel(this);
    statusBar->addWidget(pageCountPanel);
    statusBar->addWidget(currentPagePanel);
}

void TPrintPreviewForm::layOut()
{
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(caption(QStringLiteral("列印機:"), this));
    // Only the printer combo stretches in the paper row, and only the scroll area stretches
    // vertically.
    paperRow->addWidget(printer, 1);
    paperRow->addWidget(caption(QStringLiteral("紙張:"), this));
    paperRow->addWidget(pageSize);
    paperRow->addWidget(caption(QStringLiteral("高度:"), this));
    paperRow->addWidget(pageHeight);
    paperRow->addWidget(caption(QStringLiteral("(mm)"), this));
    paperRow->addWidget(caption(QStringLiteral("寬度:"), this));
    paperRow->addWidget(pageWidth);
    paperRow->addWidget(caption(QStringLiteral("(mm)"), this));
    paperRow->addWidget(caption(QStringLiteral("頁數由:"), this));
    paperRow->addWidget(fromPage);
    paperRow->addWidget(caption(QStringLiteral("至"), this));
    paperRow->addWidget(toPage);
    paperRow->addWidget(printFooter);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : {uFirst, uPrevious, uNext, uLast, zoomIn, zoomOut, printCurrentButton, printButton,
                           exportButton})
        buttonRow->addWidget(b);
    buttonRow->addStretch(1);
    buttonRow->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(paperRow);
    layout->addLayout(buttonRow);
    layout->addWidget(scroll_, 1);
    layout->addWidget(statusBar);
}

void TPrintPreviewForm::connectHandlers()
{
    connect(uFirst, &QPushButton::clicked, this, &TPrintPreviewForm::uFirstClick);
    connect(uPrevious, &QPushButton::clicked, this, &TPrintPreviewForm::uPreviousClick);
    connect(uNext, &QPushButton::clicked, this, &TPrintPreviewForm::uNextClick);
    connect(uLast, &QPushButton::clicked, this, &TPrintPreviewForm::uLastClick);
    connect(zoomIn, &QPushButton::clicked, this, &TPrintPreviewForm::zoomInClick);
    connect(zoomOut, &QPushButton::clicked, this, &TPrintPreviewForm::zoomOutClick);
    connect(printCurrentButton, &QPushButton::clicked, this, &TPrintPreviewForm::printCurrentButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TPrintPreviewForm::printButtonClick);
    connect(exportButton, &QPushButton::clicked, this, &TPrintPreviewForm::exportButtonClick);
    connect(printFooter, &QCheckBox::clicked, this, &TPrintPreviewForm::printFooterClick);
    connect(closeButton, &QPushButton::clicked, NoAction, &QAction::trigger);
    connect(NoAction, &QAction::triggered, this, &QDialog::reject);
    connect(frAction, &QAction::triggered, this, &TPrintPreviewForm::frActionExecute);
    // activated is emitted only on a user choice, not on setCurrentIndex, which is why loadPaper
    // calls pageSizeChange itself.
    connect(pageSize, &QComboBox::activated, this, &TPrintPreviewForm::pageSizeChange);
    connect(pageHeight, &QLineEdit::returnPressed, this, &TPrintPreviewForm::customSizeEnter);
    connect(pageWidth, &QLineEdit::returnPressed, this, &TPrintPreviewForm::customSizeEnter);
    connect(fromPage, &QLineEdit::returnPressed, this, &TPrintPreviewForm::fromPageEnter);
    // Enter jumps to the page or applies the custom size, once; elsewhere it
    // moves to the next field and never presses a button such as 最前.
    installWindowKeys(this);
    for (QLineEdit* e : {fromPage, pageHeight, pageWidth})
        setOwnEnter(e);
}

void TPrintPreviewForm::fillPrinters()
{
    // Installed printers, the current one selected; "PDF 檔案" always last.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    printer->addItems(installed);
    printer->addItem(pdfPrinter);
    // With no printers installed, installed is empty and current is -1. Index 0 is then the PDF
    // entry, which makes printAtOnce write a PDF file. A default printer missing from the list
    // also falls back to the first entry.
    const int current = installed.indexOf(QPrinterInfo::defaultPrinterName());
    printer->setCurrentIndex(current >= 0 ? current : 0);
}

// A4 and the dated footer, or the paper kept from the last preview.
void TPrintPreviewForm::loadPaper()
{
    // Starts dated. The checkbox is not consulted until it is clicked.
    footerCaption_ = footerWithDate;
    pageSize->setCurrentIndex(PrintDocument::paperNames().indexOf(QStringLiteral("A4")));
    if (store_) {
        if (const auto kept = store_->load()) {
            // A stored index out of range is ignored, but the stored sizes are still put in the
            // fields. pageSizeChange then overwrites them for any named paper, so they only take
            // effect for the custom entry.
            if (kept->pageSize >= 0 && kept->pageSize < pageSize->count())
                pageSize->setCurrentIndex(kept->pageSize);
            pageHeight->setText(millimetres(kept->pageHeight));
            pageWidth->setText(millimetres(kept->pageWidth));
        }
    }
    pageSizeChange();
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::drawHeading(const QString& line1, const QString& line2, const QString& line3)
{
    // Drawing a heading also asks for the window to open maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
    doc_.drawHeading(line1, line2, line3);
}

double TPrintPreviewForm::drawGrid(double x, double y, const TStringGrid& grid, int lastColumn)
{
    return doc_.drawGrid(x, y, grid, lastColumn);
}

const TStringGrid& TPrintPreviewForm::keptGrid(const TStringGrid& grid)
{
    // A hidden copy owned by the dialog as its child. It lives as long as the form, so it
    // satisfies the document's rule that a drawn grid outlive it even when the caller's grid does
    // not.
    auto* copy = new TStringGrid(this);
    copy->hide();
    copy->copyFrom(grid);
    return *copy;
}

int TPrintPreviewForm::present(const std::function<void(TPrintPreviewForm&)>& job)
{
    // With a job, the form is never shown: the job runs and Accepted is returned whatever it did.
    // shown_ therefore stays false, and done() will store nothing.
    if (job) {
        job(*this);
        return QDialog::Accepted;
    }
    return exec();
}

QString uniqueFilePath(const QString& folder, const QString& stem, const QString& suffix)
{
    const QDir dir(folder);
    QString path = dir.filePath(stem + suffix);
    // Tries "stem.pdf", then "stem-2.pdf", "stem-3.pdf" and so on, until a path is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return path;
}

void TPrintPreviewForm::drawControls(QWidget& container, double x, double y, bool allComponents)
{
    ::drawControls(doc_, container, x, y, allComponents);
}

void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shown_ = true;
    // The caller may have turned or resized the page since the window was
    // built: the first view shows the page as it is now, whole.
    fitViewToPage();
    pageCountPanel->setText(QStringLiteral("總 %1 頁").arg(doc_.pageCount()));
    // The default print range is every page, from 1 up to the count.
    toPage->setText(QString::number(doc_.pageCount()));
    // Starts on page 1 and sets the navigation buttons and the page panel.
    uFirstClick();
    // A batch of pages holds a grid per page: the export would write only
    // the last one, so it is offered for a single list alone.
    exportButton->setVisible(doc_.grid() != nullptr && doc_.gridCount() == 1);
    // The checkbox is shown and ticked together, both from footerVisible_.
    printFooter->setVisible(footerVisible_);
    printFooter->setChecked(footerVisible_);
}

void TPrintPreviewForm::done(int result)
{
    // The paper choice is kept only by a window the user has seen.
    if (shown_ && store_) {
        // Stores only when both fields parse. A blank field is stored as 0, and the combo index is
        // stored even for a named paper.
        const auto height = moneyText(pageHeight->text());
        const auto width = moneyText(pageWidth->text());
        if (height && width)
            store_->save({pageSize->currentIndex(), *height, *width});
    }
    QDialog::done(result);
}

void TPrintPreviewForm::goToPage(int index)
{
    doc_.setCurrentPage(index);
    // Read back after setCurrentPage, so the buttons follow the page the document actually holds.
    // On a one-page document all four buttons end disabled.
    const bool first = doc_.currentPage() == 0;
    const bool last = doc_.currentPage() == doc_.pageCount() - 1;
    uFirst->setEnabled(!first);
    uPrevious->setEnabled(!first);
    uNext->setEnabled(!last);
    uLast->setEnabled(!last);
    currentPagePanel->setText(QStringLiteral("第 %1 頁").arg(currentPageNumber()));
    view_->update();
}

void TPrintPreviewForm::uFirstClick() { goToPage(0); }
// Both steps are clamped, so pressing a button at either end stays on that page.
void TPrintPreviewForm::uPreviousClick() { goToPage(std::max(0, doc_.currentPage() - 1)); }
void TPrintPreviewForm::uNextClick() { goToPage(std::min(doc_.pageCount() - 1, doc_.currentPage() + 1)); }
void TPrintPreviewForm::uLastClick() { goToPage(doc_.pageCount() - 1); }

void TPrintPreviewForm::fromPageEnter()
{
    bool ok = false;
    // Text that is not an integer is ignored without a message. A valid 1-based number moves to
    // index page-1. The field keeps focus with its text selected, so the next number can be typed
    // straight away.
    const int page = fromPage->text().trimmed().toInt(&ok);
    if (ok) {
        if (page <= 0)
            prompts_.message(this, QStringLiteral("頁數不能少過零."));
        else if (page > doc_.pageCount())
            prompts_.message(this, QStringLiteral("頁數不能太過總頁數."));
        else
            goToPage(page - 1);
    }
    fromPage->selectAll();
    fromPage->setFocus();
}

void TPrintPreviewForm::setZoom(int zoom)
{
    // Zoom never drops below one step. zoomOutClick also refuses to go down from that floor.
    zoom_ = std::max(zoomStep, zoom);
    fitViewToPage();
}

void TPrintPreviewForm::fitViewToPage()
{
    view_->resize(view_->sizeHint());
    view_->update();
}

void TPrintPreviewForm::pagesLaidOut(int pagesBefore)
{
    fitViewToPage();
    // Before the window is shown, only the view size is updated.
    if (!shown_)
        return;   // showing the window fills in the counts
    pageCountPanel->setText(QStringLiteral("總 %1 頁").arg(doc_.pageCount()));
    // toPage is reset only when the page count changes, so a range the user typed survives a
    // relayout that keeps the count. goToPage refreshes the buttons in case the current page moved
    // to a new last page.
    if (doc_.pageCount() != pagesBefore)
        toPage->setText(QString::number(doc_.pageCount()));
    goToPage(doc_.currentPage());
}

void TPrintPreviewForm::zoomInClick() { setZoom(zoom_ + zoomStep); }

void TPrintPreviewForm::zoomOutClick()
{
    if (zoom_ > zoomStep)
        setZoom(zoom_ - zoomStep);
}

void TPrintPreviewForm::showPaperSize()
{
    const QSizeF mm = doc_.paperSizeMm();
    pageHeight->setText(millimetres(mm.height()));
    pageWidth->setText(millimetres(mm.width()));
}

void TPrintPreviewForm::pageSizeChange()
{
    // Taken before the paper changes, so pagesLaidOut can tell whether the page count moved.
    const int pagesBefore = doc_.pageCount();
    const QString name = pageSize->currentText();
    const bool custom = name == customPaperName;
    if (custom) {
        customSizeEnter();
    } else {
        // An unknown name changes nothing. showPaperSize then shows the paper the document really
        // has.
        doc_.setPaper(name);
        showPaperSize();
    }
    // The size fields are editable only for the custom entry. A named paper shows its size
    // read-only on a grey background.
    for (QLineEdit* box : {pageHeight, pageWidth}) {
        box->setReadOnly(!custom);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, custom ? QColor(Qt::white) : QColor(192, 192, 192));
        box->setPalette(p);
    }
    pagesLaidOut(pagesBefore);
}

void TPrintPreviewForm::customSizeEnter()
{
    // Return in a size field while a named paper is selected does nothing.
    if (pageSize->currentText() != customPaperName)
        return;
    // A size that cannot be read or used leaves the paper as it was.
    const int pagesBefore = doc_.pageCount();
    const auto width = moneyText(pageWidth->text());
    const auto height = moneyText(pageHeight->text());
    // setCustomPaper refuses sizes that are zero, negative or over 10 m. A blank field reads as 0
    // and is therefore refused, leaving the old paper in place.
    if (width && height)
        doc_.setCustomPaper(*width, *height);
    pagesLaidOut(pagesBefore);
}

bool TPrintPreviewForm::printPages(int from, int to)
{
    // A custom size that is exactly A4 prints as A4, so drivers pick the tray.
    const QSizeF mm = doc_.paperSizeMm();
    // For example, a custom 210.004 x 296.995 mm page becomes the named A4 paper. setPaper changes
    // doc_ itself, so the pages are laid out again.
    if (sameMoney(mm.width(), 210) && sameMoney(mm.height(), 297))
        doc_.setPaper(QStringLiteral("A4"));

    const QString chosen = printer->currentText();
    if (chosen == pdfPrinter) {
        const QString path = prompts_.pdfFileName(this);
        // Cancelling the file dialog returns false without a message.
        if (path.isEmpty())
            return false;
        const WriteResult r = doc_.writePdf(path, from, to);
        if (!r.ok)
            prompts_.message(this, QStringLiteral("檔案可能使用中, 不能寫入."));
        return r.ok;
    }
    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(chosen);
    // printTo returns an empty text on success; any other text is shown as it is.
    const QString error = doc_.printTo(device, from, to);
    if (!error.isEmpty())
        prompts_.message(this, error);
    return error.isEmpty();
}

void TPrintPreviewForm::printButtonClick()
{
    bool okFrom = false, okTo = false;
    const int from = fromPage->text().trimmed().toInt(&okFrom);
    const int to = toPage->text().trimmed().toInt(&okTo);
    if (!okFrom || !okTo) {
        // The message quotes the first field that fails to parse.
        prompts_.message(this, QStringLiteral("'%1' 不是有效的整數.").arg(okFrom ? toPage->text() : fromPage->text()));
        return;
    }
    // A range with no page in it would otherwise fail only after the PDF
    // name was asked, with a misleading "in use" message.
    const int last = std::min(to, doc_.pageCount());
    if (from > doc_.pageCount()) {
        prompts_.message(this, QStringLiteral("頁數不能太過總頁數."));
        return;
    }
    if (std::max(from, 1) > last) {
        prompts_.message(this, QStringLiteral("列印範圍錯誤."));
        return;
    }
    printPages(from, last);
}

void TPrintPreviewForm::printCurrentButtonClick()
{
    // Prints only the current page, using its 1-based number at both ends of the range.
    printPages(currentPageNumber(), currentPageNumber());
}

bool TPrintPreviewForm::printAtOnce()
{
    // A real printer gets every page in one call, with any error text shown.
    if (printer->currentText() != pdfPrinter) {
        QPrinter device(QPrinter::HighResolution);
        device.setPrinterName(printer->currentText());
        const QString error = doc_.printTo(device);
        if (!error.isEmpty())
            prompts_.message(this, error);
        return error.isEmpty();
    }
    // No printer installed: nothing may be lost, so the pages go to a PDF.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the working directory when there is no Documents folder or it cannot be
    // created.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::currentPath();
    // Two prints in one second must not share a name: the first would be lost.
    const QString path = uniqueFilePath(
        folder, QStringLiteral("列印報表-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
        QStringLiteral(".pdf"));
    const WriteResult r = doc_.writePdf(path);
    prompts_.message(this, r.ok ? QStringLiteral("沒有列印機, 報表已存為 PDF 檔案: %1").arg(QDir::toNativeSeparators(path))
                                : QStringLiteral("檔案可能使用中, 不能寫入."));
    return r.ok;
}

void TPrintPreviewForm::printFooterClick()
{
    // Only swaps the caption: ticked gives the dated footer, unticked the plain one.
    footerCaption_ = printFooter->isChecked() ? footerWithDate : footerPlain;
}

void TPrintPreviewForm::exportButtonClick()
{
    const TStringGrid* grid = doc_.grid();
    // Without a grid there is nothing to export, so a message is shown instead.
    if (!grid) {
        prompts_.message(this, QStringLiteral("無法使用這功能."));
        return;
    }
    const QString path = prompts_.exportFileName(this);
    if (path.isEmpty())
        return;
    // The old file is replaced only once the new one is whole, so it is not
    // deleted beforehand: a failed export leaves it as it was.
    if (QFileInfo::exists(path) && !prompts_.askYesNo(this, QStringLiteral("檔案存在, 取代它嗎?")))
        return;

    // The wait cursor is restored before any message on both the success and the failure path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The exported pages follow the printed ones (paper, margins, rows).
    PrintedPages printed;
    const double unitsPerMm = PrintDocument::mmToUnits(1);
    // The canvas page is converted back to millimetres at about 3.78 units per mm, so an export
    // matches the turned page. For example, A4 landscape (1122.5 x 793.7 units) becomes 297 x 210
    // mm.
    printed.paperMm = QSizeF(doc_.pageWidth() / unitsPerMm, doc_.pageHeight() / unitsPerMm);
    printed.marginsMm = doc_.margins();
    // Uses the same canvas font as the printed grid, so the export's row height and page starts
    // match the printed rows.
    const QFont gridFont = PrintDocument::canvasFont(grid->font());
    printed.rowHeight = doc_.gridRowHeight(gridFont);
    printed.fontPixels = gridFont.pixelSize();
    printed.gridPageStarts = doc_.gridPageStarts();
    const WriteResult r = exportGrid(path, *grid, doc_.headings(), doc_.lastTextColumn(), printed);
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        // For a supported format a failure is reported as the file being in use. Otherwise
        // exportGrid's own error text is shown.
        prompts_.message(this, exportSupported(path) ? QStringLiteral("檔案可能使用中, 不能寫入.") : r.error);
        return;
    }
    // The count given is one less than the grid's row count.
    const QString question = QStringLiteral("%1 個資料已成功輸出到%2, 開啟嗎?").arg(grid->rowCount() - 1).arg(path);
    if (prompts_.askYesNo(this, question))
        prompts_.openFile(path);
}

void TPrintPreviewForm::frActionExecute()
{
    // No report designer exists here: prepare its folder and empty template,
    // then say so.
    const QString folder = QDir::current().filePath(QStringLiteral("fr"));
    // Creates the "fr" folder and an empty ".fr3" file only when the file is absent. A failed open
    // is ignored, and the message is shown either way.
    QDir().mkpath(folder);
    QFile templateFile(QDir(folder).filePath(QStringLiteral(".fr3")));
    if (!templateFile.exists() && templateFile.open(QIODevice::WriteOnly))
        templateFile.close();
    prompts_.message(this, QStringLiteral("沒有安裝報表設計工具."));
}
