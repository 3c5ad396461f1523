// The detail window driven headless through openReportDetail: "沒有資料."
// and no window for an empty list; a removal asked, committed at once (a
// rollback and a fresh open of the file both find it gone), the rows below
// moved up and true returned; paid history refused in every list that
// removes; the grouped lists offering no removal; and
// the printed list read back from its PDF.
#include "detailFixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "../print/testFiles.h"
#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "TPrintPreviewForm.h"
#include "TReportDetailForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

class DetailWindow : public DetailDatabase {
protected:
    // Each fixture opens its own in-memory file name, so these tests keep their records apart from
    // other detail fixtures.
    const char* fileName() const override { return "detail-window.mem"; }
    void TearDown() override
    {
        // printJob is static and a test's hook captures that test's locals by reference, so it is
        // reset before the next test can reach it.
        TReportDetailForm::printJob = nullptr;
        // Every yes/no answer a test queued must have been taken by a question; a leftover answer
        // means an expected question never came.
        EXPECT_EQ(seam.unanswered(), 0);
        DetailDatabase::TearDown();
    }
    // Runs `act` on the detail window that `request` opens; returns what
    // openReportDetail returned.
    bool openAndDrive(const DetailRequest& request, const std::function<void(TReportDetailForm&)>& act)
    {
        // openReportDetail blocks in the window's modal loop, so the handler is registered first
        // and runs once the window is shown.
        whenModal([&](QDialog* d) {
            auto* form = qobject_cast<TReportDetailForm*>(d);
            // Any other dialog is rejected rather than left open, so a wrong window fails the test
            // instead of hanging it.
            if (!form) {
                ADD_FAILURE() << "not the detail window: " << d->windowTitle().toStdString();
                d->reject();
                return;
            }
            act(*form);
            // Escape closes the window after `act`, which lets openReportDetail return its result
            // to the caller.
            pressKey(form, Qt::Key_Escape);
        });
        return openReportDetail(nullptr, db, request);
    }
    static QStringList column(const TStringGrid& grid, int col)
    {
        // Row 0 is the title row, so data is read from row 1.
        QStringList out;
        for (int r = 1; r < grid.rowCount(); ++r)
            out << grid.cell(col, r);
        return out;
    }
    int countAfterFreshOpen(int (*count)(dbDatabase&))
    {
        // The path is taken before closing; reopening the same file shows what the store kept, not
        // what the open session held.
        const std::string path = db.getFileName();
        db.close();
        EXPECT_TRUE(db.open("Brakmoor", path.c_str()));
        return count(db);
    }

    DialogSeam seam;
};

TEST_F(DetailWindow, EmptyListTellsAndShowsNoWindow)
{
    NoModalWindows none;
    EXPECT_FALSE(openReportDetail(nullptr, db, request(1, 4, siteC.getOid(), "空地盤", "正糧")));
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有資料.")});
    seam.clear();
    // A click that has no list: nothing at all.
    EXPECT_FALSE(openReportDetail(nullptr, db, request(1, 9, siteA.getOid(), "荃灣廣場", "ID")));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(DetailWindow, RemovalInTheMiddleIsCommittedAndRowsMoveUp)
{
    // With the fixture's January and March incomes, rows 1 to 3 hold March, February, January;
    // removing row 2 leaves March over January.
    const auto incomeFeb = income(siteA, dbDateTime(2024, 2, 15), 7000);
    // Committed first, so the later rollback can only undo a removal the window failed to commit.
    db.commit();
    const bool removed = openAndDrive(request(1, 4, siteA.getOid(), "荃灣廣場", "正糧"), [&](TReportDetailForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("詳盡報表"));
        EXPECT_EQ(f.title->text(), QStringLiteral("荃灣廣場--正糧報表"));
        EXPECT_TRUE(f.deleteButton->isVisible());
        EXPECT_EQ(f.grid->fixedRows(), 1);
        ASSERT_EQ(f.grid->rowCount(), 4);

        // No selected data row: no question, nothing removed.
        f.grid->setCurrentIndex(QModelIndex());
        f.deleteButton->click();
        EXPECT_TRUE(seam.questions().isEmpty());

        f.grid->setCurrentRow(2);
        // The first question is answered no: the row count stays 4 and recordsDeleted stays false.
        seam.answerYesNo(false);
        f.deleteButton->click();
        EXPECT_EQ(f.grid->rowCount(), 4);
        EXPECT_FALSE(f.recordsDeleted);

        seam.answerYesNo(true);
        f.deleteButton->click();
        // Two questions in all: the click with no current row asked none.
        EXPECT_EQ(seam.questions(), QStringList(2, QStringLiteral("刪除這個記錄嗎?")));
        EXPECT_TRUE(f.recordsDeleted);
        EXPECT_EQ(column(*f.grid, 0), (QStringList{id(incomeMar), id(incomeJan)}));
    });
    EXPECT_TRUE(removed);
    db.rollback();  // a removal left uncommitted would come back here
    queltCursor<Income1> incomes(&db);
    EXPECT_FALSE(incomes.find(incomeFeb));
    EXPECT_TRUE(incomes.find(incomeJan));
    EXPECT_EQ(countRecords<Income1>(db), 2);
    // Two incomes remain both after the rollback and after reopening the file.
    EXPECT_EQ(countAfterFreshOpen(&countRecords<Income1>), 2);
}

// Paid history stays: the reports must go on showing what was paid.
TEST_F(DetailWindow, PaidRecordsAreNotRemoved)
{
    // Each list pairs with a counter of the table it would remove from, so the count can be
    // compared before and after.
    struct Case {
        DetailRequest request;
        int (*count)(dbDatabase&);
    } cases[] = {
        {request(4, 3, chan.getOid(), "A123456(7)", "工數"), &countRecords<Work>},
        {request(3, 5, chan.getOid(), "A123456(7)", "預付"), &countRecords<PrePayment>},
        {request(3, 6, chan.getOid(), "A123456(7)", "雜費"), &countRecords<Punish>},
        {request(5, 5, wong.getOid(), "C111111(1)", "己付糧金"), &countRecords<OutSourceDone>},
        {request(5, 6, wong.getOid(), "C111111(1)", "預付"), &countRecords<SourcePrePayment>},
        {request(5, 7, wong.getOid(), "C111111(1)", "雜費"), &countRecords<SourcePunish>},
    };
    for (const Case& c : cases) {
        // The column name labels any failure with the list it came from.
        SCOPED_TRACE(c.request.column);
        const int before = c.count(db);
        int rows = 0;
        const bool removed = openAndDrive(c.request, [&](TReportDetailForm& f) {
            rows = f.grid->rowCount();
            f.grid->setCurrentRow(1);
            seam.answerYesNo(true);
            f.deleteButton->click();
            EXPECT_EQ(f.grid->rowCount(), rows);
            EXPECT_FALSE(f.recordsDeleted);
        });
        // A refused removal removes nothing, so openReportDetail returns false.
        EXPECT_FALSE(removed);
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("已出糧的記錄不能刪除.")});
        seam.clear();
        EXPECT_EQ(c.count(db), before);
    }
}

TEST_F(DetailWindow, RemovingTheOnlyRowLeavesTheTitleRow)
{
    const bool removed =
        openAndDrive(request(5, 4, wong.getOid(), "C111111(1)", "未付糧金"), [&](TReportDetailForm& f) {
            EXPECT_EQ(f.title->text(), QStringLiteral("C111111(1)--判工未付糧金報表"));
            f.grid->setCurrentRow(1);
            seam.answerYesNo(true);
            f.deleteButton->click();
            // Row 0 with its headings remains; fixedRows drops to 0 once no data row is left below
            // it.
            EXPECT_EQ(f.grid->rowCount(), 1);
            EXPECT_EQ(f.grid->cell(3, 0), QStringLiteral("工作"));
            EXPECT_EQ(f.grid->fixedRows(), 0);
            // Nothing left to remove or print.
            f.deleteButton->click();
            f.cPrint->click();
        });
    EXPECT_TRUE(removed);
    db.rollback();
    queltCursor<OutSourceDone> jobs(&db);
    EXPECT_FALSE(jobs.find(unpaidJob));
    EXPECT_TRUE(jobs.find(paidJob));
}

TEST_F(DetailWindow, GroupedListsOfferNoRemoval)
{
    NoModalWindows none;
    // The per-worker grouped list (3, 3) shows the print button but no delete button.
    const bool removed = openAndDrive(request(3, 3, chan.getOid(), "A123456(7)", "工數"), [&](TReportDetailForm& f) {
        EXPECT_FALSE(f.deleteButton->isVisible());
        EXPECT_TRUE(f.cPrint->isVisible());
        f.grid->setCurrentRow(1);
        // The action is triggered directly, past the hidden button, and still removes nothing.
        f.deleteAction->trigger();
        EXPECT_EQ(f.grid->rowCount(), 3);
    });
    EXPECT_FALSE(removed);
    EXPECT_TRUE(seam.questions().isEmpty());
    // All six Work records of the fixture remain.
    EXPECT_EQ(countRecords<Work>(db), 6);
}

TEST_F(DetailWindow, PrintedListReadBackFromItsPdf)
{
    const QString folder = scratchDir(QStringLiteral("report-detail"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("detail.pdf"));
    QStringList drawn;
    // The hook stands in for printing: it gathers every text item on every page, then writes the
    // preview's document to a PDF.
    TReportDetailForm::printJob = [&](TPrintPreviewForm& preview) {
        const PrintDocument& doc = preview.document();
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const PrintItem& item : doc.page(p).items)
                if (item.kind == PrintItem::Kind::Text)
                    drawn << item.text;
        const WriteResult r = preview.document().writePdf(pdf);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    };
    openAndDrive(request(1, 8, siteA.getOid(), "荃灣廣場", "出糧"), [](TReportDetailForm& f) { f.cPrint->click(); });
    ASSERT_FALSE(drawn.isEmpty());
    // The title is the first text drawn.
    EXPECT_EQ(drawn.first(), QStringLiteral("荃灣廣場--出糧報表"));
    // pdftotext with "-" writes the PDF's text to standard output, so the expected labels and
    // amounts are checked as they appear in the file.
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    for (const char* expected : {"荃灣廣場--出糧報表", "工作日數", "出糧金額", "陳大文", "非自僱人士", "黃師傅", "外判",
                                 "2.50", "2000.00", "3.00", "1200.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in:\n" << text.toStdString();
}

TEST_F(DetailWindow, HiddenIdColumnIsNotPrinted)
{
    QStringList drawn;
    TReportDetailForm::printJob = [&](TPrintPreviewForm& preview) {
        // Only the first page is read, which is enough for this one-advance list.
        for (const PrintItem& item : preview.document().page(0).items)
            if (item.kind == PrintItem::Kind::Text)
                drawn << item.text;
    };
    openAndDrive(request(3, 5, chan.getOid(), "A123456(7)", "預付"), [](TReportDetailForm& f) { f.cPrint->click(); });
    EXPECT_TRUE(drawn.contains(QStringLiteral("借糧")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("200.00")));
    // The record's id and the ID heading must not reach the page, though the advance's kind and
    // amount do.
    EXPECT_FALSE(drawn.contains(id(chanAdvance)));
    EXPECT_FALSE(drawn.contains(QStringLiteral("ID")));
}

}  // namespace
