/*
 * Drives the print preview window through its public buttons, fields and signals, with a Script
 * standing in for every dialog so that no test waits on a user. Each test builds a
 * TPrintPreviewForm from Script's prompts and, where paper settings matter, a MemoryStore. It
 * fills the document by drawing on it directly or through drawHeading and drawGrid, then shows the
 * window. It then clicks buttons or emits signals and checks the panels, button states, document
 * and what the prompts recorded. Printing and export write into scratch folders, and the PDFs are
 * read back with the pdftotext and pdfinfo tools through runTool.
 */
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "testFiles.h"

namespace {

// Answers the window's questions from a script and keeps what it said.
struct Script {
    // Every text passed to message is kept in call order, so a test can compare the whole list
    // with the single text it expects after clearing it.
    QStringList messages;
    QStringList questions;
    // Replies for askYesNo are taken from the front; once the list is empty, every further
    // question is answered no.
    QList<bool> answers;
    // Returned unchanged by the file-name prompts; an empty name acts as a cancelled dialog, which
    // the bad-range loop relies on.
    QString exportName;
    QString pdfName;
    QStringList opened;

    // The lambdas capture this, so the Script must outlive any form built with these prompts; each
    // test declares the script before its form so the form is destroyed first.
    PreviewPrompts prompts()
    {
        PreviewPrompts p;
        p.message = [this](QWidget*, const QString& t) { messages << t; };
        p.askYesNo = [this](QWidget*, const QString& t) {
            questions << t;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        p.exportFileName = [this](QWidget*) { return exportName; };
        p.pdfFileName = [this](QWidget*) { return pdfName; };
        p.openFile = [this](const QString& path) { opened << path; };
        return p;
    }
};

// load hands back whatever kept holds, so a test presets kept to feed the form a saved paper;
// saves counts calls so a test can check when the window stores its setting.
struct MemoryStore : PreviewPaperStore {
    std::optional<PreviewPaperSetting> kept;
    int saves = 0;
    std::optional<PreviewPaperSetting> load() override { return kept; }
    void save(const PreviewPaperSetting& s) override
    {
        kept = s;
        ++saves;
    }
};

// Page 1 is drawn on the document's current page and newPage is called only before pages 2 and 3,
// giving the three labelled pages the tests expect and later look for in the PDF text.
void threePages(TPrintPreviewForm& form)
{
    for (int p = 1; p <= 3; ++p) {
        if (p > 1)
            form.document().newPage();
        form.document().drawText(50, 130, QStringLiteral("頁%1").arg(p), QFont());
    }
}

}  // namespace

// Right after show, the form is on page 1 of 3: the count panel reads 3, the to-page field holds
// 3, First is disabled and Last is enabled.
TEST(TPrintPreviewForm, PagingButtonsStatusAndPageJump)
{
    Script script;
    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    threePages(form);
    form.show();
    EXPECT_EQ(form.pageCountPanel->text(), QStringLiteral("總 3 頁"));
    EXPECT_EQ(form.toPage->text(), QStringLiteral("3"));
    EXPECT_FALSE(form.exportButton->isVisible());   // no grid handed over
    EXPECT_FALSE(form.uFirst->isEnabled());
    EXPECT_TRUE(form.uLast->isEnabled());

    // Next moves to page 2, where both directions are enabled; Last then moves to page 3, where
    // Next and Last are disabled.
    form.uNext->click();
    EXPECT_EQ(form.currentPagePanel->text(), QStringLiteral("第 2 頁"));
    EXPECT_TRUE(form.uFirst->isEnabled() && form.uNext->isEnabled());
    form.uLast->click();
    EXPECT_FALSE(form.uNext->isEnabled() || form.uLast->isEnabled());
    EXPECT_TRUE(form.uPrevious->isEnabled());

    // Each jump types into the from-page field and presses return. 0 and 4 are refused with a
    // message and leave the view on page 3, a non-number is ignored without a message, and 2 moves
    // there. After every attempt the field's whole text is selected, ready to be typed over.
    struct Jump { const char* text; int page; const char* message; };
    const Jump jumps[] = {
        {"0", 3, "頁數不能少過零."}, {"4", 3, "頁數不能太過總頁數."}, {"abc", 3, nullptr}, {"2", 2, nullptr},
    };
    for (const Jump& j : jumps) {
        script.messages.clear();
        form.fromPage->setText(QString::fromUtf8(j.text));
        emit form.fromPage->returnPressed();
        EXPECT_EQ(form.currentPageNumber(), j.page) << j.text;
        EXPECT_EQ(script.messages, j.message ? QStringList{QString::fromUtf8(j.message)} : QStringList()) << j.text;
        EXPECT_EQ(form.fromPage->selectedText(), form.fromPage->text());
    }
}

// Zoom starts at 80 and zoomIn adds 10 to give 90. From 20, zoomOut gives 10, and a second zoomOut
// leaves it at 10.
TEST(TPrintPreviewForm, ZoomStepsAndStopsAtOneStep)
{
    Script script;
    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    EXPECT_EQ(form.zoom(), 80);
    form.zoomIn->click();
    EXPECT_EQ(form.zoom(), 90);
    form.setZoom(20);
    form.zoomOut->click();
    EXPECT_EQ(form.zoom(), 10);
    form.zoomOut->click();
    EXPECT_EQ(form.zoom(), 10);
}

TEST(TPrintPreviewForm, PaperChoiceIsAppliedLoadedAndKept)
{
    Script script;
    MemoryStore store;
    // The stored setting holds the custom paper's index in paperNames with 150 by 100. The window
    // must select that entry when it is built, and 150 mm reads back as a page width of about 378
    // document units.
    store.kept = PreviewPaperSetting{static_cast<int>(PrintDocument::paperNames().indexOf(QStringLiteral("自定"))), 150, 100};
    {
        TPrintPreviewForm form(nullptr, &store, script.prompts());
        EXPECT_EQ(form.pageSize->currentText(), QStringLiteral("自定"));
        EXPECT_EQ(form.document().paperName(), QStringLiteral("自定"));
        EXPECT_NEAR(form.document().pageWidth(), 378, 1);
        // The width and height boxes are editable only for the custom paper. Choosing Letter fills
        // them with its millimetre size and makes them read-only.
        EXPECT_FALSE(form.pageWidth->isReadOnly());

        form.pageSize->setCurrentText(QStringLiteral("Letter"));
        // setCurrentText does not emit activated, so the test emits it with the new index to run
        // the form's paper-change handler.
        emit form.pageSize->activated(form.pageSize->currentIndex());
        EXPECT_EQ(form.document().paperName(), QStringLiteral("Letter"));
        EXPECT_EQ(form.pageHeight->text(), QStringLiteral("279.4"));
        EXPECT_EQ(form.pageWidth->text(), QStringLiteral("215.9"));
        EXPECT_TRUE(form.pageHeight->isReadOnly());

        form.pageSize->setCurrentText(QStringLiteral("Legal"));
        emit form.pageSize->activated(form.pageSize->currentIndex());
        EXPECT_EQ(form.document().paperName(), QStringLiteral("Legal"));

        form.pageSize->setCurrentText(QStringLiteral("自定"));
        emit form.pageSize->activated(form.pageSize->currentIndex());
        // A width with a group separator, 1,000, is read as 1000 mm. Text that is not a number
        // leaves the paper at 1000.
        form.pageWidth->setText(QStringLiteral("1,000"));
        emit form.pageWidth->returnPressed();
        EXPECT_NEAR(form.document().paperSizeMm().width(), 1000, 0.01);
        form.pageWidth->setText(QStringLiteral("寬"));   // unreadable: the paper stays
        emit form.pageWidth->returnPressed();
        EXPECT_NEAR(form.document().paperSizeMm().width(), 1000, 0.01);
        // This value is typed but never confirmed with return, yet the store still receives 200.
        // The saved width therefore comes from the box text when the window closes, not from the
        // document.
        form.pageWidth->setText(QStringLiteral("200"));

        form.show();
        // Showing and then rejecting the window produces the single save checked after the block.
        form.reject();
    }
    ASSERT_EQ(store.saves, 1);
    EXPECT_EQ(store.kept->pageSize, PrintDocument::paperNames().indexOf(QStringLiteral("自定")));
    EXPECT_EQ(store.kept->pageWidth, 200);
    EXPECT_EQ(store.kept->pageHeight, 355.6);   // the Legal height the boxes kept

    {   // A window never shown keeps nothing (print at once).
        TPrintPreviewForm form(nullptr, &store, script.prompts());
    }
    EXPECT_EQ(store.saves, 1);
}

// The first view of a landscape report shows the whole landscape page (it
// kept the portrait size the window was built with, cutting off the right
// side until the zoom changed); another paper lays the pages out again and
// the view, the counts and the paging buttons follow.
TEST(TPrintPreviewForm, LandscapeFirstViewAndPaperChangeLayOutThePages)
{
    Script script;
    // Widths of 1, 500 and 400 make a 901-pixel grid. With 201 rows and one fixed row, even
    // landscape A4 needs more than two pages, as the assert below requires.
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(201);
    grid.setColWidth(0, 1);
    grid.setColWidth(1, 500);
    grid.setColWidth(2, 400);
    for (int r = 0; r <= 200; ++r)
        grid.setCell(1, r, QStringLiteral("工人%1").arg(r));
    grid.setFixedRows(1);

    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    // Orientation is set before anything is drawn, so drawHeading and drawGrid lay out against the
    // landscape width.
    form.document().setOrientation(QPageLayout::Landscape);
    form.drawHeading(QStringLiteral("東方建築工程有限公司"), QStringLiteral("工人列表"), QString());
    form.drawGrid(50, 150, grid, 1);
    // Clearing the window state lets resize set a known 1200 by 900 size for the grab.
    form.setWindowState(Qt::WindowNoState);
    form.resize(1200, 900);
    form.show();

    auto* view = form.findChild<QScrollArea*>()->widget();
    // The scroll area's widget must be one page at the current zoom, to within a pixel. The
    // width-over-height check afterwards shows it is the landscape page.
    auto expectViewIsThePage = [&] {
        const double scale = form.zoom() / 100.0;
        EXPECT_NEAR(view->width(), form.document().pageWidth() * scale, 1);
        EXPECT_NEAR(view->height(), form.document().pageHeight() * scale, 1);
    };
    expectViewIsThePage();
    EXPECT_GT(view->width(), view->height());
    // The heading's rule is drawn out to 50 units from the landscape page's
    // right edge, past the width of a portrait page.
    const QImage shown = view->grab().toImage();
    const double scale = form.zoom() / 100.0;
    // ruleX lies 60 units in from the right edge, 10 units inside the rule's end at pageWidth
    // minus 50. The first assert puts it past a portrait page's 210 mm, so ink there can only come
    // from a landscape layout.
    const int ruleX = static_cast<int>((form.document().pageWidth() - 60) * scale);
    ASSERT_GT(ruleX, static_cast<int>(PrintDocument::mmToUnits(210) * scale));
    ASSERT_LT(ruleX, shown.width());
    bool inked = false;
    // Document rows 98 to 107, scaled by the zoom, bracket the rule. Any pixel darker than gray
    // 200 counts as ink.
    for (int y = static_cast<int>(98 * scale); y <= static_cast<int>(107 * scale); ++y)
        inked = inked || qGray(shown.pixel(ruleX, y)) < 200;   // a thin antialiased rule
    EXPECT_TRUE(inked) << "the right of the landscape page is not shown";


    const int a4Pages = form.document().pageCount();
    ASSERT_GT(a4Pages, 2);
    // Going to the last page first checks that a paper change keeps the view on the last page
    // while the page count drops.
    form.uLast->click();
    form.pageSize->setCurrentText(QStringLiteral("A3"));
    emit form.pageSize->activated(form.pageSize->currentIndex());
    const int a3Pages = form.document().pageCount();
    EXPECT_LT(a3Pages, a4Pages);
    expectViewIsThePage();
    EXPECT_EQ(form.pageCountPanel->text(), QStringLiteral("總 %1 頁").arg(a3Pages));
    EXPECT_EQ(form.toPage->text(), QString::number(a3Pages));
    EXPECT_EQ(form.currentPageNumber(), a3Pages);   // was on the last page: still on the last
    EXPECT_EQ(form.currentPagePanel->text(), QStringLiteral("第 %1 頁").arg(a3Pages));
    EXPECT_FALSE(form.uNext->isEnabled());
    // The heading is centred on the A3 page.
    for (const PrintItem& i : form.document().page(0).items)
        if (i.kind == PrintItem::Kind::Line)
            EXPECT_NEAR(i.rect.right(), form.document().pageWidth() - 50, 0.01);
}

TEST(TPrintPreviewForm, PrintRangeStopsAtTheLastPage)
{
    Script script;
    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    threePages(form);
    form.show();
    // Choosing the PDF printer sends output through the pdfFileName prompt into a file. Asking for
    // 2 to 99 runs past the end and prints only pages 2 and 3.
    form.printer->setCurrentText(TPrintPreviewForm::pdfPrinter);
    script.pdfName = scratchDir(QStringLiteral("preview-print")) + QStringLiteral("/range.pdf");
    form.fromPage->setText(QStringLiteral("2"));
    form.toPage->setText(QStringLiteral("99"));
    form.printButton->click();
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {script.pdfName, QStringLiteral("-")}));
    // pdftotext separates pages with form feeds, so counting the pieces that carry a page label
    // gives the number of printed pages.
    EXPECT_EQ(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("頁\\d"))).size(), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("頁2")) && text.contains(QStringLiteral("頁3")));
    EXPECT_FALSE(text.contains(QStringLiteral("頁1")));

    // Ranges with nothing to print say why before asking for a file name.
    struct Bad { const char* from; const char* to; const char* message; };
    // Each bad range must give exactly its one message: a to-page that is not an integer, a
    // from-page past the total, a reversed range, and a range of zeros.
    const Bad bad[] = {
        {"1", "x", "'x' 不是有效的整數."},
        {"4", "99", "頁數不能太過總頁數."},
        {"3", "2", "列印範圍錯誤."},
        {"0", "0", "列印範圍錯誤."},
    };
    QFile::remove(script.pdfName);
    for (const Bad& b : bad) {
        script.messages.clear();
        script.pdfName.clear();   // a file dialog now would be cancelled
        form.fromPage->setText(QString::fromUtf8(b.from));
        form.toPage->setText(QString::fromUtf8(b.to));
        form.printButton->click();
        EXPECT_EQ(script.messages, QStringList{QString::fromUtf8(b.message)}) << b.from << " to " << b.to;
    }
}

TEST(TPrintPreviewForm, ExportAsksBeforeReplacingAndReportsFailure)
{
    Script script;
    TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(4);
    grid.setColWidth(0, 1);
    for (int r = 0; r < 4; ++r)
        grid.setCell(1, r, QStringLiteral("工人%1").arg(r));

    {   // Without a grid there is nothing to export.
        TPrintPreviewForm form(nullptr, nullptr, script.prompts());
        // Called directly because the button is hidden without a grid. The only message recorded
        // is the one saying the function cannot be used.
        form.exportButtonClick();
        EXPECT_EQ(script.messages, QStringList{QStringLiteral("無法使用這功能.")});
    }

    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    form.drawHeading(QStringLiteral("東方建築工程有限公司"), QStringLiteral("工人列表"), QString());
    form.drawGrid(50, 130, grid, 1);
    form.show();
    EXPECT_TRUE(form.exportButton->isVisible());

    const QString dir = scratchDir(QStringLiteral("preview-export"));
    // A file already at the export name makes the form ask before replacing it.
    script.exportName = dir + QStringLiteral("/list.csv");
    {
        QFile old(script.exportName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    script.messages.clear();
    // Answering no to the replace question ends the export and leaves the old bytes intact.
    script.answers = {false};
    form.exportButton->click();
    EXPECT_EQ(script.questions, QStringList{QStringLiteral("檔案存在, 取代它嗎?")});
    EXPECT_EQ(readAll(script.exportName), QByteArray("old"));

    script.questions.clear();
    // Answering yes to replacing and yes to opening means the second question reports 3 items
    // written to the path. That second yes sends the path to openFile.
    script.answers = {true, true};
    form.exportButton->click();
    ASSERT_EQ(script.questions.size(), 2);
    EXPECT_EQ(script.questions[1], QStringLiteral("3 個資料已成功輸出到%1, 開啟嗎?").arg(script.exportName));
    EXPECT_EQ(script.opened, QStringList{script.exportName});
    // The CSV holds the heading's company name, so the export carries the heading as well as the
    // grid rows.
    EXPECT_TRUE(QString::fromUtf8(readAll(script.exportName)).contains(QStringLiteral("東方建築工程有限公司")));

    // An xlsx name in a folder that does not exist cannot be written. Since messages was cleared
    // before the first click, the in-use text must be the only message.
    script.exportName = dir + QStringLiteral("/missing/list.xlsx");
    form.exportButton->click();
    EXPECT_EQ(script.messages, QStringList{QStringLiteral("檔案可能使用中, 不能寫入.")});
}

// A batch: a hundred detail pages, each laying out its own copy of a grid
// that is refilled for the next worker, in one preview; printed to "PDF
// 檔案" they make one file with every page, each naming its own worker, also
// after the paper was changed (the pages are laid out again from the copies).
TEST(TPrintPreviewForm, HundredPageBatchIsOnePdf)
{
    Script script;
    TPrintPreviewForm form(nullptr, nullptr, script.prompts());
    TStringGrid grid;
    grid.setColCount(3);
    grid.setColWidth(0, 1);
    grid.setColWidth(1, 200);
    grid.setColWidth(2, 100);
    grid.setFixedRows(1);
    constexpr int workers = 100;
    // Each worker refills the same grid with a header and one row. keptGrid hands drawGrid the
    // form's own copy, so later refills do not change earlier pages.
    for (int w = 1; w <= workers; ++w) {
        grid.setRowCount(2);
        grid.setCell(1, 0, QStringLiteral("日"));
        grid.setCell(1, 1, QStringLiteral("工人%1號").arg(w));
        grid.setCell(2, 1, QStringLiteral("%1.00").arg(w * 10));
        if (w > 1)
            form.document().newPage();
        form.document().drawText(60, 90, QStringLiteral("姓名: 工人%1號").arg(w), QFont());
        form.drawGrid(60, 150, form.keptGrid(grid), -1);
    }
    form.pageSize->setCurrentText(QStringLiteral("A5"));
    // Called directly after choosing A5 and before show, so all hundred pages are laid out again
    // from the kept copies.
    form.pageSizeChange();
    form.show();
    EXPECT_EQ(form.pageCountPanel->text(), QStringLiteral("總 100 頁"));
    EXPECT_FALSE(form.exportButton->isVisible());   // a grid per page: no single list to export

    form.printer->setCurrentText(TPrintPreviewForm::pdfPrinter);
    script.pdfName = scratchDir(QStringLiteral("batch")) + QStringLiteral("/細節.pdf");
    form.printButton->click();
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(QLatin1Char('\n')).toStdString();
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {script.pdfName}));
    // \b keeps a count such as 1000 from matching, so the PDF must have exactly 100 pages.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+100\\b")))) << info.toStdString();
    const QStringList pages =
        QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {script.pdfName, QStringLiteral("-")})).split(QChar(0x0c));
    ASSERT_GE(pages.size(), workers);
    for (int w = 1; w <= workers; ++w) {
        const QString name = QStringLiteral("工人%1號").arg(w);
        // Each name appears twice on its page: once in the drawn name line and once in the grid
        // cell. The amount is w times 10 with two decimals, e.g. 520.00 on page 52.
        EXPECT_EQ(pages[w - 1].count(name), 2) << "page " << w << ":\n" << pages[w - 1].toStdString();
        EXPECT_TRUE(pages[w - 1].contains(QStringLiteral("%1.00").arg(w * 10))) << "page " << w;
    }
}

// Two prints within a second get names of their own: none is overwritten.
TEST(TPrintPreviewForm, UniqueFilePathNeverNamesAnExistingFile)
{
    const QString dir = scratchDir(QStringLiteral("unique"));
    const QString stem = QStringLiteral("列印報表-20260101-120000");
    QStringList made;
    // Each path is created on disk before the next call, so uniqueFilePath must step past the
    // earlier files. The first keeps the bare stem and the third gets -3.
    for (int i = 0; i < 3; ++i) {
        const QString path = uniqueFilePath(dir, stem, QStringLiteral(".pdf"));
        EXPECT_FALSE(made.contains(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        made << path;
    }
    EXPECT_EQ(QFileInfo(made[0]).fileName(), stem + QStringLiteral(".pdf"));
    EXPECT_EQ(QFileInfo(made[2]).fileName(), stem + QStringLiteral("-3.pdf"));
}
