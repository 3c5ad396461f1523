// The demo contractor (brakmoor-db demo): identity card check digits, what
// a new demo database holds (counts, every day code, Chinese names), that
// its paid halves and months are paid in full by the program's own
// settlement and its open ones are left to the clerk, that the tool writes
// the same file contents every time, and that it never fills a database
// that holds anything.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "QtTestApp.h"

#include "Big5Text.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "check.h"
#include "demoData.h"
#include "empfFile.h"
#include "mpfStatement.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "salaryRules.h"
#include "salaryStore.h"
#include "sourceSettlement.h"

namespace fs = std::filesystem;

namespace {

TEST(DemoData, IdentityCardCheckDigits)
{
    // Worked by hand: weights 9 .. 2, a blank first letter place counts 36,
    // A is 10; the check digit makes the sum a multiple of 11 (A for 10).
    const struct {
        const char* letters;
        int digits;
        const char* hkid;
    } cases[] = {
        {"A", 123456, "A123456(3)"},
        {"G", 123456, "G123456(A)"},   // remainder 1: check 10
        {"A", 7, "A000007(0)"},        // remainder 0: check 0
        {"AB", 987654, "AB987654(3)"},  // two letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(hkidWithCheckDigit(c.letters, c.digits), c.hkid) << c.letters << c.digits;
}

// Whether an identity card as stored ("A123456(3)") passes its check digit.
bool checkDigitHolds(const std::string& hkid)
{
    const size_t open = hkid.find('(');
    if (open == std::string::npos || hkid.size() != open + 3 || hkid.back() != ')')
        return false;
    std::string body = hkid.substr(0, open);
    if (body.size() == 7)
        body = " " + body;
    if (body.size() != 8)
        return false;
    int sum = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = body[i];
        sum += (c == ' ' ? 36 : std::isupper(c) ? c - 'A' + 10 : c - '0') * int(9 - i);
    }
    const char check = hkid[open + 1];
    sum += check == 'A' ? 10 : check - '0';
    return sum % 11 == 0;
}

bool allChinese(const char* big5)
{
    const QString text = QString::fromStdString(fromBig5(big5 ? big5 : ""));
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x4E00 || c.unicode() > 0x9FFF)
            return false;
    return true;
}

class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        frameTables();
        folder = new fs::path(newScratchFolder("demo"));
        file = new fs::path(*folder / "Brakmoor.mem");
        db = new queltDatabase;
        ASSERT_TRUE(db->open("Brakmoor", file->c_str()));
        summary = fillDemoData(*db);
    }
    static void TearDownTestSuite()
    {
        db->close();
        delete db;
        delete file;
        delete folder;
    }
    void TearDown() override { db->rollback(); }

    template <class T>
    static int count()
    {
        queltCursor<T> c(db);
        return c.select();
    }

    static inline fs::path* folder = nullptr;
    static inline fs::path* file = nullptr;
    static inline queltDatabase* db = nullptr;
    static inline DemoSummary summary;
};

TEST_F(DemoDatabase, HoldsTheContractorItDescribes)
{
    EXPECT_EQ(checkDatabase(*db), std::vector<std::string>{});
    EXPECT_EQ(count<Company>(), 3);
    EXPECT_EQ(count<Place>(), 20);
    EXPECT_EQ(count<Worker>(), 120);
    EXPECT_EQ(count<SourceWorker>(), 15);
    EXPECT_EQ(count<Punishment>(), 10);  // the eight standard and two of the office's
    EXPECT_EQ(ownerCompanyName(*db), QStringLiteral("宏達油漆工程有限公司"));
    const struct {
        const char* what;
        int counted, stored;
    } counts[] = {
        {"Work", summary.attendance, count<Work>()},
        {"PrePayment", summary.advances, count<PrePayment>()},
        {"Punish", summary.charges, count<Punish>()},
        {"OutSourceDone", summary.completedJobs, count<OutSourceDone>()},
        {"SourcePrePayment", summary.sourceAdvances, count<SourcePrePayment>()},
        {"SourcePunish", summary.sourceCharges, count<SourcePunish>()},
        {"WorkSalary", summary.payRecords, count<WorkSalary>()},
        {"income", summary.incomes, count<Income1>() + count<Income2>() + count<Income3>()},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(c.stored, c.counted) << c.what;
        EXPECT_GT(c.stored, 0) << c.what;
    }
    EXPECT_GT(count<Income2>(), 0);
    EXPECT_GT(count<Income3>(), 0);

    std::set<std::string> cards;
    queltCursor<Worker> workers(db);
    ASSERT_EQ(workers.select(), 120);
    do {
        EXPECT_TRUE(checkDigitHolds(workers->hkid)) << workers->hkid;
        EXPECT_TRUE(cards.insert(workers->hkid).second) << "twice: " << workers->hkid;
        EXPECT_TRUE(allChinese(workers->name)) << fromBig5(workers->name);
    } while (workers.next());
    queltCursor<SourceWorker> subcontract(db);
    ASSERT_EQ(subcontract.select(), 15);
    do {
        EXPECT_TRUE(checkDigitHolds(subcontract->hkid)) << subcontract->hkid;
        EXPECT_TRUE(cards.insert(subcontract->hkid).second) << "twice: " << subcontract->hkid;
        EXPECT_TRUE(allChinese(subcontract->name));
    } while (subcontract.next());
}

TEST_F(DemoDatabase, AttendanceHasEveryDayCodeInItsThreeMonths)
{
    const dbDateTime first(demoYear, demoFirstMonth, 1);
    const dbDateTime end(demoYear, demoFirstMonth + demoMonths, 1);
    std::set<std::string> kinds;
    queltCursor<Work> work(db);
    ASSERT_GT(work.select(), 0);
    do {
        EXPECT_GE(work->transDate.stamp, first.stamp);
        EXPECT_LT(work->transDate.stamp, end.stamp);
        const float p = work->period;
        kinds.insert(p == 1 ? "day" : p == 0.5f ? "half day" : p == -1 ? "leave" : p == -0.5f ? "half leave"
                     : p == -0.8f ? "injury" : p == 0 ? "sick" : p > 0 ? "overtime" : "unknown");
    } while (work.next());
    EXPECT_EQ(kinds, (std::set<std::string>{"day", "half day", "leave", "half leave", "injury", "sick", "overtime"}));
}

// The paid halves leave nothing open to pay; the last month's second half,
// its apprentices and its subcontract month are left to the clerk.
TEST_F(DemoDatabase, PaidPeriodsArePaidInFullAndTheRestIsOpen)
{
    for (int k = 0; k < demoMonths; ++k) {
        const int month = demoFirstMonth + k;
        const bool last = k == demoMonths - 1;
        SCOPED_TRACE(month);
        for (PayPart part : {PayPart::firstHalf, PayPart::secondHalf, PayPart::wholeMonth}) {
            SalaryRequest r;
            r.year = demoYear;
            r.month = month;
            r.part = part;
            r.divisor = dayDivisorFor(demoYear, month);
            const SalaryResult s = calculateSalary(*db, r);
            // A paid period recalculated lists no row: the sick days it left
            // open carry nothing to pay, and the month's contribution has
            // been taken in full.
            double days = 0;
            for (size_t i = 0; i + 1 < s.rows.size(); ++i)
                days += parseNumber(s.rows[i][colDays]).value_or(0);
            if (part == PayPart::firstHalf || !last)
                EXPECT_TRUE(s.rows.empty()) << "rows left in part " << int(part);
            else
                EXPECT_GT(days, 0) << "nothing left to pay in part " << int(part);
        }
        const Settlement s = calculateSettlement(*db, settlementMonth(demoYear, month));
        EXPECT_EQ(s.anyDone, last);
    }
    // The pay records are the program's: for every worker, what he was
    // paid is the wage shares of his paid days plus his settled advances,
    // less his settled charges and his contributions, to the cent (the
    // stored 4-byte amounts aside).
    std::map<oid_t, double> balance;
    queltCursor<Work> work(db);
    work.select();
    do
        balance[work->worker.getOid()] += work->amount;
    while (work.next());
    queltCursor<PrePayment> advances(db);
    if (advances.select("settle=true") > 0) {
        do
            balance[advances->worker.getOid()] += advances->amount;
        while (advances.next());
    }
    queltCursor<Punish> charges(db);
    if (charges.select("settle=true") > 0) {
        do {
            queltCursor<Punishment> type(db);
            ASSERT_NE(type.find(charges->punishment), nullptr);
            balance[charges->worker.getOid()] -= type->amount;
        } while (charges.next());
    }
    queltCursor<WorkSalary> pays(db);
    ASSERT_GT(pays.select(), 0);
    do {
        EXPECT_GT(pays->amount, 0);
        balance[pays->worker.getOid()] -= pays->amount + pays->mpf;
    } while (pays.next());
    for (const auto& [worker, left] : balance)
        EXPECT_NEAR(left, 0, 0.011) << "worker " << worker;
}

// For every fully paid worker-month, the contributions of its pay records
// add up to the bracket of its wages (the paid wage shares), within a cent,
// or for a casual member to the bands of his days: advances and charges
// never move them.
TEST_F(DemoDatabase, EveryPaidMonthsContributionIsTheBracketOfItsWages)
{
    Brackets b;
    {
        queltCursor<Setting> s(db);
        ASSERT_EQ(s.select(), 1);
        b = {s->belowAmount, s->belowPercent, s->betweenAmount, s->betweenPercent, s->moreValue};
        // The demo is a new database: today's figures.
        EXPECT_EQ(b.belowAmount, 7100);
        EXPECT_EQ(b.betweenAmount, 30000);
        EXPECT_EQ(b.moreValue, 1500);
    }
    std::map<oid_t, int> category;
    {
        queltCursor<Worker> w(db);
        ASSERT_GT(w.select(), 0);
        do
            category[w.currentId().getOid()] = w->category;
        while (w.next());
    }
    const auto schemes = workerSchemes(*db);
    const std::vector<CasualBandTable> bands = casualBandTables(*db);
    int checked = 0, casualChecked = 0;
    for (int k = 0; k + 1 < demoMonths; ++k) {  // the last month is paid only in part
        const int month = demoFirstMonth + k;
        SCOPED_TRACE(month);
        const PayPeriod m = payPeriod(demoYear, month, PayPart::wholeMonth);
        std::map<oid_t, double> wages, deducted;
        std::map<oid_t, std::map<QDate, double>> casualDays;  // a casual member's income by day
        queltCursor<Work> work(db);
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", m.start, m.end);
        if (work.select(q) > 0) {
            do {
                const QDate day(work->transDate.year(), work->transDate.month(), work->transDate.day());
                const auto h = schemes.find(work->worker.getOid());
                if (h != schemes.end() && schemeOn(h->second, day).scheme == MpfScheme::casual)
                    casualDays[work->worker.getOid()][day] += work->amount;
                else
                    wages[work->worker.getOid()] += work->amount;
            } while (work.next());
        }
        queltCursor<WorkSalary> pays(db);
        dbQuery pq;
        pq = "";
        pq, dbDateTime::equalTo("salaryDate", m.monthStart);
        if (pays.select(pq) > 0) {
            do
                deducted[pays->worker.getOid()] += pays->mpf;
            while (pays.next());
        }
        for (const auto& [worker, wage] : wages) {
            if (wage == 0)
                continue;
            const double due = shownMoney(contributionFor(category[worker], shownMoney(wage), b));
            EXPECT_NEAR(deducted[worker], due, 0.01) << "worker " << worker << " wages " << wage;
            ++checked;
        }
        // A casual member's month is the band of each day's income.
        for (const auto& [worker, days] : casualDays) {
            double due = 0;
            for (const auto& [day, income] : days)
                due += casualDayContribution(shownMoney(income), *casualBandsOn(bands, day)).employee;
            EXPECT_NEAR(deducted[worker], due, 0.01) << "casual worker " << worker;
            ++casualChecked;
        }
    }
    EXPECT_GT(casualChecked, 100);
    EXPECT_GT(checked, 30);
}

// September (its first half paid): regular and casual members apart, the
// employee parts what the pay records deducted, and both contribution files
// written with every member's account.
TEST_F(DemoDatabase, SeptemberStatementAndContributionFiles)
{
    const int month = demoFirstMonth + demoMonths - 1;
    const MpfStatement st = mpfStatement(*db, demoYear, month);
    int regular = 0, casual = 0;
    double employee = 0;
    for (const MpfStatementRow& r : st.rows) {
        (r.scheme == MpfScheme::casual ? casual : regular) += r.category != 0;
        employee += r.employee;
        if (r.scheme == MpfScheme::casual && r.category != 0) {
            EXPECT_GT(r.days, 0);
            EXPECT_GT(r.employer, r.employee - 0.005);  // 10 below 280 for the employer alone
        }
    }
    EXPECT_GT(casual, 40);
    EXPECT_GT(regular, 5);
    double deducted = 0;
    {
        queltCursor<WorkSalary> pays(db);
        const dbDateTime salaryMonth(demoYear, month, 1);
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("salaryDate", salaryMonth);
        if (pays.select(q) > 0) {
            do
                deducted += pays->mpf;
            while (pays.next());
        }
    }
    EXPECT_NEAR(st.employee, deducted, 0.005);
    EXPECT_NEAR(employee, deducted, 0.005);

    const MpfEmployerNumbers employer = mpfEmployerNumbers(*db);
    for (const auto& [scheme, members] : {std::pair{MpfScheme::regular, regular}, std::pair{MpfScheme::casual, casual}}) {
        const QString path = QString::fromStdString((*folder / empfFileName(scheme, demoYear, month).toStdString()).string());
        const WriteResult w = writeEmpfFile(path, st, scheme, employer, demoYear, month);
        ASSERT_TRUE(w.ok) << w.error.toStdString();
        std::ifstream in(path.toStdString());
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        EXPECT_EQ(lines, members + 1);
    }
}

TEST(DemoTool, SameFileContentsEveryTimeAndNeverOverAnotherDatabase)
{
    const fs::path folder = newScratchFolder("demo-tool");
    const fs::path one = folder / "one.mem", two = folder / "two.mem";
    const ToolRun first = runTool({QStringLiteral("demo"), QString::fromStdString(one.string())});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("workers: 120"))) << first.out.toStdString();
    // An empty file (as a file manager makes one) is taken as new.
    std::ofstream(two.string()).close();
    const ToolRun second = runTool({QStringLiteral("demo"), QString::fromStdString(two.string())});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(dumpEveryTable(one), dumpEveryTable(two));

    // A database that holds anything is left exactly as it was.
    const auto before = fs::file_size(one);
    const auto stamp = fs::last_write_time(one);
    const ToolRun again = runTool({QStringLiteral("demo"), QString::fromStdString(one.string())});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("already exists and is not empty"))) << again.err.toStdString();
    EXPECT_EQ(fs::file_size(one), before);
    EXPECT_EQ(fs::last_write_time(one), stamp);
    const ToolRun check = runTool({QStringLiteral("check"), QString::fromStdString(one.string())});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
}

// The office over years (demo --years): refused counts write nothing; a
// year's office keeps every worker's attendance inside his employment and
// the year, pays its periods in full through the program's payment and
// leaves the last month's second half to the clerk.
TEST(DemoTool, YearsOfAnOffice)
{
    const fs::path folder = newScratchFolder("demo-years");
    const fs::path file = folder / "office.mem";
    const QString path = QString::fromStdString(file.string());
    for (const QStringList& bad : {QStringList{QStringLiteral("0")}, QStringList{QStringLiteral("31")},
                                   QStringList{QStringLiteral("1x")}, QStringList{}}) {
        const ToolRun refused = runTool(QStringList{QStringLiteral("demo"), path, QStringLiteral("--years")} + bad);
        EXPECT_EQ(refused.code, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(fs::exists(file));
    }
    const ToolRun run = runTool({QStringLiteral("demo"), QStringLiteral("--years"), QStringLiteral("1"), path}, 600000);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("workers: 330"))) << run.out.toStdString();

    frameTables();
    queltDatabase db;
    ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    const int lastMonth = demoFirstMonth + demoMonths - 1;
    const dbDateTime first(demoYear - 1, lastMonth + 1, 1), end(demoYear, lastMonth + 1, 1);
    std::map<oid_t, std::pair<int32_t, int32_t>> employed;  // enterDate, leaveDate (0: still employed)
    {
        queltCursor<Worker> w(&db);
        ASSERT_EQ(w.select(), 330);
        do
            employed[w.currentId().getOid()] = {w->enterDate.stamp, w->leaveDate.stamp};
        while (w.next());
    }
    std::map<oid_t, double> balance;
    queltCursor<Work> work(&db);
    ASSERT_GT(work.select(), 80000);
    do {
        const auto [entered, left] = employed.at(work->worker.getOid());
        EXPECT_GE(work->transDate.stamp, std::max(first.stamp, entered));
        EXPECT_LT(work->transDate.stamp, end.stamp);
        if (left != 0)
            EXPECT_LE(work->transDate.stamp, left);
        balance[work->worker.getOid()] += work->amount;
    } while (work.next());

    // The first month paid in full, the last month's second half open.
    for (const auto& [year, month, part, open] :
         {std::tuple{demoYear - 1, lastMonth + 1, PayPart::firstHalf, false},
          std::tuple{demoYear - 1, lastMonth + 1, PayPart::secondHalf, false},
          std::tuple{demoYear, lastMonth, PayPart::firstHalf, false},
          std::tuple{demoYear, lastMonth, PayPart::secondHalf, true}}) {
        const SalaryResult s = calculateSalary(db, {year, month, part, dayDivisorFor(year, month), {}});
        EXPECT_EQ(s.rows.empty(), !open) << year << "-" << month << " part " << int(part);
    }
    // What each worker was paid is his paid wage shares and settled
    // advances less his settled charges and contributions.
    queltCursor<PrePayment> advances(&db);
    if (advances.select("settle=true") > 0) {
        do
            balance[advances->worker.getOid()] += advances->amount;
        while (advances.next());
    }
    queltCursor<Punish> charges(&db);
    if (charges.select("settle=true") > 0) {
        do {
            queltCursor<Punishment> type(&db);
            ASSERT_NE(type.find(charges->punishment), nullptr);
            balance[charges->worker.getOid()] -= type->amount;
        } while (charges.next());
    }
    queltCursor<WorkSalary> pays(&db);
    ASSERT_GT(pays.select(), 5000);
    do
        balance[pays->worker.getOid()] -= pays->amount + pays->mpf;
    while (pays.next());
    for (const auto& [worker, left] : balance)
        EXPECT_NEAR(left, 0, 0.011) << "worker " << worker;
    db.rollback();
    db.close();
}

}  // namespace
