// The settings window driven as a user drives it, headless: the window and
// its charge-type dialog are real modal windows, keys go to the focused
// control, and the common dialogs answer through their test seam. After the
// window closes the test ends the transaction as the main window does:
// commit on mrOK, roll back otherwise.
#include "SettingFixture.h"

#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "ModalDriver.h"
#include "QtTestApp.h"
#include "TSettingForm.h"
#include "TSettingPunishmentForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "numberText.h"

namespace {

// A window's keys work while it is active; closing a dialog over it need
// not give the activation back on the offscreen platform, so pressKey
// activates it first.
void press(QDialog* dialog, int key)
{
    pressKey(dialog, key);
}

// Returns the active modal dialog as the settings window, or nullptr when it is another window. It
// uses EXPECT_NE, not ASSERT_NE, because ASSERT_* can only return from a void function. A mismatch
// is recorded as a failure, and run then skips `steps`.
TSettingForm* settingForm(QDialog* d)
{
    auto* f = qobject_cast<TSettingForm*>(d);
    EXPECT_NE(f, nullptr) << "the active window is not the settings window";
    return f;
}

// The next charge-type dialog gets these texts and then `key` (F4 or Esc);
// a dialog that refuses stays open, and `then` runs on it.
void answerPunishment(const QString& description, const QString& amount, int key = Qt::Key_F4,
                      std::function<void(TPunishmentForm*)> then = {})
{
    // The lambda captures by value because it runs later, inside the charge-type dialog's modal
    // loop, after answerPunishment has returned and its parameters are gone.
    whenModal([=](QDialog* d) {
        auto* f = qobject_cast<TPunishmentForm*>(d);
        // A failed assert returns from this lambda only, so the texts and the key are not applied.
        ASSERT_NE(f, nullptr) << "expected the charge type dialog";
        EXPECT_EQ(f->windowTitle(), QStringLiteral("雜費"));
        f->description->setText(description);
        f->amount->setText(amount);
        press(f, key);
        // `then` runs after the key has been handled. If the dialog refused the input, it is still
        // visible here, and `then` can correct the texts and press again.
        if (then)
            then(f);
    });
}

// Joins the description and amount cells with "|" so that one comparison checks both. For example,
// the header row reads "雜項|費用".
QString gridRowText(TStringGrid* g, int row)
{
    return g->cell(TSettingForm::descriptionColumn, row) + QStringLiteral("|") +
           g->cell(TSettingForm::amountColumn, row);
}

// Adds to the database fixture a DialogSeam that records the messages and questions shown and
// hands out queued yes/no answers.
class SettingWindow : public SettingDatabase {
public:
    // Opens the window through its opener, runs `steps` on it, and ends the
    // transaction as the main window does. Returns the window's result.
    int run(std::function<void(TSettingForm*)> steps)
    {
        // The handler must be registered before the opener. openSettingWindow runs the window
        // modally and does not return until it closes, so the steps can only run from inside its
        // loop.
        whenModal([steps](QDialog* d) {
            if (TSettingForm* f = settingForm(d))
                steps(f);
        });
        const int result = openSettingWindow(nullptr, db);
        // This mirrors the main window. Tests that end with Esc rely on this rollback to undo the
        // charge-type changes the window has already written.
        if (result == mrOK)
            db.commit();
        else
            db.rollback();
        return result;
    }

    // Lives as long as the test. Answers must be queued with answerYesNo before the click that
    // asks the question.
    DialogSeam seam;
};

TEST_F(SettingWindow, OpensWithTheStoredValuesAndTheChargeTypesInStoreOrder)
{
    // The record is changed and written first, and the form is then built directly rather than
    // modally, so its controls can be inspected without a key ending the window. 7100.125 is shown
    // with two decimals as "7100.13", percentages as "5.00", and day counts as integers.
    Setting s = *readSetting(db);
    s.belowAmount = 7100.125f;  // shown as the display rounds it
    s.betweenPercent = 5;
    writeSetting(db, s);
    TSettingForm f(nullptr, db);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("設定"));
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("出糧"));
    EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("雜項費用"));
    EXPECT_EQ(f.companyName->text(), QStringLiteral("東方建築工程有限公司"));
    EXPECT_EQ(f.fieldEdit("belowAmount")->text(), QStringLiteral("7100.13"));
    EXPECT_EQ(f.fieldEdit("betweenPercent")->text(), QStringLiteral("5.00"));
    EXPECT_EQ(f.fieldEdit("thirdTypeSalary")->text(), QStringLiteral("6500.00"));
    EXPECT_EQ(f.fieldEdit("year3")->text(), QStringLiteral("8"));
    EXPECT_EQ(f.fieldEdit("year10")->text(), QStringLiteral("14"));
    // Each edit's objectName is its field's name in settingFields() order. fieldEdit(name) and the
    // focus check in SettingBadInput depend on this.
    for (int i = 0; i < settingFieldCount; ++i)
        EXPECT_EQ(f.fieldEdits[i]->objectName(), QString::fromLatin1(settingFields()[i].name));

    TStringGrid* g = f.priceGrid;
    // Nine rows: the fixed header plus the fixture's eight charge types.
    ASSERT_EQ(g->rowCount(), 9);
    EXPECT_EQ(g->fixedRows(), 1);
    EXPECT_EQ(gridRowText(g, 0), QStringLiteral("雜項|費用"));
    EXPECT_EQ(g->colWidth(TSettingForm::descriptionColumn), 400);
    EXPECT_EQ(g->colWidth(TSettingForm::amountColumn), 50);
    // The id column is kept but narrowed out of sight, so each row still carries the stored id of
    // its charge type.
    EXPECT_LT(g->colWidth(TSettingForm::idColumn), 5);  // hidden
    EXPECT_EQ(gridRowText(g, 1), QStringLiteral("遺失支票，支票存放太久或不必要地需本司重開支票|120.00"));
    EXPECT_EQ(gridRowText(g, 8), QStringLiteral("不繳交稅項而受稅務局指示需本公司於糧金上扣除|200.00"));
    EXPECT_EQ(f.insertPunish->text(), QStringLiteral("加入雜費"));
    EXPECT_EQ(f.deletePunish->text(), QStringLiteral("刪除雜費"));
    EXPECT_EQ(f.updatePunish->text(), QStringLiteral("更改雜費"));
    EXPECT_EQ(f.helpButton->text(), QStringLiteral("說明 F1"));
    EXPECT_EQ(f.YesButton->text(), QStringLiteral("儲存 F4"));
    EXPECT_EQ(f.NoButton->text(), QStringLiteral("取消 Esc"));
}

TEST_F(SettingWindow, WithoutASettingRecordShowsTheDefaultsAndSavingKeepsThem)
{
    // Removing the record and committing makes the window open with no stored Setting. It must
    // then show the defaults, and saving must create the record, which readSetting finds
    // afterwards.
    queltCursor<Setting>(&db, dbCursorForUpdate).removeAll();
    db.commit();
    const int result = run([](TSettingForm* f) {
        EXPECT_EQ(f->fieldEdit("belowAmount")->text(), QStringLiteral("7100.00"));
        EXPECT_EQ(f->fieldEdit("belowPercent")->text(), QStringLiteral("0"));
        EXPECT_EQ(f->fieldEdit("thirdTypeSalary")->text(), QStringLiteral("6500.00"));
        EXPECT_EQ(f->fieldEdit("sourceAmount")->text(), QStringLiteral("750.00"));
        EXPECT_EQ(f->fieldEdit("year1")->text(), QStringLiteral("7"));
        f->fieldEdit("sourceAmount")->setText(QStringLiteral("780"));
        press(f, Qt::Key_F4);
    });
    EXPECT_EQ(result, mrOK);
    ASSERT_TRUE(readSetting(db).has_value());
    EXPECT_FLOAT_EQ(readSetting(db)->sourceAmount, 780);
    // year9 was never touched, so this checks that the default 14 was stored along with the
    // changed field.
    EXPECT_EQ(readSetting(db)->year9, 14);
}

TEST_F(SettingWindow, EveryFieldAndTheCompanyNameRoundTrip)
{
    // Distinct texts per field as a user types them.
    SettingTexts typed;
    // Amount fields get 3000 + 17·i with ".5" appended, and day fields get i + 3. Field 0 is
    // therefore "3000.5", year1 (index 10) is "13", and year10 (index 19) is "22", which the
    // checks below expect.
    for (int i = 0; i < settingFieldCount; ++i)
        typed[i] = settingFields()[i].kind == SettingFieldKind::amount ? QString::number(3000 + 17 * i) + ".5"
                                                                       : QString::number(i + 3);
    // The thousands separator must be accepted. The two percentage fields are overridden because
    // 3000-odd would exceed their 100 limit.
    typed[settingFieldIndex("betweenAmount")] = QStringLiteral("25,000");
    typed[settingFieldIndex("belowPercent")] = QStringLiteral("2.5");   // percentages stay within 100
    typed[settingFieldIndex("betweenPercent")] = QStringLiteral("5.5");
    const QString company = QStringLiteral("恒發油漆工程有限公司");
    EXPECT_EQ(run([&](TSettingForm* f) {
                  // The stored name must equal `company` without the surrounding spaces, so saving
                  // trims them.
                  f->companyName->setText(QStringLiteral("  ") + company + QStringLiteral(" "));
                  for (int i = 0; i < settingFieldCount; ++i)
                      f->fieldEdits[i]->setText(typed[i]);
                  press(f, Qt::Key_F4);
              }),
              mrOK);
    // No message box may have been shown. On failure, the messages are printed.
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(' ').toStdString();

    // Stored ...
    const Setting s = *readSetting(db);
    EXPECT_FLOAT_EQ(s.belowAmount, 3000.5f);
    EXPECT_FLOAT_EQ(s.betweenAmount, 25000);
    EXPECT_FLOAT_EQ(s.sourceAmount, 3000 + 17 * settingFieldIndex("sourceAmount") + 0.5f);
    EXPECT_EQ(s.year1, 13);
    EXPECT_EQ(s.year10, 22);
    EXPECT_EQ(ownerCompanyName(db), company);

    // ... and shown again the same; saving unchanged writes the same values.
    const SettingState before = state();
    EXPECT_EQ(run([&](TSettingForm* f) {
                  EXPECT_EQ(f->companyName->text(), company);
                  for (int i = 0; i < settingFieldCount; ++i) {
                      SCOPED_TRACE(settingFields()[i].name);
                      // Amounts come back as the formatted parsed value, not as typed; for
                      // example, "25,000" is reformatted. Day fields show exactly what was typed.
                      const QString expected = settingFields()[i].kind == SettingFieldKind::amount
                                                   ? formatNumber(parseNumber(typed[i]).value())
                                                   : typed[i];
                      EXPECT_EQ(f->fieldEdits[i]->text(), expected);
                  }
                  press(f, Qt::Key_F4);
              }),
              mrOK);
    EXPECT_EQ(state(), before);
}

// `field` is also the objectName expected to hold focus after the refusal. `message` is the single
// text the seam must record.
struct BadInput {
    const char* field;  // a Setting field, or "companyName"
    const char* text;
    const char* message;
};

class SettingBadInput : public SettingWindow, public ::testing::WithParamInterface<BadInput> {};

// Each case also changes sourceAmount and leaves the window on the second tab. A refusal must then
// keep the window open, store neither change, focus the offending edit and, for Setting fields,
// switch back to the first tab. Esc then ends the window with mrCancel.
TEST_P(SettingBadInput, KeepsTheWindowOpenAndStoresNothing)
{
    const BadInput& c = GetParam();
    const SettingState before = state();
    bool stayedOpen = false;
    QString focused;
    const int result = run([&](TSettingForm* f) {
        // Another field changed too: it must not be stored either.
        f->fieldEdit("sourceAmount")->setText(QStringLiteral("999"));
        QLineEdit* e = std::string_view(c.field) == "companyName" ? f->companyName : f->fieldEdit(c.field);
        ASSERT_NE(e, nullptr);
        e->setText(QString::fromUtf8(c.text));
        f->PageControl1->setCurrentWidget(f->TabSheet2);
        press(f, Qt::Key_F4);
        // Must be read inside the steps: once the window closes, it is no longer visible.
        stayedOpen = f->isVisible();
        if (QApplication::focusWidget())
            focused = QApplication::focusWidget()->objectName();
        // Checked while the transaction is still open, so the test proves the refusal wrote
        // nothing, not merely that the rollback removed it.
        EXPECT_EQ(state(), before);  // before any rollback
        if (e != f->companyName) {
            EXPECT_EQ(f->PageControl1->currentWidget(), f->TabSheet1);
        }
        press(f, Qt::Key_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(seam.messages(), QStringList{QString::fromUtf8(c.message)});
    // Compared with the field name because each field edit's objectName is its field name, and the
    // company edit's is "companyName".
    EXPECT_EQ(focused, QString::fromLatin1(c.field));
    EXPECT_EQ(state(), before);
}

// The cases cover non-numeric text, a value too large even for a float, negative amounts, day
// counts outside 0 to 30, a non-numeric day count, a blank company name and a character with no
// Big5 form. Names are built from the index because "companyName" appears twice, and test names
// must be unique.
INSTANTIATE_TEST_SUITE_P(
    Messages, SettingBadInput,
    ::testing::Values(BadInput{"belowAmount", "4千", "強積金第一級入息: '4千' 不是有效的數字."},
                      BadInput{"moreValue", "1000$", "強積金定額供款: '1000$' 不是有效的數字."},
                      BadInput{"thirdTypeSalary", "1e40", "學徒1B類底薪必須在 0.00 至 100000.00 之間."},
                      BadInput{"firstTypeSalary", "-7000", "學徒1類底薪必須在 0.00 至 100000.00 之間."},
                      BadInput{"year1", "200", "一年日數必須在 0 至 30 之間."},
                      BadInput{"year3", "-5", "三年日數必須在 0 至 30 之間."},
                      BadInput{"year10", "十四", "十年日數: '十四' 不是有效的數字."},
                      BadInput{"companyName", "   ", "請輸入公司名稱."},
                      BadInput{"companyName", "東方建築🙂", "「🙂」不能儲存, 請改用繁體中文字."}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return "case" + std::to_string(info.index); });

// Adds, changes and removes charge types and edits a value; `key` closes the
// window. Returns the result.
int editEverything(SettingWindow& t, int key, DialogSeam& seam)
{
    // Each answer is queued before its click because the click opens the dialog modally and
    // returns only after it closes. The insert appends row 9, making 10 rows. The update shows
    // "1,500" as typed. Deleting row 1 moves the updated row up to row 1.
    return t.run([&](TSettingForm* f) {
        f->PageControl1->setCurrentWidget(f->TabSheet2);
        TStringGrid* g = f->priceGrid;
        answerPunishment(QStringLiteral("遲到"), QStringLiteral("30"));
        f->insertPunish->click();
        ASSERT_EQ(g->rowCount(), 10);
        EXPECT_EQ(gridRowText(g, 9), QStringLiteral("遲到|30"));

        g->setCurrentRow(2);
        answerPunishment(QStringLiteral("糧單寫錯"), QStringLiteral("1,500"));
        f->updatePunish->click();
        EXPECT_EQ(gridRowText(g, 2), QStringLiteral("糧單寫錯|1,500"));  // as typed

        g->setCurrentRow(1);
        seam.answerYesNo(true);
        f->deletePunish->click();
        ASSERT_EQ(g->rowCount(), 9);
        EXPECT_EQ(gridRowText(g, 1), QStringLiteral("糧單寫錯|1,500"));

        f->fieldEdit("year5")->setText(QStringLiteral("12"));
        f->companyName->setText(QStringLiteral("新名稱有限公司"));
        press(f, key);
    });
}

TEST_F(SettingWindow, CancelKeepsNothingChargeTypesIncluded)
{
    const SettingState before = state();
    // The question is "刪除" followed by the description of the selected row and "嗎?".
    EXPECT_EQ(editEverything(*this, Qt::Key_Escape, seam), mrCancel);
    EXPECT_EQ(seam.questions(),
              QStringList{QStringLiteral("刪除遺失支票，支票存放太久或不必要地需本司重開支票嗎?")});
    // The window committed nothing of its own: the rollback took it all back,
    // including the charges removed with the type.
    EXPECT_EQ(state(), before);
    // The fixture held three worker charges and two subcontract charges. The unchanged state
    // therefore proves the rollback restored the charges that were removed with the type.
    EXPECT_EQ(before.workerCharges, 3);
    EXPECT_EQ(before.subcontractCharges, 2);
}

TEST_F(SettingWindow, SaveKeepsEverythingAcrossAReopen)
{
    // After erasing the first type, index 0 is the one shown in grid row 2, which the edit
    // renamed. Its "1,500" is stored as 1500. The inserted type is appended last.
    SettingState expected = state();
    expected.chargeTypes.erase(expected.chargeTypes.begin());
    expected.chargeTypes[0] = {QStringLiteral("糧單寫錯"), 1500.0f};
    expected.chargeTypes.emplace_back(QStringLiteral("遲到"), 30.0f);
    expected.setting.year5 = 12;
    expected.company = QStringLiteral("新名稱有限公司");
    expected.workerCharges = 1;  // type 0 took its two worker charges ...
    expected.subcontractCharges = 1;  // ... and its subcontract charge with it

    EXPECT_EQ(editEverything(*this, Qt::Key_F4, seam), mrOK);
    // Closing and reopening the file shows the commit reached storage, not just the open
    // transaction's view.
    db.close();
    ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
    EXPECT_EQ(state(), expected);
}

TEST_F(SettingWindow, ChargeTypeDialogRefusesBadTextAndKeepsWhatWasTyped)
{
    const SettingState before = state();
    QStringList stillTyped;
    // The first F4 is refused for the amount, and the second for the simplified character. Only
    // the third succeeds, so exactly one row is added, and the seam records the two messages in
    // that order.
    EXPECT_EQ(run([&](TSettingForm* f) {
                  // A bad amount, then a description without Big5 form; each
                  // time the dialog stays open with the text; then corrected.
                  answerPunishment(QStringLiteral("代收信件"), QStringLiteral("一百"), Qt::Key_F4,
                                   [&](TPunishmentForm* p) {
                                       ASSERT_TRUE(p->isVisible());
                                       // Read right after the first refusal, to show the dialog
                                       // kept the texts the user typed.
                                       stillTyped << p->description->text() << p->amount->text();
                                       p->description->setText(QStringLiteral("代收信件过多"));
                                       p->amount->setText(QStringLiteral("100"));
                                       press(p, Qt::Key_F4);
                                       ASSERT_TRUE(p->isVisible());
                                       p->description->setText(QStringLiteral("代收信件過多"));
                                       press(p, Qt::Key_F4);
                                       EXPECT_FALSE(p->isVisible());
                                   });
                  f->insertPunish->click();
                  EXPECT_EQ(gridRowText(f->priceGrid, 9), QStringLiteral("代收信件過多|100"));

                  // Cancelled dialog: nothing changes.
                  f->priceGrid->setCurrentRow(3);
                  // Esc cancels the dialog, so row 3 keeps its stored description and amount.
                  answerPunishment(QStringLiteral("不要"), QStringLiteral("1"), Qt::Key_Escape);
                  f->updatePunish->click();
                  EXPECT_EQ(gridRowText(f->priceGrid, 3), QStringLiteral("糧單寫錯，引致本司多出糧金，要重開支票|120.00"));
                  press(f, Qt::Key_F4);
              }),
              mrOK);
    EXPECT_EQ(stillTyped, (QStringList{QStringLiteral("代收信件"), QStringLiteral("一百")}));
    EXPECT_EQ(seam.messages(), (QStringList{QStringLiteral("費用: '一百' 不是有效的數字."),
                                            QStringLiteral("「过」不能儲存, 請改用繁體中文字.")}));
    SettingState expected = before;
    expected.chargeTypes.emplace_back(QStringLiteral("代收信件過多"), 100.0f);
    EXPECT_EQ(state(), expected);
}

TEST_F(SettingWindow, DeleteAsksAndNoKeepsTheChargeType)
{
    const SettingState before = state();
    EXPECT_EQ(run([&](TSettingForm* f) {
                  {
                      // Without a selected row the buttons do nothing (no dialog,
                      // no question); Enter in an edit presses no button.
                      NoModalWindows guard;
                      // With no current row, the delete and update buttons do nothing. Return or
                      // Enter inside an edit does not close the window either.
                      f->priceGrid->clearSelection();
                      f->priceGrid->setCurrentIndex(QModelIndex());
                      f->deletePunish->click();
                      f->updatePunish->click();
                      f->fieldEdit("year1")->setFocus();
                      press(f, Qt::Key_Return);
                      f->companyName->setFocus();
                      press(f, Qt::Key_Enter);
                      ASSERT_TRUE(f->isVisible());
                  }
                  f->priceGrid->setCurrentRow(4);
                  // Answers No to the question. The row count stays at 9, and unanswered() of 0
                  // afterwards shows the queued answer was used.
                  seam.answerYesNo(false);
                  f->deletePunish->click();
                  EXPECT_EQ(f->priceGrid->rowCount(), 9);
                  press(f, Qt::Key_F4);
              }),
              mrOK);
    EXPECT_EQ(seam.questions(), QStringList{QStringLiteral("刪除每年第二張薪金証明或類似信件(第一張免費)，每次收費嗎?")});
    EXPECT_EQ(seam.unanswered(), 0);
    EXPECT_EQ(state(), before);
}

TEST_F(SettingWindow, ASortedGridChangesAndRemovesTheRowsTheUserPicked)
{
    EXPECT_EQ(run([&](TSettingForm* f) {
                  TStringGrid* g = f->priceGrid;
                  // After sorting by amount, descending, grid rows no longer follow store order.
                  // Deleting and updating must therefore act on the row the user picked, through
                  // its hidden id, not on the store position.
                  g->sortRows(TSettingForm::amountColumn, false);  // 200, 200, 150, 120 ...
                  ASSERT_EQ(g->cell(TSettingForm::amountColumn, 1), QStringLiteral("200.00"));
                  const QString first = g->cell(TSettingForm::descriptionColumn, 1);
                  g->setCurrentRow(1);
                  seam.answerYesNo(true);
                  f->deletePunish->click();
                  EXPECT_EQ(seam.questions().value(0), QStringLiteral("刪除") + first + QStringLiteral("嗎?"));

                  // The smallest fee ends up last in the descending sort. It is given 55 while
                  // keeping its description.
                  const QString last = g->cell(TSettingForm::descriptionColumn, g->rowCount() - 1);
                  g->setCurrentRow(g->rowCount() - 1);
                  answerPunishment(last, QStringLiteral("55"));
                  f->updatePunish->click();
                  press(f, Qt::Key_F4);
              }),
              mrOK);
    const std::vector<ChargeType> now = readChargeTypes(db);
    // Eight types minus the one removed.
    ASSERT_EQ(now.size(), 7u);
    // The two 200 fees were types 4 and 8 (store order); the first of them
    // in the sorted grid went; the smallest fee (50, type 6) became 55.
    int fees200 = 0;
    for (const ChargeType& t : now) {
        fees200 += t.amount == 200;
        // Exactly the picked type, types[5], now has 55, and no other type does.
        if (t.id == types[5].id)
            EXPECT_FLOAT_EQ(t.amount, 55);
        else
            EXPECT_NE(t.amount, 55);
    }
    EXPECT_EQ(fees200, 1);
}

}  // namespace
