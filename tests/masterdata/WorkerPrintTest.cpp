// The printed employee form read back from its PDF: the worker's fields are
// there, and a card the worker does not hold prints no expiry. The list's
// print and the per-worker print from the list.
#include "WorkerTestSupport.h"

#include "TWorkerForm.h"
#include "TWorkerSearchForm.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../print/testFiles.h"
#include "../ui/QtTestApp.h"
#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

// Every text laid out on the pages. Latin letters followed by digits lose
// the digits in the PDF's text layer (a font matter of the PDF writer; the
// page itself shows them), so such fields are read from the layout.
QStringList itemTexts(const PrintDocument& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PrintItem& item : doc.page(p).items)
            if (item.kind == PrintItem::Kind::Text)
                out << item.text;
    return out;
}

const QString company = QStringLiteral("東方建築工程有限公司");

class WorkerPrint : public WorkerDatabase {
protected:
    const char* fileName() const override { return "print.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        folder = scratchDir(QStringLiteral("workers"));
        WorkerWriter writer(db);
        plain = writer.add({.hkid = "A123456(7)", .name = "陳大文", .address = "九龍灣宏照道38號", .green = "G2024-118",
                            .salary = 850, .empNo = "E0451"});
        withSilver = writer.add({.hkid = "B765432(1)", .name = "李小明", .green = "G2023-007", .silver = "S88",
                                 .salary = 920});
        db.commit();
        // Each print job writes the next PDF instead of reaching a printer.
        TWorkerForm::printJob = [this](TPrintPreviewForm& preview) {
            const QString pdf = QDir(folder).filePath(QStringLiteral("job%1.pdf").arg(++jobs));
            lastItems = itemTexts(preview.document());
            const WriteResult r = preview.document().writePdf(pdf);
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            return r.ok;
        };
    }
    void TearDown() override
    {
        TWorkerForm::printJob = nullptr;
        TWorkerSearchForm::previewJob = nullptr;
        WorkerDatabase::TearDown();
    }
    QString lastPdfText()
    {
        const QString pdf = QDir(folder).filePath(QStringLiteral("job%1.pdf").arg(jobs));
        return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    }

    QString folder;
    int jobs = 0;
    QStringList lastItems;
    dbReference<Worker> plain, withSilver;
    DialogSeam seam;
};

TEST_F(WorkerPrint, EmployeeFormShowsFieldsAndOnlyExpiriesOfHeldCards)
{
    printWorker(nullptr, db, plain, company);
    ASSERT_EQ(jobs, 1);
    const QString text = lastPdfText();
    for (const char* shown : {"東方建築工程有限公司", "員工表格", "身份證號碼:", "姓名:", "陳大文", "員工編號:", "地址:",
                              "九龍灣宏照道38號", "安全綠咭號碼:", "安全銀咭號碼:", "850.00", "自僱人士", "資格",
                              "有吊船操作牌", "備註:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    for (const char* laidOut : {"A123456(7)", "E0451", "G2024-118"})
        EXPECT_TRUE(lastItems.contains(QString::fromUtf8(laidOut))) << laidOut;
    for (const char* absent : {"儲存", "取消", "列印", "調整薪金"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // Green card and gondola licence expiries, no silver card expiry.
    EXPECT_EQ(text.count(QStringLiteral("屈滿日期:")), 2) << text.toStdString();

    printWorker(nullptr, db, withSilver, company);
    ASSERT_EQ(jobs, 2);
    const QString second = lastPdfText();
    EXPECT_TRUE(lastItems.contains(QStringLiteral("S88")));
    EXPECT_EQ(second.count(QStringLiteral("屈滿日期:")), 3) << second.toStdString();
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(WorkerPrint, PrintingShowsTheHiddenExpiryAgain)
{
    TWorkerForm form(nullptr, db, company);
    form.hkid->setText(QStringLiteral("C1"));
    form.printButtonClick();
    ASSERT_EQ(jobs, 1);
    EXPECT_EQ(lastPdfText().count(QStringLiteral("屈滿日期:")), 1);  // neither card: only the licence
    for (QWidget* w : {static_cast<QWidget*>(form.greenDate), static_cast<QWidget*>(form.greenDateLabel),
                       static_cast<QWidget*>(form.silverDate), static_cast<QWidget*>(form.silverDateLabel)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
}

TEST_F(WorkerPrint, ListPrintsInLandscapeWithoutNumberColumns)
{
    TWorkerSearchForm list(nullptr, db, company);
    bool shown = false;
    TWorkerSearchForm::previewJob = [&](TPrintPreviewForm& preview) {
        shown = true;
        PrintDocument& doc = preview.document();
        EXPECT_EQ(doc.orientation(), QPageLayout::Landscape);  // the widths add up to 1021
        EXPECT_EQ(doc.headings(), (QStringList{company, QStringLiteral("工人列表"), QString()}));
        EXPECT_EQ(doc.grid(), list.grid);
        EXPECT_EQ(doc.lastTextColumn(), 7);
        EXPECT_TRUE(doc.cellBorders());
        const QString pdf = QDir(folder).filePath(QStringLiteral("list.pdf"));
        ASSERT_TRUE(doc.writePdf(pdf).ok);
        const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
        // Every column prints, the ones after the last text column as
        // numbers (right-aligned); the hidden id column does not.
        for (const char* s : {"工人列表", "身份證號碼", "平安銀咭", "陳大文", "李小明", "工資", "年齡", "850.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
        const QStringList items = itemTexts(doc);
        for (const char* s : {"B765432(1)", "S88"})
            EXPECT_TRUE(items.contains(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(items.contains(list.grid->cell(0, 1)));
    };
    list.printAction->trigger();
    EXPECT_TRUE(shown);

    // Per-worker print: the selected row's employee form, printed at once.
    list.printWorkerButton->click();  // no row chosen: nothing
    EXPECT_EQ(jobs, 0);
    list.grid->setCurrentRow(2);
    list.printWorkerButton->click();
    ASSERT_EQ(jobs, 1);
    EXPECT_TRUE(lastPdfText().contains(QStringLiteral("李小明")));
}

}  // namespace
