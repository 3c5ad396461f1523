// The extras' windows driven headless: the settings window's figures button
// (yes writes, no leaves all as it was) and warning days; the card warning
// shown at start only when there is something to show, printed and
// exported; the MPF statement calculated, printed and read back from its
// xlsx and csv; the salary window's payslip button.
#include "ExtrasSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "Housekeeping.h"
#include "TCardAlertForm.h"
#include "TDatePicker.h"
#include "TMpfSchemeForm.h"
#include "TMpfSettingsForm.h"
#include "TMpfStatementForm.h"
#include "mpfScheme.h"
#include "TPrintPreviewForm.h"
#include "TSettingForm.h"
#include "TStringGrid.h"
#include "TWorkerSalaryForm.h"
#include "commonDialogs.h"
#include "payslip.h"
#include "settingsRules.h"
#include "testFiles.h"
#include "xlsxRead.h"

namespace {

// Walks every page of the preview's document and keeps each non-empty text item, page by page in
// item order, so a test can check what a print job would put on paper without printing.
QStringList pageTexts(TPrintPreviewForm& preview)
{
    QStringList out;
    for (int p = 0; p < preview.document().pageCount(); ++p)
        for (const PrintItem& item : preview.document().page(p).items)
            if (!item.text.isEmpty())
                out << item.text;
    return out;
}

// The window tests' fixture: the extras database plus a scratch folder for exported files and a
// DialogSeam that records the windows' questions and messages and supplies the yes/no answers the
// tests queue.
class ExtrasWindows : public ExtrasDatabase {
protected:
    void SetUp() override
    {
        ExtrasDatabase::SetUp();
        // Each test's exports (csv, xlsx, eMPF files) go into this folder and are read back from
        // it.
        folder = scratchDir(QStringLiteral("extras"));
    }
    // The print and export hooks are static members, so they are cleared here; otherwise a lambda
    // holding a finished test's locals would still be set for the next test.
    void TearDown() override
    {
        TCardAlertForm::printJob = nullptr;
        TMpfStatementForm::printJob = nullptr;
        payslipPrintJob = nullptr;
        // Fails the test if the seam reports anything unanswered at the end.
        EXPECT_EQ(seam.unanswered(), 0);
        ExtrasDatabase::TearDown();
    }
    QString folder;
    DialogSeam seam;
};

// ---- Settings ----

TEST_F(ExtrasWindows, FiguresButtonWritesOnlyAfterYes)
{
    TSettingForm form(nullptr, db);
    // The stored setting and the shown edit are kept so the refused click can be compared against
    // them.
    const Setting before = *readSetting(db);
    const QString shownBefore = form.fieldEdit("belowAmount")->text();

    // The queued no answers the one confirmation; its text must already carry the new figures, and
    // neither the store nor the edit may change.
    seam.answerYesNo(false);
    form.mpfFiguresButton->click();
    ASSERT_EQ(seam.questions().size(), 1);
    EXPECT_TRUE(seam.questions()[0].contains(QStringLiteral("7100.00")));
    EXPECT_TRUE(seam.questions()[0].contains(QStringLiteral("30000.00")));
    EXPECT_TRUE(seam.questions()[0].contains(QStringLiteral("$1500.00")));
    const Setting afterNo = *readSetting(db);
    EXPECT_EQ(afterNo.belowAmount, before.belowAmount);
    EXPECT_EQ(afterNo.betweenAmount, before.betweenAmount);
    EXPECT_EQ(afterNo.moreValue, before.moreValue);
    EXPECT_EQ(form.fieldEdit("belowAmount")->text(), shownBefore);

    // With yes the same click writes the figures and refreshes the edits; moreAmount shows
    // 30000.00, the same as betweenAmount, and belowPercent shows a bare 0 while betweenPercent
    // shows 5.00.
    seam.answerYesNo(true);
    form.mpfFiguresButton->click();
    const Setting afterYes = *readSetting(db);
    EXPECT_EQ(afterYes.belowAmount, 7100);
    EXPECT_EQ(afterYes.belowPercent, 0);
    EXPECT_EQ(afterYes.betweenAmount, 30000);
    EXPECT_EQ(afterYes.betweenPercent, 5);
    EXPECT_EQ(afterYes.moreValue, 1500);
    // names and shown are parallel, six entries each, so index i pairs a field with the text it
    // must show.
    const char* const names[] = {"belowAmount", "belowPercent", "betweenAmount", "betweenPercent", "moreAmount", "moreValue"};
    const QStringList shown{"7100.00", "0", "30000.00", "5.00", "30000.00", "1500.00"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form.fieldEdit(names[i])->text(), shown[i]) << names[i];
}

TEST_F(ExtrasWindows, FiguresButtonOnOlderBracketsThenCancelledWindowKeepsNothing)
{
    // The open transaction is dropped and a fresh scratch file opened, so this test starts from
    // first records rather than the shared salary data.
    db.rollback();
    db.close();
    ASSERT_TRUE(db.open("Brakmoor", workerScratchFile("fresh-figures.mem").c_str()));
    createFirstRecords(db, dbDateTime(2024, 6, 1));
    // A new database has today's figures; these are an older one's.
    Setting older = *readSetting(db);
    // The brackets are lowered (4000 below, 20000 for between and more, 1000 as the value) so the
    // button has something to change.
    older.belowAmount = 4000;
    older.betweenAmount = older.moreAmount = 20000;
    older.moreValue = 1000;
    writeSetting(db, older);
    db.commit();
    {
        // The form lives in its own scope so it is gone before the rollback below, as when the
        // window is closed.
        TSettingForm form(nullptr, db);
        seam.answerYesNo(true);
        form.mpfFiguresButton->click();
        const Setting s = *readSetting(db);
        // Yes writes the figures the question named: 7100, 0%, 30000, 5%, 1500.
        EXPECT_EQ(std::vector<float>({s.belowAmount, s.belowPercent, s.betweenAmount, s.betweenPercent, s.moreValue}),
                  std::vector<float>({7100, 0, 30000, 5, 1500}));
    }
    // The main window rolls back a settings window closed with Esc.
    db.rollback();
    // The click's write was never committed, so the rollback brings back the 4000 written at the
    // start.
    EXPECT_EQ(readSetting(db)->belowAmount, 4000);
}

TEST_F(ExtrasWindows, WarningDaysAreSavedAndBadTextRefused)
{
    db.rollback();
    db.close();
    // A fresh file with the owner company named and committed, so the form opens on a clean
    // warning setting.
    ASSERT_TRUE(db.open("Brakmoor", workerScratchFile("alert-days.mem").c_str()));
    createFirstRecords(db, dbDateTime(2024, 6, 1));
    ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司")));
    db.commit();

    TSettingForm form(nullptr, db);
    // A new database shows 30 warning days.
    EXPECT_EQ(form.alertDays->text(), QStringLiteral("30"));
    // Text that is not a number: Yes shows the refusal, the dialog result stays 0 and no CardAlert
    // record is stored.
    form.alertDays->setText(QStringLiteral("abc"));
    form.YesAction->trigger();
    EXPECT_EQ(seam.messages(), QStringList{cardAlertDaysRefusal()});
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(countRecords<CardAlert>(db), 0);

    // Zero is taken as a value, not refused: the form closes with mrOK and 0 is read back.
    form.alertDays->setText(QStringLiteral("0"));
    form.YesAction->trigger();
    EXPECT_EQ(form.result(), int(mrOK));
    EXPECT_EQ(cardAlertDays(db), 0);
}

// ---- The card warning ----

class CardAlertWindow : public ExtrasWindows {
protected:
    // Card dates are set relative to today so the test does not depend on the run date: one green
    // card expired 3 days ago, one silver card due in 12 days.
    void SetUp() override
    {
        ExtrasWindows::SetUp();
        const QDate today = QDate::currentDate();
        const auto stamp = [](QDate d) { return dbDateTime(d.year(), d.month(), d.day()); };
        expired = texts.add({.hkid = "A111111(1)", .name = "陳大文", .green = "G1"});
        soon = texts.add({.hkid = "B222222(2)", .name = "李小明", .silver = "S2"});
        // An update cursor: find, assign, update for each worker, then one commit for both.
        queltCursor<Worker> w(&db, dbCursorForUpdate);
        w.find(expired);
        w->greenDate = stamp(today.addDays(-3));
        w.update();
        w.find(soon);
        w->silverDate = stamp(today.addDays(12));
        w.update();
        db.commit();
    }
    dbReference<Worker> expired, soon;
};

TEST_F(CardAlertWindow, ShownAtStartOnlyWithSomethingToShow)
{
    int rows = -1;
    // whenModal handles the next modal dialog; rows is the grid's row count less its heading row,
    // so it is -1 if no dialog opened.
    whenModal([&](QDialog* d) {
        auto* form = qobject_cast<TCardAlertForm*>(d);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("證件到期提示"));
        // cell takes column then row: column 1 of row 1 is the expired card's HKID, and column 6
        // holds the days left, -3 for the expired card and 12 for the silver one.
        rows = form->grid->rowCount() - 1;
        EXPECT_EQ(form->grid->cell(1, 1), QStringLiteral("A111111(1)"));
        EXPECT_EQ(form->grid->cell(6, 1), QStringLiteral("-3"));
        EXPECT_EQ(form->grid->cell(6, 2), QStringLiteral("12"));
        // Escape closes the modal so showCardAlerts can return its count.
        pressKey(form, Qt::Key_Escape);
    });
    EXPECT_EQ(showCardAlerts(nullptr, db), 2);
    EXPECT_EQ(rows, 2);

    // With 10 days the silver card at 12 drops out while the expired card at -3 is still shown,
    // giving one row.
    setCardAlertDays(db, 10);  // the silver card is 12 days off
    {
        whenModal([&](QDialog* d) {
            rows = qobject_cast<TCardAlertForm*>(d)->grid->rowCount() - 1;
            pressKey(d, Qt::Key_Escape);
        });
        EXPECT_EQ(showCardAlerts(nullptr, db), 1);
        EXPECT_EQ(rows, 1);
    }
    // With 0 days there is nothing to show: the count is 0 and no modal window may open.
    setCardAlertDays(db, 0);
    NoModalWindows none;
    EXPECT_EQ(showCardAlerts(nullptr, db), 0);
    // The setCardAlertDays writes were not committed; the rollback drops them.
    db.rollback();
}

TEST_F(CardAlertWindow, SortsPrintsAndExports)
{
    // The form is built directly from cardAlerts for today and 30 days, without showCardAlerts.
    TCardAlertForm form(nullptr, db, QStringLiteral("東方建築工程有限公司"), 30,
                        cardAlerts(db, QDate::currentDate(), 30));
    db.commit();
    // false gives descending order, so 12 days left sorts above -3 and the silver card's holder
    // moves to row 1, column 2 being the name.
    form.grid->sortRows(6, false);  // a click on "剩餘日數": by days left, as numbers
    EXPECT_EQ(form.grid->cell(2, 1), QStringLiteral("李小明"));

    QStringList printed;
    // The hook receives the preview instead of printing it; its texts are kept for the checks
    // below.
    TCardAlertForm::printJob = [&](TPrintPreviewForm& preview) { printed = pageTexts(preview); };
    form.printActionExecute();
    EXPECT_TRUE(printed.contains(QStringLiteral("證件到期提示")));
    EXPECT_TRUE(printed.contains(QStringLiteral("李小明")));
    EXPECT_TRUE(printed.contains(QStringLiteral("安全綠咭")));

    const QString csv = QDir(folder).filePath(QStringLiteral("cards.csv"));
    // The hook returns the path the save dialog would otherwise ask for.
    TCardAlertForm::exportFileName = [&](QWidget*) { return csv; };
    form.exportButtonClick();
    const QString text = QString::fromUtf8(readAll(csv));
    // Each line holds HKID, name, card kind and card number; both rows are checked by content, not
    // by position.
    EXPECT_TRUE(text.contains(QStringLiteral("B222222(2),李小明,安全銀咭,S2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("A111111(1),陳大文,安全綠咭,G1"))) << text.toStdString();
}

// ---- The MPF statement ----

TEST_F(ExtrasWindows, MpfStatementCalculatedPrintedAndReadBackFromXlsxAndCsv)
{
    // Pay records written directly, no salary calculation: low earns 3000 + 3000.5 = 6000.50 with
    // no MPF, top 30000 on the 17th with 1500 deducted from a net of 28500.
    const auto low = texts.add({.hkid = "A100001(1)", .name = "低收入", .category = 1});
    const auto top = texts.add({.hkid = "A100003(3)", .name = "三萬", .category = 1});
    paidMonth(low, 3, {{4, 3000}, {5, 3000.5f}}, 6000.5f, 0);
    paidMonth(top, 3, {{17, 30000}}, 28500, 1500);
    db.commit();

    TMpfStatementForm form(nullptr, db, QStringLiteral("東方建築工程有限公司"));
    form.year->setText(QStringLiteral("2024"));
    // Index 1 is February, which has no records, so only the message comes; index 2 is March.
    form.month->setCurrentIndex(1);
    form.calculateButtonClick();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有資料.")});
    form.month->setCurrentIndex(2);
    form.calculateButtonClick();
    // Heading, two workers and a totals row.
    ASSERT_EQ(form.grid->rowCount(), 4);
    EXPECT_EQ(form.grid->cell(6, 1), QStringLiteral("300.03"));  // 5% of 6000.50, half a cent up
    // The totals row adds the rounded row figures: 300.03 + 1500 = 1800.03.
    EXPECT_EQ(form.grid->cell(6, 3), QStringLiteral("1800.03"));

    QStringList printed;
    TMpfStatementForm::printJob = [&](TPrintPreviewForm& preview) { printed = pageTexts(preview); };
    form.printActionExecute();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年3月強積金供款報表")));
    // Total income: 6000.50 + 30000 = 36000.50.
    EXPECT_TRUE(printed.contains(QStringLiteral("36000.50")));

    const QString xlsx = QDir(folder).filePath(QStringLiteral("mpf.xlsx"));
    TMpfStatementForm::exportFileName = [&](QWidget*) { return xlsx; };
    form.exportButtonClick();
    // The xlsx is a zip; unzip maps entry names to contents and sheetCells maps cell references to
    // type and value.
    const auto files = unzip(xlsx);
    ASSERT_TRUE(files.count(QStringLiteral("xl/worksheets/sheet1.xml")));
    const auto cells = sheetCells(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    // When the workbook has no shared strings part, an empty byte array gives an empty list.
    const QStringList strings = sharedStrings(files.count(QStringLiteral("xl/sharedStrings.xml"))
                                                  ? files.at(QStringLiteral("xl/sharedStrings.xml"))
                                                  : QByteArray());
    // A cell of type s holds an index into the shared strings, any other its own text; cells.at
    // throws for a missing cell, which fails the test.
    const auto text = [&](const QString& ref) {
        const XlsxCell& c = cells.at(ref);
        return c.type == QLatin1String("s") ? strings.value(c.value.toInt()) : c.value;
    };
    // Headings in rows 1 and 2, two empty rows, the titles in row 5.
    EXPECT_EQ(text(QStringLiteral("A2")), QStringLiteral("2024年3月強積金供款報表"));
    EXPECT_EQ(text(QStringLiteral("A5")), QStringLiteral("身份證號碼"));
    EXPECT_EQ(text(QStringLiteral("B6")), QStringLiteral("低收入"));
    // Row 6 is low, row 7 top, row 8 the totals.
    EXPECT_EQ(text(QStringLiteral("D6")).toDouble(), 6000.5);
    EXPECT_EQ(text(QStringLiteral("E7")).toDouble(), 1500);
    EXPECT_EQ(text(QStringLiteral("C8")), QStringLiteral("總數: "));
    EXPECT_EQ(text(QStringLiteral("D8")).toDouble(), 36000.5);
    EXPECT_EQ(text(QStringLiteral("F8")).toDouble(), 1800.03);

    const QString csv = QDir(folder).filePath(QStringLiteral("mpf.csv"));
    TMpfStatementForm::exportFileName = [&](QWidget*) { return csv; };
    form.exportButtonClick();
    // The period is the half of March that holds his one day, the 17th.
    EXPECT_TRUE(QString::fromUtf8(readAll(csv)).contains(QStringLiteral("A100003(3),三萬,16/03/2024 - 31/03/2024,30000.00,1500.00,1500.00")));
}

// The contribution files: a casual member without an account refuses his
// scheme's file by name while the regular file is written; once he has one,
// his file follows.
TEST_F(ExtrasWindows, MpfStatementWritesTheContributionFilesBySchemes)
{
    const auto regular = texts.add({.hkid = "A100001(1)", .name = "李正常", .category = 1});
    const auto casual = texts.add({.hkid = "A100002(2)", .name = "陳散工", .category = 1});
    // The regular worker has account MT-1; the casual one has none yet.
    ASSERT_EQ(setWorkerScheme(db, regular, {QDate(2020, 1, 1), MpfScheme::regular, "MT-1", ""}), QString());
    ASSERT_EQ(setWorkerScheme(db, casual, {QDate(2020, 1, 1), MpfScheme::casual, "", ""}), QString());
    ASSERT_EQ(setMpfEmployerNumbers(db, {"MT123", "EA1", ""}), QString());
    paidMonth(regular, 3, {{4, 8000}}, 7600, 400);
    paidMonth(casual, 3, {{5, 640}, {6, 960}}, 1520, 80);
    db.commit();

    TMpfStatementForm form(nullptr, db, QStringLiteral("東方建築工程有限公司"));
    form.year->setText(QStringLiteral("2024"));
    form.month->setCurrentIndex(2);
    form.calculateButtonClick();
    // Heading, two workers, totals.
    ASSERT_EQ(form.grid->rowCount(), 4);
    EXPECT_EQ(form.grid->cell(7, 2), QStringLiteral("臨時僱員"));
    EXPECT_EQ(form.grid->cell(6, 2), QStringLiteral("80.00"));  // employer 30 + 50

    // The hook returns the scratch folder instead of asking for one.
    TMpfStatementForm::empfFolder = [&](QWidget*) { return folder; };
    form.empfButtonClick();
    // Two messages, the first naming the casual worker; only the regular file is written.
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_TRUE(seam.messages()[0].contains(QStringLiteral("陳散工 (A100002(2))")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("eMPF-regular-202403.csv"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("eMPF-casual-202403.csv"))));

    // With an account set and the statement recalculated, the second click finds the regular file
    // already there and asks, and the queued yes replaces it; one more message makes three.
    ASSERT_EQ(setWorkerScheme(db, casual, {QDate(2020, 1, 1), MpfScheme::casual, "IS-2", ""}), QString());
    db.commit();
    form.calculateButtonClick();
    seam.answerYesNo(true);  // the regular file is there: replace it
    form.empfButtonClick();
    EXPECT_EQ(seam.messages().size(), 3);
    EXPECT_TRUE(QString::fromUtf8(readAll(QDir(folder).filePath(QStringLiteral("eMPF-casual-202403.csv"))))
                    .contains(QStringLiteral(",CASUAL,HKID,A1000022,IS-2,,20240306,2,20240305,20240306,1600.00,")));
    // TearDown does not reset this hook, so the test clears it itself.
    TMpfStatementForm::empfFolder = nullptr;
}

// The band table and the employer's numbers: today's table shown, a bad
// line refused with its number and nothing stored, a new date adds a table.
TEST_F(ExtrasWindows, MpfSettingsEditTheBandTableByDate)
{
    TMpfSettingsForm form(nullptr, db);
    // One table, today's; from[1] is the second band's lower edge, and from[9] is empty because
    // the table has nine bands.
    EXPECT_EQ(form.tables->count(), 1);
    EXPECT_EQ(form.from[1]->text(), QStringLiteral("280"));
    EXPECT_EQ(form.employee[0]->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.from[9]->text().isEmpty());

    form.schemeNo->setText(QStringLiteral("MT777"));
    form.employer[2]->setText(QStringLiteral("abc"));
    EXPECT_FALSE(form.YesActionExecute());
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("第 3 行的數字錯誤.")});
    EXPECT_EQ(mpfEmployerNumbers(db).schemeNo, QString());

    form.employer[2]->setText(QStringLiteral("20"));
    // A new effective date with the last band's employee part at 55 is saved as a second table.
    form.effective->setValue(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    form.employee[8]->setText(QStringLiteral("55"));
    EXPECT_TRUE(form.YesActionExecute());
    const std::vector<CasualBandTable> tables = casualBandTables(db);
    db.commit();
    // Tables come back in date order: today's at 0 with its last band still at 50, the 2027 one at
    // 1.
    ASSERT_EQ(tables.size(), 2u);  // today's still stands for the days before
    EXPECT_EQ(tables[0].bands.back().employee, 50);
    EXPECT_EQ(tables[1].effective, QDate(2027, 1, 1));
    EXPECT_EQ(tables[1].bands.back().employee, 55);
    EXPECT_EQ(mpfEmployerNumbers(db).schemeNo, QStringLiteral("MT777"));
}

TEST_F(ExtrasWindows, WorkerSchemeChosenFromADate)
{
    const auto w = texts.add({.hkid = "A100001(1)", .name = "陳散工", .category = 1});
    db.commit();
    TMpfSchemeForm form(nullptr, db, w, QStringLiteral("陳散工"));
    // Index 0 is shown first; index 1 saves as casual, as the history check below shows.
    EXPECT_EQ(form.scheme->currentIndex(), 0);
    form.scheme->setCurrentIndex(1);
    form.effective->setValue(QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
    // A space in the account is refused with one message and nothing is stored; the hyphen form is
    // accepted.
    form.account->setText(QStringLiteral("IS 1"));
    EXPECT_FALSE(form.YesActionExecute());
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(workerSchemeHistory(db, w).empty());
    form.account->setText(QStringLiteral("IS-1"));
    EXPECT_TRUE(form.YesActionExecute());
    const std::vector<WorkerScheme> h = workerSchemeHistory(db, w);
    db.commit();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].scheme, MpfScheme::casual);
    EXPECT_EQ(h[0].effective, QDate(2026, 9, 1));
    EXPECT_EQ(h[0].account, QStringLiteral("IS-1"));
}

// ---- Payslips from the salary window ----

TEST_F(ExtrasWindows, SalaryWindowPrintsThePeriodsPayslips)
{
    // Daily salaries 50 and 60; both work the 4th and 5th and chan also the 20th, which falls in
    // the second half.
    const auto chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 50});
    const auto lee = texts.add({.hkid = "B765432(1)", .name = "李小明", .category = 1, .salary = 60});
    for (auto w : {chan, lee})
        for (int d : {4, 5})
            work(w, 2024, 3, d, 1);
    work(chan, 2024, 3, 20, 1);
    db.commit();
    // Only the first half is calculated and paid.
    payAll(3, PayPart::firstHalf);

    TWorkerSalaryForm form(nullptr, db, QStringLiteral("東方建築工程有限公司"));
    form.year->setText(QStringLiteral("2024"));
    form.month->setCurrentIndex(2);
    form.firstPart->setChecked(true);
    int pages = 0;
    QStringList printed;
    payslipPrintJob = [&](TPrintPreviewForm& preview) {
        pages = preview.document().pageCount();
        printed = pageTexts(preview);
    };
    form.payslipButton->click();
    // Two payslips on one page; 120.00 is lee's 2 days at 60 (chan's would be 100.00).
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(printed.count(QStringLiteral("糧單")), 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("姓名: 陳大文")));
    EXPECT_TRUE(printed.contains(QStringLiteral("姓名: 李小明")));
    EXPECT_TRUE(printed.contains(QStringLiteral("120.00")));

    // Nothing paid yet in the second half.
    printed.clear();
    // The 20th was never paid, so the second half has no data: the hook is not called, printed
    // stays empty and the message is shown.
    form.secondPart->setChecked(true);
    form.payslipButton->click();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有資料.")});
}

}  // namespace
