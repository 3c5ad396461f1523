// The employment-rule window driven headless: the continuous-contract list
// on a date, the year's statutory holidays, a long service worksheet for the
// selected worker and his 12-month average (refused without a row or with an MPF that is not a
// figure), and the printed worksheet read back from its pages.
#include "staffTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "lawTestTables.h"
#include "TDatePicker.h"
#include "TLawReportForm.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

class LawWindow : public StaffDatabase {
protected:
    const char* fileName() const override { return "law-window.mem"; }
    void SetUp() override
    {
        registerLawTables();
        StaffDatabase::SetUp();
    }
    void TearDown() override
    {
        TLawReportForm::printJob = nullptr;
        StaffDatabase::TearDown();
    }
    // Three whole days a week, paid 1,000 a day, from Monday `first` for `weeks`.
    void weeks(dbReference<Worker> w, const QDate& first, int count)
    {
        for (int k = 0; k < count; ++k)
            for (int d = 0; d < 3; ++d) {
                const QDate day = first.addDays(7 * k + d);
                work(w, at(day.year(), day.month(), day.day()), 1, 1000);
            }
    }
    DialogSeam seam;
};

TEST_F(LawWindow, ContractListHolidaysAndLongServiceWorksheet)
{
    const auto old = worker("A123456(7)", "陳大文", at(2015, 3, 1));
    const auto fresh = worker("B123456(7)", "李小明", at(2026, 2, 1));
    weeks(old, QDate(2025, 2, 3), 60);
    weeks(fresh, QDate(2026, 2, 2), 1);

    TLawReportForm form(nullptr, db);
    form.onDate->setDate(QDate(2026, 2, 28));

    form.longServiceButton->click();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("請先在連續性合約表中選取工人.")});
    seam.clear();

    form.contractButton->click();
    ASSERT_EQ(form.grid->rowCount(), 3);
    EXPECT_EQ(form.grid->cell(4, 1), QStringLiteral("是"));
    // Ten years with no work on the sheet: the count and the latest two weeks.
    EXPECT_TRUE(form.grid->cell(6, 1).startsWith(QStringLiteral("共518週，最近："))) << form.grid->cell(6, 1).toStdString();
    EXPECT_EQ(form.grid->cell(4, 2), QStringLiteral("否"));
    // A week, none, the Lunar New Year week (3 holidays: 24 hours), none.
    EXPECT_EQ(form.grid->cell(6, 2), QStringLiteral("08/02/2026(0小時)、22/02/2026(0小時)"));

    // 52 weeks of 3 days at 1,000 in the 12 months before the date.
    form.grid->setCurrentRow(1);
    form.averageButton->click();
    EXPECT_EQ(form.average().days, 156);
    EXPECT_EQ(form.average().average, 100000);
    EXPECT_EQ(form.grid->cell(1, 5), QStringLiteral("156,000.00 ÷ 156 = 1,000.00"));
    EXPECT_EQ(form.grid->cell(1, 6), QStringLiteral("1,000.00"));  // holiday pay: continuous, over 3 months
    EXPECT_EQ(form.grid->cell(1, 8), QStringLiteral("800.00"));
    EXPECT_EQ(form.grid->cell(1, 9), QStringLiteral("120"));

    form.contractButton->click();
    form.grid->setCurrentRow(1);
    form.mpfEdit->setText(QStringLiteral("一萬"));
    form.longServiceButton->click();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("強積金抵銷: '一萬' 不是有效的數字.")});
    seam.clear();

    // 1,000 a day: 18 days = 18,000 on both sides of 1 May 2025, capped at
    // 15,000; 10 years 61 days and 304 days.
    form.mpfEdit->setText(QStringLiteral("50,000"));
    form.longServiceButton->click();
    EXPECT_TRUE(seam.messages().isEmpty());
    const LongServiceWorksheet& w = form.worksheet();
    EXPECT_EQ(w.pre.basis, 1500000);
    EXPECT_EQ(w.post.basis, 1500000);
    EXPECT_EQ(w.pre.amount, 15250685);  // 15,000 × 3711/365
    EXPECT_EQ(w.post.amount, 1249315);  // 15,000 × 304/365 = 12,493.15
    EXPECT_EQ(w.offset, 5000000);
    EXPECT_EQ(w.payable, 11500000);
    EXPECT_TRUE(form.grid->cell(0, 1).startsWith(QStringLiteral("適用：長期服務金")));
    EXPECT_EQ(form.grid->cell(0, 8), QStringLiteral("六、應付：165,000.00 − 0.00 − 50,000.00 = 115,000.00"));

    QStringList drawn;
    TLawReportForm::printJob = [&](TPrintPreviewForm& preview) {
        const PrintDocument& doc = preview.document();
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const PrintItem& item : doc.page(p).items)
                if (item.kind == PrintItem::Kind::Text)
                    drawn << item.text;
    };
    form.printButton->click();
    EXPECT_TRUE(drawn.contains(QStringLiteral("六、應付：165,000.00 − 0.00 − 50,000.00 = 115,000.00")))
        << drawn.join(QLatin1Char('|')).toStdString();

    form.holidayButton->click();
    EXPECT_EQ(form.grid->rowCount(), 16);
    EXPECT_EQ(form.grid->cell(0, 5), QStringLiteral("06/04/2026"));
    EXPECT_EQ(form.grid->cell(2, 5), QStringLiteral("復活節星期一"));
}

TEST_F(LawWindow, TheClerkSetsTheWorkingHours)
{
    TLawReportForm form(nullptr, db);
    whenModal([&](QDialog* d) {
        auto* f = qobject_cast<TLawHoursForm*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->hoursEdit->text(), QStringLiteral("8"));
        f->hoursEdit->setText(QStringLiteral("25"));
        f->saveButton->click();  // refused: stays open, nothing stored
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("每日工作時數必須在 1 至 24 之間.")});
        EXPECT_TRUE(f->isVisible());
        EXPECT_DOUBLE_EQ(dayHoursOf(db), 8);
        seam.clear();
        f->hoursEdit->setText(QStringLiteral("9.5"));
        f->saveButton->click();
    });
    form.editHoursButton->click();
    db.rollback();  // committed: a rollback keeps it
    EXPECT_DOUBLE_EQ(dayHoursOf(db), 9.5);
}

TEST_F(LawWindow, TheClerkCorrectsTheYearsHolidays)
{
    TLawReportForm form(nullptr, db);
    form.onDate->setDate(QDate(2026, 6, 1));
    whenModal([&](QDialog* d) {
        auto* f = qobject_cast<TLawLinesForm*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->linesEdit->toPlainText().startsWith(QStringLiteral("01/01/2026 一月一日\n17/02/2026 農曆年初一")));
        f->linesEdit->setPlainText(QStringLiteral("01/01/2026 一月一日\n31/02/2026 錯"));
        f->saveButton->click();  // refused: stays open
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("第2行「31/02/2026 錯」不是日期 (日/月/年 名稱).")});
        EXPECT_TRUE(f->isVisible());
        f->linesEdit->setPlainText(QStringLiteral("01/01/2026 一月一日\n22/12/2026 冬節"));
        f->saveButton->click();
    });
    form.editHolidaysButton->click();
    ASSERT_EQ(form.grid->rowCount(), 3);  // the list shown again, corrected
    EXPECT_EQ(form.grid->cell(2, 2), QStringLiteral("冬節"));
    db.rollback();  // committed: a rollback keeps it
    EXPECT_EQ(holidaysOf(db, 2026).size(), 2u);
}

}  // namespace
