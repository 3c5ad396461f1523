// The worker list and the worker window driven as a user would, headless:
// adding, changing and removing workers through the list, with every
// message of both windows reached; the category rule; loading and storing.
#include "WorkerTestSupport.h"
#include "workerQuery.h"
#include "workerRemoval.h"

#include "TWorkerForm.h"
#include "TWorkerSearchForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "numberText.h"

namespace {

const QString company = QStringLiteral("東方建築工程有限公司");

using Step = std::function<void(TWorkerForm&)>;

// Drives the worker window through `steps`, one step each time it is shown
// (the operations reopen it after a refused number).
void driveWorkerForm(std::vector<Step> steps, size_t i = 0)
{
    if (i >= steps.size())
        return;
    whenModal([steps, i](QDialog* d) {
        auto* form = qobject_cast<TWorkerForm*>(d);
        ASSERT_NE(form, nullptr);
        driveWorkerForm(steps, i + 1);
        steps[i](*form);
    });
}

void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

class WorkerWindows : public WorkerDatabase {
protected:
    const char* fileName() const override { return "windows.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        addSetting(9000.5f, 9200, 9400);
        WorkerWriter writer(db);
        writer.add({.hkid = "A100001(5)", .name = "陳大文", .studentNo = "AP001", .empNo = "E001"});
        writer.add({.hkid = "A100002(3)", .name = "李小明"});  // no employee or contract number
        db.commit();
    }
    int rowOf(const TWorkerSearchForm& list, const QString& hkid)
    {
        for (int r = 1; r < list.grid->rowCount(); ++r)
            if (list.grid->cell(1, r) == hkid)
                return r;
        return -1;
    }
    QString storedName(const char* hkid)
    {
        Worker w;
        return findWorker(hkid, w) ? storedText(w.name) : QString();
    }

    DialogSeam seam;
};

TEST_F(WorkerWindows, AddChangeRemoveThroughTheList)
{
    TWorkerSearchForm list(nullptr, db, company);
    ASSERT_EQ(list.grid->rowCount(), 3);
    EXPECT_EQ(list.grid->fixedRows(), 1);

    // Add, refused four ways before it is stored.
    driveWorkerForm({
        [](TWorkerForm& f) {
            EXPECT_TRUE(f.adjustButton->isHidden());
            EXPECT_EQ(f.salaryText->text(), QStringLiteral("薪金金額:"));
            f.hkid->setText(QStringLiteral("   "));
            press(&f, Qt::Key_F4);
            EXPECT_TRUE(f.isVisible());  // blank identity card: stays open
            f.hkid->clear();
            QTest::keyClicks(f.hkid, QStringLiteral("a100001(5)"));  // typed in upper case
            f.name->setText(QStringLiteral("新工人"));
            press(&f, Qt::Key_F4);
        },
        [](TWorkerForm& f) {
            EXPECT_EQ(f.hkid->text(), QStringLiteral("A100001(5)"));  // reopened with what was typed
            f.hkid->setText(QStringLiteral("B200002(A)"));
            f.empNo->setText(QStringLiteral("E001"));
            press(&f, Qt::Key_F4);
        },
        [](TWorkerForm& f) {
            f.empNo->setText(QStringLiteral("E002"));
            f.studentNo->setText(QStringLiteral("AP001"));
            press(&f, Qt::Key_F4);
        },
        [](TWorkerForm& f) {
            f.studentNo->clear();  // empty, like 李小明's: no collision
            f.salary->setText(QStringLiteral("abc"));
            press(&f, Qt::Key_F4);
            EXPECT_TRUE(f.isVisible());
            f.category->setCurrentIndex(2);  // 學徒1類 takes its base salary
            EXPECT_EQ(f.salary->text(), QStringLiteral("9000.5"));
            f.holiday->setText(QStringLiteral("七"));
            press(&f, Qt::Key_F4);
            EXPECT_TRUE(f.isVisible());  // nothing typed is lost
            f.holiday->setText(QStringLiteral("7"));
            press(&f, Qt::Key_F4);
        },
    });
    list.insertAction->trigger();
    EXPECT_EQ(seam.messages(), (QStringList{"身份證錯誤.", "身份證已存在.", "員工編號已存在.", "學徒合約編號已存在.",
                                             "日薪金額: 'abc' 不是有效的數字.", "假期日數: '七' 不是有效的數字."}));
    db.rollback();  // the add and the list's search have committed
    Worker w;
    ASSERT_TRUE(findWorker("B200002(A)", w));
    EXPECT_EQ(storedText(w.name), QStringLiteral("新工人"));
    EXPECT_EQ(storedText(w.empNo), QStringLiteral("E002"));
    EXPECT_EQ(storedText(w.studentNo), QString());
    EXPECT_EQ(w.category, 2);
    EXPECT_FLOAT_EQ(w.salary, 9000.5f);
    EXPECT_FLOAT_EQ(w.holiday, 7);
    EXPECT_EQ(w.salaryDate.stamp, 0);
    EXPECT_EQ(w.leaveDate.stamp, 0);
    EXPECT_EQ(w.birthDate.stamp, -1);  // not a field of the window
    ASSERT_EQ(list.grid->rowCount(), 4);
    const int row = rowOf(list, QStringLiteral("B200002(A)"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(list.grid->cell(4, row), QStringLiteral("學徒1類"));
    EXPECT_EQ(list.grid->cell(8, row), QStringLiteral("9000.50"));

    // Change: a refused identity card rolls back, which resets every cursor;
    // a list opened from the window commits, which does the same. The
    // change saved afterwards must still be stored (it was lost before the
    // cursor was put on the worker again).
    seam.clear();
    list.grid->setCurrentRow(row);
    driveWorkerForm({
        [](TWorkerForm& f) {
            EXPECT_EQ(f.hkid->text(), QStringLiteral("B200002(A)"));
            EXPECT_EQ(f.salaryText->text(), QStringLiteral("月薪金額: "));
            EXPECT_FALSE(f.adjustButton->isHidden());
            f.hkid->setText(QStringLiteral("A100001(5)"));
            press(&f, Qt::Key_F4);
        },
        [this](TWorkerForm& f) {
            f.hkid->setText(QStringLiteral("B200002(A)"));
            f.name->setText(QStringLiteral("新工人改"));
            f.isLeave->click();
            EXPECT_FALSE(f.leaveDate->isHidden());
            db.commit();  // as the adjustment list does
            press(&f, Qt::Key_F4);
        },
    });
    list.updateAction->trigger();
    EXPECT_EQ(seam.messages(), QStringList{"身份證已存在."});
    db.rollback();
    ASSERT_TRUE(findWorker("B200002(A)", w));
    EXPECT_EQ(storedText(w.name), QStringLiteral("新工人改"));
    EXPECT_NE(w.leaveDate.stamp, 0);
    EXPECT_EQ(storedName("A100001(5)"), QStringLiteral("陳大文"));
    EXPECT_EQ(list.grid->cell(2, row), QStringLiteral("新工人改"));

    // A cancelled change stores nothing.
    driveWorkerForm({[](TWorkerForm& f) {
        f.name->setText(QStringLiteral("不要"));
        press(&f, Qt::Key_Escape);
    }});
    list.updateAction->trigger();
    db.rollback();
    EXPECT_EQ(storedName("B200002(A)"), QStringLiteral("新工人改"));

    // Remove: the question names the worker; no keeps him.
    seam.clear();
    seam.answerYesNo(false);
    list.deleteAction->trigger();
    EXPECT_EQ(seam.questions(), QStringList{"刪除工人'新工人改'?"});
    EXPECT_EQ(storedName("B200002(A)"), QStringLiteral("新工人改"));
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    db.rollback();
    EXPECT_EQ(storedName("B200002(A)"), QString());
    EXPECT_EQ(countRecords<Worker>(db), 2);
    EXPECT_EQ(list.grid->rowCount(), 3);
    EXPECT_EQ(seam.unanswered(), 0);
}

// The clerk removes workers: one with a paid day is refused with the advice
// to set him as left; the other is asked with his records counted.
TEST_F(WorkerWindows, RemovalAsksWithCountsAndRefusesPaidHistory)
{
    dbReference<Worker> chan, lee;
    Worker scratch;
    ASSERT_TRUE(findWorker("A100001(5)", scratch, &chan));
    ASSERT_TRUE(findWorker("A100002(3)", scratch, &lee));
    Place site;
    site.name = site.builder = site.worker = site.manager = "";
    const dbReference<Place> place = queltCursor<Place>(&db, dbCursorForUpdate).insert(site);
    queltCursor<Work> work(&db, dbCursorForUpdate);
    for (const auto& [who, amount] : {std::pair{chan, 0.0f}, {chan, 0.0f}, {lee, 850.0f}}) {
        Work day{dbDateTime(2024, 5, 2), 1, place, who, amount};
        work.insert(day);
    }
    PrePayment advance{dbDateTime(2024, 5, 2), "", 100, chan, place, false};
    queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(advance);
    db.commit();

    TWorkerSearchForm list(nullptr, db, company);
    list.grid->setCurrentRow(rowOf(list, QStringLiteral("A100002(3)")));
    list.deleteAction->trigger();
    EXPECT_EQ(seam.messages(), QStringList{"有已出糧的記錄, 不能刪除. 工人可設為離職."});
    EXPECT_EQ(seam.questions(), QStringList{});
    EXPECT_EQ(storedName("A100002(3)"), QStringLiteral("李小明"));

    list.grid->setCurrentRow(rowOf(list, QStringLiteral("A100001(5)")));
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    EXPECT_EQ(seam.questions(), QStringList{"刪除工人'陳大文'? 連同 2 個上班記錄, 1 個預支."});
    db.rollback();
    EXPECT_EQ(storedName("A100001(5)"), QString());
    EXPECT_EQ(countRecords<Work>(db), 1);
    EXPECT_EQ(countRecords<PrePayment>(db), 0);
    EXPECT_EQ(list.grid->rowCount(), 2);
}

// A new worker's starting wage is typed in his window and kept as his first
// adjustment, dated from his joining; out of range it is refused with the
// window open. A stored worker's wage changes only by an adjustment.
TEST_F(WorkerWindows, NewWorkersStartingWageIsHisFirstAdjustment)
{
    TWorkerSearchForm list(nullptr, db, company);
    const QDateTime joined(QDate(2026, 11, 2), QTime(0, 0));
    driveWorkerForm({[joined](TWorkerForm& f) {
        EXPECT_FALSE(f.salary->isReadOnly());
        f.hkid->setText(QStringLiteral("C300003(4)"));
        f.name->setText(QStringLiteral("張新"));
        f.enterDate->setValue(joined);
        for (const char* bad : {"10000.01", "-1"}) {
            f.salary->setText(QString::fromLatin1(bad));
            press(&f, Qt::Key_F4);
            EXPECT_TRUE(f.isVisible()) << bad;
        }
        f.salary->setText(QStringLiteral("850"));
        press(&f, Qt::Key_F4);
    }});
    list.insertAction->trigger();
    EXPECT_EQ(seam.messages(), QStringList(2, QStringLiteral("日薪金額必須在 0.00 至 10000.00 之間.")));
    db.rollback();
    Worker w;
    dbReference<Worker> ref;
    ASSERT_TRUE(findWorker("C300003(4)", w, &ref));
    EXPECT_FLOAT_EQ(w.salary, 850);
    EXPECT_EQ(w.adjustDate.stamp, dbDateTime(2026, 11, 2).stamp);
    {
        dbQuery q;
        q = "worker=", ref;
        queltCursor<Adjust> adjustments(&db);
        ASSERT_EQ(adjustments.select(q), 1);
        EXPECT_FLOAT_EQ(adjustments->salary, 850);
        EXPECT_EQ(adjustments->adjustDate.stamp, w.adjustDate.stamp);
    }

    // No wage typed: no adjustment. A stored worker's box takes no typing.
    driveWorkerForm({[](TWorkerForm& f) {
        f.hkid->setText(QStringLiteral("D400004(9)"));
        f.name->setText(QStringLiteral("趙新"));
        press(&f, Qt::Key_F4);
    }});
    list.insertAction->trigger();
    EXPECT_EQ(countRecords<Adjust>(db), 1);
    list.grid->setCurrentRow(rowOf(list, QStringLiteral("C300003(4)")));
    driveWorkerForm({[](TWorkerForm& f) {
        EXPECT_TRUE(f.salary->isReadOnly());
        press(&f, Qt::Key_Escape);
    }});
    list.updateAction->trigger();
}

TEST_F(WorkerWindows, ListRefusesBadRangesAndKeepsItsRows)
{
    TWorkerSearchForm list(nullptr, db, company);
    list.name->setText(QStringLiteral("陳"));
    list.searchButton->click();
    ASSERT_EQ(list.grid->rowCount(), 2);
    const struct {
        QLineEdit* from;
        QLineEdit* to;
        const char* fromText;
        const char* toText;
        const char* message;
    } cases[] = {
        {list.salaryFrom, list.salaryTo, "1.5", "3", "工資必須是數值."},
        {list.enterFrom, list.enterTo, "二零一零", "2012", "入職年份必須是數值."},
        {list.ageFrom, list.ageTo, "1980", "x", "年齡必須是數值."},
        // One end alone is no condition, but one that cannot be read says so.
        {list.salaryFrom, list.salaryTo, "九百", "", "工資必須是數值."},
    };
    for (const auto& c : cases) {
        seam.clear();
        c.from->setText(QString::fromUtf8(c.fromText));
        c.to->setText(QString::fromUtf8(c.toText));
        QTest::keyClick(c.to, Qt::Key_Return);  // Enter in an edit searches
        EXPECT_EQ(seam.messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(list.grid->rowCount(), 2);
        EXPECT_EQ(list.grid->cell(2, 1), QStringLiteral("陳大文"));
        c.from->clear();
    }
    // Changing the order searches at once; clearing lists everyone.
    list.refreshButton->click();
    EXPECT_EQ(list.name->text(), QString());
    EXPECT_EQ(list.grid->cell(1, 1), QStringLiteral("A100001(5)"));
    list.sortBy->setCurrentIndex(1);  // by name: 李 (A7F5) before 陳 (B3AF)
    EXPECT_EQ(list.grid->cell(2, 1), QStringLiteral("李小明"));
}

// A search the user asks for that finds nobody says so (it used to leave an
// empty grid without a word); the list as it opens and after a removal
// lists quietly.
TEST_F(WorkerWindows, SearchThatFindsNobodySaysSo)
{
    TWorkerSearchForm list(nullptr, db, company);
    EXPECT_EQ(seam.messages(), QStringList{});
    list.name->setText(QStringLiteral("王"));
    const struct {
        const char* how;
        std::function<void()> search;
    } searches[] = {
        {"button", [&] { list.searchButton->click(); }},
        {"Enter", [&] { QTest::keyClick(list.name, Qt::Key_Return); }},
        {"order", [&] { list.sortBy->setCurrentIndex(1 - list.sortBy->currentIndex()); }},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.how);
        seam.clear();
        s.search();
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("沒有資料.")});
        EXPECT_EQ(list.grid->rowCount(), 1);
    }

    seam.clear();
    list.name->setText(QStringLiteral("陳"));
    list.searchButton->click();
    EXPECT_EQ(seam.messages(), QStringList{});
    ASSERT_EQ(list.grid->rowCount(), 2);

    // Removing the only worker found lists again without a message.
    list.grid->setCurrentRow(1);
    seam.answerYesNo(true);
    list.deleteAction->trigger();
    EXPECT_EQ(list.grid->rowCount(), 1);
    EXPECT_EQ(seam.messages(), QStringList{});
}

TEST_F(WorkerWindows, PickerChoosesByDoubleClick)
{
    TWorkerSearchForm picker(nullptr, db, company, true);
    EXPECT_TRUE(picker.actionPanel->isHidden());
    EXPECT_FALSE(picker.insertAction->isEnabled());
    picker.gridDblClick(2);
    EXPECT_EQ(picker.result(), mrOK);
    EXPECT_EQ(picker.chosenWorker.getOid(), picker.rowWorker(2).getOid());
    EXPECT_FALSE(picker.chosenWorker.isNull());
}

TEST_F(WorkerWindows, MissingWindowsSayNotAvailable)
{
    TWorkerSearchForm list(nullptr, db, company);
    list.workAction->trigger();  // no row chosen: nothing
    EXPECT_TRUE(seam.messages().isEmpty());
    // The work sheet needs a site before it asks for its window.
    list.grid->setCurrentRow(1);
    list.workAction->trigger();
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("請先加入地盤.")});
    seam.clear();
    TWorkerForm form(nullptr, db, company);
    form.adjustButton->click();
    form.hurtButton->click();
    form.reportButton->click();
    EXPECT_EQ(seam.messages(), QStringList(3, QStringLiteral("無法使用這功能.")));
}

TEST_F(WorkerWindows, IdentityCardNameAndDatesAreRefusedOrAsked)
{
    TWorkerForm form(nullptr, db, company);
    // A new worker's birth date is not known yet: empty, not today.
    EXPECT_FALSE(form.birthDate->hasDate());
    EXPECT_EQ(form.birthDate->text(), QString());
    const QDate today = QDate::currentDate();
    const QDate tenYearsOld = today.addYears(-10);
    const QString young = QStringLiteral("出生日期 %1 即年齡 10 歲, 仍要儲存嗎?").arg(tenYearsOld.toString("dd/MM/yyyy"));
    const QString early = QStringLiteral("入職日期 01/03/1945 早於 1950 年, 仍要儲存嗎?");
    struct Step {
        std::function<void()> type;
        int answer;            // -1: no question expected; 0 no; 1 yes
        const char* message;   // the refusal shown, or null
        QString question;      // the question asked, or empty
        bool saved;
    };
    const Step steps[] = {
        {[&] { form.hkid->setText(QStringLiteral("A12345(6)")); form.name->setText(QStringLiteral("新工人")); }, -1,
         "身份證號碼格式錯誤 (例如 A123456(3)).", {}, false},
        {[&] { form.hkid->setText(QStringLiteral("A123456(3)")); form.name->setText(QStringLiteral("  ")); }, -1,
         "請輸入姓名.", {}, false},
        {[&] { form.hkid->setText(QStringLiteral("A123456(7)")); form.name->setText(QStringLiteral("新工人")); }, 0,
         nullptr, QStringLiteral("身份證號碼的檢查碼不符, 仍要儲存嗎?"), false},
        {[] {}, 1, nullptr, QStringLiteral("身份證號碼的檢查碼不符, 仍要儲存嗎?"), true},
        {[&] {
             form.hkid->setText(QStringLiteral("A123456(3)"));
             form.birthDate->setDate(tenYearsOld);
         },
         0, nullptr, young, false},
        {[] {}, 1, nullptr, young, true},
        {[&] { form.birthDate->setDate(QDate(1980, 6, 15)); }, -1, nullptr, {}, true},
        {[&] { form.enterDate->setDate(QDate(1945, 3, 1)); }, 0, nullptr, early, false},
        {[&] { form.enterDate->setDate(today); form.birthDate->clearDate(); }, -1, nullptr, {}, true},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        seam.clear();
        step.type();
        if (step.answer >= 0)
            seam.answerYesNo(step.answer == 1);
        EXPECT_EQ(form.YesActionExecute(), step.saved);
        EXPECT_EQ(seam.messages(), step.message ? QStringList{QString::fromUtf8(step.message)} : QStringList());
        EXPECT_EQ(seam.questions(), step.question.isEmpty() ? QStringList() : QStringList{step.question});
    }

    // An empty birth date is stored empty, loads empty and shows no age.
    Worker w;
    queltBuffer texts;
    ASSERT_TRUE(form.storeWorker(w, texts));
    EXPECT_EQ(w.birthTDate.stamp, 0);
    EXPECT_EQ(workerRowTexts(w, queltTDateTime(2026, 1, 1)).last(), QString());
    TWorkerForm loaded(nullptr, db, company);
    loaded.loadWorker(w);
    EXPECT_FALSE(loaded.birthDate->hasDate());

    // A stored worker whose number and dates are unusual saves unchanged
    // without a word: they were taken before.
    w.hkid = texts.store("A123456(7)");
    w.birthTDate = queltTDateTime(1930, 1, 1);
    w.enterDate = dbDateTime(1945, 3, 1);
    TWorkerForm old(nullptr, db, company);
    old.loadWorker(w);
    seam.clear();
    EXPECT_TRUE(old.YesActionExecute());
    EXPECT_TRUE(seam.questions().isEmpty());
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(seam.unanswered(), 0);
}

TEST_F(WorkerWindows, CategoryDecidesSalaryLabelAndApprenticeSalary)
{
    TWorkerForm form(nullptr, db, company);
    EXPECT_EQ(form.salaryText->text(), QStringLiteral("薪金金額:"));
    EXPECT_EQ(form.salary->text(), QStringLiteral("0.00"));
    const struct {
        int item;
        const char* label;
        const char* salary;
    } steps[] = {
        {2, "月薪金額: ", "9000.5"},  // 學徒1類
        {3, "月薪金額: ", "9200"},    // 學徒1A類
        {4, "月薪金額: ", "9400"},    // 學徒1B類
        {5, "月薪金額: ", "9400"},    // 學徒2類 keeps the salary
        {0, "日薪金額: ", "9400"},    // 自僱人士 keeps it too, daily
        {1, "日薪金額: ", "9400"},
    };
    for (const auto& s : steps) {
        form.category->setCurrentIndex(s.item);
        EXPECT_EQ(form.salaryText->text(), QString::fromUtf8(s.label)) << s.item;
        EXPECT_EQ(form.salary->text(), QString::fromUtf8(s.salary)) << s.item;
    }
}

TEST_F(WorkerWindows, LoadAndStoreKeepEveryFieldAndTimeOfDay)
{
    WorkerWriter writer(db);
    Worker w;
    w.hkid = writer.big5("C300003(3)");
    w.name = writer.big5("歐陽鳳儀");
    w.empNo = writer.big5("E9");
    w.studentNo = writer.big5("AP9");
    w.address = writer.big5("屯門屯興路2號");
    w.tel = writer.big5("24501234");
    w.mobile = writer.big5("91234567");
    w.bank = writer.big5("012-345-678901");
    w.green = writer.big5("G77");
    w.silver = writer.big5("");
    w.otherCert = writer.big5("電工牌");
    w.remark = writer.big5("第一行\n第二行");
    w.birthTDate = queltTDateTime(1985, 2, 3, 4, 5, 6);
    w.sex = false;
    w.married = true;
    w.bad = true;
    w.category = 3;
    w.salary = 9500;
    w.holiday = 12.5f;
    w.enterDate = dbDateTime(2019, 4, 1, 8, 30, 0);
    w.holidayDate = dbDateTime(2025, 4, 1, 0, 0, 0);
    w.employDate = dbDateTime(2019, 4, 1);
    w.adjustDate = dbDateTime(2023, 7, 1, 9, 15, 0);
    w.greenDate = dbDateTime(0);  // empty: becomes when the window opened
    w.silverDate = dbDateTime(2026, 12, 31, 23, 59, 0);
    w.shipDate = dbDateTime(2027, 1, 2, 3, 4, 5);
    w.artCert = w.art2Cert = true;
    w.shipCert = true;
    w.leaveDate = dbDateTime(0);
    w.salaryDate = dbDateTime(2024, 3, 31);
    w.birthDate = dbDateTime(-1);

    TWorkerForm form(nullptr, db, company);
    const int32_t opened = dbDateTime::now().stamp;
    form.loadWorker(w);
    EXPECT_EQ(form.salaryText->text(), QStringLiteral("月薪金額: "));
    EXPECT_EQ(form.salary->text(), QStringLiteral("9500.00"));  // the stored salary, not the base
    EXPECT_EQ(form.holiday->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(form.sexF->isChecked());
    EXPECT_FALSE(form.isLeave->isChecked());
    EXPECT_TRUE(form.leaveDate->isHidden());

    Worker out = w;
    queltBuffer texts;
    ASSERT_TRUE(form.storeWorker(out, texts));
    for (auto [field, a, b] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"hkid", w.hkid, out.hkid}, {"name", w.name, out.name}, {"empNo", w.empNo, out.empNo},
             {"studentNo", w.studentNo, out.studentNo}, {"address", w.address, out.address},
             {"tel", w.tel, out.tel}, {"mobile", w.mobile, out.mobile}, {"bank", w.bank, out.bank},
             {"green", w.green, out.green}, {"silver", w.silver, out.silver},
             {"otherCert", w.otherCert, out.otherCert}, {"remark", w.remark, out.remark}})
        EXPECT_STREQ(a, b) << field;
    for (auto [field, a, b] : std::initializer_list<std::tuple<const char*, int32_t, int32_t>>{
             {"enterDate", w.enterDate.stamp, out.enterDate.stamp},
             {"holidayDate", w.holidayDate.stamp, out.holidayDate.stamp},
             {"employDate", w.employDate.stamp, out.employDate.stamp},
             {"adjustDate", w.adjustDate.stamp, out.adjustDate.stamp},
             {"silverDate", w.silverDate.stamp, out.silverDate.stamp},
             {"shipDate", w.shipDate.stamp, out.shipDate.stamp},
             {"leaveDate", 0, out.leaveDate.stamp},
             {"salaryDate (not the window's)", w.salaryDate.stamp, out.salaryDate.stamp},
             {"birthDate (not the window's)", -1, out.birthDate.stamp}})
        EXPECT_EQ(a, b) << field;
    EXPECT_NEAR(out.birthTDate.stamp, w.birthTDate.stamp, 1.0 / 86400);
    EXPECT_NEAR(out.greenDate.stamp, opened, 2);
    EXPECT_EQ(out.category, 3);
    EXPECT_FLOAT_EQ(out.salary, 9500);
    EXPECT_FLOAT_EQ(out.holiday, 12.5f);
    EXPECT_FALSE(out.sex);
    EXPECT_TRUE(out.married && out.bad && out.artCert && out.art2Cert && out.shipCert);
    EXPECT_FALSE(out.safeCert);

    // Leaving: the date shows while ticked; unticking stores stamp 0 again.
    form.isLeave->click();
    EXPECT_FALSE(form.leaveDate->isHidden());
    ASSERT_TRUE(form.storeWorker(out, texts));
    EXPECT_NEAR(out.leaveDate.stamp, dbDateTime::now().stamp, 2);
    form.isLeave->click();
    EXPECT_TRUE(form.leaveDate->isHidden());
    ASSERT_TRUE(form.storeWorker(out, texts));
    EXPECT_EQ(out.leaveDate.stamp, 0);

    // A character Big5 cannot hold is named, and nothing is written.
    form.name->setText(QStringLiteral("陈阳"));
    QString why;
    Worker untouched = out;
    EXPECT_FALSE(form.storeWorker(untouched, texts, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("陈"))) << why.toStdString();
    EXPECT_EQ(untouched.name, out.name);
}

}  // namespace
