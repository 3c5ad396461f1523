// The work sheet driven headless as a clerk drives it: days clicked with
// the mouse or marked from the keyboard, the calendar's layout, values and
// colours, the second-site question, leave down to nothing, the overtime
// calculator, advances and charges with their labels, and what the opener
// keeps: all on OK, nothing on cancel, and what was entered before a site
// was picked through the search.
#include "AttendanceTestSupport.h"

#include "sheetStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "TDatePicker.h"
#include "TOTForm.h"
#include "TPlaceSearchForm.h"
#include "TPrePaymentForm.h"
#include "TStringGrid.h"
#include "TWorkForm.h"
#include "TWorkerSearchForm.h"

namespace {

const QString owner = QStringLiteral("東方建築工程有限公司");

class WorkSheet : public AttendanceDatabase {
protected:
    const char* fileName() const override { return "work-sheet.mem"; }
    void TearDown() override
    {
        form.reset();
        TWorkForm::forgetShown();
        TWorkerSearchForm::workSheetFactory = nullptr;
        AttendanceDatabase::TearDown();
    }
    // The sheet over the sites, shown (not modal), at `year`/`month`.
    TWorkForm& open(int year, int month, bool withWorker = true)
    {
        form = std::make_unique<TWorkForm>(nullptr, db, owner);
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        form->setPlaces(refs, names);
        showMonth(*form, year, month);
        if (withWorker)
            form->setWorker(worker);
        form->show();
        return *form;
    }
    static void showMonth(TWorkForm& f, int year, int month)
    {
        f.year->setText(QString::number(year));
        if (f.month->currentIndex() == month - 1)
            f.monthChange();
        else
            f.month->setCurrentIndex(month - 1);
    }
    static QModelIndex indexOfDay(TWorkForm& f, int day)
    {
        for (int row = 1; row <= 6; ++row)
            for (int col = 0; col < 7; ++col)
                if (f.monthGrid->cell(col, row) == QString::number(day))
                    return f.monthGrid->model()->index(row - 1, col);
        ADD_FAILURE() << "no day " << day;
        return {};
    }
    static QString value(TWorkForm& f, int day)
    {
        const QModelIndex i = indexOfDay(f, day);
        return f.monthGrid->cell(i.column() + 7, i.row() + 1);
    }
    static void clickCell(TWorkForm& f, const QModelIndex& i)
    {
        QTest::mouseClick(f.monthGrid->viewport(), Qt::LeftButton, {}, f.monthGrid->visualRect(i).center());
    }
    static void clickDay(TWorkForm& f, int day) { clickCell(f, indexOfDay(f, day)); }
    int recordsOn(const QDate& day) { return int(dayRecords(db, worker, day).size()); }

    std::unique_ptr<TWorkForm> form;
};

TEST_F(WorkSheet, WithoutAWorkerEveryClickAsksForOne)
{
    NoModalWindows none;
    TWorkForm& f = open(2024, 2, false);
    clickDay(f, 5);
    f.addPrePayment->click();
    f.addPunishment->click();
    EXPECT_EQ(seam.messages(), QStringList(3, QStringLiteral("請先選擇工人.")));
    EXPECT_EQ(f.focusWidget(), f.searchWorker);
    EXPECT_EQ(countRecords<Work>(db), 0);
    EXPECT_EQ(f.firstWorkingDay->text(), QString());
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: "));
}

TEST_F(WorkSheet, CalendarLayout)
{
    NoModalWindows none;
    TWorkForm& f = open(2004, 2);  // a leap February starting on a Sunday
    const QStringList titles = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(f.monthGrid->cell(c, 0), titles[c]);
    EXPECT_EQ(f.monthGrid->cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(f.monthGrid->cell(0, 5), QStringLiteral("29"));
    EXPECT_EQ(f.monthGrid->cell(1, 5), QString());
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(f.monthGrid->cell(c, 6), QString()) << c;
    // An empty cell does nothing, even with a worker.
    clickCell(f, f.monthGrid->model()->index(5, 3));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(countRecords<Work>(db), 0);

    showMonth(f, 2026, 8);  // 31 days from a Saturday
    EXPECT_EQ(f.monthGrid->cell(6, 1), QStringLiteral("1"));
    EXPECT_EQ(f.monthGrid->cell(0, 1), QString());
    EXPECT_EQ(f.monthGrid->cell(0, 6), QStringLiteral("30"));
    EXPECT_EQ(f.monthGrid->cell(1, 6), QStringLiteral("31"));

    // The year box alone changes nothing until the month changes.
    f.year->setText(QStringLiteral("2004"));
    EXPECT_EQ(f.monthGrid->cell(6, 1), QStringLiteral("1"));
    f.month->setCurrentIndex(1);
    EXPECT_EQ(f.monthGrid->cell(0, 1), QStringLiteral("1"));

    // A click takes the year as typed, and the calendar then shows that year.
    f.year->setText(QStringLiteral("2025"));
    clickDay(f, 3);
    EXPECT_EQ(recordsOn(QDate(2025, 2, 3)), 1);
    EXPECT_EQ(f.monthGrid->cell(6, 1), QStringLiteral("1"));  // 1 Feb 2025 was a Saturday
    EXPECT_EQ(value(f, 3), QStringLiteral("1"));

    // 29 February of 2024 clicked with 2023 typed: 2023's February, nothing written.
    showMonth(f, 2024, 2);
    f.year->setText(QStringLiteral("2023"));
    clickDay(f, 29);
    EXPECT_EQ(countRecords<Work>(db), 1);
    EXPECT_EQ(f.monthGrid->cell(3, 1), QStringLiteral("1"));  // 1 Feb 2023 was a Wednesday
    EXPECT_EQ(f.monthGrid->cell(2, 5), QStringLiteral("28"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// One click of the clerk and what the sheet shows and keeps after it.
struct Click {
    int day;
    const char* button;  // the radio button's object name
    int site;            // placeList item
    int answer;          // -1: no question expected; else the answer
    const char* message;
    const char* value;  // the day's hidden value
    int fill;           // the day's fill (RGB), -1 for none
    float holiday;
    int records;
};

TEST_F(WorkSheet, ClicksRecordsBalancesAndMessages)
{
    TWorkForm& f = open(2024, 2);
    f.otDay->setText(QStringLiteral("0.375"));
    static const char leaveText[] = "這日期有假期記錄, 不能加入 (可以先選 [休息] 取消記錄).";
    const Click clicks[] = {
        {1, "oneDay", 0, -1, "", "1", 0x00FF00, 0.5f, 1},
        // A second site on a worked day asks, naming the first; no keeps it.
        {1, "oneDay", 1, 0, "", "1", 0x00FF00, 0.5f, 1},
        {1, "oneDay", 1, 1, "", "2", 0x00FFFF, 0.5f, 2},
        // Overtime 2 h x 1.5 on a worked day.
        {15, "oneDay", 0, -1, "", "1", 0x00FF00, 0.5f, 1},
        {15, "ot", 0, 1, "", "1.375", 0x00FFFF, 0.5f, 2},
        {16, "halfDay", 0, -1, "", "0.500", 0xFFFF00, 0.5f, 1},
        // Half a day of leave down to 0, then refused.
        {5, "halfDayRest", 0, -1, "", "-0.500", 0xFF80FF, 0, 1},
        {6, "halfDayRest", 0, -1, "這工人沒有假期了.", "", -1, 0, 0},
        {6, "oneDayRest", 0, -1, "這工人沒有假期了.", "", -1, 0, 0},
        // Leave blocks every entry but rest.
        {5, "oneDay", 0, -1, leaveText, "-0.500", 0xFF80FF, 0, 1},
        {5, "ot", 0, -1, leaveText, "-0.500", 0xFF80FF, 0, 1},
        {5, "rest", 0, -1, "", "", -1, 0.5f, 0},
        {5, "oneDayRest", 0, -1, "這工人沒有假期了.", "", -1, 0.5f, 0},
        // Injury leave: black; rest on it gives nothing back.
        {7, "oneDayHurt", 0, -1, "", "-0.800", 0x000000, 0.5f, 1},
        {7, "rest", 0, -1, "", "", -1, 0.5f, 0},
        {8, "oneDayIll", 0, -1, "", "0", 0x808080, 0.5f, 1},
        {9, "rest", 0, -1, "", "", -1, 0.5f, 0},
        {29, "oneDay", 1, -1, "", "1", 0x00FF00, 0.5f, 1},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " " << c.button);
        seam.clear();
        f.findChild<QRadioButton*>(QString::fromLatin1(c.button))->setChecked(true);
        f.placeList->setCurrentIndex(c.site);
        if (c.answer >= 0)
            seam.answerYesNo(c.answer == 1);
        clickDay(f, c.day);
        if (c.answer >= 0)
            EXPECT_EQ(seam.questions(), QStringList{QStringLiteral("工人'陳大文'已在荃灣廣場工作過. 繼續加入嗎")});
        else
            EXPECT_TRUE(seam.questions().isEmpty());
        EXPECT_EQ(seam.messages(), c.message[0] ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(value(f, c.day), QString::fromUtf8(c.value));
        const DayColours colours = dayColours(value(f, c.day));
        EXPECT_EQ(colours.filled ? int(colours.fill.rgb() & 0xFFFFFF) : -1, c.fill);
        EXPECT_FLOAT_EQ(holiday(), c.holiday);
        EXPECT_EQ(recordsOn(QDate(2024, 2, c.day)), c.records);
    }
    EXPECT_EQ(f.firstWorkingDay->text(), QStringLiteral("15日前上班日數: 3.375"));
    EXPECT_EQ(f.secondWorkingDay->text(), QStringLiteral("16日後上班日數: 1.500"));
    EXPECT_EQ(f.totalWorkingDay->text(), QStringLiteral("本月上班總日數: 4.875"));

    // The hovered day tells its value.
    QTest::mouseMove(f.monthGrid->viewport(), f.monthGrid->visualRect(indexOfDay(f, 15)).center());
    EXPECT_EQ(f.workingDay->text(), QStringLiteral("15 上班日數: 1.375"));

    // A paid day can no longer be changed, not even cleared.
    {
        queltCursor<Work> work(&db, dbCursorForUpdate);
        dbQuery q;
        const dbDateTime day(2024, 2, 16);
        q = "";
        q, dbDateTime::equalTo("transDate", day);
        ASSERT_EQ(work.select(q), 1);
        work->amount = 400;
        work.update();
    }
    seam.clear();
    f.rest->setChecked(true);
    clickDay(f, 16);
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("已出糧了, 不能更改.")});
    EXPECT_EQ(recordsOn(QDate(2024, 2, 16)), 1);
}

TEST_F(WorkSheet, RestOnLeaveAndWorkReturnsTheLeave)
{
    setHoliday(1);
    Work leave{dbDateTime(2024, 3, 4), -1, siteA, worker, 0};
    Work half{dbDateTime(2024, 3, 4), 0.5f, siteB, worker, 0};
    queltCursor<Work>(&db, dbCursorForUpdate).insert(leave);
    queltCursor<Work>(&db, dbCursorForUpdate).insert(half);
    setHoliday(0);
    TWorkForm& f = open(2024, 3);
    EXPECT_EQ(value(f, 4), QStringLiteral("-0.500"));
    f.rest->setChecked(true);
    clickDay(f, 4);
    EXPECT_FLOAT_EQ(holiday(), 1);
    EXPECT_EQ(recordsOn(QDate(2024, 3, 4)), 0);
    EXPECT_EQ(value(f, 4), QString());
}

TEST_F(WorkSheet, KeyboardMovesBetweenDaysAndMarksThem)
{
    NoModalWindows none;
    TWorkForm& f = open(2024, 2);
    f.activateWindow();
    ASSERT_TRUE(modal_driver::activate(&f));
    f.monthGrid->setFocus();
    EXPECT_EQ(f.monthGrid->currentIndex(), indexOfDay(f, 1));  // a past month starts on the 1st
    QTest::keyClick(f.monthGrid, Qt::Key_Right);
    QTest::keyClick(f.monthGrid, Qt::Key_1);  // 半天
    EXPECT_TRUE(f.halfDay->isChecked());
    QTest::keyClick(f.monthGrid, Qt::Key_Space);
    EXPECT_EQ(value(f, 2), QStringLiteral("0.500"));
    // Moving does not mark: only Space or Enter does.
    QTest::keyClick(f.monthGrid, Qt::Key_Down);
    QTest::keyClick(f.monthGrid, Qt::Key_2);  // 一天
    QTest::keyClick(f.monthGrid, Qt::Key_Return);
    EXPECT_EQ(value(f, 9), QStringLiteral("1"));
    EXPECT_EQ(countRecords<Work>(db), 2);
    QTest::keyClick(f.monthGrid, Qt::Key_0);  // 休息
    QTest::keyClick(f.monthGrid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(value(f, 9), QString());
    EXPECT_EQ(countRecords<Work>(db), 1);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(WorkSheet, EnterInAFieldMovesOnAndMarksNothing)
{
    NoModalWindows none;
    TWorkForm& f = open(2024, 2);
    ASSERT_TRUE(modal_driver::activate(&f));
    f.monthGrid->setCurrentIndex(indexOfDay(f, 1));
    for (QWidget* field : std::initializer_list<QWidget*>{f.year, f.month, f.otDay, f.placeList, f.oneDay}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus();
        pressKey(&f, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_NE(QApplication::focusWidget(), field);
    }
    EXPECT_EQ(countRecords<Work>(db), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(WorkSheet, OvertimeCalculator)
{
    TWorkForm& f = open(2024, 2);
    clickDay(f, 15);  // a whole day
    whenModal([this](QDialog* d) {
        auto* calc = qobject_cast<TOTForm*>(d);
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->windowTitle(), QStringLiteral("加班"));
        EXPECT_EQ(calc->rate->text(), QStringLiteral("1.5"));
        calc->hour->setText(QStringLiteral("兩"));
        QTest::keyClick(calc->hour, Qt::Key_Return);
        EXPECT_TRUE(calc->hour->hasFocus());
        calc->hour->setText(QStringLiteral("2"));
        QTest::keyClick(calc->hour, Qt::Key_Return);
        EXPECT_TRUE(calc->rate->hasFocus());
        calc->rate->setText(QStringLiteral("x"));
        QTest::keyClick(calc->rate, Qt::Key_Return);
        EXPECT_EQ(calc->result->text(), QStringLiteral("0"));
        calc->rate->setText(QStringLiteral("1.5"));
        QTest::keyClick(calc->rate, Qt::Key_Return);
        EXPECT_EQ(calc->result->text(), QStringLiteral("0.375"));
        EXPECT_TRUE(calc->YesButton->hasFocus());
        EXPECT_TRUE(calc->isVisible());  // Enter never closes it
        pressKey(calc, Qt::Key_F4);
    });
    f.calculateButton->click();
    EXPECT_EQ(seam.messages(), (QStringList{QStringLiteral("加班小時: '兩' 不是有效的數字."),
                                            QStringLiteral("日計比率: 'x' 不是有效的數字.")}));
    EXPECT_EQ(f.otDay->text(), QStringLiteral("0.375"));
    EXPECT_TRUE(f.ot->isChecked());
    // Recorded on the worked day: 1.375, aqua, counted in the first half.
    seam.clear();
    seam.answerYesNo(true);
    clickDay(f, 15);
    EXPECT_EQ(value(f, 15), QStringLiteral("1.375"));
    EXPECT_EQ(dayColours(value(f, 15)).fill, QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(f.firstWorkingDay->text(), QStringLiteral("15日前上班日數: 1.375"));

    whenModal([](QDialog* d) {
        auto* calc = qobject_cast<TOTForm*>(d);
        calc->hour->setText(QStringLiteral("8"));
        QTest::keyClick(calc->hour, Qt::Key_Return);
        calc->rate->setText(QStringLiteral("1"));
        QTest::keyClick(calc->rate, Qt::Key_Return);
        EXPECT_EQ(calc->result->text(), QStringLiteral("1"));
        pressKey(calc, Qt::Key_Escape);
    });
    f.oneDay->setChecked(true);
    f.calculateButton->click();
    // Cancelled: the box keeps its number, but overtime is what a click records.
    EXPECT_EQ(f.otDay->text(), QStringLiteral("0.375"));
    EXPECT_TRUE(f.ot->isChecked());

    // Overtime that is no number, or nothing, is refused before any record.
    seam.clear();
    for (const char* bad : {"abc", "0", "1e12"}) {
        f.otDay->setText(QString::fromUtf8(bad));
        clickDay(f, 3);
    }
    const QString range = QStringLiteral("加班日數必須大過 0, 最多 9.");
    EXPECT_EQ(seam.messages(), (QStringList{QStringLiteral("加班日數: 'abc' 不是有效的數字."), range, range}));
    EXPECT_EQ(countRecords<Work>(db), 2);
}

TEST_F(WorkSheet, AdvancesAndChargesWithTheirLabels)
{
    chargeType("安全鞋", 80);
    chargeType("安全帽", 45);
    TWorkForm& f = open(2024, 2);
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 0"));
    // An advance on the last day, after 00:00: next month's.
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->place->text(), QStringLiteral("荃灣廣場"));
        form->transDate->setValue(QDateTime(QDate(2024, 2, 29), QTime(9, 15)));
        form->amount->setText(QStringLiteral("800"));
        pressKey(form, Qt::Key_F4);
    });
    f.addPrePayment->click();
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        form->transDate->setValue(QDateTime(QDate(2024, 2, 10), QTime(9, 15)));
        form->amount->setText(QStringLiteral("300.5"));
        pressKey(form, Qt::Key_F4);
    });
    f.addPrePayment->click();
    whenModal([](QDialog* d) {
        auto* grid = d->findChild<TStringGrid*>(QStringLiteral("punishGrid"));
        grid->setCurrentRow(2);
        d->findChild<TDatePicker*>(QStringLiteral("transDate"))->setValue(QDateTime(QDate(2024, 2, 3), QTime(16, 0)));
        pressKey(d, Qt::Key_F4);
    });
    f.addPunishment->click();
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 300.50"));
    EXPECT_EQ(f.punishment->text(), QStringLiteral("雜項費用: 45.00"));
    showMonth(f, 2024, 3);
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 1100.50"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Regression: Esc or 取消 dropped the month's marks without a word.
TEST_F(WorkSheet, CancelAsksOnlyWhenSomethingWasWritten)
{
    const QString question = QStringLiteral("放棄未儲存的改動嗎?");
    {
        TWorkForm& f = open(2024, 2);
        ASSERT_TRUE(modal_driver::activate(&f));
        f.rest->setChecked(true);
        clickDay(f, 5);  // nothing to clear: nothing written
        pressKey(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(seam.questions().isEmpty());
    }
    TWorkForm& f = open(2024, 2);
    ASSERT_TRUE(modal_driver::activate(&f));
    clickDay(f, 5);
    auto* noButton = f.findChild<QPushButton*>(QStringLiteral("NoButton"));
    ASSERT_NE(noButton, nullptr);
    // Esc, 取消 and the close box, each answered no: the sheet stays.
    for (int i = 0; i < 3; ++i)
        seam.answerYesNo(false);
    pressKey(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    noButton->click();
    EXPECT_TRUE(f.isVisible());
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(seam.questions(), QStringList(3, question));
    EXPECT_EQ(countRecords<Work>(db), 1);
    seam.answerYesNo(true);
    pressKey(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(seam.questions().size(), 4);
}

// Regression: with the month list focused, "4" turned the month to April
// and the next click marked April.
TEST_F(WorkSheet, DigitsChooseTheKindOfDayWhereverTheFocusIs)
{
    NoModalWindows none;
    TWorkForm& f = open(2024, 2);
    ASSERT_TRUE(modal_driver::activate(&f));
    for (QWidget* w : std::initializer_list<QWidget*>{f.monthGrid, f.month, f.placeList, f.oneDay, f.searchWorker,
                                                      f.calculateButton, f.addPrePayment}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_4);
        EXPECT_TRUE(f.oneDayRest->isChecked());
        QTest::keyClick(w, Qt::Key_7, Qt::KeypadModifier);
        EXPECT_TRUE(f.ot->isChecked());
        QTest::keyClick(w, Qt::Key_1);
        EXPECT_TRUE(f.halfDay->isChecked());
        EXPECT_EQ(f.month->currentIndex(), 1);
        EXPECT_EQ(f.placeList->currentIndex(), 0);
    }
    // The click marks the month shown, with the kind chosen.
    clickDay(f, 10);
    ASSERT_EQ(recordsOn(QDate(2024, 2, 10)), 1);
    EXPECT_EQ(value(f, 10), QStringLiteral("0.500"));
    // The year and overtime boxes take digits as text.
    for (QLineEdit* e : {f.otDay, f.year}) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("2025"));
        EXPECT_EQ(e->text(), QStringLiteral("2025"));
        EXPECT_TRUE(f.halfDay->isChecked());
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

// 8 marks a statutory holiday, 9 a medical certificate on a sick day; rest
// clears the holiday.
TEST_F(WorkSheet, HolidayAndCertificateMarks)
{
    NoModalWindows none;
    TWorkForm& f = open(2026, 7);
    ASSERT_TRUE(modal_driver::activate(&f));
    f.monthGrid->setFocus();
    QTest::keyClick(f.monthGrid, Qt::Key_8);
    EXPECT_TRUE(f.statutoryHoliday->isChecked());
    clickDay(f, 1);
    EXPECT_EQ(value(f, 1), sheetText::holidayValue);
    EXPECT_EQ(recordsOn(QDate(2026, 7, 1)), 0) << "a mark, not a day code";
    QTest::keyClick(f.monthGrid, Qt::Key_6);
    clickDay(f, 6);
    QTest::keyClick(f.monthGrid, Qt::Key_9);
    EXPECT_TRUE(f.certificate->isChecked());
    clickDay(f, 6);
    EXPECT_EQ(value(f, 6), addToDayValue(QString(), 0) + sheetText::certificateMark);
    EXPECT_TRUE(seam.messages().isEmpty());
    clickDay(f, 2);  // not a sick day
    EXPECT_EQ(seam.messages().value(0), sheetText::noSickDay);
    QTest::keyClick(f.monthGrid, Qt::Key_0);
    clickDay(f, 1);
    EXPECT_EQ(value(f, 1), QString());
}

// Regression: an advance or charge added while an earlier month was shown
// was dated today, and the sheet's totals stayed 0.
TEST_F(WorkSheet, AdvancesAndChargesAreDatedInTheShownMonth)
{
    chargeType("安全鞋", 80);
    TWorkForm& f = open(2024, 2);
    QDateTime offered;
    whenModal([&offered](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        ASSERT_NE(form, nullptr);
        offered = form->transDate->value();
        form->amount->setText(QStringLiteral("100"));
        pressKey(form, Qt::Key_F4);
    });
    f.addPrePayment->click();
    EXPECT_EQ(offered, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 100.00"));
    whenModal([&offered](QDialog* d) {
        offered = d->findChild<TDatePicker*>(QStringLiteral("transDate"))->value();
        d->findChild<TStringGrid*>(QStringLiteral("punishGrid"))->setCurrentRow(1);
        pressKey(d, Qt::Key_F4);
    });
    f.addPunishment->click();
    EXPECT_EQ(offered, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(f.punishment->text(), QStringLiteral("雜項費用: 80.00"));
    EXPECT_TRUE(f.hasUnsavedChanges());

    // The current month: today.
    showMonth(f, QDate::currentDate().year(), QDate::currentDate().month());
    whenModal([&offered](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        offered = form->transDate->value();
        form->amount->setText(QStringLiteral("50"));
        pressKey(form, Qt::Key_F4);
    });
    f.addPrePayment->click();
    EXPECT_EQ(offered.date(), QDate::currentDate());
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 150.00"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(WorkSheet, TheDayLabelFollowsTheCurrentDayAndItsValue)
{
    NoModalWindows none;
    TWorkForm& f = open(2024, 2);
    ASSERT_TRUE(modal_driver::activate(&f));
    f.monthGrid->setFocus();
    QTest::keyClick(f.monthGrid, Qt::Key_Right);
    EXPECT_EQ(f.workingDay->text(), QStringLiteral("2 上班日數: "));
    QTest::keyClick(f.monthGrid, Qt::Key_Space);
    EXPECT_EQ(f.workingDay->text(), QStringLiteral("2 上班日數: 1"));
    QTest::keyClick(f.monthGrid, Qt::Key_7);  // overtime, 0.25
    seam.answerYesNo(true);                   // already worked there
    QTest::keyClick(f.monthGrid, Qt::Key_Space);
    EXPECT_EQ(f.workingDay->text(), QStringLiteral("2 上班日數: 1.250"));
    QTest::keyClick(f.monthGrid, Qt::Key_Down);
    EXPECT_EQ(f.workingDay->text(), QStringLiteral("9 上班日數: "));
}

TEST_F(WorkSheet, PickersChooseWithEnterAndTheChooseButton)
{
    TWorkForm& f = open(2024, 2, false);
    whenModal([this](QDialog* d) {
        auto* picker = qobject_cast<TWorkerSearchForm*>(d);
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->chooseButton, nullptr);
        EXPECT_TRUE(picker->chooseButton->isVisible());
        // No row: said, and the picker stays.
        picker->grid->setCurrentIndex(QModelIndex());
        picker->chooseButton->click();
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有選擇資料.")});
        EXPECT_TRUE(picker->isVisible());
        picker->grid->setCurrentRow(2);  // B765432(1) 李小明
        picker->grid->setFocus();
        QTest::keyClick(picker->grid, Qt::Key_Return);
    });
    f.searchWorker->click();
    EXPECT_EQ(f.name->text(), QStringLiteral("李小明"));
    whenModal([](QDialog* d) {
        auto* picker = qobject_cast<TPlaceSearchForm*>(d);
        ASSERT_NE(picker, nullptr);
        for (int row = 1; row < picker->grid->rowCount(); ++row)
            if (picker->grid->cell(1, row) == QStringLiteral("沙田第一城"))
                picker->grid->setCurrentRow(row);
        picker->chooseButton->click();
    });
    f.searchPlace->click();
    EXPECT_EQ(f.currentPlace, siteB);
}

// The main window's way: commit on OK, roll back otherwise.
int runSheetAsTheMainWindowDoes(queltDatabase& db)
{
    const int result = openWorkSheet(nullptr, db, owner);
    if (result == mrOK)
        db.commit();
    else
        db.rollback();
    return result;
}

// In the open sheet: pick the worker through the worker list, go to
// February 2024 and click `days` with 一天 at the current site.
void pickWorkerAndClick(TWorkForm& f, std::initializer_list<int> days)
{
    whenModal([](QDialog* d) {
        auto* picker = qobject_cast<TWorkerSearchForm*>(d);
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->actionPanel->isHidden());
        picker->gridDblClick(1);  // by identity card: A123456(7) first
    });
    f.searchWorker->click();
    EXPECT_EQ(f.hkid->text(), QStringLiteral("A123456(7)"));
    EXPECT_EQ(f.category->currentIndex(), 0);
    f.year->setText(QStringLiteral("2024"));
    f.month->setCurrentIndex(1);
    for (int d : days) {
        for (int row = 1; row <= 6; ++row)
            for (int col = 0; col < 7; ++col)
                if (f.monthGrid->cell(col, row) == QString::number(d))
                    QTest::mouseClick(f.monthGrid->viewport(), Qt::LeftButton, {},
                                      f.monthGrid->visualRect(f.monthGrid->model()->index(row - 1, col)).center());
    }
}

TEST_F(WorkSheet, CancelDropsEverythingSaveKeepsIt)
{
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->placeList->count(), 2);
        EXPECT_EQ(f->placeList->currentText(), QStringLiteral("荃灣廣場"));
        pickWorkerAndClick(*f, {});
        // Two entries, one of them taking leave off the balance.
        QTest::mouseClick(f->monthGrid->viewport(), Qt::LeftButton, {},
                          f->monthGrid->visualRect(f->monthGrid->model()->index(0, 4)).center());  // 1 Feb
        f->halfDayRest->setChecked(true);
        QTest::mouseClick(f->monthGrid->viewport(), Qt::LeftButton, {},
                          f->monthGrid->visualRect(f->monthGrid->model()->index(0, 5)).center());  // 2 Feb
        EXPECT_EQ(f->monthGrid->cell(12, 1), QStringLiteral("-0.500"));
        seam.answerYesNo(true);  // 放棄未儲存的改動嗎?
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrCancel);
    EXPECT_EQ(countRecords<Work>(db), 0);
    EXPECT_FLOAT_EQ(holiday(), 0.5f);

    whenModal([](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        pickWorkerAndClick(*f, {1, 2});
        pressKey(f, Qt::Key_F4);
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrOK);
    db.rollback();
    EXPECT_EQ(countRecords<Work>(db), 2);
}

// Regression: the pickers' own searches committed the sheet's open
// transaction, so a cancelled sheet kept what was entered before a worker
// was picked or a site search was closed without a choice.
TEST_F(WorkSheet, OnlyAChosenSiteCommitsTheSheet)
{
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        pickWorkerAndClick(*f, {1});
        pickWorkerAndClick(*f, {2});  // the worker list searched again
        whenModal([](QDialog* p) { pressKey(p, Qt::Key_Escape); });
        f->searchPlace->click();  // the site list searched, nothing chosen
        seam.answerYesNo(true);
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrCancel);
    EXPECT_EQ(countRecords<Work>(db), 0);
}

TEST_F(WorkSheet, PickingASiteThroughTheSearchCommitsAtOnce)
{
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        pickWorkerAndClick(*f, {1});
        whenModal([](QDialog* p) {
            auto* picker = qobject_cast<TPlaceSearchForm*>(p);
            ASSERT_NE(picker, nullptr);
            for (int row = 1; row < picker->grid->rowCount(); ++row)
                if (picker->grid->cell(1, row) == QStringLiteral("沙田第一城"))
                    picker->gridDblClick(row);
        });
        f->searchPlace->click();
        EXPECT_EQ(f->currentPlace, siteB);
        EXPECT_EQ(f->placeList->currentIndex(), 1);
        pickWorkerAndClick(*f, {2});
        seam.answerYesNo(true);
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrCancel);
    // Day 1, entered before the pick, survives; day 2 went with the cancel.
    queltCursor<Work> work(&db);
    ASSERT_EQ(work.select(), 1);
    EXPECT_EQ(work->transDate.day(), 1);
    EXPECT_EQ(work->place, siteA);
}

TEST_F(WorkSheet, TheNextSheetShowsTheLastSiteWorkerAndMonth)
{
    whenModal([](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        pickWorkerAndClick(*f, {});  // February 2024
        f->placeList->setCurrentIndex(1);
        pressKey(f, Qt::Key_Escape);  // nothing written: no question
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrCancel);
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        EXPECT_EQ(f->currentPlace, siteB);
        EXPECT_EQ(f->placeList->currentIndex(), 1);
        EXPECT_EQ(f->currentWorker, worker);
        EXPECT_EQ(f->hkid->text(), QStringLiteral("A123456(7)"));
        EXPECT_EQ(f->year->text(), QStringLiteral("2024"));
        EXPECT_EQ(f->month->currentIndex(), 1);
        EXPECT_EQ(f->monthGrid->cell(4, 1), QStringLiteral("1"));  // 1 February 2024 was a Thursday
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(runSheetAsTheMainWindowDoes(db), mrCancel);
    EXPECT_TRUE(seam.questions().isEmpty());
}

TEST_F(WorkSheet, TheWorkerListKeepsItsSheet)
{
    TWorkerSearchForm::workSheetFactory = makeWorkSheetHost;
    TWorkerSearchForm list(nullptr, db, owner);
    list.grid->setCurrentRow(2);  // B765432(1) 李小明
    whenModal([](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name->text(), QStringLiteral("李小明"));
        f->placeList->setCurrentIndex(1);
        f->year->setText(QStringLiteral("2024"));
        f->month->setCurrentIndex(f->month->currentIndex() == 1 ? 0 : 1);
        f->month->setCurrentIndex(1);
        QTest::mouseClick(f->monthGrid->viewport(), Qt::LeftButton, {},
                          f->monthGrid->visualRect(f->monthGrid->model()->index(0, 4)).center());  // 1 Feb
        pressKey(f, Qt::Key_F4);
    });
    list.workAction->trigger();
    db.rollback();
    queltCursor<Work> work(&db);
    ASSERT_EQ(work.select(), 1);
    EXPECT_EQ(work->worker, other);
    EXPECT_EQ(work->place, siteB);

    // The same sheet, with the site last chosen, for the next worker.
    list.grid->setCurrentRow(1);
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TWorkForm*>(d);
        EXPECT_EQ(f->name->text(), QStringLiteral("陳大文"));
        EXPECT_EQ(f->placeList->currentIndex(), 1);
        EXPECT_EQ(f->currentPlace, siteB);
        pressKey(f, Qt::Key_Escape);
    });
    list.workAction->trigger();
    EXPECT_TRUE(seam.messages().isEmpty());
}

}  // namespace
