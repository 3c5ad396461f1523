// Removing a worker, a site or a subcontract worker apart from the windows:
// the question counts what goes, paid history of every kind refuses the
// removal with nothing changed, and open paid-leave days removed with a
// site (or one by one) go back to their workers' balances.
#include <functional>

#include "SiteTestSupport.h"

#include "placeQuery.h"
#include "removalPlan.h"
#include "sourceWorkerQuery.h"
#include "workerRemoval.h"

namespace {

// Fixture on a WorkerDatabase whose helpers each insert one record through an update cursor
// without committing, so a test writes its whole history and then commits once before planning a
// removal.
class RemovalPlans : public WorkerDatabase {
protected:
    const char* fileName() const override { return "removal-plan.mem"; }
    // Every test starts from one company and one charge type, committed here so a later rollback
    // keeps them.
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        SiteWriter w(db);
        company = w.company("東方工程");
        Punishment type{"遲到", 50};
        // The one charge type's reference is kept so that charge and sourceCharge can both point
        // at it.
        chargeType = queltCursor<Punishment>(&db, dbCursorForUpdate).insert(type);
        db.commit();
    }

    // Writes one attendance record dated 2024-05-day. A negative period is leave, and a non-zero
    // amount makes the record paid, as both the leave tests and the paid-history tests rely on.
    dbReference<Work> work(dbReference<Worker> w, dbReference<Place> p, float period, float amount = 0, int day = 1)
    {
        Work r{dbDateTime(2024, 5, day), period, p, w, amount};
        return queltCursor<Work>(&db, dbCursorForUpdate).insert(r);
    }
    // Worker advances are written for 100 and dated 2024-05-02. Passing settle as true turns them
    // into paid history.
    void advance(dbReference<Worker> w, dbReference<Place> p, bool settle = false)
    {
        PrePayment r{dbDateTime(2024, 5, 2), "", 100, w, p, settle};
        queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(r);
    }
    void charge(dbReference<Worker> w, bool settle = false)
    {
        Punish r{dbDateTime(2024, 5, 2), w, chargeType, settle};
        queltCursor<Punish>(&db, dbCursorForUpdate).insert(r);
    }
    void sourceAdvance(dbReference<SourceWorker> w, dbReference<Place> p, bool settle = false)
    {
        SourcePrePayment r{dbDateTime(2024, 5, 2), "", 200, w, p, settle};
        queltCursor<SourcePrePayment>(&db, dbCursorForUpdate).insert(r);
    }
    void sourceCharge(dbReference<SourceWorker> w, bool settle = false)
    {
        SourcePunish r{dbDateTime(2024, 5, 3), w, chargeType, settle};
        queltCursor<SourcePunish>(&db, dbCursorForUpdate).insert(r);
    }
    void job(dbReference<SourceWorker> w, dbReference<Place> p)
    {
        OutSource r{dbDateTime(2024, 5, 2), p, w, "", 10, 5};
        queltCursor<OutSource>(&db, dbCursorForUpdate).insert(r);
    }
    // A completed subcontract job. A non-zero amount is what makes it settled in the paid-history
    // cases, whereas job() writes an open job with no amount.
    void doneJob(dbReference<SourceWorker> w, dbReference<Place> p, float amount = 0)
    {
        OutSourceDone r{dbDateTime(2024, 5, 3), p, w, "", 10, 5, amount};
        queltCursor<OutSourceDone>(&db, dbCursorForUpdate).insert(r);
    }
    // Adds a worker through WorkerWriter, then writes his leave balance with an update cursor, so
    // the leave tests start from a known holiday figure.
    dbReference<Worker> worker(const char* hkid, float holiday = 0)
    {
        const auto ref = WorkerWriter(db).add({.hkid = hkid, .name = "陳大文"});
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        workers.find(ref)->holiday = holiday;
        workers.update();
        return ref;
    }
    float holidayOf(dbReference<Worker> w)
    {
        queltCursor<Worker> workers(&db);
        return workers.find(w)->holiday;
    }

    dbReference<Company> company;
    dbReference<Punishment> chargeType;
};

// removalQuestion skips zero counts and keeps the items in the order given. It ends with 及收入 when
// withIncome is set. With every count zero, it reads 連同收入 alone, or has no tail at all.
TEST(RemovalQuestion, NamesOnlyWhatThereIsInItsOrder)
{
    const auto plan = [](const char* name, std::vector<RemovalItem> items, bool income = false) {
        RemovalPlan p;
        p.exists = true;
        p.name = QString::fromUtf8(name);
        p.items = std::move(items);
        p.withIncome = income;
        return p;
    };
    const struct {
        const char* kind;
        RemovalPlan plan;
        const char* question;
    } cases[] = {
        {"地盤", plan("沙田第一期", {{22, "上班記錄"}, {2, "預支"}, {1, "外判工作"}}, true),
         "刪除地盤'沙田第一期'? 連同 22 個上班記錄, 2 個預支, 1 個外判工作及收入."},
        {"地盤", plan("沙田第一期", {{3, "上班記錄"}, {0, "預支"}, {1, "外判工作"}}),
         "刪除地盤'沙田第一期'? 連同 3 個上班記錄, 1 個外判工作."},
        {"地盤", plan("沙田第一期", {{0, "上班記錄"}, {0, "預支"}, {0, "外判工作"}}, true),
         "刪除地盤'沙田第一期'? 連同收入."},
        {"地盤", plan("沙田第一期", {{0, "上班記錄"}, {0, "預支"}, {0, "外判工作"}}), "刪除地盤'沙田第一期'?"},
        {"工人", plan("陳大文", {{1, "上班記錄"}, {0, "預支"}, {2, "雜費"}}),
         "刪除工人'陳大文'? 連同 1 個上班記錄, 2 個雜費."},
        {"判工", plan("判頭甲", {{4, "外判工作"}, {1, "預支"}, {0, "雜費"}}),
         "刪除判工'判頭甲'? 連同 4 個外判工作, 1 個預支."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removalQuestion(QString::fromUtf8(c.kind), c.plan), QString::fromUtf8(c.question));
    // The longer refusal, which suggests marking the worker as left, comes only when true is
    // passed.
    EXPECT_EQ(paidHistoryRefusal(true), QStringLiteral("有已出糧的記錄, 不能刪除. 工人可設為離職."));
    EXPECT_EQ(paidHistoryRefusal(false), QStringLiteral("有已出糧的記錄, 不能刪除."));
}

// The site of the question: counted from the store, other sites' records
// apart; the workers' and the subcontract workers' advances are both 預支,
// open and completed jobs both 外判工作.
TEST_F(RemovalPlans, EachPlanCountsItsOwnRecords)
{
    SiteWriter w(db);
    const auto shatin = w.place("沙田第一期", company);
    const auto other = w.place("將軍澳", company);
    const auto a = worker("A1"), b = worker("B2");
    const auto sw = w.sourceWorker("C3", "判頭甲");
    // Odd days go to a and even days to b, so a holds 11 of the 22 records at 沙田第一期. With his one
    // record at 將軍澳, his plan counts 12.
    for (int d = 1; d <= 22; ++d)
        work(d % 2 ? a : b, shatin, 1, 0, d);
    work(a, other, 1);
    advance(a, shatin);
    sourceAdvance(sw, shatin);
    advance(a, other);
    job(sw, shatin);
    doneJob(sw, other);
    charge(a);
    charge(a);
    sourceCharge(sw);
    w.income<Income3>(shatin, 5000);
    db.commit();

    // The site counts one worker advance and one subcontract advance as 2 預支, and its open job as
    // 1 外判工作. Its Income3 record adds 及收入. The completed job and the advance at 將軍澳 stay with that
    // site.
    const RemovalPlan site = placeRemovalPlan(db, shatin);
    EXPECT_TRUE(site.exists);
    EXPECT_FALSE(site.paid);
    EXPECT_EQ(removalQuestion(QStringLiteral("地盤"), site),
              QStringLiteral("刪除地盤'沙田第一期'? 連同 22 個上班記錄, 2 個預支, 1 個外判工作及收入."));
    EXPECT_EQ(removalQuestion(QStringLiteral("地盤"), placeRemovalPlan(db, other)),
              QStringLiteral("刪除地盤'將軍澳'? 連同 1 個上班記錄, 1 個預支, 1 個外判工作."));
    // For a: 12 attendance records, his advances at both sites (2), and both charges. The
    // subcontract worker's plan counts his open job at one site and his done job at the other as 2
    // 外判工作.
    EXPECT_EQ(removalQuestion(QStringLiteral("工人"), workerRemovalPlan(db, a)),
              QStringLiteral("刪除工人'陳大文'? 連同 12 個上班記錄, 2 個預支, 2 個雜費."));
    EXPECT_EQ(removalQuestion(QStringLiteral("判工"), sourceWorkerRemovalPlan(db, sw)),
              QStringLiteral("刪除判工'判頭甲'? 連同 2 個外判工作, 1 個預支, 1 個雜費."));

    // A record that has gone plans nothing.
    ASSERT_TRUE(removePlaceRecords(db, shatin));
    db.commit();
    // Once removed, the site plans as missing. Only the 將軍澳 attendance record is left, and the
    // site's income has gone with it.
    EXPECT_FALSE(placeRemovalPlan(db, shatin).exists);
    EXPECT_EQ(countRecords<Work>(db), 1);
    EXPECT_EQ(countRecords<Income3>(db), 0);
}

// Every kind of paid history refuses the removal of whatever it names, and
// the refusal changes nothing; the same record open is removed.
TEST_F(RemovalPlans, PaidHistoryOfEveryKindRefusesTheRemoval)
{
    // Each case names the removal it tests and how to write one record, either paid or open. The
    // same writer runs twice, so every kind is checked both refusing and allowing.
    enum Kind { ownWorker, site, subcontractor };
    struct Fresh {
        dbReference<Worker> w;
        dbReference<Place> p;
        dbReference<SourceWorker> sw;
    };
    const struct {
        const char* what;
        Kind kind;
        std::function<void(const Fresh&, bool paid)> write;
    } cases[] = {
        {"paid attendance", ownWorker, [this](const Fresh& f, bool paid) { work(f.w, f.p, 1, paid ? 850 : 0); }},
        {"settled advance", ownWorker, [this](const Fresh& f, bool paid) { advance(f.w, f.p, paid); }},
        {"settled charge", ownWorker, [this](const Fresh& f, bool paid) { charge(f.w, paid); }},
        {"pay record", ownWorker,
         [this](const Fresh& f, bool paid) {
             // An open pay record is simply not written, so the open run has no history at all and
             // its removal must succeed.
             if (!paid)
                 return;
             WorkSalary pay;
             pay.worker = f.w;
             pay.amount = 8000;
             pay.remark = pay.chequeNo = "";
             queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(pay);
         }},
        {"paid attendance at the site", site, [this](const Fresh& f, bool paid) { work(f.w, f.p, -1, paid ? 850 : 0); }},
        {"settled advance at the site", site, [this](const Fresh& f, bool paid) { advance(f.w, f.p, paid); }},
        {"settled subcontract advance at the site", site,
         [this](const Fresh& f, bool paid) { sourceAdvance(f.sw, f.p, paid); }},
        {"settled job at the site", site, [this](const Fresh& f, bool paid) { doneJob(f.sw, f.p, paid ? 50 : 0); }},
        {"settled job", subcontractor, [this](const Fresh& f, bool paid) { doneJob(f.sw, f.p, paid ? 50 : 0); }},
        {"settled subcontract advance", subcontractor,
         [this](const Fresh& f, bool paid) { sourceAdvance(f.sw, f.p, paid); }},
        {"settled subcontract charge", subcontractor, [this](const Fresh& f, bool paid) { sourceCharge(f.sw, paid); }},
    };
    // n makes each run's worker, site and subcontract worker id unique (P1, P2, ...), so no run's
    // records are counted in another run's plan.
    int n = 0;
    for (const auto& c : cases) {
        for (const bool paid : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (paid ? "" : " (open)"));
            SiteWriter w(db);
            const std::string id = "P" + std::to_string(++n);
            const Fresh f{worker(id.c_str()), w.place(id.c_str(), company), w.sourceWorker(id.c_str(), "判頭")};
            c.write(f, paid);
            db.commit();
            // Counts are taken after the setup commit. The commit that follows the removal then
            // shows whether a refusal left any table changed. The pay-record count is compared on
            // its own as well.
            const auto before = tableCounts(db);
            const int payRecords = countRecords<WorkSalary>(db);

            RemovalPlan plan;
            bool removed = false;
            switch (c.kind) {
            case ownWorker:
                plan = workerRemovalPlan(db, f.w);
                removed = removeWorkerRecords(db, f.w);
                break;
            case site:
                plan = placeRemovalPlan(db, f.p);
                removed = removePlaceRecords(db, f.p);
                break;
            case subcontractor:
                plan = sourceWorkerRemovalPlan(db, f.sw);
                removed = removeSourceWorkerRecords(db, f.sw);
                break;
            }
            db.commit();
            EXPECT_TRUE(plan.exists);
            EXPECT_EQ(plan.paid, paid);
            // Paid history must refuse the removal and open history must not. The plan's paid flag
            // is checked against the same case.
            EXPECT_EQ(removed, !paid);
            if (paid) {
                EXPECT_EQ(tableCounts(db), before);
                EXPECT_EQ(countRecords<WorkSalary>(db), payRecords);
            }
        }
    }
}

// Of these cases, only unpaid periods of -1 and -0.5 give days back. A period of -0.8, zero or
// positive periods, and a paid record all give 0.
TEST(LeaveGivenBack, OnlyOpenPaidLeave)
{
    const struct {
        float period, amount;
        double back;
    } cases[] = {
        {-1, 0, 1},   {-0.5f, 0, 0.5}, {-0.8f, 0, 0},  // injury leave never came off the balance
        {0, 0, 0},    {1, 0, 0},       {0.375f, 0, 0},
        {-1, 850, 0},  // paid out
    };
    for (const auto& c : cases) {
        Work w{dbDateTime(2024, 5, 1), c.period, {}, {}, c.amount};
        EXPECT_EQ(leaveDaysBack(w), c.back) << c.period << " " << c.amount;
    }
}

// The balance is kept on the worker (the sheet takes leave off it), so the
// leave days that go with a site, or one by one from a list, go back to it.
TEST_F(RemovalPlans, LeaveGoesBackWithTheSiteAndOneByOne)
{
    SiteWriter w(db);
    const auto doomed = w.place("拆卸地盤", company);
    const auto kept = w.place("保留地盤", company);
    // a starts with 5 days of leave and b with none, so each balance below can be traced from a
    // known start.
    const auto a = worker("A1", 5), b = worker("B2", 0);
    work(a, doomed, -1, 0, 1);
    work(a, doomed, -0.5f, 0, 2);
    work(a, doomed, -0.8f, 0, 3);
    work(a, doomed, 0, 0, 4);
    work(a, doomed, 1, 0, 5);
    const auto keptLeave = work(a, kept, -1, 0, 6);
    const auto keptDay = work(a, kept, 1, 0, 7);
    const auto keptInjury = work(a, kept, -0.8f, 0, 8);
    work(b, doomed, -1, 0, 1);
    db.commit();

    // Removing the site gives a back 1 + 0.5 from his leave there, while the -0.8, 0 and 1 records
    // give nothing: 5 + 1.5 = 6.5. b gets his 1 day back. a's three records at 保留地盤 remain.
    ASSERT_TRUE(removePlaceRecords(db, doomed));
    db.commit();
    EXPECT_FLOAT_EQ(holidayOf(a), 6.5f);
    EXPECT_FLOAT_EQ(holidayOf(b), 1);
    EXPECT_EQ(countRecords<Work>(db), 3);

    // Removed one by one, only keptLeave adds a day, taking a from 6.5 to 7.5. The working day and
    // the injury day give nothing back.
    ASSERT_TRUE(removeAttendanceRecord(db, keptLeave));
    ASSERT_TRUE(removeAttendanceRecord(db, keptDay));
    ASSERT_TRUE(removeAttendanceRecord(db, keptInjury));
    EXPECT_FALSE(removeAttendanceRecord(db, keptDay));  // gone already
    db.commit();
    EXPECT_FLOAT_EQ(holidayOf(a), 7.5f);
    EXPECT_EQ(countRecords<Work>(db), 0);
}

}  // namespace
