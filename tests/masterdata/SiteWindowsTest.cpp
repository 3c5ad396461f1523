// The site and subcontract worker windows driven as a clerk would, headless:
// every message of both registers reached, a site saved on an empty
// database, the company buttons and their refusals keeping the window's
// other work, income added and cancelled, an own worker's identity card
// refused and the window reopened with what was typed, Enter with a single
// match, and the printed lists read back from their PDFs.
#include "SiteTestSupport.h"

#include "placeQuery.h"

#include "TIncomeForm.h"
#include "TPlaceForm.h"
#include "TPlaceSearchForm.h"
#include "TSourceWorkerForm.h"
#include "TSourceWorkerSearchForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../print/testFiles.h"
#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

// Every window takes this as its owner company, and the printed site list carries it as its first
// heading.
const QString owner = QStringLiteral("東方建築工程有限公司");

// Drives the next modal window of type F through `steps`, one step each time
// one is shown.
template <class F>
void drive(std::vector<std::function<void(F&)>> steps, size_t i = 0)
{
    // The recursion ends once every step has run, and no further handler is left waiting.
    if (i >= steps.size())
        return;
    // The handler for step i+1 is registered before step i runs, because a step may cause the same
    // window to be shown again, for example reopened after a refusal, and that showing must
    // already find its handler.
    whenModal([steps, i](QDialog* d) {
        // If the modal window shown is not an F, the cast gives null and the assertion fails that
        // step.
        auto* form = qobject_cast<F*>(d);
        ASSERT_NE(form, nullptr);
        drive<F>(steps, i + 1);
        steps[i](*form);
    });
}

void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

// The search starts at row 1 because row 0 is the heading, and it gives -1 when no cell in column
// `col` equals `text`.
int rowOf(const TStringGrid& grid, int col, const QString& text)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(col, r) == text)
            return r;
    return -1;
}

class SiteWindows : public WorkerDatabase {
protected:
    const char* fileName() const override { return "site-windows.mem"; }
    // The static preview hooks are cleared so that no later test calls a lambda that captures this
    // test's locals, and every answer queued on the seam must have been used up.
    void TearDown() override
    {
        TPlaceSearchForm::previewJob = nullptr;
        TSourceWorkerSearchForm::previewJob = nullptr;
        EXPECT_EQ(seam.unanswered(), 0);
        WorkerDatabase::TearDown();
    }
    // Gives an empty string when the reference no longer finds a site.
    QString placeName(dbReference<Place> ref)
    {
        queltCursor<Place> places(&db);
        const Place* p = places.find(ref);
        return p ? storedText(p->name) : QString();
    }

    // Records the messages, questions and prompts the windows show, and hands out the answers
    // queued before each one.
    DialogSeam seam;
};

TEST_F(SiteWindows, SiteSavedOnAnEmptyDatabaseAfterAddingABuilderAndACompany)
{
    TPlaceSearchForm list(nullptr, db, owner);
    // A row count of 1 is the heading alone, because the database is empty.
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_EQ(list.company->count(), 1);  // "所有" alone

    // Each F4 runs the save checks, which stop at the first gap: no builder, then no company, then
    // no name, then the bad amount. These give the four messages below in that order, and only the
    // last F4 saves.
    drive<TPlaceForm>({[this](TPlaceForm& f) {
        EXPECT_TRUE(f.incomePanel->isHidden());
        press(&f, Qt::Key_F4);
        // The answer is queued before the click because the prompt it answers is shown while the
        // click runs.
        seam.answerInput(QStringLiteral("金門建築"));
        f.insertBuilder->click();
        press(&f, Qt::Key_F4);
        seam.answerInput(QStringLiteral("西方工程"));
        f.insertCompany->click();  // committed at once
        press(&f, Qt::Key_F4);
        EXPECT_TRUE(f.name->hasFocus());
        f.name->setText(QStringLiteral("將軍澳第一期"));
        f.amount->setText(QStringLiteral("abc"));
        press(&f, Qt::Key_F4);
        EXPECT_TRUE(f.isVisible());
        // The thousands separator is accepted, and the value is stored as 1250000.5.
        f.amount->setText(QStringLiteral("1,250,000.5"));
        // Type index 1 is what the grid later shows as 室外噴漆.
        f.type->setCurrentIndex(1);
        press(&f, Qt::Key_F4);
    }});
    // The action opens the site window modally, and the step registered above drives it.
    list.insertAction->trigger();
    EXPECT_EQ(seam.messages(),
              (QStringList{"請先加入總承建商.", "請先加入承接公司.", "請輸入名稱.", "承造金額: 'abc' 不是有效的數字."}));
    EXPECT_EQ(seam.prompts(), (QStringList{"請輸入總承建商:", "請輸入公司名稱:"}));
    // Two rows are the heading plus the one saved site.
    ASSERT_EQ(list.grid->rowCount(), 2);
    EXPECT_EQ(list.grid->cell(1, 1), QStringLiteral("將軍澳第一期"));
    EXPECT_EQ(list.grid->cell(2, 1), QStringLiteral("室外噴漆"));
    EXPECT_EQ(list.grid->cell(3, 1), QStringLiteral("西方工程"));
    EXPECT_EQ(list.company->count(), 2);  // the new company is offered in the search bar
    // Rolling back keeps the site, which shows it was already committed.
    db.rollback();                        // the search committed everything
    queltCursor<Place> places(&db);
    ASSERT_EQ(places.select(), 1);
    EXPECT_EQ(storedText(places->builder), QStringLiteral("金門建築"));
    EXPECT_FLOAT_EQ(places->amount, 1250000.5f);
    EXPECT_EQ(places->type, 1);

    // A builder typed for a site that is then cancelled is not offered again.
    drive<TPlaceForm>({[this](TPlaceForm& f) {
                           seam.answerInput(QStringLiteral("臨時建築"));
                           f.insertBuilder->click();
                           EXPECT_EQ(f.builder->currentText(), QStringLiteral("臨時建築"));
                           press(&f, Qt::Key_Escape);
                       },
                       [](TPlaceForm& f) {
                           EXPECT_EQ(f.builder->count(), 1);
                           EXPECT_EQ(f.builder->currentText(), QStringLiteral("金門建築"));
                           press(&f, Qt::Key_Escape);
                       }});
    list.insertAction->trigger();
    // Each trigger opens one window, which uses up one of the two steps.
    list.insertAction->trigger();
    EXPECT_EQ(countRecords<Place>(db), 1);
}

// Three companies are set up: 東方工程 is used by two sites, 南方工程 by nothing, and 北方工程 only by a pay
// record. This gives one removal for each outcome.
class SiteChanges : public SiteWindows {
protected:
    void SetUp() override
    {
        SiteWindows::SetUp();
        SiteWriter w(db);
        used = w.company("東方工程");
        unused = w.company("南方工程");
        paid = w.company("北方工程");
        site = w.place("青衣貨櫃碼頭", used);
        w.place("沙田大樓", used);
        WorkSalary pay;
        pay.company = paid;
        pay.remark = pay.chequeNo = "";
        // The pay record exists only so that its company cannot be removed.
        queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(pay);
        db.commit();
    }
    // Opens the change window of the site through the list.
    void change(TPlaceSearchForm& list, std::vector<std::function<void(TPlaceForm&)>> steps)
    {
        // The site is found by name rather than by row, so the row order of the list does not
        // matter.
        list.grid->setCurrentRow(rowOf(*list.grid, 1, QStringLiteral("青衣貨櫃碼頭")));
        drive<TPlaceForm>(std::move(steps));
        list.updateAction->trigger();
    }
    // First 0.001 is tried, which is below a cent and refused with the window left open. Then the
    // given amount is saved, so every call adds one "below a cent" message.
    void addIncome(TPlaceForm& f, QPushButton* add, const QString& amount)
    {
        drive<TIncomeForm>({[amount](TIncomeForm& i) {
            i.amount->setText(QStringLiteral("0.001"));
            press(&i, Qt::Key_F4);
            EXPECT_TRUE(i.isVisible());
            i.amount->setText(amount);
            press(&i, Qt::Key_F4);
        }});
        add->click();
    }

    dbReference<Company> used, unused, paid;
    dbReference<Place> site;
};

TEST_F(SiteChanges, RefusedCompanyRemovalsKeepTheIncomeJustAdded)
{
    TPlaceSearchForm list(nullptr, db, owner);
    change(list, {[this](TPlaceForm& f) {
        EXPECT_FALSE(f.incomePanel->isHidden());
        EXPECT_EQ(f.company->currentText(), QStringLiteral("東方工程"));
        addIncome(f, f.addIncome1Button, QStringLiteral("1500"));
        EXPECT_EQ(f.income1->text(), QStringLiteral("1500.00"));
        addIncome(f, f.addIncome3Button, QStringLiteral("250.5"));

        // The four removals ask four questions. The first two are refused with a message each, the
        // third is declined by the clerk, and only the fourth removes 南方工程, taking the company
        // count from 3 to 2.
        seam.answerYesNo(true);
        f.deleteCompany->click();  // 東方工程: sites use it
        f.company->setCurrentIndex(2);
        seam.answerYesNo(true);
        f.deleteCompany->click();  // 北方工程: a pay record uses it
        f.company->setCurrentIndex(1);
        seam.answerYesNo(false);
        f.deleteCompany->click();  // 南方工程, but the clerk says no
        EXPECT_EQ(f.company->count(), 3);
        seam.answerYesNo(true);
        f.deleteCompany->click();  // removed with the window's work
        EXPECT_EQ(f.company->count(), 2);
        f.company->setCurrentIndex(0);
        f.name->setText(QStringLiteral("青衣貨櫃碼頭二期"));
        pressKey(&f, Qt::Key_F4);  // back from the income windows: active again first
    }});
    EXPECT_EQ(seam.questions(), (QStringList{"刪除承接公司'東方工程'嗎?", "刪除承接公司'北方工程'嗎?",
                                             "刪除承接公司'南方工程'嗎?", "刪除承接公司'南方工程'嗎?"}));
    const QString belowACent = QStringLiteral("金額必須在 0.01 至 1000000000.00 之間.");
    EXPECT_EQ(seam.messages(), (QStringList{belowACent, belowACent, "還有地盤使用這公司.", "還有出糧記錄使用這公司."}));
    // The rollback discards nothing the window did, which shows the list's search after it
    // committed the work.
    db.rollback();  // the list's search committed the window's work
    EXPECT_EQ(countRecords<Income1>(db), 1);
    EXPECT_EQ(countRecords<Income3>(db), 1);
    EXPECT_EQ(countRecords<Company>(db), 2);
    EXPECT_EQ(placeName(site), QStringLiteral("青衣貨櫃碼頭二期"));

    // The totals shown the next time are the stored ones.
    change(list, {[](TPlaceForm& f) {
        EXPECT_EQ(f.income1->text(), QStringLiteral("1500.00"));
        EXPECT_EQ(f.income2->text(), QStringLiteral("0"));  // formatNumber writes no decimals for 0
        EXPECT_EQ(f.income3->text(), QStringLiteral("250.50"));
        press(&f, Qt::Key_Escape);
    }});
}

// Income2 and the removal of 南方工程 come before the rename, and the rename commits them. The Income1
// added after it is dropped by Escape, and so is the new site name never saved.
TEST_F(SiteChanges, CancelDropsIncomeAndRemovalButKeepsCommittedCompanyChanges)
{
    TPlaceSearchForm list(nullptr, db, owner);
    change(list, {[this](TPlaceForm& f) {
        addIncome(f, f.addIncome2Button, QStringLiteral("800"));
        f.company->setCurrentIndex(1);
        seam.answerYesNo(true);
        f.deleteCompany->click();  // 南方工程, not committed
        // After 南方工程 is removed the list is one entry shorter, so index 1 now holds 北方工程.
        f.company->setCurrentIndex(1);  // now 北方工程
        seam.answerInput(QStringLiteral("北方建設"));
        f.updateCompany->click();  // renamed and committed at once, with the work before it
        EXPECT_EQ(f.company->itemText(1), QStringLiteral("北方建設"));
        addIncome(f, f.addIncome1Button, QStringLiteral("90"));
        press(&f, Qt::Key_Escape);
    }});
    EXPECT_EQ(seam.prompts(), (QStringList{"請輸入公司名稱: "}));
    db.rollback();
    // The rename committed what came before it; the cancel dropped the rest.
    EXPECT_EQ(countRecords<Income2>(db), 1);
    EXPECT_EQ(countRecords<Income1>(db), 0);
    // The directory still lacks 南方工程, which shows the removal was committed by the rename.
    EXPECT_EQ(CompanyDirectory(db).names(), (QStringList{"東方工程", "北方建設"}));
    EXPECT_EQ(placeName(site), QStringLiteral("青衣貨櫃碼頭"));
}

TEST_F(SiteWindows, TheOnlyCompanyCannotBeRemoved)
{
    SiteWriter(db).company("東方工程");
    db.commit();
    TPlaceSearchForm list(nullptr, db, owner);
    drive<TPlaceForm>({[](TPlaceForm& f) {
        f.deleteCompany->click();
        press(&f, Qt::Key_Escape);
    }});
    list.insertAction->trigger();
    // Removing the only company is refused with this message before any question is asked.
    EXPECT_EQ(seam.messages(), (QStringList{"最少要有一個公司, 請更改名稱."}));
    EXPECT_EQ(countRecords<Company>(db), 1);
}

TEST_F(SiteWindows, EnterWithOneMatchOpensOrPicksAndRemovalAsks)
{
    SiteWriter w(db);
    const auto company = w.company("東方工程");
    const auto qingyi = w.place("青衣貨櫃碼頭", company);
    w.place("沙田大樓", company);
    db.commit();
    {
        TPlaceSearchForm list(nullptr, db, owner);
        list.name->setText(QStringLiteral("青衣"));
        bool opened = false;
        drive<TPlaceForm>({[&opened](TPlaceForm& f) {
            opened = true;
            EXPECT_EQ(f.name->text(), QStringLiteral("青衣貨櫃碼頭"));
            press(&f, Qt::Key_Escape);
        }});
        // With "青衣" matching exactly one site, Enter opens that site's change window instead of
        // only listing it.
        press(list.name, Qt::Key_Return);
        EXPECT_TRUE(opened);
        EXPECT_EQ(list.grid->rowCount(), 2);

        list.grid->setCurrentRow(1);
        seam.answerYesNo(true);
        list.deleteAction->trigger();
        EXPECT_EQ(seam.questions(), (QStringList{"刪除地盤'青衣貨櫃碼頭'?"}));
        // After the removal the list is searched again with the same text without showing "no
        // data", leaving only the heading.
        EXPECT_EQ(list.grid->rowCount(), 1);  // searched again with 青衣, quietly
        EXPECT_EQ(countRecords<Place>(db), 1);
        EXPECT_TRUE(seam.messages().isEmpty());
        // The same empty result reached by the clerk's own Enter does show the message.
        press(list.name, Qt::Key_Return);  // the clerk's own search says so
        EXPECT_EQ(seam.messages(), (QStringList{"沒有資料."}));
    }
    // The picker: the only match is chosen.
    TPlaceSearchForm picker(nullptr, db, owner, true);
    // The picker is opened modally, and its Enter with one match chooses that site and closes with
    // mrOK.
    EXPECT_TRUE(picker.isPicker());
    // The handler is registered before exec, because exec blocks until the dialog closes.
    whenModal([](QDialog* d) {
        auto* p = qobject_cast<TPlaceSearchForm*>(d);
        p->name->setText(QStringLiteral("沙田"));
        press(p->name, Qt::Key_Return);
    });
    EXPECT_EQ(picker.exec(), int(mrOK));
    EXPECT_EQ(placeName(picker.chosenPlace), QStringLiteral("沙田大樓"));
    EXPECT_NE(picker.chosenPlace.getOid(), qingyi.getOid());
}

// The clerk removes a site: asked with what goes, counted; a site with paid
// attendance is refused and kept; the open leave day that goes with the
// other site is given back to the worker.
TEST_F(SiteWindows, SiteRemovalAsksWithCountsRefusesPaidAndGivesLeaveBack)
{
    SiteWriter w(db);
    const auto company = w.company("東方工程");
    const auto paidSite = w.place("沙田大樓", company);
    const auto shatin = w.place("沙田第一期", company);
    // The worker starts with 3 holidays, so giving the leave day back is seen as 4.
    const auto worker = WorkerWriter(db).add({.hkid = "A1", .name = "陳大文"});
    {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        workers.find(worker)->holiday = 3;
        workers.update();
    }
    queltCursor<Work> work(&db, dbCursorForUpdate);
    // The one day with a nonzero last field is on the site whose removal is refused as paid.
    Work paidDay{dbDateTime(2024, 5, 1), 1, paidSite, worker, 850};
    work.insert(paidDay);
    for (int d = 2; d <= 4; ++d) {
        // Days 2 to 4 go on 沙田第一期, and day 4 carries -1, the open leave day the removal gives
        // back.
        Work day{dbDateTime(2024, 5, d), d == 4 ? -1.0f : 1.0f, shatin, worker, 0};
        work.insert(day);
    }
    w.income<Income1>(shatin, 1000);
    db.commit();

    TPlaceSearchForm list(nullptr, db, owner);
    list.grid->setCurrentRow(rowOf(*list.grid, 1, QStringLiteral("沙田大樓")));
    list.deleteAction->trigger();
    // A paid site is refused with a message and no question.
    EXPECT_EQ(seam.messages(), QStringList{"有已出糧的記錄, 不能刪除."});
    EXPECT_EQ(seam.questions(), QStringList{});
    EXPECT_EQ(countRecords<Place>(db), 2);

    list.grid->setCurrentRow(rowOf(*list.grid, 1, QStringLiteral("沙田第一期")));
    // "No" keeps the site, and "yes" on the next try removes it. Both ask the same question, which
    // counts the 3 work days.
    seam.answerYesNo(false);
    list.deleteAction->trigger();
    EXPECT_EQ(countRecords<Place>(db), 2);
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    EXPECT_EQ(seam.questions(), QStringList(2, QStringLiteral("刪除地盤'沙田第一期'? 連同 3 個上班記錄及收入.")));
    db.rollback();  // the removal's search has committed
    EXPECT_EQ(countRecords<Place>(db), 1);
    // Only the paid day on 沙田大樓 is left.
    EXPECT_EQ(countRecords<Work>(db), 1);
    // Two rows are the heading plus 沙田大樓.
    EXPECT_EQ(list.grid->rowCount(), 2);
    queltCursor<Worker> workers(&db);
    EXPECT_FLOAT_EQ(workers.find(worker)->holiday, 4);
}

// A removal the clerk agreed to is kept even when the search after it
// refuses what the bar holds (a name with no Big5 form).
TEST_F(SiteWindows, SiteRemovalIsKeptWhenTheSearchAfterRefuses)
{
    SiteWriter w(db);
    w.place("沙田大樓", w.company("東方工程"));
    db.commit();

    TPlaceSearchForm list(nullptr, db, owner);
    list.grid->setCurrentRow(rowOf(*list.grid, 1, QStringLiteral("沙田大樓")));
    // The emoji has no Big5 form, so the search run after the removal refuses this text.
    list.name->setText(QStringLiteral("沙田😀"));
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    EXPECT_EQ(seam.questions().size(), 1);
    // The single message is the search's refusal, and the rollback below still finds the site
    // gone.
    EXPECT_EQ(seam.messages().size(), 1);  // the search's refusal
    db.rollback();
    EXPECT_EQ(countRecords<Place>(db), 0);
}

TEST_F(SiteWindows, SourceWorkerIdentityCardAndNameAreChecked)
{
    TSourceWorkerForm form(nullptr, db, owner);
    const struct {
        const char* hkid;
        const char* name;
        // The answer field is -1 when no question is expected, so nothing is queued on the seam.
        int answer;  // -1: no question; 0 no; 1 yes
        const char* message;
        bool saved;
    } steps[] = {
        {"C76543(2)", "判頭甲", -1, "身份證號碼格式錯誤 (例如 A123456(3)).", false},
        {"C765432(2)", " ", -1, "請輸入名稱.", false},
        {"C765432(1)", "判頭甲", 0, nullptr, false},
        {"C765432(1)", "判頭甲", 1, nullptr, true},
        {"C7654322", "判頭甲", -1, nullptr, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.hkid);
        // The seam is cleared for each step, so every step checks only its own messages and
        // questions.
        seam.clear();
        form.hkid->setText(QString::fromUtf8(s.hkid));
        form.name->setText(QString::fromUtf8(s.name));
        if (s.answer >= 0)
            seam.answerYesNo(s.answer == 1);
        EXPECT_EQ(form.YesActionExecute(), s.saved);
        EXPECT_EQ(seam.messages(), s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList());
        EXPECT_EQ(seam.questions(), s.answer >= 0 ? QStringList{QStringLiteral("身份證號碼的檢查碼不符, 仍要儲存嗎?")}
                                                  : QStringList());
    }
}

TEST_F(SiteWindows, SourceWorkerWithAnOwnWorkersCardIsRefusedAndReopened)
{
    WorkerWriter(db).add({.hkid = "A123456(3)", .name = "陳大文"});
    db.commit();
    TSourceWorkerSearchForm list(nullptr, db, owner);
    drive<TSourceWorkerForm>({
        [](TSourceWorkerForm& f) {
            // A card of spaces is refused with 身份證錯誤. and the window stays open.
            f.hkid->setText(QStringLiteral("  "));
            press(&f, Qt::Key_F4);
            EXPECT_TRUE(f.isVisible());
            f.hkid->clear();
            // The card is typed in lower case, and the reopened window shows it in upper case.
            QTest::keyClicks(f.hkid, QStringLiteral("a123456(3)"));
            f.name->setText(QStringLiteral("判頭甲"));
            f.employee->setPlainText(QStringLiteral("李四 B111111(1)"));
            // This card belongs to an own worker, so it is refused with 身份證已存在. and the window is
            // opened again holding what was typed.
            press(&f, Qt::Key_F4);
        },
        [](TSourceWorkerForm& f) {
            EXPECT_EQ(f.hkid->text(), QStringLiteral("A123456(3)"));  // reopened with what was typed
            EXPECT_EQ(f.name->text(), QStringLiteral("判頭甲"));
            f.hkid->setText(QStringLiteral("C765432(2)"));
            f.bad->setChecked(true);
            press(&f, Qt::Key_F4);
        },
    });
    list.insertAction->trigger();
    EXPECT_EQ(seam.messages(), (QStringList{"身份證錯誤.", "身份證已存在."}));
    // Two rows are the heading plus the new subcontract worker.
    ASSERT_EQ(list.grid->rowCount(), 2);
    EXPECT_EQ(list.grid->cell(1, 1), QStringLiteral("C765432(2)"));

    // A second subcontract worker may share the card; a change to an own
    // worker's card is refused likewise.
    SiteWriter(db).sourceWorker("C765432(2)", "判頭乙");
    db.commit();
    // Running the search again lists the subcontract worker written directly, giving 3 rows.
    list.searchButtonClick();
    ASSERT_EQ(list.grid->rowCount(), 3);
    list.grid->setCurrentRow(rowOf(*list.grid, 2, QStringLiteral("判頭乙")));
    drive<TSourceWorkerForm>({
        [](TSourceWorkerForm& f) {
            EXPECT_EQ(f.name->text(), QStringLiteral("判頭乙"));
            f.hkid->setText(QStringLiteral("A123456(3)"));
            press(&f, Qt::Key_F4);
        },
        [](TSourceWorkerForm& f) {
            // The card equals the stored one, so it is not looked up and the change is saved.
            f.hkid->setText(QStringLiteral("C765432(2)"));  // unchanged: no lookup, stored
            f.tel->setText(QStringLiteral("21234567"));
            press(&f, Qt::Key_F4);
        },
    });
    list.updateAction->trigger();
    EXPECT_EQ(seam.messages().last(), QStringLiteral("身份證已存在."));
    db.rollback();
    queltCursor<SourceWorker> workers(&db);
    dbQuery q;
    // The changed record is found by the new phone number to show it is the one that was saved.
    q.addText("tel='21234567'");
    ASSERT_EQ(workers.select(q), 1);
    EXPECT_EQ(storedText(workers->name), QStringLiteral("判頭乙"));

    // Removal asks by the row's name.
    list.grid->setCurrentRow(1);
    // The name is read before the removal so it can be checked in the question.
    const QString name = list.grid->cell(2, 1);
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    EXPECT_EQ(seam.questions(), (QStringList{QStringLiteral("刪除判工'") + name + QStringLiteral("'?")}));
    // One of the two subcontract workers is left after the removal.
    EXPECT_EQ(countRecords<SourceWorker>(db), 1);
}

TEST_F(SiteWindows, ListsPrintPortraitAndLandscapeWhenWidened)
{
    SiteWriter w(db);
    const auto company = w.company("東方工程");
    w.place("青衣貨櫃碼頭", company);
    w.sourceWorker("C100", "判頭乙");
    db.commit();
    const QString folder = scratchDir(QStringLiteral("sites"));
    // Each preview is written as a PDF and read back as text through pdftotext, where "-" sends
    // the text to standard output.
    auto readBack = [&](TPrintPreviewForm& preview, const QString& file) {
        const QString pdf = QDir(folder).filePath(file);
        EXPECT_TRUE(preview.document().writePdf(pdf).ok);
        return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    };
    TPlaceSearchForm list(nullptr, db, owner);
    std::vector<QPageLayout::Orientation> seen;
    // The static hook takes the place of the preview window and records the orientation of each
    // print. TearDown clears it again.
    TPlaceSearchForm::previewJob = [&](TPrintPreviewForm& preview) {
        seen.push_back(preview.document().orientation());
        EXPECT_EQ(preview.document().headings(), (QStringList{owner, QStringLiteral("地盤列表"), QString()}));
        const QString text = readBack(preview, QStringLiteral("sites%1.pdf").arg(seen.size()));
        for (const char* s : {"地盤列表", "名稱", "工種", "承接公司", "青衣貨櫃碼頭", "室內油漆", "東方工程"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    };
    // Widening column 2 by one pixel makes 702 pixels, too wide for portrait, so the second print
    // turns to landscape.
    list.printAction->trigger();  // 1 + 400 + 100 + 200 = 701 pixels
    list.grid->setColWidth(2, 101);
    list.printAction->trigger();
    EXPECT_EQ(seen, (std::vector{QPageLayout::Portrait, QPageLayout::Landscape}));

    TSourceWorkerSearchForm workers(nullptr, db, owner);
    bool printed = false;
    TSourceWorkerSearchForm::previewJob = [&](TPrintPreviewForm& preview) {
        printed = true;
        EXPECT_EQ(preview.document().orientation(), QPageLayout::Portrait);
        const QString text = readBack(preview, QStringLiteral("source.pdf"));
        for (const char* s : {"判工列表", "身份證號碼", "判頭乙"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    };
    workers.printAction->trigger();
    EXPECT_TRUE(printed);

    // The subcontract worker's own form prints its captions and fields.
    TSourceWorkerForm form(nullptr, db, owner);
    form.hkid->setText(QStringLiteral("C100"));
    form.name->setText(QStringLiteral("判頭乙"));
    QString formText;
    // The form's print hook is static and is not cleared by TearDown, so it is reset right after
    // the click.
    TSourceWorkerForm::printJob = [&](TPrintPreviewForm& preview) {
        formText = readBack(preview, QStringLiteral("form.pdf"));
        return true;
    };
    form.cPrint->click();
    TSourceWorkerForm::printJob = nullptr;
    for (const char* s : {"判工表格", "名稱:", "判頭乙", "黑名單", "備註:"})
        EXPECT_TRUE(formText.contains(QString::fromUtf8(s))) << s;
}

}  // namespace
