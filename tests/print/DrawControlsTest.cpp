/*
 * Tests drawControls, which turns each printable child control of a window into PrintDocument
 * items at the control's window position plus a page offset. WorkerWindow builds one of every
 * control kind at fixed geometry. The first test reads the PrintItem lists directly: text rects,
 * alignment flags, tick lines, radio dots, the grid handoff and the memo's overflow onto a second
 * page. The second writes a PDF and reads it back with pdftotext, and the third checks that a
 * layout-managed dialog that was never shown still prints at its layout positions. findText and
 * linesInside are the lookups all these assertions rest on.
 */
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "PrintDocument.h"
#include "TStringGrid.h"
#include "drawControls.h"
#include "testFiles.h"

namespace {

// Forty lines starting at window y 700 plus the offset are more than fit above the page's lower
// limit, so the memo must split over two pages; with fewer lines everything could stay on page 1
// and the page-count asserts would fail.
constexpr int memoLines = 40;

// Zero-padded to two digits (1 gives 備註第01行), so each line is distinct text for findText and the
// PDF test's regex can capture exactly two digits.
QString memoLine(int i)
{
    return QStringLiteral("備註第%1行").arg(i, 2, 10, QLatin1Char('0'));
}

// A worker-register-like window with every control kind at fixed positions,
// as a designed form has them. The memo sits low on the page, so its lines
// run on to a second page.
struct WorkerWindow {
    QWidget window;
    QLabel* nameLabel;
    QLineEdit* name;
    QLabel* wageLabel;
    QLineEdit* wage;
    QLineEdit* password;
    QLabel* hint;
    QDateEdit* enterDate;
    QComboBox* place;
    QCheckBox* shipCert;
    QCheckBox* green;
    QRadioButton* daily;
    QRadioButton* monthly;
    QGroupBox* outSourcePanel;
    QLineEdit* description;
    QFrame* panel;
    QLabel* panelLabel;
    QLineEdit* hiddenEdit;
    QGroupBox* completePanel;
    QPushButton* saveButton;
    TStringGrid* grid;
    QListWidget* certs;
    QPlainTextEdit* memo;
    QLabel* afterMemo;

    // Every control's parent is the window or a container inside it, so Qt deletes them all with
    // window; the raw pointers are only handles for the assertions.
    WorkerWindow()
    {
        window.resize(760, 1100);
        // Sets geometry in parent coordinates; the tests compute expected print rects from these
        // same x, y, width and height values.
        auto place_ = [&](QWidget* w, int x, int y, int width, int height) {
            w->setGeometry(x, y, width, height);
            return w;
        };
        nameLabel = new QLabel(QStringLiteral("姓名:"), &window);
        place_(nameLabel, 10, 10, 100, 22);
        nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name = new QLineEdit(QStringLiteral("陳大文"), &window);
        place_(name, 120, 10, 160, 22);
        wageLabel = new QLabel(QStringLiteral("日薪:"), &window);
        place_(wageLabel, 300, 10, 60, 22);
        wage = new QLineEdit(QStringLiteral("850.00"), &window);
        wage->setAlignment(Qt::AlignRight);
        place_(wage, 370, 10, 120, 22);
        // Its echo mode is Password, so the PDF test expects its text to be absent from the
        // output.
        password = new QLineEdit(QStringLiteral("secret"), &window);
        password->setEchoMode(QLineEdit::Password);
        place_(password, 520, 10, 100, 22);
        hint = new QLabel(QStringLiteral("灰色提示"), &window);
        // The grey WindowText colour is what makes this label a hint; the PDF test expects it not
        // to be printed.
        QPalette grey = hint->palette();
        grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
        hint->setPalette(grey);
        place_(hint, 10, 40, 100, 22);
        // A fixed date, so the printed text can be compared with the day/month/year form
        // 15/03/2024 whatever the locale.
        enterDate = new QDateEdit(QDate(2024, 3, 15), &window);
        place_(enterDate, 120, 40, 120, 22);
        place = new QComboBox(&window);
        place->addItems({QStringLiteral("將軍澳地盤"), QStringLiteral("九龍灣地盤")});
        // Index 1 selects the second item, so the printed text proves that the current item is
        // printed and not the first one.
        place->setCurrentIndex(1);
        place_(place, 300, 40, 160, 22);
        shipCert = new QCheckBox(QStringLiteral("有吊船操作牌"), &window);
        shipCert->setChecked(true);
        place_(shipCert, 30, 80, 160, 22);
        green = new QCheckBox(QStringLiteral("安全綠咭"), &window);
        place_(green, 230, 80, 160, 22);
        daily = new QRadioButton(QStringLiteral("日薪制"), &window);
        daily->setChecked(true);
        place_(daily, 30, 110, 120, 22);
        monthly = new QRadioButton(QStringLiteral("月薪制"), &window);
        place_(monthly, 230, 110, 120, 22);

        outSourcePanel = new QGroupBox(QStringLiteral("外判工作"), &window);
        place_(outSourcePanel, 10, 150, 400, 80);
        description = new QLineEdit(QStringLiteral("外牆噴漆"), outSourcePanel);
        place_(description, 20, 30, 200, 22);
        panel = new QFrame(&window);
        panel->setFrameShape(QFrame::Box);
        place_(panel, 420, 150, 300, 80);
        panelLabel = new QLabel(QStringLiteral("面板內文字"), panel);
        place_(panelLabel, 15, 25, 120, 22);

        // Hidden controls, and everything inside a hidden group box, must be left out of the
        // print.
        hiddenEdit = new QLineEdit(QStringLiteral("不應列印"), &window);
        place_(hiddenEdit, 10, 240, 100, 22);
        hiddenEdit->hide();
        completePanel = new QGroupBox(QStringLiteral("完成工作"), &window);
        place_(completePanel, 120, 240, 200, 60);
        // Has no geometry and no kept pointer; it only serves as text that must not appear,
        // because its parent is hidden.
        new QLabel(QStringLiteral("隱藏面板內"), completePanel);
        completePanel->hide();
        // Buttons are not printed; the PDF test checks that its caption is absent.
        saveButton = new QPushButton(QStringLiteral("儲存 F4"), &window);
        place_(saveButton, 500, 240, 100, 28);

        grid = new TStringGrid(&window);
        grid->setColCount(3);
        grid->setRowCount(3);
        // Column 0 is 1 pixel wide, an id column, so its cell ID77 must not be printed.
        const int widths[] = {1, 120, 100};
        for (int c = 0; c < 3; ++c)
            grid->setColWidth(c, widths[c]);
        grid->setCell(1, 0, QStringLiteral("證書"));
        grid->setCell(2, 0, QStringLiteral("屆滿"));
        grid->setCell(0, 1, QStringLiteral("ID77"));
        grid->setCell(1, 1, QStringLiteral("平安咭"));
        grid->setCell(2, 1, QStringLiteral("2025-01-31"));
        // Row 0 becomes the fixed title row, holding the captions set above.
        grid->setFixedRows(1);
        place_(grid, 10, 320, 300, 120);

        certs = new QListWidget(&window);
        // Two checkable items with only the second ticked, so the tick counts in the first test
        // can tell them apart.
        for (const char* t : {"油漆", "噴漆"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(t), certs);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(QString::fromUtf8(t) == QStringLiteral("噴漆") ? Qt::Checked : Qt::Unchecked);
        }
        place_(certs, 420, 320, 200, 60);

        memo = new QPlainTextEdit(&window);
        QStringList lines;
        for (int i = 1; i <= memoLines; ++i)
            lines << memoLine(i);
        memo->setPlainText(lines.join(QLatin1Char('\n')));
        // Placed at window y 700, low enough that the memo's lines run past the page limit onto
        // page 2.
        place_(memo, 10, 700, 600, 120);
        // Comes after the memo among the window's controls, drawn near the top.
        afterMemo = new QLabel(QStringLiteral("備註後的標籤"), &window);
        // The first test looks for this label on page 1, so after the memo has overflowed, drawing
        // must still place it on the first page.
        place_(afterMemo, 620, 60, 120, 22);
    }
};

// Returns the first Text item whose text matches exactly, or nullptr; the spaces around the group
// caption therefore matter.
const PrintItem* findText(const PrintPage& page, const QString& text)
{
    for (const PrintItem& i : page.items)
        if (i.kind == PrintItem::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

// Lines drawn inside a square (the tick).
int linesInside(const PrintPage& page, const QRectF& square)
{
    // Counts Line items with both corners inside square; a tick is drawn as two lines, so a ticked
    // box gives 2 and an unticked one gives 0.
    return static_cast<int>(std::count_if(page.items.begin(), page.items.end(), [&](const PrintItem& i) {
        return i.kind == PrintItem::Kind::Line && square.contains(i.rect.topLeft()) && square.contains(i.rect.bottomRight());
    }));
}

}  // namespace

// Every kind at its window position plus the offset; the memo's overflow
// continues from y 50 on page 2 while later controls stay on page 1.
TEST(DrawControls, EveryKindAtItsWindowPosition)
{
    WorkerWindow w;
    PrintDocument doc;
    doc.drawHeading(QStringLiteral("東方建築工程有限公司"), QStringLiteral("工人資料"), QString());
    // Offset added to each control's window position in every expected rect below.
    const double x = 50, y = 130;
    drawControls(doc, w.window, x, y);
    // The memo's overflow is what makes the second page; page(0) is the first page, so currentPage
    // 1 means drawing ended on the second.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.currentPage(), 1);   // the last page drawn on
    const PrintPage& p1 = doc.page(0);

    // Pairs the text expected on page 1 with its control, whose geometry gives the expected rect,
    // and with the horizontal alignment its item must carry.
    struct Placed { QString text; QWidget* control; int align; };
    const Placed placed[] = {
        {QStringLiteral("姓名:"), w.nameLabel, Qt::AlignRight},
        {QStringLiteral("陳大文"), w.name, Qt::AlignLeft},
        {QStringLiteral("850.00"), w.wage, Qt::AlignRight},
        {QStringLiteral("九龍灣地盤"), w.place, Qt::AlignLeft},
        {QStringLiteral("15/03/2024"), w.enterDate, Qt::AlignLeft},   // the office format, whatever the locale
        {QStringLiteral("備註後的標籤"), w.afterMemo, Qt::AlignLeft},
    };
    for (const Placed& c : placed) {
        const PrintItem* item = findText(p1, c.text);
        ASSERT_NE(item, nullptr) << c.text.toStdString();
        EXPECT_EQ(item->rect, QRectF(x + c.control->x(), y + c.control->y(), c.control->width(), c.control->height()))
            << c.text.toStdString();
        // Only the horizontal part of the flags is compared, so the vertical alignment may be
        // anything.
        EXPECT_EQ(item->flags & Qt::AlignHorizontal_Mask, c.align) << c.text.toStdString();
    }
    // Inside a group box or panel: relative to it.
    const PrintItem* inGroup = findText(p1, QStringLiteral("外牆噴漆"));
    ASSERT_NE(inGroup, nullptr);
    // A child is offset by its container: 10 + 20 across and 150 + 30 down within the window, then
    // the page offset is added.
    EXPECT_EQ(inGroup->rect.topLeft(), QPointF(x + 10 + 20, y + 150 + 30));
    const PrintItem* inPanel = findText(p1, QStringLiteral("面板內文字"));
    ASSERT_NE(inPanel, nullptr);
    EXPECT_EQ(inPanel->rect.topLeft(), QPointF(x + 420 + 15, y + 150 + 25));
    // The group box caption is printed padded with one space on each side, 20 pixels in from the
    // box's left edge and 7 above its top.
    const PrintItem* groupCaption = findText(p1, QStringLiteral(" 外判工作 "));
    ASSERT_NE(groupCaption, nullptr);
    EXPECT_EQ(groupCaption->rect.topLeft(), QPointF(x + 10 + 20, y + 150 - 7));

    // Check boxes: a 20-pixel square from left - 10, a tick only when ticked;
    // captions at left + 20 (check box) and left + 23 (radio button).
    const QRectF ticked(x + 30 - 10, y + 80, 20, 20), unticked(x + 230 - 10, y + 80, 20, 20);
    EXPECT_EQ(linesInside(p1, ticked), 2);
    EXPECT_EQ(linesInside(p1, unticked), 0);
    EXPECT_EQ(findText(p1, QStringLiteral("有吊船操作牌"))->rect.left(), x + 30 + 20);
    EXPECT_EQ(findText(p1, QStringLiteral("日薪制"))->rect.left(), x + 30 + 23);
    // Only a checked radio button gets a solid-filled ellipse, so exactly one dot is expected, for
    // daily, spanning 7 to 13 pixels in from its top-left corner.
    std::vector<QRectF> dots;
    for (const PrintItem& i : p1.items)
        if (i.kind == PrintItem::Kind::Ellipse && i.brush.style() == Qt::SolidPattern)
            dots.push_back(i.rect);
    EXPECT_EQ(dots, (std::vector<QRectF>{QRectF(QPointF(x + 30 + 7, y + 110 + 7), QPointF(x + 30 + 13, y + 110 + 13))}));

    // Check list: a 15-pixel box 25 pixels left of each item's text, ticked
    // for the ticked item only.
    for (const auto& [itemText, ticks] : {std::pair{QStringLiteral("噴漆"), 2}, std::pair{QStringLiteral("油漆"), 0}}) {
        const PrintItem* item = findText(p1, itemText);
        ASSERT_NE(item, nullptr);
        // The list sits at window x 420 and each item's text starts 30 pixels in, so its box spans
        // 425 to 440 across.
        EXPECT_EQ(item->rect.left(), x + 420 + 30);
        EXPECT_EQ(linesInside(p1, QRectF(item->rect.left() - 25, item->rect.top(), 15, item->rect.height())), ticks)
            << itemText.toStdString();
    }

    // The grid goes through drawGrid at its position; its id column is not printed.
    const PrintItem* title = findText(p1, QStringLiteral("證書"));
    ASSERT_NE(title, nullptr);
    // 證書 is in column 1, after the 1-pixel id column, so its left edge must fall within 10 pixels
    // of the grid's x.
    EXPECT_GE(title->rect.left(), x + 10);
    EXPECT_LT(title->rect.left(), x + 10 + 10);
    // The document must report this grid as the one it printed.
    EXPECT_EQ(doc.grid(), w.grid);
    EXPECT_EQ(findText(p1, QStringLiteral("ID77")), nullptr);

    // Memo: lines one step apart (font height + 3) above the page height - 80,
    // the rest from y 50 on page 2, none lost or repeated.
    std::vector<const PrintItem*> memo1, memo2;
    for (int i = 1; i <= memoLines; ++i) {
        const PrintItem* a = findText(p1, memoLine(i));
        const PrintItem* b = findText(doc.page(1), memoLine(i));
        // Each memo line must be on exactly one of the two pages; if it is on both or on neither,
        // the assert fails.
        ASSERT_NE(a == nullptr, b == nullptr) << memoLine(i).toStdString();
        (a ? memo1 : memo2).push_back(a ? a : b);
    }
    ASSERT_GE(memo1.size(), 2u);
    ASSERT_GE(memo2.size(), 1u);
    // The gap between the first two lines on page 1 is the step the following checks use.
    const double step = memo1[1]->rect.top() - memo1[0]->rect.top();
    EXPECT_NEAR(step, QFontMetricsF(PrintDocument::canvasFont(w.memo->font())).height() + 3, 0.01);
    EXPECT_EQ(memo1[0]->rect.topLeft(), QPointF(x + 10, y + 700));
    // The last line on page 1 ends at or above pageHeight - 80 and one more step would cross it,
    // so the split happens at the first line that does not fit.
    EXPECT_LE(memo1.back()->rect.bottom(), doc.pageHeight() - 80);
    EXPECT_GT(memo1.back()->rect.bottom() + step, doc.pageHeight() - 80);
    // The overflow restarts at y 50 on the new page, not at the memo's window position.
    EXPECT_EQ(memo2[0]->rect.top(), 50);
}

// What a reader of the PDF sees: hidden controls, buttons, grey hints and the
// password are not there; everything else is, the memo split over 2 pages.
TEST(DrawControls, PdfReadsBackWithoutHiddenControls)
{
    WorkerWindow w;
    PrintDocument doc;
    // Drawn without a heading, at x 0 and y 130.
    drawControls(doc, w.window, 0, 130, true);
    const QString pdf = scratchDir(QStringLiteral("controls")) + QStringLiteral("/worker.pdf");
    const WriteResult written = doc.writePdf(pdf);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    // pdftotext with output - writes the text to standard output and separates pages with form
    // feeds.
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    QStringList pages = text.split(QLatin1Char('\f'));
    // Empty chunks after the last form feed are dropped, so only real pages are counted.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 2) << text.toStdString();

    for (const char* shown : {"姓名:", "陳大文", "850.00", "九龍灣地盤", "有吊船操作牌", "安全綠咭", "日薪制", "月薪制",
                              "外判工作", "外牆噴漆", "面板內文字", "證書", "平安咭", "油漆", "噴漆", "備註後的標籤"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(shown))) << shown;
    // Checked against the whole text, so each of these must be missing from both pages.
    for (const char* absent : {"不應列印", "完成工作", "隱藏面板內", "儲存", "灰色提示", "secret"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;

    // The memo reads in order, split between the pages.
    static const QRegularExpression memoRe(QStringLiteral("備註第(\\d\\d)行"));
    QList<int> order;
    int onFirst = 0;
    // Collects the memo's line numbers in reading order across both pages and counts those found
    // on the first.
    for (int p = 0; p < 2; ++p) {
        for (auto it = memoRe.globalMatch(pages[p]); it.hasNext();) {
            order << it.next().captured(1).toInt();
            onFirst += p == 0;
        }
    }
    QList<int> expected;
    for (int i = 1; i <= memoLines; ++i)
        expected << i;
    EXPECT_EQ(order, expected);
    // Between 1 and 39 lines on page 1: the memo is really split, not moved whole.
    EXPECT_GT(onFirst, 0);
    EXPECT_LT(onFirst, memoLines);
}

// A window built with layouts and never shown (print at once) still prints
// its controls where the layout puts them, not piled up at 0, 0.
TEST(DrawControls, UnshownLayoutWindowGetsItsGeometry)
{
    // The dialog is never shown, so the controls' positions exist only through the form layout.
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    auto* hkid = new QLineEdit(QStringLiteral("A123456(7)"));
    auto* name = new QLineEdit(QStringLiteral("李小明"));
    form->addRow(QStringLiteral("身份證號碼:"), hkid);
    form->addRow(QStringLiteral("姓名:"), name);

    PrintDocument doc;
    drawControls(doc, dialog, 50, 130);
    const PrintItem* label = findText(doc.page(0), QStringLiteral("身份證號碼:"));
    const PrintItem* first = findText(doc.page(0), QStringLiteral("A123456(7)"));
    const PrintItem* second = findText(doc.page(0), QStringLiteral("李小明"));
    ASSERT_TRUE(label && first && second);
    // The field must lie to the right of its label and the second row below the first.
    EXPECT_GT(first->rect.left(), label->rect.right() - 1);
    EXPECT_GT(second->rect.top(), first->rect.top());
    // Compared with the edit's geometry as read after drawing, which must therefore be the
    // layout's and not 0, 0.
    EXPECT_EQ(first->rect.topLeft(), QPointF(50 + hkid->x(), 130 + hkid->y()));
    // Working out the geometry must not show the dialog.
    EXPECT_FALSE(dialog.isVisible());
}
