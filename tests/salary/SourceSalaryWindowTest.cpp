// The subcontract settlement window driven headless: the worked example in
// the grid with its totals row, "沒有資料." with the buttons disabled, the
// blacklisted worker told and skipped, "no" to the payment changing
// nothing, the payment, the detail of a row with its removals and the
// recalculation they cause, and the printed list and detail pages.
#include "OutSourceTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "OwnerCompany.h"
#include "TPrintPreviewForm.h"
#include "TSourceDetailForm.h"
#include "TSourceSalaryForm.h"
#include "TStringGrid.h"

namespace {

// The fixture opens a TSourceSalaryForm over a February 2024 set of jobs, an advance and a charge.
// Each test shares `form` and `seam`. TearDown destroys the form before the database goes and
// clears both static print hooks, because those hooks can hold lambdas that capture a finished
// test's locals by reference.
class SourceSalaryWindow : public OutSourceDatabase {
protected:
    const char* fileName() const override { return "source-salary-window.mem"; }
    void SetUp() override
    {
        frameTables();  // the owner company, which the printed list names
        OutSourceDatabase::SetUp();
        ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司")));
        // The worked example, February 2024.
        done(wong, 50, 4, dbDateTime(2024, 2, 10, 15, 0, 0), "外牆");
        // This job, completed at 18:00 on 29 Feb, still falls in February because the month runs
        // to 23:59:59. The two jobs give 50 × 4 + 50 × 6 = 500.00, the wage column the grid is
        // expected to show.
        done(wong, 50, 6, dbDateTime(2024, 2, 29, 18, 0, 0), "天台");
        // The advance is dated January, yet it still makes the 100.00 column: an open advance from
        // before the month is counted with it.
        advance(wong, 100, dbDateTime(2024, 1, 15, 9, 0, 0));
        charge(wong, helmet, dbDateTime(2024, 2, 20, 9, 0, 0));
        // Committed so that a test's db.rollback() returns to this data and does not discard it.
        db.commit();
    }
    void TearDown() override
    {
        form.reset();
        // Reset because the print tests set these static hooks to lambdas capturing their own
        // locals; a hook left set would reach into a finished test.
        TSourceSalaryForm::printJob = nullptr;
        TSourceDetailForm::printJob = nullptr;
        EXPECT_EQ(seam.unanswered(), 0);
        OutSourceDatabase::TearDown();
    }
    // Any earlier form is destroyed when `form` is reassigned. The year is typed as text, while
    // the month is a zero-based combo index, so February is index 1.
    TSourceSalaryForm& open(int year = 2024, int month = 2)
    {
        form = std::make_unique<TSourceSalaryForm>(nullptr, db);
        form->year->setText(QString::number(year));
        form->month->setCurrentIndex(month - 1);
        form->show();
        return *form;
    }
    // Returns columns 1 to 6 of grid row `r`. Column 0 is skipped; row 0 is the fixed header.
    QStringList row(int r)
    {
        QStringList t;
        for (int c = 1; c < 7; ++c)
            t << form->grid->cell(c, r);
        return t;
    }
    // True only when all four result buttons are enabled, so EXPECT_FALSE(resultsEnabled()) passes
    // as soon as any one of them is disabled.
    bool resultsEnabled()
    {
        return form->salaryButton->isEnabled() && form->printButton->isEnabled() && form->detailButton->isEnabled() &&
               form->printDetailButton->isEnabled();
    }
    std::unique_ptr<TSourceSalaryForm> form;
    DialogSeam seam;
};

// Reads only page 0 and only non-empty Text items. The detail hook further down takes every page
// and every item kind instead.
QStringList pageTexts(TPrintPreviewForm& preview)
{
    QStringList texts;
    const PrintPage& page = preview.document().page(0);
    for (const PrintItem& i : page.items)
        if (i.kind == PrintItem::Kind::Text && !i.text.isEmpty())
            texts << i.text;
    return texts;
}

TEST_F(SourceSalaryWindow, WorkedExampleAndNoData)
{
    NoModalWindows none;
    TSourceSalaryForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("外判出糧"));
    EXPECT_FALSE(f.salaryButton->isEnabled());
    f.calculateButton->click();
    // Three rows: the header, 黃師傅's row and the totals row.
    ASSERT_EQ(f.grid->rowCount(), 3);
    EXPECT_EQ(row(1), (QStringList{"C111111(1)", "黃師傅", "500.00", "100.00", "20.00", "580.00"}));
    EXPECT_EQ(row(2), (QStringList{"", "總數: ", "500.00", "100.00", "20.00", "580.00"}));
    EXPECT_EQ(f.grid->cell(0, 2), QString());
    EXPECT_EQ(f.grid->fixedRows(), 1);
    EXPECT_TRUE(resultsEnabled());

    // Index 2 is March, a month with no completed job.
    f.month->setCurrentIndex(2);  // March: nothing completed
    f.calculateButton->click();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有資料.")});
    // Only the header row is left, and the buttons that act on results are disabled again.
    EXPECT_EQ(f.grid->rowCount(), 1);
    EXPECT_FALSE(f.salaryButton->isEnabled());
    EXPECT_FALSE(f.printButton->isEnabled());
}

TEST_F(SourceSalaryWindow, BlacklistedSkippedNoChangesNothingYesPays)
{
    const auto bad = sourceWorker("E333333(3)", "黑仔", true);
    const auto badJob = done(bad, 10, 10, dbDateTime(2024, 2, 5));
    const auto badAdvance = advance(bad, 50, dbDateTime(2024, 2, 5));
    const auto leeJob = done(lee, 20, 5, dbDateTime(2024, 2, 6));
    // Completed at midnight starting 1 March, so this job is outside February and must still read
    // 0 after the payment.
    const auto leeMarch = done(lee, 20, 1, dbDateTime(2024, 3, 1, 0, 0, 0));
    db.commit();
    TSourceSalaryForm& f = open();

    // One queued answer: "no" to the payment question.
    seam.answerYesNo(false);
    // The button starts disabled until a calculation runs. Enabling it and clicking straight away
    // shows that paying calculates first: the refusal message appears and the grid fills with four
    // rows.
    f.salaryButton->setEnabled(true);
    f.salaryButton->click();
    const QString blacklisted = QStringLiteral("黑名單身份證 'E333333(3)' 不能出糧.");
    EXPECT_EQ(seam.messages(), QStringList{blacklisted});
    EXPECT_EQ(seam.questions(), QStringList{QStringLiteral("出糧給表格內的外判(至29/02/2024)嗎?")});
    ASSERT_EQ(f.grid->rowCount(), 4);  // 黃師傅, 李判頭, totals
    // Adding 李判頭's 20 × 5 = 100.00 to 黃師傅's 500.00 gives 600.00. The blacklisted worker's 10 × 10
    // and 50.00 advance are absent from every column.
    EXPECT_EQ(row(3), (QStringList{"", "總數: ", "600.00", "100.00", "20.00", "680.00"}));
    // Rollback drops anything uncommitted, so the reads below show only what the refused payment
    // stored, which is nothing.
    db.rollback();
    EXPECT_FLOAT_EQ(read(leeJob).amount, 0);
    EXPECT_EQ(read(wong).salaryDate.stamp, 0);

    seam.clear();
    seam.answerYesNo(true);
    f.salaryButton->click();
    EXPECT_EQ(seam.messages(), (QStringList{blacklisted, QStringLiteral("出糧已完成.")}));
    EXPECT_EQ(f.grid->rowCount(), 1);
    EXPECT_FALSE(resultsEnabled());
    db.rollback();  // the payment was committed
    // A paid job gets its amount written: 20 × 5 = 100.
    EXPECT_FLOAT_EQ(read(leeJob).amount, 100);
    EXPECT_FLOAT_EQ(read(leeMarch).amount, 0);
    // The paid worker's salaryDate becomes the last second of the settled month.
    EXPECT_EQ(read(wong).salaryDate.stamp, dbDateTime(2024, 2, 29, 23, 59, 59).stamp);
    EXPECT_FLOAT_EQ(read(badJob).amount, 0);
    EXPECT_FALSE(read(badAdvance).settle);
    {
        queltCursor<SourcePunish> charges(&db);
        // The helmet charge is the only charge, and the payment settled it.
        ASSERT_EQ(charges.select(), 1);
        EXPECT_TRUE(charges->settle);
    }

    // Only the blacklisted worker's jobs are left unpaid: listed for nobody.
    seam.clear();
    // Only the blacklisted worker's job is still unpaid. The refusal is the only message, with no
    // "沒有資料.", and only the header row remains.
    f.calculateButton->click();
    EXPECT_EQ(seam.messages(), QStringList{blacklisted});
    EXPECT_EQ(f.grid->rowCount(), 1);
}

TEST_F(SourceSalaryWindow, DetailShowsTheRowAndItsRemovalsRecalculate)
{
    TSourceSalaryForm& f = open();
    f.calculateButton->click();
    {
        NoModalWindows none;
        // Row 2 is the totals row, which has no worker, so clicking detail there opens nothing.
        f.grid->setCurrentRow(2);  // the totals row: nothing
        f.detailButton->click();
    }
    f.grid->setCurrentRow(1);
    // The handler runs on the modal dialog that the click at the end of this test opens; all
    // checks and removals happen inside it.
    whenModal([this](QDialog* d) {
        auto* detail = qobject_cast<TSourceDetailForm*>(d);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->windowTitle(), QStringLiteral("詳細工作報告"));
        EXPECT_EQ(detail->hkid->text(), QStringLiteral("C111111(1)"));
        EXPECT_EQ(detail->year->text(), QStringLiteral("2024"));
        EXPECT_EQ(detail->month->text(), QStringLiteral("2"));
        EXPECT_EQ(detail->workingDay->text(), QStringLiteral("總糧金: 500.00"));
        EXPECT_EQ(detail->totalAmount->text(), QStringLiteral("應支付金額: 580.00"));
        EXPECT_EQ(detail->prePayment->text(), QStringLiteral("預先支付金額: 100.00"));
        EXPECT_EQ(detail->punishment->text(), QStringLiteral("雜項費用: 20.00"));
        ASSERT_EQ(detail->workGrid->rowCount(), 3);
        EXPECT_EQ(detail->workGrid->cell(1, 0), QStringLiteral("日"));
        QStringList first;
        for (int c = 1; c < 7; ++c)
            first << detail->workGrid->cell(c, 1);
        // This is the 10 Feb job: 50.00 × 4.00 = 200.00 at 荃灣廣場, on the 外牆 job.
        EXPECT_EQ(first, (QStringList{"10", "荃灣廣場", "外牆", "50.00", "4.00", "200.00"}));
        EXPECT_EQ(detail->workGrid->cell(1, 2), QStringLiteral("29"));
        ASSERT_EQ(detail->payGrid->rowCount(), 2);
        EXPECT_EQ(detail->payGrid->cell(1, 1), QStringLiteral("沙田第一城"));
        EXPECT_EQ(detail->payGrid->cell(3, 1), QStringLiteral("100.00"));
        ASSERT_EQ(detail->punishGrid->rowCount(), 2);
        EXPECT_EQ(detail->punishGrid->cell(1, 1), QStringLiteral("安全帽"));
        EXPECT_EQ(detail->punishGrid->cell(2, 1), QStringLiteral("20"));

        // Each click takes one queued answer. The first "no" leaves both the record and `changed`
        // untouched.
        seam.answerYesNo(false);
        // Row 2 is the 29 Feb job, which is why the question names day 29 both times.
        detail->workGrid->setCurrentRow(2);
        detail->removeWork->click();
        EXPECT_FALSE(detail->changed);
        seam.answerYesNo(true);
        detail->removeWork->click();
        seam.answerYesNo(true);
        detail->payGrid->setCurrentRow(1);
        detail->removePay->click();
        EXPECT_TRUE(detail->changed);
        EXPECT_EQ(detail->workGrid->rowCount(), 2);
        EXPECT_EQ(detail->payGrid->rowCount(), 1);
        EXPECT_EQ(seam.questions(), (QStringList{"刪除29號的工作記錄嗎?", "刪除29號的工作記錄嗎?",
                                                 "刪除沙田第一城號的預先支付記錄嗎?"}));
        // Escape closes the dialog, so the detail click below returns and the window recalculates.
        pressKey(detail, Qt::Key_Escape);
    });
    f.detailButton->click();
    // The window calculated again, which committed the removals.
    EXPECT_EQ(row(1), (QStringList{"C111111(1)", "黃師傅", "200.00", "0", "20.00", "180.00"}));
    // After a rollback the counts show only what was committed: one job left and no advance.
    db.rollback();
    EXPECT_EQ(countRecords<OutSourceDone>(db), 1);
    EXPECT_EQ(countRecords<SourcePrePayment>(db), 0);
}

TEST_F(SourceSalaryWindow, PrintedListAndDetailPages)
{
    // 李判頭's job adds a second worker, so the detail print has two pages.
    done(lee, 20, 5, dbDateTime(2024, 2, 6));
    db.commit();
    TSourceSalaryForm& f = open();
    f.calculateButton->click();

    QStringList list;
    // The hook takes the preview in place of showing it and copies the first page's texts into
    // `list`.
    TSourceSalaryForm::printJob = [&](TPrintPreviewForm& preview) { list = pageTexts(preview); };
    f.printButton->click();
    EXPECT_TRUE(list.contains(QStringLiteral("2024年2月 外判出糧報表")));
    EXPECT_TRUE(list.contains(QStringLiteral("東方建築工程有限公司")));
    EXPECT_TRUE(list.contains(QStringLiteral("580.00")));
    // The totals label is accepted with or without its trailing space.
    EXPECT_TRUE(list.contains(QStringLiteral("總數: ")) || list.contains(QStringLiteral("總數:")));

    // Every detail is a page of one preview.
    std::vector<QStringList> pages;
    int previews = 0;
    // Collects the non-empty text of every item on every page, one entry in `pages` per page.
    TSourceDetailForm::printJob = [&](TPrintPreviewForm& preview) {
        ++previews;
        for (int page = 0; page < preview.document().pageCount(); ++page) {
            QStringList texts;
            for (const PrintItem& item : preview.document().page(page).items)
                if (!item.text.isEmpty())
                    texts << item.text;
            pages.push_back(texts);
        }
    };
    {
        NoModalWindows none;
        f.printDetailButton->click();
    }
    // Both workers' details go into a single preview, one page each.
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(pages.size(), 2u);
    const QStringList& wongPage = pages[0];
    EXPECT_TRUE(wongPage.contains(QStringLiteral("2024年2月 外判出糧報表")));
    EXPECT_TRUE(wongPage.contains(QStringLiteral("身份證號碼: C111111(1)   姓名: 黃師傅")));
    EXPECT_TRUE(wongPage.contains(QStringLiteral("預先支付金額: 100.00   雜項費用: 20.00   總糧金: 500.00")));
    EXPECT_TRUE(wongPage.contains(QStringLiteral("應支付金額: 580.00")));
    EXPECT_TRUE(wongPage.contains(QStringLiteral("外牆")));
    // The advance grid is not printed.
    EXPECT_FALSE(wongPage.contains(QStringLiteral("借糧")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("身份證號碼: D222222(2)   姓名: 李判頭")));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// 列印 and 印詳 show the print preview when no hook takes the pages.
TEST_F(SourceSalaryWindow, PrintsOpenThePreview)
{
    done(lee, 20, 5, dbDateTime(2024, 2, 6));
    db.commit();
    TSourceSalaryForm& f = open();
    f.calculateButton->click();
    for (QPushButton* button : {f.printButton, f.printDetailButton}) {
        SCOPED_TRACE(button->text().toStdString());
        int shown = 0;
        whenModal([&](QDialog* d) {
            auto* preview = qobject_cast<TPrintPreviewForm*>(d);
            ASSERT_NE(preview, nullptr) << d->windowTitle().toStdString();
            ++shown;
            // The list fits on one page; the detail has one page per worker, two here.
            EXPECT_EQ(preview->document().pageCount(), button == f.printButton ? 1 : 2);
            // Rejecting closes the preview, so the click returns and `shown` can be checked.
            preview->reject();
        });
        button->click();
        EXPECT_EQ(shown, 1);
    }
}

// The window opens on the last finished month, December's in January.
TEST_F(SourceSalaryWindow, OpensOnTheLastFinishedMonth)
{
    // Each case pairs a date with the month the window should open on. 5 Jan 2026 gives December
    // 2025; 31 Mar gives February; 1 Jul gives June.
    const struct {
        QDate today;
        int year, month;
    } cases[] = {{QDate(2026, 1, 5), 2025, 12}, {QDate(2026, 3, 31), 2026, 2}, {QDate(2026, 7, 1), 2026, 6}};
    for (const auto& c : cases) {
        // `today` is a static hook read by the constructor, so no show() is needed. It is set back
        // to the real date after the loop so later tests are unaffected.
        TSourceSalaryForm::today = [&c] { return c.today; };
        TSourceSalaryForm f(nullptr, db);
        EXPECT_EQ(f.year->text(), QString::number(c.year));
        EXPECT_EQ(f.month->currentIndex() + 1, c.month);
    }
    TSourceSalaryForm::today = [] { return QDate::currentDate(); };
}

}  // namespace
