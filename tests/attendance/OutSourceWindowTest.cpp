// The outsourced jobs window driven headless as a clerk drives it: the
// worker picked through the subcontract worker list, jobs added, changed,
// completed in part and in full, refused numbers and quantities, deleted
// with the question, advances and charges with their labels, and what the
// opener keeps on cancel: nothing but what a site chosen through the job
// dialog's search committed.
#include "OutSourceTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "officeDate.h"
#include "TOutSourceForm.h"
#include "TPlaceSearchForm.h"
#include "TPrePaymentForm.h"
#include "TSourceForm.h"
#include "TSourceWorkerSearchForm.h"
#include "TStringGrid.h"

namespace {

const QString owner = QStringLiteral("東方建築工程有限公司");

class OutSourceWindow : public OutSourceDatabase {
protected:
    const char* fileName() const override { return "outsource-window.mem"; }
    void TearDown() override
    {
        form.reset();
        EXPECT_EQ(seam.unanswered(), 0);
        OutSourceDatabase::TearDown();
    }
    TOutSourceForm& open()
    {
        form = std::make_unique<TOutSourceForm>(nullptr, db, owner);
        form->show();
        return *form;
    }
    std::unique_ptr<TOutSourceForm> form;
    DialogSeam seam;
};

// Picks the subcontract worker of `row` (1 黃師傅, 2 李判頭 by identity card).
void pickWorker(TOutSourceForm& f, int row)
{
    whenModal([row](QDialog* d) {
        auto* picker = qobject_cast<TSourceWorkerSearchForm*>(d);
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->actionPanel->isHidden());
        picker->gridDblClick(row);
    });
    f.searchWorker->click();
}

// Adds a job through the dialog.
void addJob(TOutSourceForm& f, const char* what, const char* unitCost, const char* total)
{
    whenModal([=](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        ASSERT_NE(job, nullptr);
        job->description->setText(QString::fromUtf8(what));
        job->unitCost->setText(QString::fromUtf8(unitCost));
        job->total->setText(QString::fromUtf8(total));
        pressKey(job, Qt::Key_F4);
    });
    f.insertJob->click();
}

// Completes `quantity` of the job in `row`.
void complete(TOutSourceForm& f, int row, const char* quantity)
{
    f.sourceGrid->setCurrentRow(row);
    whenModal([=](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        ASSERT_NE(job, nullptr);
        EXPECT_TRUE(job->completePanel->isVisible());
        EXPECT_FALSE(job->outSourcePanel->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), job->completeTotal);
        job->completeTotal->setText(QString::fromUtf8(quantity));
        pressKey(job, Qt::Key_F4);
        if (job->isVisible())  // refused by the dialog itself
            pressKey(job, Qt::Key_Escape);
    });
    f.completeJob->click();
}

QStringList rowTexts(const TOutSourceForm& f, int row)
{
    QStringList t;
    for (int c = 0; c < 6; ++c)
        t << f.sourceGrid->cell(c, row);
    return t;
}

TEST_F(OutSourceWindow, WithoutAWorkerOrASite)
{
    NoModalWindows none;
    TOutSourceForm& f = open();
    f.insertJob->click();
    f.addPrePayment->click();
    f.addPunishment->click();
    f.updateJob->click();    // no row: nothing
    f.completeJob->click();  // no row: nothing
    EXPECT_EQ(seam.messages(), (QStringList{"請先選擇判工.", "請先選擇工人.", "請先選擇工人."}));
    EXPECT_EQ(f.focusWidget(), f.searchWorker);
    EXPECT_EQ(countRecords<OutSource>(db), 0);

    // A worker but no site in the store.
    job(wong, "外牆", 50, 10);
    f.setWorker(wong);
    f.sourceGrid->setCurrentRow(1);
    {
        queltCursor<Place> places(&db, dbCursorForUpdate);
        places.select();
        places.removeAllSelected();
    }
    seam.clear();
    f.insertJob->click();
    f.updateJob->click();
    f.completeJob->click();
    EXPECT_EQ(seam.messages(), QStringList(3, QStringLiteral("請先加入地盤.")));
}

TEST_F(OutSourceWindow, AddCompleteInPartThenInFull)
{
    TOutSourceForm& f = open();
    pickWorker(f, 1);
    EXPECT_EQ(f.hkid->text(), QStringLiteral("C111111(1)"));
    EXPECT_EQ(f.name->text(), QStringLiteral("黃師傅"));

    // Numbers that are not numbers keep the dialog open.
    whenModal([](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        EXPECT_EQ(job->windowTitle(), QStringLiteral("外判"));
        EXPECT_EQ(job->hkid->text(), QStringLiteral("C111111(1)"));
        EXPECT_EQ(job->placeList->count(), 2);
        EXPECT_EQ(job->placeList->currentIndex(), 0);
        EXPECT_TRUE(job->completePanel->isHidden());
        job->description->setText(QStringLiteral("外牆"));
        job->unitCost->setText(QStringLiteral("五十"));
        job->total->setText(QStringLiteral("10"));
        pressKey(job, Qt::Key_F4);
        EXPECT_TRUE(job->isVisible());
        job->unitCost->setText(QStringLiteral("50"));
        job->total->setText(QStringLiteral("x"));
        pressKey(job, Qt::Key_F4);
        EXPECT_TRUE(job->isVisible());
        job->total->setText(QStringLiteral("10"));
        job->placeList->setCurrentIndex(1);
        pressKey(job, Qt::Key_F4);
    });
    f.insertJob->click();
    EXPECT_EQ(seam.messages(), (QStringList{"單額: '五十' 不是有效的數字.", "數量: 'x' 不是有效的數字."}));
    ASSERT_EQ(f.sourceGrid->rowCount(), 2);
    EXPECT_EQ(rowTexts(f, 1).mid(1), (QStringList{"沙田第一城", "外牆", "50.00", "10.00", "500.00"}));
    EXPECT_EQ(f.sourceGrid->fixedRows(), 1);
    EXPECT_EQ(f.totalJob->text(), QStringLiteral("總外判工作總數: 10.00"));
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 500.00"));

    seam.clear();
    complete(f, 1, "4");
    EXPECT_EQ(rowTexts(f, 1).mid(4), (QStringList{"6.00", "300.00"}));
    EXPECT_EQ(f.doneAmount->text(), QStringLiteral("總未出糧之金額: 200.00"));
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 300.00"));

    // Above what is open, even by half a cent, nothing at all, and a date
    // before the job was given: refused with the dialog kept open and what
    // was typed still there.
    f.sourceGrid->setCurrentRow(1);
    whenModal([](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        ASSERT_NE(job, nullptr);
        for (const char* typed : {"6.005", "0"}) {
            job->completeTotal->setText(QString::fromUtf8(typed));
            pressKey(job, Qt::Key_F4);
            EXPECT_TRUE(job->isVisible());
            EXPECT_EQ(job->completeTotal->text(), QString::fromUtf8(typed));
            EXPECT_EQ(QApplication::focusWidget(), job->completeTotal);
        }
        job->completeTotal->setText(QStringLiteral("2"));
        job->completeDate->setDate(job->transDate->date().addDays(-1));
        pressKey(job, Qt::Key_F4);
        EXPECT_TRUE(job->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), job->completeDate);
        pressKey(job, Qt::Key_Escape);
    });
    f.completeJob->click();
    EXPECT_EQ(seam.messages(), (QStringList{"完成數量不能多過 6.00.", "完成數量必須大過 0.00, 最多 1000000.00.",
                                            "完成日期不能早過工作日期 " + officeDateText(QDate::currentDate()) + "."}));
    EXPECT_EQ(countRecords<OutSourceDone>(db), 1);
    EXPECT_EQ(rowTexts(f, 1).mid(4), (QStringList{"6.00", "300.00"}));

    // Within a cent below: the whole job.
    complete(f, 1, "5.995");
    EXPECT_EQ(f.sourceGrid->rowCount(), 1);
    EXPECT_EQ(f.totalJob->text(), QStringLiteral("總外判工作總數: 0"));
    EXPECT_EQ(f.doneAmount->text(), QStringLiteral("總未出糧之金額: 500.00"));
    queltCursor<OutSourceDone> done(&db);
    ASSERT_EQ(done.select(), 2);
    float quantities = 0;
    do {
        quantities += done->total;
        EXPECT_EQ(done->place, siteB);
    } while (done.next());
    EXPECT_FLOAT_EQ(quantities, 10);
}

TEST_F(OutSourceWindow, ChangeAndDeleteRecomputeTheLabels)
{
    job(wong, "外牆", 50, 10, dbDateTime(2024, 2, 1, 9, 30, 0));
    job(wong, "天台", 20, 5);
    TOutSourceForm& f = open();
    pickWorker(f, 1);
    ASSERT_EQ(f.sourceGrid->rowCount(), 3);
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 600.00"));

    f.sourceGrid->setCurrentRow(1);
    whenModal([](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        EXPECT_EQ(job->description->text(), QStringLiteral("外牆"));
        EXPECT_EQ(job->unitCost->text(), QStringLiteral("50.00"));
        EXPECT_EQ(job->total->text(), QStringLiteral("10.00"));
        EXPECT_EQ(job->transDate->date(), QDate(2024, 2, 1));
        job->total->setText(QStringLiteral("12"));
        pressKey(job, Qt::Key_F4);
    });
    f.updateJob->click();
    EXPECT_EQ(rowTexts(f, 1), (QStringList{"01/02/2024", "荃灣廣場", "外牆", "50.00", "12.00", "600.00"}));
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 700.00"));

    // The stored time of day stays with a changed job.
    queltCursor<OutSource> jobs(&db);
    jobs.select();
    EXPECT_EQ(jobs->transDate.stamp, dbDateTime(2024, 2, 1, 9, 30, 0).stamp);

    f.sourceGrid->setCurrentRow(2);
    seam.answerYesNo(false);
    f.deleteJob->click();
    EXPECT_EQ(f.sourceGrid->rowCount(), 3);
    seam.answerYesNo(true);
    f.deleteJob->click();
    EXPECT_EQ(seam.questions(), QStringList(2, QStringLiteral("刪除天台嗎?")));
    EXPECT_EQ(f.sourceGrid->rowCount(), 2);
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 600.00"));
    EXPECT_EQ(countRecords<OutSource>(db), 1);

    // Another worker replaces the grid and every label.
    pickWorker(f, 2);
    EXPECT_EQ(f.sourceGrid->rowCount(), 1);
    EXPECT_EQ(f.totalAmount->text(), QStringLiteral("總承判金額: 0"));
}

TEST_F(OutSourceWindow, AdvancesOnTheJobsSiteAndCharges)
{
    job(wong, "外牆", 50, 10, dbDateTime(2024, 2, 1), siteB);
    advance(wong, 100, dbDateTime(2019, 5, 1));  // open from long ago
    TOutSourceForm& f = open();
    pickWorker(f, 1);
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 100.00"));
    {
        NoModalWindows none;
        f.sourceGrid->setCurrentRow(-1);
        f.addPrePayment->click();  // no job chosen: nothing
    }
    f.sourceGrid->setCurrentRow(1);
    whenModal([](QDialog* d) {
        auto* advance = qobject_cast<TPrePaymentForm*>(d);
        ASSERT_NE(advance, nullptr);
        EXPECT_EQ(advance->place->text(), QStringLiteral("沙田第一城"));
        EXPECT_EQ(advance->name->text(), QStringLiteral("黃師傅"));
        advance->amount->setText(QStringLiteral("250.5"));
        pressKey(advance, Qt::Key_F4);
    });
    f.addPrePayment->click();
    EXPECT_EQ(f.prePayment->text(), QStringLiteral("預先支付金額: 350.50"));
    whenModal([](QDialog* d) {
        d->findChild<TStringGrid*>(QStringLiteral("punishGrid"))->setCurrentRow(1);
        pressKey(d, Qt::Key_F4);
    });
    f.addPunishment->click();
    EXPECT_EQ(f.punishment->text(), QStringLiteral("雜項費用: 80.00"));
    queltCursor<SourcePrePayment> advances(&db);
    dbQuery q;
    q = "amount>200";
    ASSERT_EQ(advances.select(q), 1);
    EXPECT_EQ(advances->place, siteB);
    EXPECT_EQ(advances->worker, wong);
    EXPECT_TRUE(seam.messages().isEmpty());

    // A worker without open jobs (chosen with Enter in the picker): 加金額
    // says why nothing happens.
    whenModal([](QDialog* d) {
        auto* picker = qobject_cast<TSourceWorkerSearchForm*>(d);
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->chooseButton, nullptr);
        picker->grid->setCurrentRow(2);  // 李判頭
        picker->grid->setFocus();
        QTest::keyClick(picker->grid, Qt::Key_Return);
    });
    f.searchWorker->click();
    EXPECT_EQ(f.name->text(), QStringLiteral("李判頭"));
    f.addPrePayment->click();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有未完成的工作, 不能加金額.")});
}

// Regression guard: a job whose site has gone opened with no site chosen and
// was stored again with a null site.
TEST_F(OutSourceWindow, AJobWhoseSiteHasGoneNeedsOne)
{
    job(wong, "外牆", 50, 10, dbDateTime(2024, 2, 1), dbReference<Place>(oid_t(999999)));
    TOutSourceForm& f = open();
    pickWorker(f, 1);
    EXPECT_EQ(f.sourceGrid->cell(1, 1), QStringLiteral("(已刪除地盤)"));
    f.sourceGrid->setCurrentRow(1);
    whenModal([](QDialog* d) {
        auto* job = qobject_cast<TSourceForm*>(d);
        EXPECT_EQ(job->placeList->currentIndex(), -1);
        pressKey(job, Qt::Key_F4);
        EXPECT_TRUE(job->isVisible());
        job->placeList->setCurrentIndex(0);
        pressKey(job, Qt::Key_F4);
    });
    f.updateJob->click();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("請選擇地盤.")});
    EXPECT_EQ(f.sourceGrid->cell(1, 1), QStringLiteral("荃灣廣場"));
}

// The main window's way: commit on OK, roll back otherwise.
int runAsTheMainWindowDoes(queltDatabase& db)
{
    const int result = openOutSourceWindow(nullptr, db, owner);
    if (result == mrOK)
        db.commit();
    else
        db.rollback();
    return result;
}

TEST_F(OutSourceWindow, CancelDropsAllButWhatTheSiteSearchCommitted)
{
    whenModal([this](QDialog* d) {
        auto* f = qobject_cast<TOutSourceForm*>(d);
        ASSERT_NE(f, nullptr);
        pickWorker(*f, 1);
        addJob(*f, "外牆", "50", "10");
        // The second job's site is chosen through the search: it commits
        // the window's transaction so far, the first job with it.
        whenModal([](QDialog* d) {
            auto* job = qobject_cast<TSourceForm*>(d);
            whenModal([](QDialog* p) {
                auto* picker = qobject_cast<TPlaceSearchForm*>(p);
                ASSERT_NE(picker, nullptr);
                for (int row = 1; row < picker->grid->rowCount(); ++row)
                    if (picker->grid->cell(1, row) == QStringLiteral("沙田第一城"))
                        picker->gridDblClick(row);
            });
            job->searchPlace->click();
            EXPECT_EQ(job->placeList->currentIndex(), 1);
            job->description->setText(QStringLiteral("天台"));
            job->unitCost->setText(QStringLiteral("20"));
            job->total->setText(QStringLiteral("5"));
            pressKey(job, Qt::Key_F4);
        });
        f->insertJob->click();
        complete(*f, 1, "4");
        whenModal([](QDialog* d) { pressKey(d, Qt::Key_F4); });
        f->addPunishment->click();
        ASSERT_EQ(f->sourceGrid->rowCount(), 3);
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(runAsTheMainWindowDoes(db), mrCancel);
    // The first job, written before the pick, survives whole; the second
    // job (written after it), the completion and the charge went.
    queltCursor<OutSource> jobs(&db);
    ASSERT_EQ(jobs.select(), 1);
    EXPECT_FLOAT_EQ(jobs->total, 10);
    EXPECT_EQ(countRecords<OutSourceDone>(db), 0);
    EXPECT_EQ(countRecords<SourcePunish>(db), 0);

    whenModal([](QDialog* d) {
        auto* f = qobject_cast<TOutSourceForm*>(d);
        pickWorker(*f, 1);
        complete(*f, 1, "4");
        pressKey(f, Qt::Key_F4);
    });
    EXPECT_EQ(runAsTheMainWindowDoes(db), mrOK);
    db.rollback();
    EXPECT_EQ(countRecords<OutSourceDone>(db), 1);
}

}  // namespace
