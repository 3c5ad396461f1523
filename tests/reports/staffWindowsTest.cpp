// The worker register's staff windows driven as a user would, headless:
// a salary adjustment made from the worker window and kept by the worker's
// later save; injuries added, changed and removed with every message; the
// worker report's leave report, long-service payment and print.
#include "staffTestSupport.h"

#include "TAdjustForm.h"
#include "TAdjustListForm.h"
#include "THurtForm.h"
#include "THurtListForm.h"
#include "TWorkerForm.h"
#include "TWorkerReportForm.h"
#include "TWorkerSearchForm.h"
#include "staffWindows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

// Drives the staff windows through their keys, buttons and actions against a database holding one
// committed worker. It checks grids, messages, prompts, stored records and printed page texts.
// Each modal dialog is handled by a whenModal handler registered before the click or key that
// opens it, and handlers nest for dialogs opened from dialogs. DialogSeam supplies queued answers
// to questions and input prompts and records messages, while staffPreviewJob keeps each print's
// page texts in printed. stored() rolls back first, so checks through it see only what the windows
// committed.
const QString company = QStringLiteral("東方建築工程有限公司");

template <class Form>
Form* as(QDialog* d)
{
    auto* f = qobject_cast<Form*>(d);
    // EXPECT rather than ASSERT: a wrong dialog records a failure naming its title and the call
    // yields nullptr.
    EXPECT_NE(f, nullptr) << modal_driver::titleOf(d);
    return f;
}

QStringList rowTexts(const TStringGrid* grid, int row)
{
    QStringList out;
    // Column 0 is skipped and the remaining cells are returned, such as an adjustment row's date
    // and salary.
    for (int c = 1; c < grid->colCount(); ++c)
        out << grid->cell(c, row);
    return out;
}

// Every text laid out on the preview's pages.
QStringList pageTexts(TPrintPreviewForm& preview)
{
    QStringList out;
    const PrintDocument& doc = preview.document();
    // Walks every page and keeps only text items, so a check can look for one laid-out line.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PrintItem& item : doc.page(p).items)
            if (item.kind == PrintItem::Kind::Text)
                out << item.text;
    return out;
}

class StaffWindows : public StaffDatabase {
protected:
    const char* fileName() const override { return "windows.mem"; }
    void SetUp() override
    {
        StaffDatabase::SetUp();
        // Windows are installed before any form opens; TearDown clears TWorkerForm::staffWindows
        // again.
        installStaffWindows();
        chan = worker("A100001", "陳大文", at(2018, 3, 1));
        // Salary 800 and an adjustment date are set directly, with no Adjust record, and committed
        // so both stored() and the windows see them.
        change(chan, [](Worker& w) {
            w.salary = 800;
            w.adjustDate = at(2024, 1, 1);
        });
        db.commit();
        // Every print passes its preview to this hook, which replaces printed with that preview's
        // page texts.
        staffPreviewJob = [this](TPrintPreviewForm& preview) { printed = pageTexts(preview); };
    }
    void TearDown() override
    {
        staffPreviewJob = nullptr;
        // Both hooks outlive the fixture, and the preview lambda captures this, so both are reset
        // before the next test.
        TWorkerForm::staffWindows = {};
        StaffDatabase::TearDown();
    }
    Worker stored()
    {
        db.rollback();  // sees only what was committed
        Worker w;
        EXPECT_TRUE(findWorker("A100001", w));
        return w;
    }

    dbReference<Worker> chan;
    QStringList printed;
    DialogSeam seam;
    NoModalWindows noOthers;
};

// The adjustment list stores the adjustment and the worker's new salary and
// commits, which resets every cursor, the worker window's included; the
// worker window then saves the worker with the same salary and date.
TEST_F(StaffWindows, AdjustmentFromTheWorkerWindowIsKeptByItsSave)
{
    TWorkerSearchForm list(nullptr, db, company);
    // One header row plus the single worker, whom row 1 selects.
    ASSERT_EQ(list.grid->rowCount(), 2);
    list.grid->setCurrentRow(1);
    // Handlers are registered before the trigger that opens the modal, because the trigger blocks
    // until the dialog closes; this outer one handles the worker window opened by the trigger at
    // the end.
    whenModal([this](QDialog* d) {
        auto* f = as<TWorkerForm>(d);
        EXPECT_FALSE(f->salaryHint->isHidden());  // daily paid: where to set the wage
        EXPECT_TRUE(f->salary->isReadOnly());
        whenModal([this](QDialog* d) {
            auto* adjustments = as<TAdjustListForm>(d);
            EXPECT_EQ(adjustments->name->text(), QStringLiteral("陳大文"));
            EXPECT_EQ(adjustments->salary->text(), QStringLiteral("800.00"));
            EXPECT_EQ(adjustments->grid->rowCount(), 1);
            whenModal([this](QDialog* d) {
                auto* form = as<TAdjustForm>(d);
                EXPECT_EQ(form->salary->text(), QStringLiteral("800.00"));
                // Non-numeric text is refused with a message naming the field and the text, and
                // the dialog stays open.
                form->salary->setText(QStringLiteral("九百"));
                pressKey(form, Qt::Key_F4);
                EXPECT_TRUE(form->isVisible());  // refused; nothing typed is lost
                EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("薪金金額: '九百' 不是有效的數字.")});
                form->salary->setText(QStringLiteral("1050.5"));
                form->adjustDate->setValue(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
                pressKey(form, Qt::Key_F4);
            });
            adjustments->insertAction->trigger();
            // The list's salary field shows the amount as typed, while the grid row shows it with
            // two decimals.
            EXPECT_EQ(adjustments->salary->text(), QStringLiteral("1050.5"));
            ASSERT_EQ(adjustments->grid->rowCount(), 2);
            EXPECT_EQ(rowTexts(adjustments->grid, 1), (QStringList{"15/03/2026", "1050.50"}));
            // Already committed: a rollback keeps it.
            EXPECT_FLOAT_EQ(stored().salary, 1050.5f);
            adjustments->printAction->trigger();
            EXPECT_TRUE(printed.contains(
                QStringLiteral("工人名稱: 陳大文最新薪金: 1050.5 對上薪金調整日期: 15/03/2026")))
                << printed.join('|').toStdString();
            adjustments->updateAction->trigger();  // adjustments are never changed
            adjustments->deleteAction->trigger();  // nor removed
            EXPECT_EQ(adjustments->grid->rowCount(), 2);
            pressKey(adjustments, Qt::Key_Escape);
        });
        f->adjustButton->click();
        // Once the list closes, the worker window shows the new salary and date, and its F4 save
        // below stores them with the renamed worker.
        EXPECT_EQ(f->salary->text(), QStringLiteral("1050.5"));
        EXPECT_EQ(f->adjustDate->date(), QDate(2026, 3, 15));
        f->name->setText(QStringLiteral("陳大文改"));
        pressKey(f, Qt::Key_F4);
    });
    list.updateAction->trigger();

    const Worker w = stored();
    EXPECT_EQ(storedText(w.name), QStringLiteral("陳大文改"));
    EXPECT_FLOAT_EQ(w.salary, 1050.5f);
    EXPECT_EQ(w.adjustDate.stamp, at(2026, 3, 15).stamp);
    // Only the adjustment made here exists, because SetUp set the salary without an Adjust record.
    EXPECT_EQ(countRecords<Adjust>(db), 1);
    // Column 8 of the worker list shows the saved salary.
    EXPECT_EQ(list.grid->cell(8, 1), QStringLiteral("1050.50"));
    EXPECT_EQ(seam.unanswered(), 0);
}

// A worker still being entered: his injury list is empty and adds nothing
// (an injury stored then would name no worker).
TEST_F(StaffWindows, NewWorkersInjuryListTakesNoInjury)
{
    TWorkerForm form(nullptr, db, company);
    whenModal([](QDialog* d) {
        auto* list = as<THurtListForm>(d);
        // Only the header row, because the new worker has no injuries.
        EXPECT_EQ(list->grid->rowCount(), 1);
        EXPECT_FALSE(list->insertAction->isEnabled());
        list->insertActionExecute();  // opens no dialog
        pressKey(list, Qt::Key_Escape);
    });
    form.hurtButton->click();
    EXPECT_EQ(countRecords<Hurt>(db), 0);
}

TEST_F(StaffWindows, SalaryHintFollowsTheCategory)
{
    TWorkerForm form(nullptr, db, company);
    EXPECT_FALSE(form.salaryHint->isHidden());
    form.category->setCurrentIndex(2);  // apprentice: the salary comes with the category
    EXPECT_TRUE(form.salaryHint->isHidden());
    form.category->setCurrentIndex(1);
    EXPECT_FALSE(form.salaryHint->isHidden());
}

TEST_F(StaffWindows, InjuryAddChangeRemove)
{
    TWorkerForm form(nullptr, db, company);
    form.worker = chan;
    form.name->setText(QStringLiteral("陳大文"));
    whenModal([this](QDialog* d) {
        auto* list = as<THurtListForm>(d);
        EXPECT_EQ(list->grid->rowCount(), 1);

        // Change and remove need a row.
        list->updateAction->trigger();
        list->deleteAction->trigger();
        // Both actions refuse with the same message when only the header row exists.
        EXPECT_EQ(seam.messages(), QStringList(2, QStringLiteral("沒有選擇資料.")));
        seam.clear();

        whenModal([this](QDialog* d) {
            auto* f = as<THurtForm>(d);
            // A new injury starts with a company amount of 0 and an end date ten days from today.
            EXPECT_EQ(f->companyAmount->text(), QStringLiteral("0"));
            EXPECT_EQ(f->toDate->date(), QDate::currentDate().addDays(10));
            f->fromDate->setValue(QDateTime(QDate(2004, 3, 1), QTime(0, 0)));
            f->toDate->setValue(QDateTime(QDate(2004, 3, 10), QTime(0, 0)));
            f->companyAmount->setText(QStringLiteral("1200"));
            f->insuranceAmount->setText(QStringLiteral("三千"));
            f->description->setText(QStringLiteral("棚架跌傷"));
            pressKey(f, Qt::Key_F4);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("保險公司賠償金額: '三千' 不是有效的數字.")});
            f->insuranceAmount->setText(QStringLiteral("3000"));
            pressKey(f, Qt::Key_F4);
        });
        list->insertAction->trigger();
        ASSERT_EQ(list->grid->rowCount(), 2);
        // The new row lists the from and to dates, both amounts with two decimals, and the
        // description.
        EXPECT_EQ(rowTexts(list->grid, 1), (QStringList{"01/03/2004", "10/03/2004", "1200.00", "3000.00", "棚架跌傷"}));
        db.rollback();  // the refresh has committed
        EXPECT_EQ(countRecords<Hurt>(db), 1);

        // Enter on a row opens it; cancelling changes nothing.
        list->grid->setCurrentRow(1);
        whenModal([](QDialog* d) {
            EXPECT_EQ(as<THurtForm>(d)->insuranceAmount->text(), QStringLiteral("3000.00"));
            pressKey(d, Qt::Key_Escape);
        });
        list->grid->setFocus();
        // Enter on the focused grid opens the selected row; the handler above cancels it with
        // Escape.
        pressKey(list->grid, Qt::Key_Return);
        // A double click opens it too; the change is stored.
        whenModal([](QDialog* d) {
            auto* f = as<THurtForm>(d);
            EXPECT_EQ(f->description->text(), QStringLiteral("棚架跌傷"));
            f->insuranceAmount->setText(QStringLiteral("3500"));
            pressKey(f, Qt::Key_F4);
        });
        // gridDblClick(1) opens row 1, and afterwards column 4 shows the changed insurance amount.
        list->gridDblClick(1);
        EXPECT_EQ(list->grid->cell(4, 1), QStringLiteral("3500.00"));
        db.rollback();
        {
            queltCursor<Hurt> injuries(&db);
            ASSERT_EQ(injuries.select(), 1);
            EXPECT_FLOAT_EQ(injuries->insuranceAmount, 3500);
            // The change keeps the injury attached to the same worker.
            EXPECT_EQ(injuries->worker.getOid(), chan.getOid());
        }

        list->printAction->trigger();
        EXPECT_TRUE(printed.contains(QStringLiteral("工人名稱: 陳大文"))) << printed.join('|').toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("工傷列表")));

        // Removal asks with the start date quoted; no keeps it.
        seam.clear();
        list->grid->setCurrentRow(1);
        // Answers are queued one per question: the first delete is refused and the second goes
        // ahead, and both ask the same question.
        seam.answerYesNo(false);
        list->deleteAction->trigger();
        EXPECT_EQ(list->grid->rowCount(), 2);
        seam.answerYesNo(true);
        list->deleteAction->trigger();
        EXPECT_EQ(seam.questions(), QStringList(2, QStringLiteral("刪除資料 '01/03/2004' 嗎?")));
        EXPECT_EQ(list->grid->rowCount(), 1);
        db.rollback();
        // After the rollback the removal still holds, so it was committed.
        EXPECT_EQ(countRecords<Hurt>(db), 0);
        pressKey(list, Qt::Key_Escape);
    });
    form.hurtButton->click();
    EXPECT_EQ(seam.unanswered(), 0);
}

TEST_F(StaffWindows, WorkerReportLeaveAndLongService)
{
    // Three March days: period 0 with 400, period 1 with 800, and period -0.8 with 640; their
    // amounts sum to 1840.
    work(chan, at(2026, 3, 3), 0, 400);
    work(chan, at(2026, 3, 2), 1, 800);
    work(chan, at(2026, 3, 5), -0.8f, 640);
    db.commit();
    TWorkerForm form(nullptr, db, company);
    form.worker = chan;
    form.name->setText(QStringLiteral("陳大文"));
    form.employDate->setValue(QDateTime(QDate(2018, 3, 1), QTime(0, 0)));
    whenModal([this](QDialog* d) {
        auto* report = as<TWorkerReportForm>(d);
        EXPECT_EQ(report->employDate->date(), QDate(2018, 3, 1));
        EXPECT_TRUE(report->employDate->isReadOnly());
        // The report's end defaults to 23:59:59, so the whole last day counts.
        EXPECT_EQ(report->transDate->value().time(), QTime(23, 59, 59));
        report->fromDate->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        report->transDate->setValue(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        pressKey(report, Qt::Key_F2);
        EXPECT_EQ(report->windowTitle(), QStringLiteral("由01/03/2026至31/03/2026假期報表"));
        // A header plus two rows: the period 0 day appears as 一日病假 and the -0.8 day as 工傷假, while
        // the full working day is not listed.
        ASSERT_EQ(report->grid->rowCount(), 3);
        EXPECT_EQ(rowTexts(report->grid, 1), (QStringList{"03/03/2026", "一日病假"}));
        EXPECT_EQ(rowTexts(report->grid, 2), (QStringList{"05/03/2026", "工傷假"}));

        seam.answerInput(QStringLiteral("31/03/2026"));
        report->longReport->trigger();
        EXPECT_EQ(seam.prompts(), QStringList{QStringLiteral("請輸入離職日期:")});
        // The long-service summary replaces the grid with a header and six label and value rows.
        ASSERT_EQ(report->grid->rowCount(), 7);
        EXPECT_EQ(report->grid->cell(0, 0), QStringLiteral("摘要"));
        EXPECT_EQ(report->grid->fixedRows(), 1);
        // Eight years run from 01/03/2018 to 31/03/2026. The 1840 is March's 400+800+640, and
        // 1840/12 gives 153.33. The 9813.33 equals 1840 × 2/3 × 8.
        const QStringList expected[] = {{"連續性開始日期:", "01/03/2018"}, {"離職日期:", "31/03/2026"},
                                        {"工作年期:", "8"},              {"過去一個月薪金:", "1840.00"},
                                        {"過去十二個月平均薪金:", "153.33"}, {"長期服務金金額:", "9813.33"}};
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ((QStringList{report->grid->cell(0, r), report->grid->cell(1, r)}), expected[r - 1]);

        // A cancelled question leaves the grid as it was.
        seam.cancelInput();
        report->longReport->trigger();
        // With the prompt cancelled, the summary stays at seven rows.
        EXPECT_EQ(report->grid->rowCount(), 7);

        // F11 prints, and the leave report's title line appears on the page.
        pressKey(report, Qt::Key_F11);
        EXPECT_TRUE(printed.contains(QStringLiteral("工人名稱: 陳大文"))) << printed.join('|').toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("由01/03/2026至31/03/2026假期報表")));
        pressKey(report, Qt::Key_Escape);
    });
    form.reportButton->click();
    // Every queued answer was taken.
    EXPECT_EQ(seam.unanswered(), 0);
}

}  // namespace
