// The worker salary window, its pay record dialog and the work detail
// driven headless: the worked example calculated, paid and recalculated;
// the dialog's checks; removals in the detail kept whatever follows; the
// list and the detail pages printed; the row buttons, the name search, the
// site filter and the day divisor.
#include "SalaryTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

#include <algorithm>

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "TDatePicker.h"
#include "TPlaceSearchForm.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "TWorkDetailForm.h"
#include "TWorkSalaryForm.h"
#include "TWorkerSalaryForm.h"

namespace {

// Passed to each window and dialog; the print tests look for it among the printed texts.
const QString owner = QStringLiteral("東方建築工程有限公司");

// Flattens a preview into the non-empty texts of all its pages, in page order, so a test can look
// for a string without knowing its page or position.
QStringList pageTexts(TPrintPreviewForm& preview)
{
    QStringList out;
    for (int p = 0; p < preview.document().pageCount(); ++p)
        for (const PrintItem& item : preview.document().page(p).items)
            if (!item.text.isEmpty())
                out << item.text;
    return out;
}

// Two workers on daily wages of 50 and 60. Only 陳大文 has March 2024 attendance, 3.75 days, plus a
// 30.00 advance and one 5.00 charge: the worked example most tests calculate.
class SalaryWindows : public SalaryDatabase {
protected:
    const char* fileName() const override { return "salary-windows.mem"; }
    void SetUp() override
    {
        SalaryDatabase::SetUp();
        chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 50});
        lee = texts.add({.hkid = "B765432(1)", .name = "李小明", .category = 1, .salary = 60});
        for (int d : {4, 5, 6})
            work(chan, 2024, 3, d, 1);
        work(chan, 2024, 3, 7, 0.75f);
        // The advance and the charge both fall in the first half of March, on the 10th and the
        // 12th.
        advance(chan, dbDateTime(2024, 3, 10, 9, 0, 0), 30);
        charge(chan, dbDateTime(2024, 3, 12, 14, 0, 0));
        db.commit();
    }
    // Destroys the window first, then restores every static hook (print jobs, site picker, today),
    // so a hook set by one test cannot reach the next. It also checks that each queued dialog
    // answer was used.
    void TearDown() override
    {
        form.reset();
        TWorkerSalaryForm::printJob = nullptr;
        TWorkDetailForm::printJob = nullptr;
        TWorkerSalaryForm::pickSite = pickPlace;
        TWorkerSalaryForm::today = [] { return QDate::currentDate(); };
        EXPECT_EQ(seam.unanswered(), 0);
        SalaryDatabase::TearDown();
    }
    // Opens on March 2024 (month index 2) with a divisor of 26 and the requested half checked. The
    // window is kept in `form`, where the helpers and TearDown reach it.
    TWorkerSalaryForm& open(PayPart part = PayPart::firstHalf)
    {
        form = std::make_unique<TWorkerSalaryForm>(nullptr, db, owner);
        form->year->setText("2024");
        form->month->setCurrentIndex(2);
        form->day->setText("26");
        (part == PayPart::firstHalf ? form->firstPart : part == PayPart::secondHalf ? form->secondPart : form->allPart)
            ->setChecked(true);
        form->show();
        return *form;
    }
    // Row r across all salary columns; row 0 is the title row.
    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < salaryColumns; ++c)
            out << form->grid->cell(c, r);
        return out;
    }
    // Starts at 1 to skip the title row; -1 when no row has that name.
    int rowOfName(const QString& name) const
    {
        for (int r = 1; r < form->grid->rowCount(); ++r)
            if (form->grid->cell(colName, r) == name)
                return r;
        return -1;
    }
    // True only when all five row buttons are enabled; together with the next helper, a mix of
    // states satisfies neither.
    bool rowButtonsEnabled() const
    {
        return form->singleSalaryButton->isEnabled() && form->printButton->isEnabled() &&
               form->detailButton->isEnabled() && form->printDetailButton->isEnabled() &&
               form->printSingleDetailButton->isEnabled();
    }
    bool rowButtonsDisabled() const
    {
        return !form->singleSalaryButton->isEnabled() && !form->printButton->isEnabled() &&
               !form->detailButton->isEnabled() && !form->printDetailButton->isEnabled() &&
               !form->printSingleDetailButton->isEnabled();
    }

    DialogSeam seam;
    std::unique_ptr<TWorkerSalaryForm> form;
    dbReference<Worker> chan, lee;
};

// Wage 3.75 × 50 = 187.50, and 5% of it, 9.375, is shown as 9.38. Net 203.12 = 187.50 + 30.00 −
// 5.00 − 9.38. Paying the row stores one pay record and gives each attendance day its share of the
// wage.
TEST_F(SalaryWindows, WorkedExampleCalculatedPaidAndRecalculated)
{
    NoModalWindows strict;
    TWorkerSalaryForm& f = open();
    // Before 計算 there is no row to act on, so every row button is off.
    EXPECT_TRUE(rowButtonsDisabled());
    EXPECT_FALSE(f.salaryButton->isEnabled());
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    // Title row, 陳大文 and the totals; 李小明 has no attendance and gets no row.
    ASSERT_EQ(f.grid->rowCount(), 3);
    EXPECT_EQ(row(1).mid(colHkid), (QStringList{"A123456(7)", "陳大文", "", "", "3.75", "50.00", "187.50", "30.00",
                                                "5.00", "9.38", "203.12"}));
    EXPECT_EQ(row(2).mid(colStudentNo), (QStringList{"總數: ", "3.75", "50.00", "187.50", "30.00", "5.00", "9.38",
                                                     "203.12"}));
    EXPECT_EQ(f.grid->fixedRows(), 1);
    // Numbers sit on the right, texts on the left.
    auto* m = f.grid->model();
    // Model row 0 is the first worker row, because the model leaves out the title row.
    EXPECT_EQ(m->data(m->index(0, colNet), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(m->data(m->index(0, colDays), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(m->data(m->index(0, colName), Qt::TextAlignmentRole).isValid());
    EXPECT_TRUE(rowButtonsEnabled());
    EXPECT_FALSE(f.salaryButton->isEnabled());

    // Added after the window opened; the dialog still offers it, as the second of two entries.
    addCompany("第二公司");
    db.commit();
    f.grid->setCurrentRow(1);
    whenModal([](QDialog* d) {
        auto* dialog = qobject_cast<TWorkSalaryForm*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "上班出糧");
        EXPECT_EQ(dialog->hkid->text(), "A123456(7)");
        EXPECT_EQ(dialog->name->text(), "陳大文");
        EXPECT_EQ(dialog->year->text(), "2024");
        EXPECT_EQ(dialog->month->text(), "3");
        EXPECT_EQ(dialog->amount->text(), "203.12");
        EXPECT_EQ(dialog->mpf->text(), "9.38");
        EXPECT_EQ(dialog->transDate->date(), QDate::currentDate());
        ASSERT_EQ(dialog->company->count(), 2);
        EXPECT_EQ(dialog->company->currentIndex(), 0);
        dialog->company->setCurrentIndex(1);
        dialog->transDate->setDate(QDate(2024, 3, 16));
        dialog->chequeNo->setText("HSBC 123");
        dialog->remark->setText("三月上期");
        // F4 confirms the dialog; the payment then goes through with the edited values.
        pressKey(dialog, Qt::Key_F4);
    });
    QTest::mouseClick(f.singleSalaryButton, Qt::LeftButton);
    // After paying, the window recalculates. With its only worker row paid it has nothing left to
    // list, hence the second message and a grid holding just the title row.
    EXPECT_EQ(seam.messages(), (QStringList{"出糧已完成.", "沒有資料."}));
    EXPECT_EQ(f.grid->rowCount(), 1);
    EXPECT_TRUE(rowButtonsDisabled());

    db.rollback();  // what the payment committed stays
    // Exactly one pay record, carrying the edited date, cheque number, remark and the company
    // chosen at index 1.
    queltCursor<WorkSalary> pays(&db);
    ASSERT_EQ(pays.select(), 1);
    EXPECT_FLOAT_EQ(pays->amount, 203.12f);
    EXPECT_FLOAT_EQ(pays->mpf, 9.38f);
    EXPECT_EQ(pays->transDate.day(), 16);
    EXPECT_EQ(fromBig5(pays->chequeNo), "HSBC 123");
    EXPECT_EQ(fromBig5(pays->remark), "三月上期");
    queltCursor<Company> second(&db);
    ASSERT_NE(second.find(pays->company), nullptr);
    EXPECT_EQ(fromBig5(second->name), "第二公司");
    queltCursor<Work> shares(&db);
    // Each of the four attendance days now carries its share: 50.00 for a full day and 37.50 for
    // the 0.75 day, 187.50 in all.
    ASSERT_EQ(shares.select(), 4);
    do
        EXPECT_FLOAT_EQ(shares->amount, shares->period == 1 ? 50 : 37.5f);
    while (shares.next());
    db.commit();

    // The second half deducts the first half's contribution from 5% of the
    // month's wages (375.00), not of its net pay.
    for (int d : {18, 19, 20})
        work(chan, 2024, 3, d, 1);
    work(chan, 2024, 3, 21, 0.75f);
    db.commit();
    seam.clear();
    f.secondPart->setChecked(true);
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    // The month's wages of 375.00 × 5% = 18.75, less the 9.38 already deducted, leave 9.37. Net
    // 187.50 − 9.37 = 178.13, with no advance or charge left to settle.
    EXPECT_EQ(row(1).mid(colDays), (QStringList{"3.75", "50.00", "187.50", "0", "0", "9.37", "178.13"}));
    // The window says which brackets it uses.
    auto* figures = f.findChild<QLabel*>("mpfFigures");
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->text(),
              QStringLiteral("強積金按每月入息: 100.00 以下 0%, 900.00 以下 5%, 以上 $45.00 "
                             "(跟現行法例不同, 可在設定按「現行強積金數字」更新)"));
}

// A row paid under the minimum wage of its period (40.00 an hour in March
// 2024, at 8 hours a day when the working hours are not set) is drawn in red
// and the legend counts it; a row at the rate is not.
TEST_F(SalaryWindows, ARowUnderTheMinimumWageIsMarked)
{
    // 320 a day over 8 hours is exactly 40.00 an hour, the boundary case that stays unmarked.
    const auto wong = texts.add({.hkid = "C111111(1)", .name = "王五", .category = 1, .salary = 320});
    work(wong, 2024, 3, 4, 1);
    work(lee, 2024, 3, 4, 1);
    db.commit();
    TWorkerSalaryForm& f = open();
    EXPECT_TRUE(f.minimumWageLegend->text().isEmpty());
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    // The window keeps the rows behind the grid in calculation(); the test checks belowMinimumWage
    // there as well as the row colour.
    ASSERT_TRUE(f.calculation());
    // 陳大文 earns 187.50 ÷ 3.75 ÷ 8 = 6.25 an hour and 李小明 60 ÷ 8 = 7.50, both below 40.00, so the
    // legend counts 2 rows.
    const struct {
        const char* name;
        bool below;
    } cases[] = {{"陳大文", true}, {"李小明", true}, {"王五", false}};  // 187.50 for 3.75 days, 60.00, 320.00 a day
    auto* m = f.grid->model();
    for (const auto& c : cases) {
        const int r = rowOfName(QString::fromUtf8(c.name));
        ASSERT_GT(r, 0) << c.name;
        const auto it = std::find_if(f.calculation()->rows.begin(), f.calculation()->rows.end(),
                                     [&](const auto& row) { return row.cells.value(colName) == c.name; });
        ASSERT_NE(it, f.calculation()->rows.end());
        EXPECT_EQ(it->belowMinimumWage, c.below) << c.name;
        // The model leaves out the title row.
        const QVariant color = m->data(m->index(r - 1, colName), Qt::ForegroundRole);
        EXPECT_EQ(color.isValid() && color.value<QColor>() == QColor(190, 0, 0), c.below) << c.name;
    }
    EXPECT_EQ(f.minimumWageLegend->text(),
              QStringLiteral("紅色: 2行的每小時工資 (總糧金 ÷ 日數 ÷ 每日8小時) 低於該期最低工資 (每小時 40.00)."));
    f.month->setCurrentIndex(3);  // the calculation thrown away: no legend
    EXPECT_TRUE(f.minimumWageLegend->text().isEmpty());
}

// Each amount goes through YesActionExecute, which returns true only when no message is shown.
// Zero, negative and non-numeric amounts are refused, and so is a dialog with no company, whatever
// its amount.
TEST_F(SalaryWindows, PayRecordDialogChecks)
{
    struct Case {
        const char* amount;
        bool withCompany;
        const char* message;  // empty: accepted
    } cases[] = {
        {"0.01", true, ""},
        {"203.12", true, ""},
        {"0", true, "金額錯誤."},
        {"-5.00", true, "金額錯誤."},
        {"abc", true, "金額錯誤."},
        {"203.12", false, "沒有選擇公司."},
    };
    for (const Case& c : cases) {
        seam.clear();
        // A fresh dialog per case, so the company added for one case is absent in the next.
        TWorkSalaryForm dialog(nullptr, db, owner);
        if (c.withCompany) {
            dialog.company->addItem("大明工程有限公司");
            dialog.company->setCurrentIndex(0);
        }
        dialog.amount->setText(QString::fromUtf8(c.amount));
        // An empty message string marks an accepted case.
        EXPECT_EQ(dialog.YesActionExecute(), *c.message == 0) << c.amount;
        EXPECT_EQ(seam.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.amount;
    }
    // Printing draws the dialog as it stands and writes nothing.
    TWorkSalaryForm dialog(nullptr, db, owner);
    dialog.hkid->setText("A123456(7)");
    dialog.amount->setText("203.12");
    QStringList printed;
    // The hook receives the preview instead of it being shown; it is cleared right after so later
    // dialogs are unaffected.
    TWorkSalaryForm::printJob = [&](TPrintPreviewForm& p) { printed = pageTexts(p); };
    dialog.printButtonClick();
    TWorkSalaryForm::printJob = nullptr;
    EXPECT_TRUE(printed.contains(owner));
    EXPECT_TRUE(printed.contains("上班出糧"));
    EXPECT_TRUE(printed.contains("A123456(7)"));
    EXPECT_TRUE(printed.contains("203.12"));
    // Printing stored no pay record.
    EXPECT_EQ(countRecords<WorkSalary>(db), 0);
}

// Row -1 (nothing chosen) and row 2 (the totals row) are both refused. Each gives 請先選擇員工. once for
// 出糧 and once for the single-detail print, while 詳細 stays silent, so each pass yields two
// messages.
TEST_F(SalaryWindows, RowButtonsNeedAWorkerRow)
{
    NoModalWindows strict;
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    for (int r : {-1, 2}) {  // none, the totals row
        seam.clear();
        f.grid->setCurrentRow(r);
        QTest::mouseClick(f.singleSalaryButton, Qt::LeftButton);
        QTest::mouseClick(f.printSingleDetailButton, Qt::LeftButton);
        QTest::mouseClick(f.detailButton, Qt::LeftButton);  // does nothing
        EXPECT_EQ(seam.messages(), (QStringList{"請先選擇員工.", "請先選擇員工."})) << r;
    }
    EXPECT_EQ(countRecords<WorkSalary>(db), 0);
}

// 李小明 has only a sick day (period 0) and an advance, so his row shows 0 days. 出糧 is refused with a
// message before any dialog opens.
TEST_F(SalaryWindows, ARowOfSickDaysIsRefusedBeforeTheDialog)
{
    NoModalWindows strict;
    work(lee, 2024, 3, 8, 0);
    advance(lee, dbDateTime(2024, 3, 8), 100);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    f.grid->setCurrentRow(rowOfName("李小明"));
    QTest::mouseClick(f.singleSalaryButton, Qt::LeftButton);
    EXPECT_EQ(seam.messages(), QStringList{"日數為 0, 不能出糧."});
    EXPECT_EQ(countRecords<WorkSalary>(db), 0);
}

TEST_F(SalaryWindows, NameSearchSiteFilterAndDivisor)
{
    // 李小明 works one day at siteB, so the grid holds the title, two workers and the totals.
    work(lee, 2024, 3, 4, 1, siteB);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    ASSERT_EQ(f.grid->rowCount(), 4);
    f.nameSearch->setFocus();
    f.nameSearch->setText("小明");
    // Return in the name search selects the row matching part of a name and leaves the window
    // open.
    pressKey(&f, Qt::Key_Return);
    EXPECT_EQ(f.grid->currentRow(), rowOfName("李小明"));
    EXPECT_TRUE(f.isVisible());

    // The replaced picker returns siteB without a dialog. Choosing a site recalculates at once,
    // leaving only the siteB worker.
    TWorkerSalaryForm::pickSite = [this](QWidget*, queltDatabase&, const QString&) { return siteB; };
    QTest::mouseClick(f.searchButton, Qt::LeftButton);
    EXPECT_EQ(f.place->text(), "沙田第一城");
    ASSERT_EQ(f.grid->rowCount(), 3);
    EXPECT_EQ(f.grid->cell(colName, 1), "李小明");
    // A null pick means every site, shown as 所有, and brings back both workers.
    TWorkerSalaryForm::pickSite = [](QWidget*, queltDatabase&, const QString&) { return dbReference<Place>(); };
    QTest::mouseClick(f.searchButton, Qt::LeftButton);
    EXPECT_EQ(f.place->text(), "所有");
    EXPECT_EQ(f.grid->rowCount(), 4);

    // February 2024 (29 days) gives 24, April (30 days) 26 and January (31 days) 27.
    struct {
        int month;
        const char* divisor;
    } months[] = {{2, "24"}, {4, "26"}, {1, "27"}};
    for (const auto& m : months) {
        f.month->setCurrentIndex(m.month - 1);
        EXPECT_EQ(f.day->text(), m.divisor) << m.month;
    }
    // A new month does not recalculate: it empties the grid until "計算".
    EXPECT_EQ(f.grid->rowCount(), 1);
    EXPECT_TRUE(rowButtonsDisabled());
    // A divisor of 0 is refused by 計算 with a message.
    f.day->setText("0");
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    EXPECT_EQ(seam.messages().last(), "日數錯誤.");
}

// The grid sorts on a title click; the row chosen is still the row paid.
TEST_F(SalaryWindows, ASortedGridOffersTheRowChosen)
{
    // A second worker row is needed for a descending hkid sort to change which row comes first.
    work(lee, 2024, 3, 4, 1);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    ASSERT_EQ(f.grid->rowCount(), 4);
    const QString first = f.grid->cell(colHkid, 1);
    f.grid->sortRows(colHkid, false);
    ASSERT_NE(f.grid->cell(colHkid, 1), first);
    // For each displayed row, the dialog must carry that row's hkid and net, so the choice follows
    // the sorted display. Escape cancels, and nothing is paid.
    for (int r : {1, 2}) {
        f.grid->setCurrentRow(r);
        const QStringList shown = row(r);
        whenModal([&](QDialog* d) {
            auto* dialog = qobject_cast<TWorkSalaryForm*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->hkid->text(), shown[colHkid]);
            EXPECT_EQ(dialog->amount->text(), shown[colNet]);
            pressKey(dialog, Qt::Key_Escape);
        });
        QTest::mouseClick(f.singleSalaryButton, Qt::LeftButton);
    }
    EXPECT_EQ(countRecords<WorkSalary>(db), 0);
}

// A blacklisted worker with attendance gets a message naming the ID and no row; the grid keeps the
// title, 陳大文 and the totals.
TEST_F(SalaryWindows, BlacklistedWorkerIsToldAndLeftOut)
{
    const auto bad = texts.add({.hkid = "E333333(3)", .name = "黑名單", .category = 1, .bad = true});
    work(bad, 2024, 3, 4, 1);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    EXPECT_EQ(seam.messages(), QStringList{"黑名單身份證 'E333333(3)' 不能出糧."});
    EXPECT_EQ(f.grid->rowCount(), 3);
}

// The detail lists five days, the sick day shown as 病假. The 0.75 day and the charge are removed
// and the advance is kept, giving 3.00 days, a 150.00 wage, a 7.50 contribution and a net of
// 150.00 + 30.00 − 7.50 = 172.50.
TEST_F(SalaryWindows, DetailRemovalsAreKeptAndRecalculated)
{
    work(chan, 2024, 3, 9, 0);  // sick
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    f.grid->setCurrentRow(1);
    whenModal([this](QDialog* d) {
        auto* detail = qobject_cast<TWorkDetailForm*>(d);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->windowTitle(), "詳細工作報告");
        EXPECT_EQ(detail->hkid->text(), "A123456(7)");
        EXPECT_EQ(detail->workingDay->text(), "上班日數: 3.75   總糧金: 187.50   強積金: 9.38");
        EXPECT_EQ(detail->totalAmount->text(), "應支付金額: 203.12");
        EXPECT_EQ(detail->prePayment->text(), "預先支付金額: 30.00");
        EXPECT_EQ(detail->punishment->text(), "雜項費用: 5.00");
        // Title plus five attendance days; the detail lists the sick day even though it adds no
        // days.
        ASSERT_EQ(detail->workGrid->rowCount(), 6);
        const QStringList days{"4", "5", "6", "7", "9"};
        const QStringList amounts{"1", "1", "1", "0.750", "病假"};
        for (int r = 1; r <= 5; ++r) {
            EXPECT_EQ(detail->workGrid->cell(1, r), days[r - 1]);
            EXPECT_EQ(detail->workGrid->cell(2, r), "荃灣廣場");
            EXPECT_EQ(detail->workGrid->cell(3, r), amounts[r - 1]);
        }
        ASSERT_EQ(detail->payGrid->rowCount(), 2);
        EXPECT_EQ(detail->payGrid->cell(3, 1), "30.00");
        ASSERT_EQ(detail->punishGrid->rowCount(), 2);
        EXPECT_EQ(detail->punishGrid->cell(1, 1), "遲到");
        EXPECT_EQ(detail->punishGrid->cell(2, 1), "5");

        // Each answerYesNo queues the reply to the next confirmation, so it is set before the
        // click that asks.
        seam.answerYesNo(true);
        detail->workGrid->setCurrentRow(4);  // the overtime on the 7th
        QTest::mouseClick(detail->removeWork, Qt::LeftButton);
        seam.answerYesNo(false);  // no: the advance stays
        detail->payGrid->setCurrentRow(1);
        QTest::mouseClick(detail->removePay, Qt::LeftButton);
        seam.answerYesNo(true);
        detail->punishGrid->setCurrentRow(1);
        QTest::mouseClick(detail->removePunish, Qt::LeftButton);
        // One day and the charge are gone, while the declined advance still fills the pay grid;
        // the detail records that something changed.
        EXPECT_EQ(detail->workGrid->rowCount(), 5);
        EXPECT_EQ(detail->workGrid->cell(1, 4), "9");
        EXPECT_EQ(detail->payGrid->rowCount(), 2);
        EXPECT_EQ(detail->punishGrid->rowCount(), 1);
        EXPECT_TRUE(detail->changed);
        pressKey(detail, Qt::Key_Escape);
    });
    QTest::mouseClick(f.detailButton, Qt::LeftButton);
    EXPECT_EQ(seam.questions(), (QStringList{"刪除7號的工作記錄嗎?", "刪除荃灣廣場號的預先支付記錄嗎?",
                                             "刪除雜項費用 '遲到' 嗎?"}));
    // Recalculated without the removed records.
    EXPECT_EQ(row(1).mid(colDays), (QStringList{"3.00", "50.00", "150.00", "30.00", "0", "7.50", "172.50"}));
    // A rollback elsewhere cannot bring them back.
    db.rollback();
    // Five days less the one removed, no charge, and the advance kept.
    EXPECT_EQ(countRecords<Work>(db), 4);
    EXPECT_EQ(countRecords<Punish>(db), 0);
    EXPECT_EQ(countRecords<PrePayment>(db), 1);
}

TEST_F(SalaryWindows, PrintsTheListAndTheDetails)
{
    // The list preview uses margins of 11, 11, 11 and 5, and carries the list's title, the owner,
    // the worker rows and the totals.
    NoModalWindows strict;
    work(lee, 2024, 3, 4, 1);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    QStringList list;
    TWorkerSalaryForm::printJob = [&](TPrintPreviewForm& p) {
        list = pageTexts(p);
        EXPECT_EQ(p.document().margins(), QMarginsF(11, 11, 11, 5));
    };
    QTest::mouseClick(f.printButton, Qt::LeftButton);
    EXPECT_TRUE(list.contains("2024年3月 上期 工人出糧報表"));
    EXPECT_TRUE(list.contains(owner));
    EXPECT_TRUE(list.contains("陳大文"));
    EXPECT_TRUE(list.contains("203.12"));  // every row nets from the contribution as deducted
    EXPECT_TRUE(list.contains("總數: "));

    // Every detail is a page of one preview.
    std::vector<QStringList> pages;
    int previews = 0;
    TWorkDetailForm::printJob = [&](TPrintPreviewForm& p) {
        ++previews;
        for (int page = 0; page < p.document().pageCount(); ++page) {
            QStringList texts;
            for (const PrintItem& item : p.document().page(page).items)
                if (!item.text.isEmpty())
                    texts << item.text;
            pages.push_back(texts);
        }
    };
    QTest::mouseClick(f.printDetailButton, Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(pages.size(), 2u);
    for (const QStringList& page : pages)
        EXPECT_TRUE(page.contains("2024年3月 上期 工人出糧報表"));
    EXPECT_TRUE(pages[0].contains("身份證號碼: A123456(7)   姓名: 陳大文"));
    EXPECT_TRUE(pages[0].contains("應支付金額: 203.12"));
    EXPECT_FALSE(pages[0].contains("遲到"));  // the charge grid is not printed
    EXPECT_TRUE(pages[1].contains("身份證號碼: B765432(1)   姓名: 李小明"));
    pages.clear();
    // Row 2 is 李小明, the second worker row.
    f.grid->setCurrentRow(2);
    QTest::mouseClick(f.printSingleDetailButton, Qt::LeftButton);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains("身份證號碼: B765432(1)   姓名: 李小明"));

    // The whole month says so on the list and on the detail pages.
    f.allPart->setChecked(true);
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    QTest::mouseClick(f.printButton, Qt::LeftButton);
    EXPECT_TRUE(list.contains("2024年3月 全期 工人出糧報表"));
    pages.clear();
    f.grid->setCurrentRow(1);
    QTest::mouseClick(f.printSingleDetailButton, Qt::LeftButton);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains("2024年3月 全期 工人出糧報表"));
}

// Every 列印 of the window shows the print preview (no hook set): the list,
// every detail (one preview, a page each) and a single detail.
TEST_F(SalaryWindows, EveryPrintOpensThePreview)
{
    // No print hook is set, so each print opens a modal TPrintPreviewForm. The handler checks its
    // page count and a text, then rejects it so the click returns.
    work(lee, 2024, 3, 4, 1);
    db.commit();
    TWorkerSalaryForm& f = open();
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    f.grid->setCurrentRow(1);
    const struct {
        const char* what;
        QPushButton* button;
        int pages;
        const char* text;
    } cases[] = {
        {"list", f.printButton, 1, "2024年3月 上期 工人出糧報表"},
        {"every detail", f.printDetailButton, 2, "身份證號碼: B765432(1)   姓名: 李小明"},
        {"one detail", f.printSingleDetailButton, 1, "身份證號碼: A123456(7)   姓名: 陳大文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int shown = 0;
        whenModal([&](QDialog* d) {
            auto* preview = qobject_cast<TPrintPreviewForm*>(d);
            ASSERT_NE(preview, nullptr) << d->windowTitle().toStdString();
            ++shown;
            EXPECT_EQ(preview->document().pageCount(), c.pages);
            EXPECT_TRUE(pageTexts(*preview).contains(QString::fromUtf8(c.text)));
            preview->reject();
        });
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(shown, 1);
    }
}

// A choice changed after "計算": the rows of the old choice are no longer
// offered, and what "計算" then shows is exactly what is paid, its days
// closed at shares that add up to the wage paid.
struct ChoiceChange {
    const char* what;
    // Applied after 計算 with 陳大文's row chosen; siteB is passed in because the lambdas capture
    // nothing from the fixture.
    std::function<void(TWorkerSalaryForm&, dbReference<Place> siteB)> change;
    bool recalculates;          // the change calculates at once (the site)
    const char* payee;          // the name of the row paid
    int year, month;            // the salary month paid
    std::vector<QDate> paidDays;  // the payee's attendance closed by it
};

// Adds attendance outside the default choice: 陳大文 on 18 and 19 March (second half), 8 March at
// siteB, March 2025 and April 2024. It also adds an apprentice of category 2 on 13000, working 4
// to 6 March.
class SalaryChoiceChange : public SalaryWindows, public ::testing::WithParamInterface<ChoiceChange> {
protected:
    void SetUp() override
    {
        SalaryWindows::SetUp();
        apprentice = texts.add({.hkid = "C222222(2)", .name = "張學徒", .category = 2, .salary = 13000});
        for (int d : {18, 19})
            work(chan, 2024, 3, d, 1);
        work(chan, 2024, 3, 8, 1, siteB);
        for (int d : {4, 5})
            work(chan, 2025, 3, d, 1);
        work(chan, 2024, 4, 4, 1);
        for (int d : {4, 5, 6})
            work(apprentice, 2024, 3, d, 1);
        db.commit();
    }
    dbReference<Worker> apprentice;
};

TEST_P(SalaryChoiceChange, PaysOnlyTheCalculationShown)
{
    const ChoiceChange& c = GetParam();
    TWorkerSalaryForm& f = open(PayPart::wholeMonth);
    QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    ASSERT_EQ(f.grid->rowCount(), 4);  // 陳大文, 張學徒, totals
    f.grid->setCurrentRow(rowOfName("陳大文"));

    c.change(f, siteB);
    // Every change except the site empties the grid and drops the calculation. 出糧 and the detail
    // buttons, even called directly, then refuse with 請先選擇員工. and nothing is paid, after which 計算
    // reruns under the new choice.
    if (!c.recalculates) {
        EXPECT_EQ(f.grid->rowCount(), 1);
        EXPECT_TRUE(rowButtonsDisabled());
        EXPECT_FALSE(f.calculation().has_value());
        // Even reached some other way, the stale row is not paid.
        f.singleSalaryButtonClick();
        f.printSingleDetailButtonClick();
        f.detailButtonClick();
        EXPECT_EQ(seam.messages(), (QStringList{"請先選擇員工.", "請先選擇員工."}));
        EXPECT_EQ(countRecords<WorkSalary>(db), 0);
        QTest::mouseClick(f.calculateButton, Qt::LeftButton);
    }
    ASSERT_TRUE(rowButtonsEnabled());
    const int r = rowOfName(QString::fromUtf8(c.payee));
    ASSERT_GT(r, 0);
    const QStringList shown = row(r);
    f.grid->setCurrentRow(r);
    seam.clear();
    whenModal([&](QDialog* d) {
        auto* dialog = qobject_cast<TWorkSalaryForm*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->year->text(), QString::number(c.year));
        EXPECT_EQ(dialog->month->text(), QString::number(c.month));
        EXPECT_EQ(dialog->amount->text(), shown[colNet]);
        EXPECT_EQ(dialog->mpf->text(), shown[colMpf]);
        pressKey(dialog, Qt::Key_F4);
    });
    QTest::mouseClick(f.singleSalaryButton, Qt::LeftButton);
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().first(), "出糧已完成.");

    // The rollback shows that the payment committed its own records.
    db.rollback();
    queltCursor<WorkSalary> pays(&db);
    ASSERT_EQ(pays.select(), 1);
    EXPECT_FLOAT_EQ(pays->amount, parseNumber(shown[colNet]).value());
    EXPECT_FLOAT_EQ(pays->mpf, parseNumber(shown[colMpf]).value());
    // The salary date of the pay record is the 1st of the month paid.
    EXPECT_EQ(pays->salaryDate.stamp, dbDateTime(c.year, c.month, 1).stamp);
    std::vector<QDate> closed;
    double shares = 0;
    queltCursor<Work> days(&db);
    ASSERT_GT(days.select(), 0);
    // Only days given a nonzero share count as closed by this payment; the other days keep the
    // amount of 0 they were written with.
    do {
        if (days->amount == 0)
            continue;
        closed.emplace_back(days->transDate.year(), days->transDate.month(), days->transDate.day());
        shares += days->amount;
    } while (days.next());
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, c.paidDays);
    // The shares add up to the wage shown, within half a cent of rounding.
    EXPECT_NEAR(shares, parseNumber(shown[colWage]).value(), 0.005);
    db.commit();
}

// One instance per choice, named by `what`. Each gives the payee and the days its new calculation
// closes; the half case, for example, closes 陳大文's 18th and 19th of March 2024.
INSTANTIATE_TEST_SUITE_P(
    EachChoice, SalaryChoiceChange,
    ::testing::Values(
        ChoiceChange{"year", [](TWorkerSalaryForm& f, auto) { f.year->setText("2025"); }, false, "陳大文", 2025, 3,
                     {QDate(2025, 3, 4), QDate(2025, 3, 5)}},
        ChoiceChange{"month",
                     [](TWorkerSalaryForm& f, auto) {
                         f.month->setCurrentIndex(3);
                         EXPECT_EQ(f.day->text(), "26");
                     },
                     false, "陳大文", 2024, 4, {QDate(2024, 4, 4)}},
        ChoiceChange{"half", [](TWorkerSalaryForm& f, auto) { f.secondPart->setChecked(true); }, false, "陳大文",
                     2024, 3, {QDate(2024, 3, 18), QDate(2024, 3, 19)}},
        ChoiceChange{"site",
                     [](TWorkerSalaryForm& f, dbReference<Place> siteB) {
                         // Choosing the site recalculates at once, so the payment closes only the
                         // 8th, the day worked at siteB.
                         TWorkerSalaryForm::pickSite = [siteB](QWidget*, queltDatabase&, const QString&) {
                             return siteB;
                         };
                         QTest::mouseClick(f.searchButton, Qt::LeftButton);
                     },
                     true, "陳大文", 2024, 3, {QDate(2024, 3, 8)}},
        ChoiceChange{"divisor", [](TWorkerSalaryForm& f, auto) { f.day->setText("20"); }, false, "張學徒", 2024, 3,
                     {QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6)}}),
    [](const ::testing::TestParamInfo<ChoiceChange>& info) { return std::string(info.param.what); });

// The window opens on the half a clerk pays: after the 15th this month's
// first half, until then last month's second half (December's in January),
// with the day divisor of that month: 24, 26 or 27 by its length.
TEST_F(SalaryWindows, OpensOnTheHalfDueWithItsDivisor)
{
    // Up to the 15th the window opens on the previous month's second half, from the 16th on the
    // current month's first half. 10 January 2026 therefore opens December 2025's second half with
    // 27, and 1 March 2024 opens the 29-day February with 24.
    const struct {
        QDate today;
        int year, month;
        bool firstHalf;
        const char* divisor;
    } cases[] = {
        {QDate(2026, 1, 10), 2025, 12, false, "27"}, {QDate(2026, 1, 16), 2026, 1, true, "27"},
        {QDate(2026, 2, 15), 2026, 1, false, "27"},  {QDate(2026, 3, 10), 2026, 2, false, "24"},
        {QDate(2026, 3, 20), 2026, 3, true, "27"},   {QDate(2026, 5, 1), 2026, 4, false, "26"},
        {QDate(2026, 6, 30), 2026, 6, true, "26"},   {QDate(2026, 12, 31), 2026, 12, true, "27"},
        {QDate(2024, 3, 1), 2024, 2, false, "24"},  // a leap February
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Set before each construction, because the checks read the form right after it is built.
        TWorkerSalaryForm::today = [&c] { return c.today; };
        TWorkerSalaryForm f(nullptr, db, owner);
        EXPECT_EQ(f.year->text(), QString::number(c.year));
        EXPECT_EQ(f.month->currentIndex() + 1, c.month);
        EXPECT_EQ(f.firstPart->isChecked(), c.firstHalf);
        EXPECT_EQ(f.secondPart->isChecked(), !c.firstHalf);
        EXPECT_EQ(f.day->text(), c.divisor);
    }
}

}  // namespace
