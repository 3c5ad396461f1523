// The salary calculation and payment over the store: the worked example to
// the cent, the period bounds and who is listed, what paying marks and what
// it leaves, a payment that fails in the middle, and a random property over
// months of attendance.
#include "SalaryTestSupport.h"

#include <random>
#include <stdexcept>

#include "numberText.h"

namespace {

class SalaryStore : public SalaryDatabase {
protected:
    void SetUp() override
    {
        SalaryDatabase::SetUp();
        chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 50});
        db.commit();
    }
    // The worked example's first half in March 2024.
    void workedExample()
    {
        for (int d : {4, 5, 6})
            work(chan, 2024, 3, d, 1);
        overtime = work(chan, 2024, 3, 7, 0.75f);
        advance(chan, dbDateTime(2024, 3, 10, 9, 0, 0), 30);
        charge(chan, dbDateTime(2024, 3, 12, 14, 0, 0));
        db.commit();
    }
    SalaryResult calculate(PayPart part, int month = 3, dbReference<Place> at = {})
    {
        SalaryResult r = calculateSalary(db, {2024, month, part, 26, at});
        db.commit();
        return r;
    }
    template <class T>
    std::vector<T> all()
    {
        std::vector<T> out;
        queltCursor<T> c(&db);
        if (c.select() > 0) {
            do
                out.push_back(*c.get());
            while (c.next());
        }
        return out;
    }
    Worker workerRecord(dbReference<Worker> w)
    {
        queltCursor<Worker> c(&db);
        return *c.find(w);
    }

    dbReference<Worker> chan;
    dbReference<Work> overtime;
};

TEST_F(SalaryStore, WorkedExampleThroughCalculationAndPayment)
{
    workedExample();
    SalaryResult first = calculate(PayPart::firstHalf);
    ASSERT_FALSE(first.noData);
    ASSERT_EQ(first.rows.size(), 2u);
    const QStringList& row = first.rows[0];
    EXPECT_EQ(row.mid(colDays), (QStringList{"3.75", "50.00", "187.50", "30.00", "5.00", "9.38", "203.12"}));
    EXPECT_EQ(row[colName], "陳大文");

    ASSERT_EQ(payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, row, payInput()), QString());
    for (const Work& w : all<Work>())
        EXPECT_FLOAT_EQ(w.amount, w.period == 1 ? 50 : 37.5f);
    const auto pays = all<WorkSalary>();
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_FLOAT_EQ(pays[0].amount, 203.12f);
    EXPECT_FLOAT_EQ(pays[0].mpf, 9.38f);
    EXPECT_EQ(pays[0].salaryDate, dbDateTime(2024, 3, 1));
    EXPECT_EQ(pays[0].transDate, dbDateTime(2024, 3, 16, 10, 30, 0));
    EXPECT_EQ(pays[0].company, company);
    EXPECT_EQ(fromBig5(pays[0].chequeNo), "CHQ001");
    EXPECT_EQ(workerRecord(chan).salaryDate, dbDateTime(2024, 3, 15, 0, 0, 1));
    EXPECT_TRUE(all<PrePayment>()[0].settle);
    EXPECT_TRUE(all<Punish>()[0].settle);
    EXPECT_TRUE(calculate(PayPart::firstHalf).noData);

    // The second half: the first half's wage shares (187.50, not its net of
    // 203.12) enter the month's income and its contribution is deducted:
    // 5% of 375.00 is 18.75, less 9.38.
    for (int d : {18, 19, 20})
        work(chan, 2024, 3, d, 1);
    work(chan, 2024, 3, 21, 0.75f);
    db.commit();
    SalaryResult second = calculate(PayPart::secondHalf);
    ASSERT_EQ(second.rows.size(), 2u);
    EXPECT_EQ(second.rows[0].mid(colDays),
              (QStringList{"3.75", "50.00", "187.50", "0", "0", "9.37", "178.13"}));
}

TEST_F(SalaryStore, WhoAndWhatEachPeriodLists)
{
    const auto apprentice = texts.add({.hkid = "C111111(1)", .name = "學徒", .category = 2, .salary = 9100});
    const auto selfEmployed = texts.add({.hkid = "D222222(2)", .name = "自僱", .category = 0, .salary = 1000});
    const auto blacklisted = texts.add({.hkid = "E333333(3)", .name = "黑名單", .category = 1, .bad = true});
    work(chan, 2024, 3, 15, 1);
    work(chan, 2024, 3, 16, 0.5f);
    work(chan, 2024, 3, 17, 1, siteB);
    work(apprentice, 2024, 3, 4, 1);
    work(apprentice, 2024, 3, 20, 1);
    work(selfEmployed, 2024, 3, 5, 1);
    work(blacklisted, 2024, 3, 5, 1);
    work(chan, 2024, 2, 29, 1);  // another month
    work(chan, 2024, 3, 14, 1, siteA, 50);  // already paid
    advance(chan, dbDateTime(2024, 3, 15, 0, 0, 1), 7);   // the first half's last moment
    advance(chan, dbDateTime(2024, 3, 15, 10, 0, 0), 11);  // later that day: second half
    advance(chan, dbDateTime(2024, 3, 1), 1000, true);     // settled before
    db.commit();

    struct Case {
        const char* what;
        PayPart part;
        dbReference<Place> at;
        QStringList expect;  // hkid: days/advances
        bool refusesBlacklisted;  // the blacklisted worker worked on the 5th
    } cases[] = {
        {"first half", PayPart::firstHalf, {}, {"A123456(7):1.00/7.00", "D222222(2):1.00/0"}, true},
        {"second half", PayPart::secondHalf, {}, {"A123456(7):1.50/18.00"}, false},
        {"second half at site B", PayPart::secondHalf, siteB, {"A123456(7):1.00/18.00"}, false},
        {"whole month", PayPart::wholeMonth, {},
         {"A123456(7):2.50/18.00", "C111111(1):2.00/0", "D222222(2):1.00/0"}, true},
    };
    for (const Case& c : cases) {
        const SalaryResult r = calculate(c.part, 3, c.at);
        QStringList got;
        for (size_t i = 0; i + 1 < r.rows.size(); ++i)
            got << r.rows[i][colHkid] + ":" + r.rows[i][colDays] + "/" + r.rows[i][colAdvances];
        got.sort();
        EXPECT_EQ(got, c.expect) << c.what;
        const QStringList refusals{QStringLiteral("黑名單身份證 'E333333(3)' 不能出糧.")};
        EXPECT_EQ(r.refusals, c.refusesBlacklisted ? refusals : QStringList()) << c.what;
    }
    const SalaryResult whole = calculate(PayPart::wholeMonth);
    // The apprentice: 2 days x 9100 / 26; the self-employed contribute nothing.
    for (const QStringList& r : whole.rows) {
        if (r[colHkid] == "C111111(1)") {
            EXPECT_EQ(r[colWage], "700.00");
        }
        if (r[colHkid] == "D222222(2)") {
            EXPECT_EQ(r[colMpf], "0");
        }
    }
    EXPECT_TRUE(calculate(PayPart::firstHalf, 4).noData);
}

TEST_F(SalaryStore, PayingLeavesSickDaysAndOtherPeriodsOpen)
{
    work(chan, 2024, 3, 4, 1);
    const auto sick = work(chan, 2024, 3, 5, 0);
    const auto leave = work(chan, 2024, 3, 6, -1);
    const auto later = work(chan, 2024, 3, 16, 1);
    const auto lateAdvance = advance(chan, dbDateTime(2024, 3, 15, 9, 0, 0), 20);
    db.commit();
    const SalaryResult r = calculate(PayPart::firstHalf);
    ASSERT_EQ(r.rows[0][colDays], "2.00");
    ASSERT_EQ(payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput()), QString());
    queltCursor<Work> w(&db);
    EXPECT_FLOAT_EQ(w.find(sick)->amount, 0);
    EXPECT_FLOAT_EQ(w.find(leave)->amount, 50);
    EXPECT_FLOAT_EQ(w.find(later)->amount, 0);
    queltCursor<PrePayment> a(&db);
    EXPECT_FALSE(a.find(lateAdvance)->settle);
    // The sick day alone is still open but leaves nothing to pay: the paid
    // half recalculated lists no row (it once showed 0 days and a
    // contribution worked on the net paid).
    EXPECT_TRUE(calculate(PayPart::firstHalf).noData);
}

// Worked by hand with today's figures: what each half deducts adds up, over
// the month, to the bracket of the month's wages, whatever advances and
// charges the halves carried and at whichever site the days were worked.
TEST_F(SalaryStore, TheMonthsContributionFollowsItsWages)
{
    setBrackets(7100, 0, 30000, 5, 1500);
    const auto lender = texts.add({.hkid = "B100001(1)", .name = "借糧", .category = 1, .salary = 800});
    const auto plain = texts.add({.hkid = "B100002(2)", .name = "無借", .category = 1, .salary = 800});
    const auto high = texts.add({.hkid = "B100003(3)", .name = "高薪", .category = 1, .salary = 2000});
    const auto twoSites = texts.add({.hkid = "B100004(4)", .name = "兩地盤", .category = 1, .salary = 800});
    for (int d = 1; d <= 10; ++d) {
        work(lender, 2024, 3, d, 1);  // 8,000
        work(plain, 2024, 3, d, 1);
        work(high, 2024, 3, d, 1);    // 20,000
    }
    for (int d = 18; d <= 22; ++d) {
        work(lender, 2024, 3, d, 1);  // 4,000
        work(plain, 2024, 3, d, 1);
    }
    for (int d = 18; d <= 23; ++d)
        work(high, 2024, 3, d, 1);    // 12,000
    for (int d = 1; d <= 5; ++d) {
        work(twoSites, 2024, 3, d, 1, siteA);      // 4,000 at each site
        work(twoSites, 2024, 3, d + 5, 1, siteB);
    }
    advance(lender, dbDateTime(2024, 3, 5, 9, 0, 0), 2500);
    charge(lender, dbDateTime(2024, 3, 6, 9, 0, 0));
    db.commit();

    const auto pay = [&](dbReference<Worker> w, PayPart part, dbReference<Place> at = {}) -> QStringList {
        const SalaryResult r = calculate(part, 3, at);
        const QStringList* row = rowOf(r.rows, w);
        if (!row)
            return {};
        const QStringList shown = *row;
        EXPECT_EQ(payWorker(db, {2024, 3, part, 26, at}, shown, payInput()), QString());
        return shown;
    };
    struct Expect {
        dbReference<Worker> worker;
        PayPart part;
        dbReference<Place> at;
        const char *mpf, *net;
    } steps[] = {
        {lender, PayPart::firstHalf, {}, "400.00", "10095.00"},  // 8,000 + 2,500 - 5 - 400
        {plain, PayPart::firstHalf, {}, "400.00", "7600.00"},
        {high, PayPart::firstHalf, {}, "1000.00", "19000.00"},
        {twoSites, PayPart::firstHalf, siteA, "0", "4000.00"},   // 4,000 alone: below 7,100
        {twoSites, PayPart::firstHalf, siteB, "400.00", "3600.00"},  // 8,000 over the month
        // The advance and the charge of the first half change nothing now.
        {lender, PayPart::secondHalf, {}, "200.00", "3800.00"},  // 5% of 12,000, less 400
        {plain, PayPart::secondHalf, {}, "200.00", "3800.00"},
        {high, PayPart::secondHalf, {}, "500.00", "11500.00"},   // 32,000: capped at 1,500
    };
    for (const Expect& e : steps) {
        const QStringList row = pay(e.worker, e.part, e.at);
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row[colMpf], e.mpf) << row[colName].toStdString();
        EXPECT_EQ(row[colNet], e.net) << row[colName].toStdString();
    }
    // Every half paid: nothing left to list.
    EXPECT_TRUE(calculate(PayPart::firstHalf).rows.size() <= 2u);  // only chan's row, if any
    EXPECT_TRUE(calculate(PayPart::secondHalf).noData);
}

TEST_F(SalaryStore, ARowOfNoDaysIsRefused)
{
    work(chan, 2024, 3, 5, 0);
    advance(chan, dbDateTime(2024, 3, 2), 100);
    db.commit();
    const SalaryResult r = calculate(PayPart::firstHalf);
    ASSERT_EQ(r.rows[0][colNet], "100.00");
    EXPECT_EQ(payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput()),
              salaryText::noDays);
    EXPECT_TRUE(all<WorkSalary>().empty());
    EXPECT_FALSE(all<PrePayment>()[0].settle);
}

TEST_F(SalaryStore, AFailureInTheMiddleLeavesNothingPaid)
{
    workedExample();
    advance(chan, dbDateTime(2024, 3, 11), 10);
    db.commit();
    const SalaryResult r = calculate(PayPart::firstHalf);
    for (const char* failAt : {"record", "worker", "charge", "advance", "share"}) {
        int seen = 0;
        paymentStepHook = [&](const char* step) {
            // The second advance and the second share fail mid-loop.
            const bool loop = std::string(step) == "advance" || std::string(step) == "share";
            if (std::string(step) == failAt && (!loop || ++seen == 2))
                throw dbException(5, "disk full");
        };
        const QString message = payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput());
        paymentStepHook = nullptr;
        EXPECT_TRUE(message.contains("disk full")) << failAt;
        EXPECT_TRUE(all<WorkSalary>().empty()) << failAt;
        EXPECT_EQ(workerRecord(chan).salaryDate.stamp, 0) << failAt;
        for (const auto& a : all<PrePayment>())
            EXPECT_FALSE(a.settle) << failAt;
        for (const auto& c : all<Punish>())
            EXPECT_FALSE(c.settle) << failAt;
        for (const auto& w : all<Work>())
            EXPECT_EQ(w.amount, 0) << failAt;
    }
    // A fault that is not the store's is rolled back and told the same way,
    // and a later commit keeps nothing of it.
    paymentStepHook = [](const char* step) {
        if (std::string(step) == "share")
            throw std::runtime_error("bad share");
    };
    const QString message = payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput());
    paymentStepHook = nullptr;
    EXPECT_TRUE(message.contains("bad share")) << message.toStdString();
    db.commit();
    EXPECT_TRUE(all<WorkSalary>().empty());
    EXPECT_EQ(workerRecord(chan).salaryDate.stamp, 0);
    // And the same row pays once nothing fails.
    EXPECT_EQ(payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput()), QString());
    EXPECT_EQ(all<WorkSalary>().size(), 1u);
}

TEST_F(SalaryStore, SharesFollowTheUnroundedDays)
{
    // 1.375 days at 50: 68.75 paid, and 68.75 recorded against the sites.
    work(chan, 2024, 3, 4, 1, siteA);
    work(chan, 2024, 3, 5, 0.375f, siteB);
    db.commit();
    const SalaryResult r = calculate(PayPart::firstHalf);
    ASSERT_EQ(r.rows[0][colDays], "1.38");
    ASSERT_EQ(r.rows[0][colWage], "68.75");
    ASSERT_EQ(payWorker(db, {2024, 3, PayPart::firstHalf, 26, {}}, r.rows[0], payInput()), QString());
    double sum = 0;
    for (const Work& w : all<Work>())
        sum += w.amount;
    EXPECT_NEAR(sum, 68.75, 1e-4);
}

TEST_F(SalaryStore, ARemovedWorkersPayRecordsDoNotDisturb)
{
    const auto gone = texts.add({.hkid = "Z999999(9)", .name = "離職", .category = 1, .salary = 70});
    payRecord(gone, 2024, 3, 500, 25);
    work(chan, 2024, 3, 4, 1);
    {
        queltCursor<Worker> c(&db, dbCursorForUpdate);
        c.find(gone);
        c.remove();
    }
    db.commit();
    const SalaryResult r = calculate(PayPart::wholeMonth);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][colHkid], "A123456(7)");
}

// For random months of attendance, advances and charges over a few
// workers, paying every row writes shares that sum to the row's wage, and
// nothing outside the period changes.
TEST_F(SalaryStore, PropertySharesSumToTheWageAndNothingElseMoves)
{
    std::mt19937 rng(20240301);
    const float codes[] = {1, 0.5f, -1, -0.5f, -0.8f, 0, 0.375f, 0.1875f, 0.75f, 1.125f};
    std::vector<dbReference<Worker>> workers{chan};
    for (int i = 0; i < 3; ++i) {
        const std::string hkid = "P" + std::to_string(100000 + i) + "(1)";
        workers.push_back(texts.add({.hkid = hkid.c_str(), .name = "工人",
                                     .category = i == 2 ? 0 : 1, .salary = 350.5f + 97 * i}));
    }
    int paid = 0;
    for (int round = 0; round < 6; ++round) {
        const int month = 1 + round;
        for (auto w : workers) {
            for (int d = 1; d <= 28; ++d) {
                if (rng() % 3 == 0)
                    continue;
                work(w, 2024, month, d, codes[rng() % 10], rng() % 2 ? siteA : siteB);
                if (rng() % 4 == 0)
                    work(w, 2024, month, d, codes[6 + rng() % 4], siteB);
            }
            for (int k = rng() % 3; k > 0; --k)
                advance(w, dbDateTime(2024, month, 1 + rng() % 28, rng() % 24, 0, 0), 10 + rng() % 500);
            for (int k = rng() % 3; k > 0; --k)
                charge(w, dbDateTime(2024, month, 1 + rng() % 28, rng() % 24, 0, 0));
        }
        db.commit();
        const PayPart part = static_cast<PayPart>(rng() % 3);
        const PayPeriod p = payPeriod(2024, month, part);
        const auto beforeWork = all<Work>();
        SalaryResult r = calculate(part, month);
        ASSERT_FALSE(r.noData);
        for (size_t i = 0; i + 1 < r.rows.size(); ++i) {
            const QStringList row = r.rows[i];
            const dbReference<Worker> w(static_cast<oid_t>(row[colId].toLongLong()));
            const QString message = payWorker(db, {2024, month, part, 26, {}}, row, payInput());
            if (parseNumber(row[colNet]).value_or(0) < 0.01 || parseNumber(row[colDays]).value_or(0) < 0.005) {
                EXPECT_FALSE(message.isEmpty());
                continue;
            }
            ASSERT_EQ(message, QString()) << row.join(',').toStdString();
            ++paid;
            double sum = 0;
            queltCursor<Work> c(&db);
            if (c.select() > 0) {
                do {
                    const bool inPeriod = c->transDate.stamp >= p.start.stamp && c->transDate.stamp <= p.end.stamp;
                    if (c->worker == w && inPeriod)
                        sum += c->amount;
                } while (c.next());
            }
            // Only what this payment wrote (nothing was paid before in this month).
            EXPECT_NEAR(sum, parseNumber(row[colWage]).value_or(-1), 0.01) << row.join(',').toStdString();
        }
        // Nothing outside the period changed.
        const auto afterWork = all<Work>();
        ASSERT_EQ(afterWork.size(), beforeWork.size());
        for (size_t i = 0; i < afterWork.size(); ++i) {
            const bool inPeriod = beforeWork[i].transDate.stamp >= p.start.stamp &&
                                  beforeWork[i].transDate.stamp <= p.end.stamp;
            if (!inPeriod) {
                EXPECT_EQ(afterWork[i].amount, beforeWork[i].amount);
            }
        }
        for (const auto& a : all<PrePayment>()) {
            if (a.transDate.stamp > p.cutoff.stamp) {
                EXPECT_FALSE(a.settle);
            }
        }
        for (const auto& c : all<Punish>()) {
            if (c.transDate.stamp > p.cutoff.stamp) {
                EXPECT_FALSE(c.settle);
            }
        }
    }
    EXPECT_GT(paid, 12);  // most rows were paid, not refused
}

}  // namespace
