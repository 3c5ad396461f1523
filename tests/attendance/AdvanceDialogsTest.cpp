// The advance and charge dialogs driven as a clerk would: amounts refused
// with the window left open, the record written on F4 with the picker's
// date and time, nothing written on Esc, the chosen charge type, and the
// refusal when no charge type exists.
#include "AttendanceTestSupport.h"

#include "advanceDialogs.h"
#include "workerQuery.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "TPrePaymentForm.h"
#include "TPunishForm.h"
#include "TStringGrid.h"

namespace {

// Inherits the worker, the other worker, two sites and the message seam from AttendanceDatabase.
class AdvanceDialogs : public AttendanceDatabase {
protected:
    const char* fileName() const override { return "advance-dialogs.mem"; }
};

TEST_F(AdvanceDialogs, AmountRefusedUntilAtLeastOneCent)
{
    // Runs inside addWorkerPrePayment's dialog; the window must stay open after each refused F4.
    whenModal([this](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("預付金額"));
        EXPECT_EQ(form->place->text(), QStringLiteral("荃灣廣場"));
        EXPECT_EQ(form->hkid->text(), QStringLiteral("A123456(7)"));
        EXPECT_EQ(form->name->text(), QStringLiteral("陳大文"));
        EXPECT_EQ(form->amount->text(), QStringLiteral("0"));
        // Messages come in the order typed: 0, 0.009 and -5 fall outside 0.01 to 100000.00, abc is
        // not a number, and the empty text gets the range message, not the number one.
        for (const char* bad : {"0", "0.009", "-5", "abc", ""}) {
            form->amount->setText(QString::fromUtf8(bad));
            pressKey(form, Qt::Key_F4);
            EXPECT_TRUE(form->isVisible()) << bad;
        }
        const QString range = QStringLiteral("金額必須在 0.01 至 100000.00 之間.");
        EXPECT_EQ(seam.messages(), (QStringList{range, range, range, QStringLiteral("金額: 'abc' 不是有效的數字."), range}));
        // A description that no stored text can hold is refused too.
        form->description->setText(QStringLiteral("买鞋"));
        form->amount->setText(QStringLiteral("0.01"));
        pressKey(form, Qt::Key_F4);
        EXPECT_TRUE(form->isVisible());
        // One more message than the five above: the description's.
        EXPECT_EQ(seam.messages().size(), 6);
        form->description->setText(QStringLiteral("借糧"));
        // A leap day with seconds, to show the stored stamp keeps the picker's date and time
        // exactly.
        form->transDate->setValue(QDateTime(QDate(2024, 2, 29), QTime(17, 45, 10)));
        pressKey(form, Qt::Key_F4);
        EXPECT_FALSE(form->isVisible());
    });
    // True only because the last F4 saved; the record is read back below.
    EXPECT_TRUE(addWorkerPrePayment(nullptr, db, worker, siteA));

    queltCursor<PrePayment> advances(&db);
    ASSERT_EQ(advances.select(), 1);
    // A float compare, since the amount is stored as a 4-byte real.
    EXPECT_FLOAT_EQ(advances->amount, 0.01f);
    EXPECT_EQ(advances->worker, worker);
    EXPECT_EQ(advances->place, siteA);
    EXPECT_FALSE(advances->settle);
    EXPECT_EQ(storedText(advances->description), QStringLiteral("借糧"));
    EXPECT_EQ(advances->transDate.stamp, dbDateTime(2024, 2, 29, 17, 45, 10).stamp);
}

TEST_F(AdvanceDialogs, EnterMovesOnAndNeverSaves)
{
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        form->amount->setText(QStringLiteral("500"));
        // For each field, Enter must keep the window open and move focus away from that field.
        for (QWidget* field : std::initializer_list<QWidget*>{form->description, form->amount}) {
            field->setFocus();
            pressKey(form, Qt::Key_Return);
            EXPECT_TRUE(form->isVisible()) << "Enter does not save; F4 does";
            EXPECT_NE(QApplication::focusWidget(), field);
        }
        pressKey(form, Qt::Key_Escape);
    });
    // Escape closed the dialog, so nothing was saved and the call reports false.
    EXPECT_FALSE(addWorkerPrePayment(nullptr, db, worker, siteA));
    EXPECT_EQ(countRecords<PrePayment>(db), 0);
}

TEST_F(AdvanceDialogs, CancelWritesNothing)
{
    // A charge type must exist, or addWorkerPunishment refuses before any dialog opens.
    chargeType("安全鞋", 80);
    whenModal([](QDialog* d) {
        qobject_cast<QLineEdit*>(d->findChild<QLineEdit*>(QStringLiteral("amount")))->setText(QStringLiteral("500"));
        pressKey(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(addWorkerPrePayment(nullptr, db, worker, siteA));
    whenModal([](QDialog* d) { pressKey(d, Qt::Key_Escape); });
    EXPECT_FALSE(addWorkerPunishment(nullptr, db, worker));
    EXPECT_EQ(countRecords<PrePayment>(db), 0);
    EXPECT_EQ(countRecords<Punish>(db), 0);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(AdvanceDialogs, ChargeOfTheChosenRow)
{
    chargeType("安全鞋", 80);
    const auto helmet = chargeType("安全帽", 45);
    chargeType("反光衣", 30);
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPunishForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("加入雜費"));
        // Three charge types plus one fixed header row; cell takes column then row, so cell(2, 2)
        // is the fee of the second type added, the helmet.
        ASSERT_EQ(form->punishGrid->rowCount(), 4);
        EXPECT_EQ(form->punishGrid->cell(1, 0), QStringLiteral("雜項"));
        EXPECT_EQ(form->punishGrid->cell(2, 2), QStringLiteral("45.00"));
        EXPECT_EQ(form->punishGrid->fixedRows(), 1);
        // Row 2 is the helmet, so this save must write the helmet type.
        form->punishGrid->setCurrentRow(2);
        pressKey(form, Qt::Key_F4);
    });
    EXPECT_TRUE(addWorkerPunishment(nullptr, db, worker));
    // A double click on a row chooses it as well; the grid sorted by fee
    // still gives the type of the row clicked.
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPunishForm*>(d);
        form->punishGrid->sortRows(2, true);  // 30, 45, 80
        // After sorting by fee, model row 1 is the 45 row, the helmet, so the click must choose
        // the type of the row shown, not of its old position.
        const QModelIndex i = form->punishGrid->model()->index(1, 1);
        const QPoint at = form->punishGrid->visualRect(i).center();
        // A double click as the mouse makes it: a click, then the second press.
        QTest::mouseClick(form->punishGrid->viewport(), Qt::LeftButton, {}, at);
        // mouseDClick sends only the second press, so a single click goes first to make the
        // sequence a real double click gives.
        QTest::mouseDClick(form->punishGrid->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_TRUE(addWorkerPunishment(nullptr, db, worker));

    queltCursor<Punish> charges(&db);
    // Both saves, by F4 and by double click, must have chosen the helmet.
    ASSERT_EQ(charges.select(), 2);
    do {
        EXPECT_EQ(charges->punishment, helmet);
        EXPECT_EQ(charges->worker, worker);
        EXPECT_FALSE(charges->settle);
    } while (charges.next());
}

TEST_F(AdvanceDialogs, NoChargeTypesNoDialog)
{
    // Held for the whole test; with no charge type, the expected result is one message and no
    // record.
    NoModalWindows none;
    EXPECT_FALSE(addWorkerPunishment(nullptr, db, worker));
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("請先在[設定]設定雜項.")});
    EXPECT_EQ(countRecords<Punish>(db), 0);
}

TEST_F(AdvanceDialogs, SubcontractWorkersRecordsOfTheirOwn)
{
    const auto helmet = chargeType("安全帽", 45);
    SourceWorker s;
    s.hkid = texts.big5("C111111(1)");
    s.name = texts.big5("黃師傅");
    const auto sw = queltCursor<SourceWorker>(&db, dbCursorForUpdate).insert(s);
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TPrePaymentForm*>(d);
        EXPECT_EQ(form->place->text(), QStringLiteral("沙田第一城"));
        EXPECT_EQ(form->name->text(), QStringLiteral("黃師傅"));
        // A thousands separator is accepted: 1,200.5 is stored as 1200.5.
        form->amount->setText(QStringLiteral("1,200.5"));
        pressKey(form, Qt::Key_F4);
    });
    EXPECT_TRUE(addSourcePrePayment(nullptr, db, sw, siteB));
    // F4 with nothing chosen saves the only charge type, the helmet.
    whenModal([](QDialog* d) { pressKey(d, Qt::Key_F4); });
    EXPECT_TRUE(addSourcePunishment(nullptr, db, sw));
    // Subcontract workers' records go to their own tables, leaving the workers' tables empty.
    EXPECT_EQ(countRecords<PrePayment>(db), 0);
    EXPECT_EQ(countRecords<Punish>(db), 0);
    queltCursor<SourcePrePayment> advances(&db);
    ASSERT_EQ(advances.select(), 1);
    EXPECT_FLOAT_EQ(advances->amount, 1200.5f);
    EXPECT_EQ(advances->place, siteB);
    queltCursor<SourcePunish> charges(&db);
    ASSERT_EQ(charges.select(), 1);
    EXPECT_EQ(charges->punishment, helmet);
    EXPECT_EQ(charges->worker, sw);
}

}  // namespace
