// A month of an office's work, through the program's real windows only,
// headless: the first start in an empty folder, a site, two workers and a
// subcontract worker, the month marked on the work sheet with an advance
// and a charge, the first and second halves paid, an outsourced job
// completed and settled, a salary adjustment and an injury recorded from
// the worker window, every report of the report centre (a figure of each
// summary opened into its detail list, one report saved as a spreadsheet,
// one printed), a list exported and printed, a backup, and a restore in a
// new process that brings back every table as it was backed up. The
// figures are checked against a month worked out by hand.
//
// Windows are driven on the events that show them (ModalDriver.h); the
// common dialogs answer through the DialogSeam. Nothing waits on the clock:
// only the processes the test starts (the database tool, the restore) have
// a time limit, so that a hung one fails the test instead of hanging it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The store's headers before Qt's: both define METHOD.
#include "E2eSupport.h"
#include "BackupHooks.h"
#include "Big5Text.h"
#include "MainCommands.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "detailLists.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "reportDetail.h"
#include "reportRules.h"
#include "staffReports.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "ModalDriver.h"
#include "QtTestApp.h"
#include "../print/xlsxRead.h"

#include "PrintDocument.h"
#include "TBackupForm.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TOutSourceForm.h"
#include "TPlaceForm.h"
#include "TPlaceSearchForm.h"
#include "TPrePaymentForm.h"
#include "TPrintPreviewForm.h"
#include "TPunishForm.h"
#include "TAdjustForm.h"
#include "TAdjustListForm.h"
#include "THurtForm.h"
#include "THurtListForm.h"
#include "TReportDetailForm.h"
#include "TReportForm.h"
#include "TWorkerReportForm.h"
#include "TSourceDetailForm.h"
#include "TSourceForm.h"
#include "TSourceSalaryForm.h"
#include "TSourceWorkerForm.h"
#include "TSourceWorkerSearchForm.h"
#include "TStringGrid.h"
#include "TDatePicker.h"
#include "TWorkDetailForm.h"
#include "TWorkForm.h"
#include "TWorkSalaryForm.h"
#include "TWorkerForm.h"
#include "TWorkerSalaryForm.h"
#include "TWorkerSearchForm.h"
#include "commonDialogs.h"
#include "installedWindows.h"
#include "salaryRules.h"

namespace fs = std::filesystem;

namespace {

const QString ownerName = QStringLiteral("新輝油漆工程有限公司");
const QString siteName = QStringLiteral("將軍澳日出康城");
const QString chan = QStringLiteral("陳大文");  // employee, 800 a day
const QString lee = QStringLiteral("李小明");   // self-employed, 700 a day
const QString wong = QStringLiteral("黃師傅");  // subcontract worker

// The month: March 2026 begins on a Sunday.
constexpr int year = 2026, month = 3;

template <class W>
W* as(QDialog* d)
{
    auto* w = qobject_cast<W*>(d);
    EXPECT_NE(w, nullptr) << "another window was shown: " << modal_driver::titleOf(d);
    return w;
}

// The next file dialog gets `file` typed into its name box and confirmed.
void answerFileDialog(const QString& file)
{
    whenModal([file](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr) << modal_driver::titleOf(d);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

QStringList gridRow(const TStringGrid& grid, int row, int from, int to)
{
    QStringList out;
    for (int c = from; c < to; ++c)
        out << grid.cell(c, row);
    return out;
}

int rowOf(const TStringGrid& grid, int column, const QString& text)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(column, r) == text)
            return r;
    return -1;
}

QStringList pageTexts(TPrintPreviewForm& preview)
{
    QStringList out;
    for (int p = 0; p < preview.document().pageCount(); ++p)
        for (const PrintItem& item : preview.document().page(p).items)
            if (!item.text.isEmpty())
                out << item.text;
    return out;
}

std::string firstBytes(const fs::path& file, size_t n)
{
    std::ifstream in(file, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

// Work sheet helpers: the calendar cell of a day, and a click on it.
QModelIndex indexOfDay(TWorkForm& f, int day)
{
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col)
            if (f.monthGrid->cell(col, row) == QString::number(day))
                return f.monthGrid->model()->index(row - 1, col);
    ADD_FAILURE() << "no day " << day;
    return {};
}
void clickDay(TWorkForm& f, int day)
{
    QTest::mouseClick(f.monthGrid->viewport(), Qt::LeftButton, {},
                      f.monthGrid->visualRect(indexOfDay(f, day)).center());
}

class MonthInTheLife : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameTables();
        folder = newScratchFolder("month");
        previous = fs::current_path();
        fs::current_path(folder);  // the program's database directory
        installCommandWindows();
        seam.emplace();
    }
    void TearDown() override
    {
        TWorkerSalaryForm::printJob = nullptr;
        TWorkDetailForm::printJob = nullptr;
        TSourceSalaryForm::printJob = nullptr;
        TSourceDetailForm::printJob = nullptr;
        TReportForm::printJob = nullptr;
        TReportDetailForm::printJob = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<THelpForm*>(w))
                delete w;
        form.reset();
        if (db && db->isOpen()) {
            db->rollback();
            db->close();
        }
        seam.reset();
        fs::current_path(previous);
    }

    // The program's start, as main() makes it.
    void startProgram()
    {
        db = std::make_unique<queltDatabase>(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
        backup = makeBackupHooks();
        form = std::make_unique<TMainForm>(*db, *backup);
        form->show();
        ASSERT_EQ(form->FormShow(), 0);
    }
    // A function key of the main window opens its window, which `step`
    // drives and closes.
    void command(Qt::Key key, modal_driver::Step step)
    {
        whenModal(std::move(step));
        ASSERT_TRUE(modal_driver::activate(form.get()));
        QTest::keyClick(form.get(), key);
    }
    // The messages shown since the last call.
    QStringList newMessages()
    {
        const QStringList all = seam->messages();
        const QStringList fresh = all.mid(seenMessages);
        seenMessages = int(all.size());
        return fresh;
    }

    void addSite();
    void addWorkers();
    void addSubcontractWorker();
    void markTheMonth();
    void payTheHalves();
    void settleTheSubcontractJobs();
    void recordStaffEvents();
    void produceEveryReport();
    void exportAndPrintTheWorkerList();
    void backUp();
    void changeAfterTheBackup();
    void closeProgram();

    fs::path folder, previous;
    std::optional<DialogSeam> seam;
    int seenMessages = 0;
    std::unique_ptr<queltDatabase> db;
    std::unique_ptr<BackupHooks> backup;
    std::unique_ptr<TMainForm> form;
    fs::path archive;
};

void MonthInTheLife::addSite()
{
    command(Qt::Key_F8, [this](QDialog* d) {
        auto* list = as<TPlaceSearchForm>(d);
        ASSERT_NE(list, nullptr);
        whenModal([this](QDialog* d2) {
            auto* f = as<TPlaceForm>(d2);
            ASSERT_NE(f, nullptr);
            seam->answerInput(QStringLiteral("東昇建築有限公司"));
            f->insertBuilder->click();
            seam->answerInput(ownerName);
            f->insertCompany->click();
            f->name->setText(siteName);
            f->worker->setText(QStringLiteral("張國強"));
            f->amount->setText(QStringLiteral("1,250,000"));
            f->startDate->setValue(QDateTime(QDate(year, month, 1), QTime(0, 0)));
            pressKey(f, Qt::Key_F4);
        });
        pressKey(list, Qt::Key_F2);
        EXPECT_EQ(gridRow(*list->grid, 1, 1, 4), (QStringList{siteName, QStringLiteral("室內油漆"), ownerName}));
        pressKey(list, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{});
}

void MonthInTheLife::addWorkers()
{
    struct NewWorker {
        const char* hkid;
        QString name;
        int category;  // 0 自僱人士, 1 非自僱人士
        const char* salary;
    };
    const NewWorker workers[] = {{"A123456(3)", chan, 1, "800"}, {"B234567(1)", lee, 0, "700"}};
    command(Qt::Key_F2, [&](QDialog* d) {
        auto* list = as<TWorkerSearchForm>(d);
        ASSERT_NE(list, nullptr);
        for (const NewWorker& w : workers) {
            whenModal([&w](QDialog* d2) {
                auto* f = as<TWorkerForm>(d2);
                ASSERT_NE(f, nullptr);
                QTest::keyClicks(f->hkid, QString::fromLatin1(w.hkid).toLower());  // the box takes upper case
                f->name->setText(w.name);
                f->category->setCurrentIndex(w.category);
                f->salary->setText(QString::fromLatin1(w.salary));
                f->holiday->setText(QStringLiteral("7"));
                f->holidayDate->setValue(QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
                f->employDate->setValue(QDateTime(QDate(year, month, 1), QTime(0, 0)));
                // Joined on the 1st: his starting wage is his first adjustment, of that day.
                f->enterDate->setValue(QDateTime(QDate(year, month, 1), QTime(0, 0)));
                pressKey(f, Qt::Key_F4);
            });
            pressKey(list, Qt::Key_F2);
        }
        EXPECT_EQ(list->grid->rowCount(), 3);
        EXPECT_GT(rowOf(*list->grid, 1, QStringLiteral("A123456(3)")), 0);
        pressKey(list, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{});
}

void MonthInTheLife::addSubcontractWorker()
{
    command(Qt::Key_F5, [](QDialog* d) {
        auto* list = as<TSourceWorkerSearchForm>(d);
        ASSERT_NE(list, nullptr);
        whenModal([](QDialog* d2) {
            auto* f = as<TSourceWorkerForm>(d2);
            ASSERT_NE(f, nullptr);
            f->hkid->setText(QStringLiteral("C345678(A)"));
            f->name->setText(wong);
            pressKey(f, Qt::Key_F4);
        });
        pressKey(list, Qt::Key_F2);
        EXPECT_EQ(list->grid->rowCount(), 2);
        pressKey(list, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{});
}

// 陳大文: days 2 to 6 whole days, 7 half, 9 paid leave, 10 sick, 11
// injury leave, 12 a whole day with 0.375 of overtime (3 h x 1 / 8), an
// advance of 500 on the 10th and a charge of 120 on the 12th; then 16 to
// 20 whole and 23 half. 李小明: 2 to 6 and 16 to 20 whole days.
void MonthInTheLife::markTheMonth()
{
    command(Qt::Key_F3, [this](QDialog* d) {
        auto* f = as<TWorkForm>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->placeList->currentText(), siteName);
        auto pickWorker = [f](int row) {
            whenModal([row](QDialog* d2) {
                auto* picker = as<TWorkerSearchForm>(d2);
                ASSERT_NE(picker, nullptr);
                picker->gridDblClick(row);  // by identity card: 陳大文 first
            });
            f->searchWorker->click();
        };
        auto mark = [f](QRadioButton* kind, std::initializer_list<int> days) {
            kind->setChecked(true);
            for (int day : days)
                clickDay(*f, day);
        };

        pickWorker(1);
        EXPECT_EQ(f->name->text(), chan);
        f->year->setText(QString::number(year));
        if (f->month->currentIndex() == month - 1)
            f->monthChange();
        else
            f->month->setCurrentIndex(month - 1);
        mark(f->oneDay, {2, 3, 4, 5, 6, 12, 16, 17, 18, 19, 20});
        mark(f->halfDay, {7, 23});
        mark(f->oneDayRest, {9});
        mark(f->oneDayIll, {10});
        mark(f->oneDayHurt, {11});
        f->otDay->setText(QStringLiteral("0.375"));
        seam->answerYesNo(true);  // a second entry on a worked day asks first
        mark(f->ot, {12});
        EXPECT_EQ(f->firstWorkingDay->text(), QStringLiteral("15日前上班日數: 8.675"));
        EXPECT_EQ(f->secondWorkingDay->text(), QStringLiteral("16日後上班日數: 5.500"));

        whenModal([](QDialog* d2) {
            auto* advance = as<TPrePaymentForm>(d2);
            ASSERT_NE(advance, nullptr);
            advance->transDate->setValue(QDateTime(QDate(year, month, 10), QTime(9, 0)));
            advance->description->setText(QStringLiteral("預支人工"));
            advance->amount->setText(QStringLiteral("500"));
            pressKey(advance, Qt::Key_F4);
        });
        f->addPrePayment->click();
        whenModal([](QDialog* d2) {
            auto* charge = as<TPunishForm>(d2);
            ASSERT_NE(charge, nullptr);
            charge->punishGrid->setCurrentRow(1);  // the first standard charge, 120
            charge->transDate->setValue(QDateTime(QDate(year, month, 12), QTime(10, 0)));
            pressKey(charge, Qt::Key_F4);
        });
        f->addPunishment->click();
        EXPECT_EQ(f->prePayment->text(), QStringLiteral("預先支付金額: 500.00"));
        EXPECT_EQ(f->punishment->text(), QStringLiteral("雜項費用: 120.00"));

        pickWorker(2);
        EXPECT_EQ(f->name->text(), lee);
        mark(f->oneDay, {2, 3, 4, 5, 6, 16, 17, 18, 19, 20});
        EXPECT_EQ(f->totalWorkingDay->text(), QStringLiteral("本月上班總日數: 10"));
        pressKey(f, Qt::Key_F4);  // 儲存: the main window commits
    });
    EXPECT_EQ(newMessages(), QStringList{});
    EXPECT_EQ(seam->questions().size(), 1);
    db->rollback();
    queltCursor<Work> work(db.get());
    EXPECT_EQ(work.select(), 27);
}

// Worked by hand (brackets of a new database, today's: below 7,100 a month
// nothing, below 30,000 5 %; none for the self-employed):
//   first half  陳大文 5 + 0.5 + 1 + 0 + 0.8 + 1.375 = 8.675 days x 800 =
//               6,940.00, below 7,100: no contribution; + 500 advance
//               - 120 charge = 7,320.00.  李小明 5 x 700 = 3,500.00.
//   second half 陳大文 5.5 x 800 = 4,400.00; the month's wages 4,400 + the
//               6,940 paid = 11,340 -> 567.00, less 0 already deducted
//               (the advance and the charge are not wages); net 3,833.00.
//               李小明 3,500.00.
void MonthInTheLife::payTheHalves()
{
    QStringList printed;
    std::vector<QStringList> details;
    // Every detail page of a 所有印詳 comes in one preview: one entry a page.
    TWorkDetailForm::printJob = [&](TPrintPreviewForm& p) {
        for (int page = 0; page < p.document().pageCount(); ++page) {
            QStringList texts;
            for (const PrintItem& item : p.document().page(page).items)
                if (!item.text.isEmpty())
                    texts << item.text;
            details.push_back(texts);
        }
    };
    TWorkerSalaryForm::printJob = [&](TPrintPreviewForm& p) {
        printed = pageTexts(p);
        EXPECT_TRUE(p.document().writePdf(QString::fromStdString((folder / "salary.pdf").string())).ok);
    };
    command(Qt::Key_F4, [&](QDialog* d) {
        auto* f = as<TWorkerSalaryForm>(d);
        ASSERT_NE(f, nullptr);
        f->year->setText(QString::number(year));
        f->month->setCurrentIndex(month - 1);
        f->day->setText(QStringLiteral("27"));

        const struct {
            QRadioButton* part;
            QStringList chan, lee, totals;
            const char* chequeDay;
            QStringList afterPaying;
            int rowsAfterPaying;
        } halves[] = {
            {f->firstPart,
             {"8.68", "800.00", "6940.00", "500.00", "120.00", "0", "7320.00"},
             {"5.00", "700.00", "3500.00", "0", "0", "0", "3500.00"},
             {"13.68", "1500.00", "10440.00", "500.00", "120.00", "0", "10820.00"},
             "16",
             // The sick day stays open, with nothing to pay: no row.
             {"出糧已完成.", "出糧已完成.", "沒有資料."},
             1},
            {f->secondPart,
             {"5.50", "800.00", "4400.00", "0", "0", "567.00", "3833.00"},
             {"5.00", "700.00", "3500.00", "0", "0", "0", "3500.00"},
             {"10.50", "1500.00", "7900.00", "0", "0", "567.00", "7333.00"},
             "31",
             {"出糧已完成.", "出糧已完成.", "沒有資料."},
             1},
        };
        for (const auto& half : halves) {
            SCOPED_TRACE(half.chequeDay);
            half.part->setChecked(true);
            QTest::mouseClick(f->calculateButton, Qt::LeftButton);
            ASSERT_EQ(f->grid->rowCount(), 4);
            const int c = rowOf(*f->grid, colName, chan), l = rowOf(*f->grid, colName, lee);
            ASSERT_GT(c, 0);
            ASSERT_GT(l, 0);
            EXPECT_EQ(gridRow(*f->grid, c, colDays, salaryColumns), half.chan);
            EXPECT_EQ(gridRow(*f->grid, l, colDays, salaryColumns), half.lee);
            EXPECT_EQ(gridRow(*f->grid, 3, colDays, salaryColumns), half.totals);

            // 列印: the list as printed carries the figures paid; 所有印詳
            // one detail page per worker.
            QTest::mouseClick(f->printButton, Qt::LeftButton);
            EXPECT_TRUE(printed.contains(half.totals.last()));
            details.clear();
            QTest::mouseClick(f->printDetailButton, Qt::LeftButton);
            ASSERT_EQ(details.size(), 2u);
            const QStringList& chanPage = details[size_t(c - 1)];
            EXPECT_TRUE(chanPage.contains(QStringLiteral("身份證號碼: A123456(3)   姓名: 陳大文")));
            EXPECT_TRUE(chanPage.contains(QStringLiteral("應支付金額: ") + half.chan.last()));

            // 個別出糧, worker by worker: the list is worked out again
            // after each.
            for (const QString& name : {chan, lee}) {
                f->grid->setCurrentRow(rowOf(*f->grid, colName, name));
                whenModal([&half](QDialog* d2) {
                    auto* pay = as<TWorkSalaryForm>(d2);
                    ASSERT_NE(pay, nullptr);
                    EXPECT_EQ(pay->company->currentText(), ownerName);
                    pay->transDate->setDate(QDate(year, month, QString::fromLatin1(half.chequeDay).toInt()));
                    pay->chequeNo->setText(QStringLiteral("HS%1").arg(half.chequeDay));
                    pressKey(pay, Qt::Key_F4);
                });
                QTest::mouseClick(f->singleSalaryButton, Qt::LeftButton);
            }
            EXPECT_EQ(newMessages(), half.afterPaying);
            EXPECT_EQ(f->grid->rowCount(), half.rowsAfterPaying);
        }
        pressKey(f, Qt::Key_Escape);
    });

    db->rollback();
    queltCursor<WorkSalary> pays(db.get());
    ASSERT_EQ(pays.select(), 4);
    double net = 0, mpf = 0;
    do {
        net += pays->amount;
        mpf += pays->mpf;
        EXPECT_EQ(pays->salaryDate.stamp, dbDateTime(year, month, 1).stamp);
    } while (pays.next());
    EXPECT_NEAR(net, 7320 + 3500 + 3833 + 3500, 0.005);
    EXPECT_NEAR(mpf, 567, 0.005);  // 5 % of the month's wages of 11,340
    // Every day is paid but the sick day, which keeps share 0 and stays
    // open; the shares add up to the wages.
    queltCursor<Work> work(db.get());
    ASSERT_EQ(work.select(), 27);
    double shares = 0;
    int open = 0;
    do {
        shares += work->amount;
        open += work->amount == 0;
    } while (work.next());
    EXPECT_EQ(open, 1);
    EXPECT_NEAR(shares, 6940 + 3500 + 4400 + 3500, 0.01);
    queltCursor<PrePayment> advances(db.get());
    ASSERT_EQ(advances.select(), 1);
    EXPECT_TRUE(advances->settle);
    queltCursor<Punish> charges(db.get());
    ASSERT_EQ(charges.select(), 1);
    EXPECT_TRUE(charges->settle);
    db->rollback();
}

// 黃師傅: 100 units at 45 on the 2nd, 60 completed on the 14th and 40 on
// the 28th (4,500.00), an advance of 1,000 and the 50 charge: 5,450.00.
void MonthInTheLife::settleTheSubcontractJobs()
{
    command(Qt::Key_F6, [this](QDialog* d) {
        auto* f = as<TOutSourceForm>(d);
        ASSERT_NE(f, nullptr);
        whenModal([](QDialog* d2) {
            auto* picker = as<TSourceWorkerSearchForm>(d2);
            ASSERT_NE(picker, nullptr);
            picker->gridDblClick(1);
        });
        f->searchWorker->click();
        EXPECT_EQ(f->name->text(), wong);
        whenModal([](QDialog* d2) {
            auto* job = as<TSourceForm>(d2);
            ASSERT_NE(job, nullptr);
            job->transDate->setValue(QDateTime(QDate(year, month, 2), QTime(9, 0)));
            job->description->setText(QStringLiteral("外牆噴漆 (平方米)"));
            job->unitCost->setText(QStringLiteral("45"));
            job->total->setText(QStringLiteral("100"));
            pressKey(job, Qt::Key_F4);
        });
        f->insertJob->click();
        ASSERT_EQ(f->sourceGrid->rowCount(), 2);
        auto complete = [f](int day, const char* quantity) {
            f->sourceGrid->setCurrentRow(1);
            whenModal([day, quantity](QDialog* d2) {
                auto* job = as<TSourceForm>(d2);
                ASSERT_NE(job, nullptr);
                job->completeDate->setValue(QDateTime(QDate(year, month, day), QTime(0, 0)));
                job->completeTotal->setText(QString::fromLatin1(quantity));
                pressKey(job, Qt::Key_F4);
            });
            f->completeJob->click();
        };
        complete(14, "60");
        // The advance is recorded on the selected job's site.
        f->sourceGrid->setCurrentRow(1);
        whenModal([](QDialog* d2) {
            auto* advance = as<TPrePaymentForm>(d2);
            ASSERT_NE(advance, nullptr);
            advance->transDate->setValue(QDateTime(QDate(year, month, 20), QTime(9, 0)));
            advance->amount->setText(QStringLiteral("1000"));
            pressKey(advance, Qt::Key_F4);
        });
        f->addPrePayment->click();
        whenModal([](QDialog* d2) {
            auto* charge = as<TPunishForm>(d2);
            ASSERT_NE(charge, nullptr);
            const int row = rowOf(*charge->punishGrid, 2, QStringLiteral("50.00"));
            ASSERT_GT(row, 0);
            charge->punishGrid->setCurrentRow(row);
            charge->transDate->setValue(QDateTime(QDate(year, month, 21), QTime(9, 0)));
            pressKey(charge, Qt::Key_F4);
        });
        f->addPunishment->click();
        complete(28, "40");
        EXPECT_EQ(f->sourceGrid->rowCount(), 1);
        EXPECT_EQ(f->doneAmount->text(), QStringLiteral("總未出糧之金額: 4500.00"));
        pressKey(f, Qt::Key_F4);
    });
    EXPECT_EQ(newMessages(), QStringList{});

    QStringList printed;
    TSourceSalaryForm::printJob = [&](TPrintPreviewForm& p) {
        printed = pageTexts(p);
        EXPECT_TRUE(p.document().writePdf(QString::fromStdString((folder / "subcontract.pdf").string())).ok);
    };
    command(Qt::Key_F7, [&](QDialog* d) {
        auto* f = as<TSourceSalaryForm>(d);
        ASSERT_NE(f, nullptr);
        f->year->setText(QString::number(year));
        f->month->setCurrentIndex(month - 1);
        QTest::mouseClick(f->calculateButton, Qt::LeftButton);
        ASSERT_EQ(f->grid->rowCount(), 3);
        EXPECT_EQ(gridRow(*f->grid, 1, 1, 7),
                  (QStringList{"C345678(A)", wong, "4500.00", "1000.00", "50.00", "5450.00"}));
        QTest::mouseClick(f->printButton, Qt::LeftButton);
        EXPECT_TRUE(printed.contains(QStringLiteral("5450.00")));
        QStringList detail;
        TSourceDetailForm::printJob = [&](TPrintPreviewForm& p) { detail = pageTexts(p); };
        QTest::mouseClick(f->printDetailButton, Qt::LeftButton);
        EXPECT_TRUE(detail.contains(QStringLiteral("預先支付金額: 1000.00   雜項費用: 50.00   總糧金: 4500.00")));
        EXPECT_TRUE(detail.contains(QStringLiteral("應支付金額: 5450.00")));
        seam->answerYesNo(true);
        QTest::mouseClick(f->salaryButton, Qt::LeftButton);
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{"出糧已完成."});

    db->rollback();
    queltCursor<OutSourceDone> done(db.get());
    ASSERT_EQ(done.select(), 2);
    double paid = 0;
    do
        paid += done->amount;
    while (done.next());
    EXPECT_NEAR(paid, 4500, 0.005);
    queltCursor<SourceWorker> sw(db.get());
    ASSERT_EQ(sw.select(), 1);
    EXPECT_EQ(sw->salaryDate.stamp, dbDateTime(year, month, 31, 23, 59, 59).stamp);
    queltCursor<SourcePrePayment> advances(db.get());
    ASSERT_EQ(advances.select(), 1);
    EXPECT_TRUE(advances->settle);
    db->rollback();
}

// From 陳大文's worker window: a new salary of 850 from the 25th through
// 調整薪金, an injury from the 11th to the 13th with 1,500 paid by the
// company through 工傷資料, and his leave and long-service figures through
// 工人報表; then the worker is saved.
void MonthInTheLife::recordStaffEvents()
{
    command(Qt::Key_F2, [this](QDialog* d) {
        auto* list = as<TWorkerSearchForm>(d);
        ASSERT_NE(list, nullptr);
        list->grid->setCurrentRow(rowOf(*list->grid, 2, chan));
        whenModal([this](QDialog* d2) {
            auto* f = as<TWorkerForm>(d2);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->name->text(), chan);

            whenModal([](QDialog* d3) {
                auto* adjustments = as<TAdjustListForm>(d3);
                ASSERT_NE(adjustments, nullptr);
                ASSERT_EQ(adjustments->grid->rowCount(), 2);  // the starting wage
                EXPECT_EQ(gridRow(*adjustments->grid, 1, 1, 3), (QStringList{"01/03/2026", "800.00"}));
                whenModal([](QDialog* d4) {
                    auto* adjust = as<TAdjustForm>(d4);
                    ASSERT_NE(adjust, nullptr);
                    adjust->adjustDate->setValue(QDateTime(QDate(year, month, 25), QTime(0, 0)));
                    adjust->salary->setText(QStringLiteral("850"));
                    pressKey(adjust, Qt::Key_F4);
                });
                pressKey(adjustments, Qt::Key_F2);
                ASSERT_EQ(adjustments->grid->rowCount(), 3);
                EXPECT_EQ(gridRow(*adjustments->grid, 2, 1, 3), (QStringList{"25/03/2026", "850.00"}));
                pressKey(adjustments, Qt::Key_Escape);
            });
            f->adjustButton->click();
            EXPECT_EQ(f->salary->text(), QStringLiteral("850"));
            EXPECT_EQ(f->adjustDate->date(), QDate(year, month, 25));

            whenModal([](QDialog* d3) {
                auto* injuries = as<THurtListForm>(d3);
                ASSERT_NE(injuries, nullptr);
                whenModal([](QDialog* d4) {
                    auto* hurt = as<THurtForm>(d4);
                    ASSERT_NE(hurt, nullptr);
                    hurt->fromDate->setValue(QDateTime(QDate(year, month, 11), QTime(0, 0)));
                    hurt->toDate->setValue(QDateTime(QDate(year, month, 13), QTime(0, 0)));
                    hurt->companyAmount->setText(QStringLiteral("1500"));
                    hurt->description->setText(QStringLiteral("棚架割傷手部"));
                    pressKey(hurt, Qt::Key_F4);
                });
                pressKey(injuries, Qt::Key_F2);
                ASSERT_EQ(injuries->grid->rowCount(), 2);
                EXPECT_EQ(gridRow(*injuries->grid, 1, 1, 6),
                          (QStringList{"11/03/2026", "13/03/2026", "1500.00", "0", "棚架割傷手部"}));
                pressKey(injuries, Qt::Key_Escape);
            });
            f->hurtButton->click();

            // The leave of the month: paid leave, sick leave, injury leave.
            // Long service over March alone: 11,340.00 in the last month, a
            // twelfth of it on average, and nothing due before five years.
            whenModal([this](QDialog* d3) {
                auto* report = as<TWorkerReportForm>(d3);
                ASSERT_NE(report, nullptr);
                EXPECT_EQ(report->employDate->date(), QDate(year, month, 1));
                report->fromDate->setValue(QDateTime(QDate(year, month, 1), QTime(0, 0)));
                report->transDate->setValue(QDateTime(QDate(year, month, 31), QTime(23, 59, 59)));
                pressKey(report, Qt::Key_F2);
                ASSERT_EQ(report->grid->rowCount(), 4);
                EXPECT_EQ(gridRow(*report->grid, 1, 1, 3), (QStringList{"09/03/2026", "一日有薪假"}));
                EXPECT_EQ(gridRow(*report->grid, 2, 1, 3), (QStringList{"10/03/2026", "一日病假"}));
                EXPECT_EQ(gridRow(*report->grid, 3, 1, 3), (QStringList{"11/03/2026", "工傷假"}));
                seam->answerInput(QStringLiteral("31/03/2026"));
                report->longReport->trigger();
                EXPECT_EQ(seam->prompts().last(), QStringLiteral("請輸入離職日期:"));
                ASSERT_EQ(report->grid->rowCount(), 7);
                QStringList figures;
                for (int r = 1; r <= 6; ++r)
                    figures << report->grid->cell(1, r);
                EXPECT_EQ(figures,
                          (QStringList{"01/03/2026", "31/03/2026", "0", "11340.00", "945.00", "0"}));
                pressKey(report, Qt::Key_Escape);
            });
            f->reportButton->click();
            pressKey(f, Qt::Key_F4);
        });
        pressKey(list, Qt::Key_F3);
        pressKey(list, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{});

    db->rollback();
    queltCursor<Worker> workers(db.get());
    ASSERT_EQ(workers.select(), 2);
    while (QString::fromStdString(fromBig5(workers->name)) != chan)
        ASSERT_TRUE(workers.next());
    EXPECT_FLOAT_EQ(workers->salary, 850);
    EXPECT_EQ(workers->adjustDate.stamp, dbDateTime(year, month, 25).stamp);
    queltCursor<Adjust> adjustments(db.get());
    EXPECT_EQ(adjustments.select(), 3);  // both starting wages and the new one
    queltCursor<Hurt> injuries(db.get());
    ASSERT_EQ(injuries.select(), 1);
    EXPECT_FLOAT_EQ(injuries->companyAmount, 1500);
    db->rollback();
}

// The report centre (F10) over March: every report, its figures against
// the month above. Worked by hand, leave counted as days:
//   site   陳大文 14.175 days (8.675 + 5.5; the sick day is unpaid) and
//          11,340.00; 李小明 10 days and 7,000.00; 黃師傅's 4,500.00 at the
//          setting's 750 a day is 6 days: 30.175 days, 22,840.00.
//   worker advances 500.00 and charges 120.00 of 陳大文.
//   subcontract nothing left contracted (the job is completed), nothing
//          unpaid, 4,500.00 paid, 1,000.00 advanced, 50.00 charged.
// One figure of each summary kind is opened into its detail list, one
// report saved as a spreadsheet and one printed to a PDF.
void MonthInTheLife::produceEveryReport()
{
    const QString period = QStringLiteral("由01/03/2026至31/03/2026");
    const QString chanCard = QStringLiteral("A123456(3)"), leeCard = QStringLiteral("B234567(1)"),
                  wongCard = QStringLiteral("C345678(A)");
    const QString xlsx = QString::fromStdString((folder / "workers-report.xlsx").string());
    const fs::path pdf = folder / "site-report.pdf";
    QStringList printed;
    TReportForm::printJob = [&](TPrintPreviewForm& p) {
        printed = pageTexts(p);
        EXPECT_TRUE(p.document().writePdf(QString::fromStdString(pdf.string())).ok);
    };
    // A detail list opened by a double click on a figure: its title and
    // rows (the first column, a record id, left out).
    struct Detail {
        QString title;
        std::vector<QStringList> rows;
    };
    auto openDetail = [](TReportForm* f, int col, int row) {
        Detail seen;
        whenModal([&seen](QDialog* d) {
            auto* detail = as<TReportDetailForm>(d);
            ASSERT_NE(detail, nullptr);
            EXPECT_EQ(detail->windowTitle(), QStringLiteral("詳盡報表"));
            seen.title = detail->title->text();
            for (int r = 1; r < detail->grid->rowCount(); ++r)
                seen.rows.push_back(gridRow(*detail->grid, r, 0, detail->grid->colCount()));
            pressKey(detail, Qt::Key_Escape);
        });
        const QRect cell = f->grid->visualRect(f->grid->model()->index(row - 1, col));
        EXPECT_FALSE(cell.isEmpty()) << col << "," << row;
        QTest::mouseClick(f->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f->grid->viewport(), Qt::LeftButton, {}, cell.center());
        return seen;
    };
    auto rows = [](TReportForm* f, int from) {
        std::vector<QStringList> out;
        for (int r = 1; r < f->grid->rowCount(); ++r)
            out.push_back(gridRow(*f->grid, r, from, f->grid->colCount()));
        return out;
    };
    // A date typed into a date box, as at the keyboard.
    auto typeDate = [](TDatePicker* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    };

    command(Qt::Key_F10, [&](QDialog* d) {
        auto* f = as<TReportForm>(d);
        ASSERT_NE(f, nullptr);
        typeDate(f->fromDate, QStringLiteral("01/03/2026"));
        typeDate(f->transDate, QStringLiteral("31/03/2026"));

        // Sites, over all time and over March: the same month.
        const QStringList siteRow{siteName, "01/03/2026", "室內油漆", ownerName, "0", "0", "0", "30.18", "22840.00"};
        const QStringList siteTotals{"總數", "", "", "", "0", "0", "0", "30.18", "22840.00", "0"};
        for (const auto& [key, title] : {std::pair{Qt::Key_F1, QStringLiteral("地盤報表")},
                                         std::pair{Qt::Key_F2, period + QStringLiteral("地盤報表")}}) {
            pressKey(f, key);
            EXPECT_EQ(f->headerPanel->text(), title);
            ASSERT_EQ(f->grid->rowCount(), 3) << title.toStdString();
            EXPECT_EQ(gridRow(*f->grid, 1, 0, 9), siteRow);
            EXPECT_EQ(gridRow(*f->grid, 2, 0, 10), siteTotals);
        }
        // 出糧 of the site, person by person: the three add up to its pay.
        const Detail sitePay = openDetail(f, 8, 1);
        EXPECT_EQ(sitePay.title, siteName + QStringLiteral("-- ") + period + QStringLiteral("出糧報表"));
        EXPECT_EQ(sitePay.rows, (std::vector<QStringList>{{chanCard, chan, "非自僱人士", "14.18", "11340.00"},
                                                         {leeCard, lee, "自僱人士", "10.00", "7000.00"},
                                                         {wongCard, wong, "外判", "6.00", "4500.00"}}));

        // Printed at once: the site report, to a PDF.
        pressKey(f, Qt::Key_F1);
        f->printButton->click();
        for (const QString& text : {QStringLiteral("地盤報表"), siteName, ownerName, QStringLiteral("22840.00"),
                                    QStringLiteral("30.18"), QStringLiteral("總數")})
            EXPECT_TRUE(printed.contains(text)) << text.toStdString();

        // Workers, over all time and over March.
        const std::vector<QStringList> workerRows{
            {chanCard, chan, "14.18", "11340.00", "500.00", "120.00", "非自僱人士"},
            {leeCard, lee, "10.00", "7000.00", "0", "0", "自僱人士"},
            {"總數", "", "24.18", "18340.00", "500.00", "120.00", ""}};
        for (const auto& [key, title] : {std::pair{Qt::Key_F3, QStringLiteral("工人出糧報表")},
                                         std::pair{Qt::Key_F4, period + QStringLiteral("工人出糧報表")}}) {
            pressKey(f, key);
            EXPECT_EQ(f->headerPanel->text(), title);
            EXPECT_EQ(rows(f, 1), workerRows) << title.toStdString();
        }
        // 陳大文's pay over March, day by day: the sixteen paid records add
        // up to his row.
        const Detail chanPay = openDetail(f, 4, 1);
        EXPECT_EQ(chanPay.title, chanCard + QStringLiteral("-- ") + period + QStringLiteral("出糧報表"));
        ASSERT_EQ(chanPay.rows.size(), 16u);
        double days = 0, pay = 0;
        for (const QStringList& r : chanPay.rows) {
            EXPECT_EQ(r[1], siteName);
            days += r[3].toDouble();
            pay += r[4].toDouble();
        }
        EXPECT_NEAR(days, 14.175, 0.01);  // each shown to two decimals
        EXPECT_NEAR(pay, 11340, 0.005);
        EXPECT_EQ(chanPay.rows.front()[2], QStringLiteral("02/03/2026"));
        EXPECT_EQ(chanPay.rows.back()[2], QStringLiteral("23/03/2026"));

        // Saved: the worker report as a spreadsheet, through the dialog.
        answerFileDialog(xlsx);
        seam->answerYesNo(false);  // not opened afterwards
        f->saveButton->click();
        EXPECT_EQ(seam->questions().last(), QStringLiteral("檔案已建入在") + xlsx + QStringLiteral(", 開啟嗎?"));

        // Subcontract workers, over all time and over March.
        const std::vector<QStringList> sourceRows{{wongCard, wong, "0", "0", "4500.00", "1000.00", "50.00"},
                                                  {"總數", "", "0", "0", "4500.00", "1000.00", "50.00"}};
        for (const auto& [key, title] : {std::pair{Qt::Key_F5, QStringLiteral("判工出糧報表")},
                                         std::pair{Qt::Key_F6, period + QStringLiteral("判工出糧報表")}}) {
            pressKey(f, key);
            EXPECT_EQ(f->headerPanel->text(), title);
            EXPECT_EQ(rows(f, 1), sourceRows) << title.toStdString();
        }
        // 己付糧金: the two completed parts, newest first.
        const Detail wongPaid = openDetail(f, 5, 1);
        EXPECT_EQ(wongPaid.title, wongCard + QStringLiteral("-- ") + period + QStringLiteral("判工己付糧金報表"));
        ASSERT_EQ(wongPaid.rows.size(), 2u);
        EXPECT_EQ(wongPaid.rows[0].mid(1),
                  (QStringList{"28/03/2026", siteName, "外牆噴漆 (平方米)", "40.00", "45.00", "1800.00"}));
        EXPECT_EQ(wongPaid.rows[1].mid(1),
                  (QStringList{"14/03/2026", siteName, "外牆噴漆 (平方米)", "60.00", "45.00", "2700.00"}));

        // The pay records of March: both halves of both workers.
        pressKey(f, Qt::Key_F7);
        EXPECT_EQ(f->headerPanel->text(), period + QStringLiteral("工人出糧記錄報表"));
        std::vector<QStringList> payRows = rows(f, 1);
        std::sort(payRows.begin(), payRows.end());  // a worker's two in either order
        EXPECT_EQ(payRows, (std::vector<QStringList>{
                               {"2026年 3月", lee, "3500.00", "0", ownerName, "16/03/2026", "HS16", ""},
                               {"2026年 3月", lee, "3500.00", "0", ownerName, "31/03/2026", "HS31", ""},
                               {"2026年 3月", chan, "3833.00", "567.00", ownerName, "31/03/2026", "HS31", ""},
                               {"2026年 3月", chan, "7320.00", "0", ownerName, "16/03/2026", "HS16", ""}}));

        // Non-continuous employment in the week to Saturday the 28th: 陳大文
        // worked only the half day of the 23rd (4 hours); 李小明 is
        // self-employed and not counted.
        seam->answerInput(QStringLiteral("28/03/2026"));
        pressKey(f, Qt::Key_F8);
        EXPECT_EQ(seam->prompts().last(), QStringLiteral("請輸入查詢日期 (必須是星期六):"));
        EXPECT_EQ(rows(f, 1), (std::vector<QStringList>{
                                  {chanCard, chan, "01/03/2026", "22/03/2026 至 28/03/2026", "4"}}));

        pressKey(f, Qt::Key_F9);
        EXPECT_EQ(f->headerPanel->text(), period + QStringLiteral("調整薪金報表"));
        // The starting wages of the 1st, then 陳大文's new salary.
        EXPECT_EQ(rows(f, 1), (std::vector<QStringList>{{chanCard, chan, "01/03/2026", "800.00"},
                                                        {leeCard, lee, "01/03/2026", "700.00"},
                                                        {chanCard, chan, "25/03/2026", "850.00"}}));

        // Not adjusted before tomorrow: 李小明 since his starting wage of
        // the 1st, 陳大文 since the 25th.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
        seam->answerInput(tomorrow);
        pressKey(f, Qt::Key_F10);
        EXPECT_EQ(seam->prompts().last(), QStringLiteral("請輸入查詢日期 (工人在這日期前未調整過):"));
        EXPECT_EQ(f->headerPanel->text(), tomorrow + QStringLiteral("前未調整薪金報表"));
        const std::vector<QStringList> notAdjusted = rows(f, 1);
        ASSERT_EQ(notAdjusted.size(), 2u);
        EXPECT_EQ(notAdjusted[0], (QStringList{leeCard, lee, "01/03/2026", "700.00"}));
        EXPECT_EQ(notAdjusted[1], (QStringList{chanCard, chan, "25/03/2026", "850.00"}));

        pressKey(f, Qt::Key_F11);
        EXPECT_EQ(f->headerPanel->text(), period + QStringLiteral("工傷報表"));
        EXPECT_EQ(rows(f, 1), (std::vector<QStringList>{
                                  {chanCard, chan, "11/03/2026", "13/03/2026", "1500.00", "0", "棚架割傷手部"}}));

        // Leave due before 2 January: both, on the 1st; 陳大文 has taken a
        // day of his seven.
        seam->answerInput(QStringLiteral("02/01/2027"));
        f->holidayButton->click();
        EXPECT_EQ(seam->prompts().last(), QStringLiteral("請輸入查詢日期 (工人在這日期假期到期):"));
        EXPECT_EQ(f->headerPanel->text(), QStringLiteral("02/01/2027假期到期報表"));
        EXPECT_EQ(rows(f, 1), (std::vector<QStringList>{{chanCard, chan, "01/01/2027", "6.00"},
                                                       {leeCard, lee, "01/01/2027", "7.00"}}));

        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(newMessages(), QStringList{});
    EXPECT_EQ(firstBytes(pdf, 5), "%PDF-");

    // The saved worker report read back: the company and the title on top,
    // then every visible column from A (identity card to category) with the
    // figures as numbers.
    const auto files = unzip(xlsx);
    ASSERT_TRUE(files.count(QStringLiteral("xl/worksheets/sheet1.xml")));
    const auto cells = sheetCells(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QStringList strings = files.count(QStringLiteral("xl/sharedStrings.xml"))
                                    ? sharedStrings(files.at(QStringLiteral("xl/sharedStrings.xml")))
                                    : QStringList();
    auto cellText = [&](const char* ref) {
        const auto it = cells.find(QString::fromLatin1(ref));
        if (it == cells.end())
            return QStringLiteral("(none)");
        return it->second.type == QLatin1String("s") ? strings.value(it->second.value.toInt()) : it->second.value;
    };
    const struct {
        const char* ref;
        QString text;
    } expected[] = {{"A4", QStringLiteral("身份證")}, {"A5", chanCard},   {"B5", chan},
                    {"A6", leeCard},                 {"A7", QStringLiteral("總數")}, {"A3", QStringLiteral("(none)")},
                    {"G4", QStringLiteral("類別")},   {"H5", QStringLiteral("(none)")}};
    for (const auto& e : expected)
        EXPECT_EQ(cellText(e.ref), e.text) << e.ref;
    EXPECT_NE(cellText("A1"), QStringLiteral("(none)"));   // the company
    EXPECT_NE(cellText("A2"), QStringLiteral("(none)"));   // the report and its period
    const struct {
        const char* ref;
        double value;
    } figures[] = {{"C5", 14.18}, {"D5", 11340}, {"E5", 500}, {"F5", 120}, {"D6", 7000}, {"D7", 18340}};
    for (const auto& e : figures) {
        EXPECT_TRUE(cells.count(QString::fromLatin1(e.ref)) && cells.at(QString::fromLatin1(e.ref)).type.isEmpty())
            << e.ref << " is not a number";
        EXPECT_DOUBLE_EQ(cellText(e.ref).toDouble(), e.value) << e.ref;
    }
}

// The worker list through the print preview: exported in each of the
// preview's four forms and printed to a PDF, through the preview's own
// buttons and file dialogs.
void MonthInTheLife::exportAndPrintTheWorkerList()
{
    const struct {
        const char* name;
        std::string starts;  // what the file begins with
    } exports[] = {
        {"workers.xlsx", "PK"},               // a zip
        {"workers.csv", "\xEF\xBB\xBF"},       // UTF-8 with its byte-order mark
        {"workers.htm", "<"},
        {"workers.doc", "{\\rtf"},
    };
    const fs::path pdf = folder / "workers.pdf";
    command(Qt::Key_F2, [&](QDialog* d) {
        auto* list = as<TWorkerSearchForm>(d);
        ASSERT_NE(list, nullptr);
        whenModal([&](QDialog* d2) {
            auto* preview = as<TPrintPreviewForm>(d2);
            ASSERT_NE(preview, nullptr);
            for (const auto& e : exports) {
                answerFileDialog(QString::fromStdString((folder / e.name).string()));
                seam->answerYesNo(false);  // not opened afterwards
                preview->exportButton->click();
                EXPECT_EQ(seam->questions().last(), QStringLiteral("2 個資料已成功輸出到%1, 開啟嗎?")
                                                        .arg(QString::fromStdString((folder / e.name).string())));
            }
            preview->printer->setCurrentText(TPrintPreviewForm::pdfPrinter);
            answerFileDialog(QString::fromStdString(pdf.string()));
            preview->printButton->click();
            preview->closeButton->click();
        });
        pressKey(list, Qt::Key_F11);
        pressKey(list, Qt::Key_Escape);
    });
    for (const auto& e : exports)
        EXPECT_EQ(firstBytes(folder / e.name, e.starts.size()), e.starts) << e.name;
    std::ifstream csv(folder / "workers.csv", std::ios::binary);
    const std::string csvText((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(csvText.find("陳大文"), std::string::npos);
    EXPECT_NE(csvText.find("B234567(1)"), std::string::npos);
    EXPECT_EQ(firstBytes(pdf, 5), "%PDF-");
    newMessages();  // the preview may say where the PDF went
}

void MonthInTheLife::backUp()
{
    archive = folder / "backups" / "Brakmoor0.qlb";
    fs::create_directories(archive.parent_path());
    command(Qt::Key_F11, [this](QDialog* d) {
        auto* f = as<TBackupForm>(d);
        ASSERT_NE(f, nullptr);
        answerFileDialog(QString::fromStdString(archive.string()));
        f->backup->click();
        EXPECT_EQ(newMessages(), QStringList{"備份完成."});
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_TRUE(fs::is_regular_file(archive));
}

// After the backup: one more advance, which the restore must take away.
void MonthInTheLife::changeAfterTheBackup()
{
    command(Qt::Key_F3, [](QDialog* d) {
        auto* f = as<TWorkForm>(d);
        ASSERT_NE(f, nullptr);
        whenModal([](QDialog* d2) { as<TWorkerSearchForm>(d2)->gridDblClick(1); });
        f->searchWorker->click();
        whenModal([](QDialog* d2) {
            auto* advance = as<TPrePaymentForm>(d2);
            ASSERT_NE(advance, nullptr);
            advance->transDate->setValue(QDateTime(QDate(year, month, 30), QTime(9, 0)));
            advance->amount->setText(QStringLiteral("250"));
            pressKey(advance, Qt::Key_F4);
        });
        f->addPrePayment->click();
        pressKey(f, Qt::Key_F4);
    });
}

void MonthInTheLife::closeProgram()
{
    seam->answerYesNo(true);
    ASSERT_TRUE(modal_driver::activate(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F12);
    EXPECT_EQ(seam->questions().last(), QStringLiteral("關閉系統?"));
    EXPECT_FALSE(form->isVisible());
    form.reset();
    db->close();
    db.reset();
}

TEST_F(MonthInTheLife, FromTheFirstStartToARestoreInANewProcess)
{
    NoModalWindows strict;
    seam->answerInput(ownerName);
    startProgram();
    EXPECT_EQ(seam->prompts(), QStringList{QStringLiteral("請輸入本公司名稱:")});
    EXPECT_EQ(form->companyName->text(), ownerName);

    addSite();
    addWorkers();
    addSubcontractWorker();
    markTheMonth();
    payTheHalves();
    settleTheSubcontractJobs();
    recordStaffEvents();
    produceEveryReport();
    exportAndPrintTheWorkerList();
    if (HasFatalFailure())
        return;

    db->rollback();
    const fs::path dbFile = folder / "Brakmoor.mem";
    const std::map<std::string, std::string> atBackup = dumpEveryTable(dbFile);
    backUp();
    changeAfterTheBackup();
    closeProgram();
    if (HasFatalFailure())
        return;
    EXPECT_NE(dumpEveryTable(dbFile).at("PrePayment"), atBackup.at("PrePayment"));

    // The restore, in a process of its own as the program does it (it ends
    // the process afterwards); a hung one is killed at its limit.
    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRAKMOOR_E2E_RESTORE_FOLDER"), QString::fromStdString(folder.string()));
    env.insert(QStringLiteral("BRAKMOOR_E2E_RESTORE_ARCHIVE"), QString::fromStdString(archive.string()));
    restore.setProcessEnvironment(env);
    restore.setProcessChannelMode(QProcess::MergedChannels);
    restore.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=RestoreStep.RestoresTheArchiveItIsGiven")});
    ASSERT_TRUE(restore.waitForFinished(180000)) << "the restore did not end";
    const QString said = QString::fromUtf8(restore.readAll());
    ASSERT_EQ(restore.exitCode(), 0) << said.toStdString();
    ASSERT_TRUE(said.contains(QStringLiteral("[  PASSED  ] 1 test"))) << said.toStdString();

    // Every table as it was backed up, and a sound file.
    const std::map<std::string, std::string> restored = dumpEveryTable(dbFile);
    for (const auto& [table, rows] : atBackup)
        EXPECT_EQ(restored.at(table), rows) << "table " << table;
    EXPECT_EQ(dumpRows(restored.at("WorkSalary")), 4);
    EXPECT_EQ(dumpRows(restored.at("Work")), 27);
    EXPECT_EQ(dumpRows(restored.at("Adjust")), 3);
    EXPECT_EQ(dumpRows(restored.at("Hurt")), 1);
    const ToolRun check = runTool({QStringLiteral("check"), QString::fromStdString(dbFile.string())});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_EQ(check.out.trimmed(), QStringLiteral("ok"));
    // The owner company name is kept with the tables.
    {
        queltDatabase reopened;
        ASSERT_TRUE(reopened.open("Brakmoor"));
        EXPECT_EQ(ownerCompanyName(reopened), ownerName);
        reopened.rollback();
        reopened.close();
    }

    // And the program starts again on it, as the office starts it after a
    // restore (its screenshot mode ends it once started).
    QProcess program;
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BRAKMOOR_TEST_DIALOGS"), QStringLiteral("1"));
    env.insert(QStringLiteral("BRAKMOOR_SCREENSHOT"), QString::fromStdString((folder / "restarted.png").string()));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(folder.string()));
    program.start(QStringLiteral(BRAKMOOR_PROGRAM), QStringList{});
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
    const QString started = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << started.toStdString();
    EXPECT_TRUE(started.contains(QStringLiteral("brakmoor: started\n"))) << started.toStdString();
    EXPECT_FALSE(started.contains(QStringLiteral("message: "))) << started.toStdString();
}

// The second process of the test above: the backup window restores the
// archive it is given over the database in the folder it is given. Run
// alone it has nothing to do.
TEST(RestoreStep, RestoresTheArchiveItIsGiven)
{
    const QString folder = qEnvironmentVariable("BRAKMOOR_E2E_RESTORE_FOLDER");
    const QString archive = qEnvironmentVariable("BRAKMOOR_E2E_RESTORE_ARCHIVE");
    if (folder.isEmpty() || archive.isEmpty())
        GTEST_SKIP() << "run by MonthInTheLife";
    frameTables();
    fs::current_path(folder.toStdString());
    queltDatabase db;
    ASSERT_TRUE(db.open("Brakmoor"));
    std::optional<int> ended;
    TBackupForm::endProcess = [&](int code) { ended = code; };
    DialogSeam seam;
    NoModalWindows strict;
    TBackupForm form(nullptr, db);
    whenModal([&](QDialog*) {
        answerFileDialog(archive);
        seam.answerWarning(true);
        form.restore->click();
        form.hide();
    });
    form.exec();
    EXPECT_EQ(seam.warnings(), QStringList{QStringLiteral("修復會取代現有的資料庫, 確定嗎?")});
    // The replaced database is kept beside it, and the message names it.
    ASSERT_EQ(seam.messages().size(), 1);
    const QString done = seam.messages()[0];
    EXPECT_TRUE(done.startsWith(QStringLiteral("修復完成. 原來的資料庫保存為 ") + folder + QStringLiteral("/Brakmoor.before-restore-")))
        << done.toStdString();
    EXPECT_TRUE(done.endsWith(QStringLiteral(".mem. 請重新執行程式."))) << done.toStdString();
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(db.isOpen());
}

}  // namespace
