// Start-up housekeeping over records: the first records of a new database,
// the upgrades from every older version (on databases the tests build
// themselves) and the annual-leave renewal.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "QtTestApp.h"
#include "Big5Text.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "mpfFigures.h"
#include "Schema.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

class Housekeeping : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameTables();  // the payroll tables and the frame's own
        folder = newDataFolder("housekeeping");
        open();
    }
    void TearDown() override
    {
        if (db && db->isOpen()) {
            db->commit();
            EXPECT_EQ(checkDatabase(*db), std::vector<std::string>{});
            db->close();
        }
    }
    void open()
    {
        db = std::make_unique<queltDatabase>();
        ASSERT_TRUE(db->open("Brakmoor", (folder / "Brakmoor.mem").c_str()));
    }
    // As the program leaves it: committed, then the next start.
    void restart()
    {
        db->commit();
        db->close();
        open();
    }

    void insertConfig(int version)
    {
        queltCursor<Config> c(db.get(), dbCursorForUpdate);
        Config config;
        config.version = int16_t(version);
        config.lastBackupDate = dbDateTime(2001, 1, 1);
        config.everytime = true;
        config.everyday = false;
        config.lastBackup = 3;
        config.totalBackup = 2;
        c.insert(config);
    }
    void insertSetting(int firstYear)
    {
        queltCursor<Setting> c(db.get(), dbCursorForUpdate);
        Setting s;
        s.thirdTypeSalary = 5000;
        int8_t* table[10] = {&s.year1, &s.year2, &s.year3, &s.year4, &s.year5,
                             &s.year6, &s.year7, &s.year8, &s.year9, &s.year10};
        for (int y = 0; y < 10; y++)
            *table[y] = int8_t(firstYear == 0 ? 0 : firstYear + y);
        c.insert(s);
    }
    struct NewWorker {
        const char* hkid;
        dbDateTime enterDate;
        dbDateTime employDate = dbDateTime(0);
        dbDateTime holidayDate = dbDateTime(0);
        dbDateTime leaveDate = dbDateTime(0);
        float holiday = 0;
        int category = 0;
    };
    void insertWorker(const NewWorker& n)
    {
        queltCursor<Worker> c(db.get(), dbCursorForUpdate);
        Worker w;
        w.hkid = n.hkid;
        w.enterDate = n.enterDate;
        w.employDate = n.employDate;
        w.adjustDate = dbDateTime(0);
        w.holidayDate = n.holidayDate;
        w.leaveDate = n.leaveDate;
        w.holiday = n.holiday;
        w.category = int8_t(n.category);
        c.insert(w);
    }

    Config config()
    {
        queltCursor<Config> c(db.get());
        EXPECT_EQ(c.select(), 1);
        return *c.get();
    }
    std::vector<int> leaveTable()
    {
        queltCursor<Setting> c(db.get());
        EXPECT_EQ(c.select(), 1);
        const Setting& s = *c.get();
        return {s.year1, s.year2, s.year3, s.year4, s.year5, s.year6, s.year7, s.year8, s.year9, s.year10};
    }
    float thirdTypeSalary()
    {
        queltCursor<Setting> c(db.get());
        EXPECT_EQ(c.select(), 1);
        return c->thirdTypeSalary;
    }
    // Every worker by hkid; the texts are copied out of the file.
    struct StoredWorker {
        dbDateTime enterDate, employDate, adjustDate, holidayDate, leaveDate;
        float holiday;
        int category;
    };
    std::map<std::string, StoredWorker> workers()
    {
        std::map<std::string, StoredWorker> all;
        queltCursor<Worker> c(db.get());
        if (c.select() > 0) {
            do {
                all[c->hkid] = {c->enterDate, c->employDate, c->adjustDate, c->holidayDate,
                                c->leaveDate, c->holiday, c->category};
            } while (c.next());
        }
        return all;
    }

    std::filesystem::path folder;
    std::unique_ptr<queltDatabase> db;
};

const std::vector<int> zeroTable = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<int> upgradedTable = {7, 7, 8, 9, 10, 11, 12, 13, 14, 14};

TEST_F(Housekeeping, NewDatabaseIsCreatedAtTheCurrentVersionWithItsLeaveTable)
{
    const dbDateTime now(2024, 6, 1, 9, 15);
    ASSERT_FALSE(hasConfig(*db));
    createFirstRecords(*db, now);
    restart();

    ASSERT_TRUE(hasConfig(*db));
    Config c = config();
    EXPECT_EQ(c.version, currentSchemaVersion);
    EXPECT_EQ(c.lastBackupDate.stamp, now.stamp);
    EXPECT_FALSE(c.everytime);
    EXPECT_TRUE(c.everyday);
    EXPECT_EQ(c.lastBackup, 0);
    EXPECT_EQ(c.totalBackup, 7);
    EXPECT_EQ(leaveTable(), upgradedTable);
    {
        queltCursor<Setting> s(db.get());
        ASSERT_EQ(s.select(), 1);
        EXPECT_EQ(std::vector<float>({s->belowAmount, s->belowPercent, s->betweenAmount, s->betweenPercent,
                                      s->moreAmount, s->moreValue, s->firstTypeSalary, s->secondTypeSalary,
                                      s->thirdTypeSalary, s->sourceAmount}),
                  std::vector<float>({7100, 0, 30000, 5, 30000, 1500, 7000, 7100, 6500, 750}));
    }
    // Today's figures: nothing to offer, and the salary window says so.
    EXPECT_FALSE(mpfFiguresOfferDue(*db));
    EXPECT_TRUE(mpfFiguresInUseText(*db).contains(QStringLiteral("(現行法例數字)")));
    {
        // The charge types in their order, their descriptions in Big5.
        std::vector<std::pair<std::string, float>> charges;
        queltCursor<Punishment> p(db.get());
        ASSERT_EQ(p.select(), 8);
        do charges.emplace_back(fromBig5(p->description), p->amount);
        while (p.next());
        EXPECT_EQ(charges.front(), std::make_pair(std::string("遺失支票，支票存放太久或不必要地需本司重開支票"), 120.0f));
        EXPECT_EQ(charges[3], std::make_pair(std::string("每年第二張薪金証明或類似信件(第一張免費)，每次收費"), 200.0f));
        EXPECT_EQ(charges[5], std::make_pair(std::string("要求本司於各項文件加簽及/或蓋印"), 50.0f));
        EXPECT_EQ(charges.back(), std::make_pair(std::string("不繳交稅項而受稅務局指示需本公司於糧金上扣除"), 200.0f));
        std::vector<float> amounts;
        for (auto& c : charges)
            amounts.push_back(c.second);
        EXPECT_EQ(amounts, std::vector<float>({120, 120, 120, 200, 150, 50, 100, 200}));
    }

    // Leave typed on the first day: a worker of five years with 7 days and
    // one of two years with none, and the table's third year changed.
    insertWorker({.hkid = "FIVE", .enterDate = dbDateTime(2019, 5, 1), .employDate = dbDateTime(2019, 5, 1),
                  .holidayDate = dbDateTime(2025, 5, 1), .holiday = 7});
    insertWorker({.hkid = "TWO", .enterDate = dbDateTime(2022, 5, 1), .employDate = dbDateTime(2022, 5, 1),
                  .holidayDate = dbDateTime(2025, 5, 1), .holiday = 0});
    {
        queltCursor<Setting> s(db.get(), dbCursorForUpdate);
        ASSERT_EQ(s.select(), 1);
        s->year3 = 9;
        s.update();
    }
    restart();

    // Every later start finds nothing to do and keeps what was typed (the
    // upgrade to 7 used to make the 7 days 11 and the 0 days 7).
    EXPECT_EQ(upgradeSchema(*db, dbDateTime(2024, 6, 2, 8, 0)), currentSchemaVersion);
    restart();
    EXPECT_EQ(config().version, currentSchemaVersion);
    EXPECT_EQ(config().lastBackupDate.stamp, now.stamp);
    auto w = workers();
    EXPECT_EQ(w["FIVE"].holiday, 7);
    EXPECT_EQ(w["TWO"].holiday, 0);
    EXPECT_EQ(dateText(w["FIVE"].holidayDate), "2025-05-01 00:00:00");
    std::vector<int> typed = upgradedTable;
    typed[2] = 9;
    EXPECT_EQ(leaveTable(), typed);
}

// Each step runs exactly when the version it finds is below its own.
TEST_F(Housekeeping, UpgradesRunFromTheVersionFound)
{
    const dbDateTime now(2022, 3, 15, 10, 30);
    for (int from : {0, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE("from version " + std::to_string(from));
        db->close();
        folder = newDataFolder("upgrade");
        open();
        insertConfig(from);
        insertSetting(0);
        insertWorker({.hkid = "A", .enterDate = dbDateTime(2010, 12, 1, 14, 20),
                      .leaveDate = dbDateTime(2021, 5, 1), .holiday = 3, .category = 4});
        insertWorker({.hkid = "B", .enterDate = dbDateTime(2015, 1, 1), .category = 2});
        restart();

        EXPECT_EQ(upgradeSchema(*db, now), from);
        restart();

        const Config c = config();
        EXPECT_EQ(c.version, currentSchemaVersion);
        // Version 4: the backup settings.
        EXPECT_EQ(c.totalBackup, from < 4 ? 7 : 2);
        EXPECT_EQ(c.lastBackup, from < 4 ? 0 : 3);
        EXPECT_EQ(c.everyday, from < 4);
        EXPECT_EQ(c.everytime, !(from < 4));
        EXPECT_EQ(c.lastBackupDate.stamp, from < 4 ? now.stamp : dbDateTime(2001, 1, 1).stamp);
        // Version 5: the third salary and category 4 becomes 5; others stay.
        EXPECT_EQ(thirdTypeSalary(), from < 5 ? 6500 : 5000);
        auto w = workers();
        EXPECT_EQ(w["A"].category, from < 5 ? 5 : 4);
        EXPECT_EQ(w["B"].category, 2);
        // Version 6: nobody has left.
        EXPECT_EQ(w["A"].leaveDate.stamp, from < 6 ? 0 : dbDateTime(2021, 5, 1).stamp);
        // Version 7: leave dates and the leave table.
        EXPECT_EQ(leaveTable(), from < 7 ? upgradedTable : zeroTable);
        EXPECT_EQ(dateText(w["A"].employDate), from < 7 ? "2010-12-01 00:00:00" : "1970-01-01 08:00:00");
        EXPECT_EQ(w["A"].holiday, from < 7 ? 14 : 3);
    }
}

TEST_F(Housekeeping, UpgradeTo7SetsLeaveDatesAndDaysFromTheEntryDate)
{
    const dbDateTime now(2022, 3, 15, 10, 30);
    const dbDateTime today(2022, 3, 15);
    struct Case {
        const char* hkid;
        dbDateTime enterDate;
        const char* holidayDate;
        float holiday;
    };
    const Case cases[] = {
        // 28 February 2022 is past, and 29 February 2023 does not exist.
        {"LEAP", dbDateTime(2000, 2, 29, 14, 5), "2023-03-01 00:00:00", 14},
        // 8 years and 360 days: 8 completed years of 365 days.
        {"8Y360D", daysBefore(dbDateTime(2014, 3, 15), 360), "2022-03-20 00:00:00", 13},
        {"3284D", daysBefore(today, 3284), "2022-03-18 00:00:00", 13},
        {"3285D", daysBefore(today, 3285), "2022-03-17 00:00:00", 14},
        {"3Y", dbDateTime(2019, 3, 10), "2023-03-10 00:00:00", 8},
        {"1Y", dbDateTime(2021, 3, 15, 9, 0), "2023-03-15 00:00:00", 7},
        // Under a year, or in the future: no days.
        {"0Y", dbDateTime(2021, 6, 1), "2022-06-01 00:00:00", 0},
        {"FUTURE", dbDateTime(2023, 1, 1), "2023-01-01 00:00:00", 0},
    };
    insertConfig(6);
    insertSetting(0);
    for (const Case& c : cases)
        insertWorker({.hkid = c.hkid, .enterDate = c.enterDate, .holiday = 5});
    restart();

    upgradeSchema(*db, now);
    restart();

    auto stored = workers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hkid);
        const StoredWorker& w = stored[c.hkid];
        dbDateTime midnight(c.enterDate.year(), c.enterDate.month(), c.enterDate.day());
        EXPECT_EQ(dateText(w.employDate), dateText(midnight));
        EXPECT_EQ(dateText(w.adjustDate), dateText(midnight));
        EXPECT_EQ(dateText(w.enterDate), dateText(c.enterDate));
        EXPECT_EQ(dateText(w.holidayDate), c.holidayDate);
        EXPECT_EQ(w.holiday, c.holiday);
    }
}

// Before its date in a year without 29 February, the leave date of a worker
// who entered on that day is 28 February of this year.
TEST_F(Housekeeping, UpgradeTo7BeforeALeapDayAnniversaryUses28February)
{
    insertConfig(6);
    insertWorker({.hkid = "LEAP", .enterDate = dbDateTime(2000, 2, 29)});
    upgradeSchema(*db, dbDateTime(2022, 2, 10, 9, 0));
    EXPECT_EQ(dateText(workers()["LEAP"].holidayDate), "2022-02-28 00:00:00");
}

TEST_F(Housekeeping, RenewalMovesDueLeaveToNextYearWithTheTablesDays)
{
    const dbDateTime today(2024, 6, 1);
    insertConfig(7);
    insertSetting(21);  // year1 .. year10 = 21 .. 30, so each slot can be told apart
    struct Case {
        NewWorker worker;
        const char* holidayDate;  // after the renewal
        float holiday;
    };
    const Case cases[] = {
        // The year of today plus one, whatever the old year; 9 years: year9.
        {{.hkid = "2020", .employDate = dbDateTime(2015, 1, 1), .holidayDate = dbDateTime(2020, 3, 10)},
         "2025-03-10 00:00:00", 29},
        // 29 February becomes 28 February; 1 year: year1.
        {{.hkid = "LEAP", .employDate = dbDateTime(2023, 3, 1), .holidayDate = dbDateTime(2024, 2, 29), .holiday = 4},
         "2025-02-28 00:00:00", 21},
        // 10 years and 14 years: year10. Leftover days are not carried.
        {{.hkid = "10Y", .employDate = dbDateTime(2014, 5, 1), .holidayDate = dbDateTime(2024, 5, 1), .holiday = 9},
         "2025-05-01 00:00:00", 30},
        {{.hkid = "14Y", .employDate = dbDateTime(2010, 1, 1), .holidayDate = dbDateTime(2024, 5, 31, 18, 0)},
         "2025-05-31 00:00:00", 30},
        // No completed year (or employed in the future): the balance stays.
        {{.hkid = "0Y", .employDate = dbDateTime(2024, 1, 1), .holidayDate = dbDateTime(2024, 1, 1), .holiday = 3.5},
         "2025-01-01 00:00:00", 3.5},
        {{.hkid = "FUTURE", .employDate = dbDateTime(2025, 1, 1), .holidayDate = dbDateTime(2024, 3, 1), .holiday = 2},
         "2025-03-01 00:00:00", 2},
        // Not due: a worker who left, and a date that is not before today.
        {{.hkid = "LEFT", .employDate = dbDateTime(2015, 1, 1), .holidayDate = dbDateTime(2020, 3, 10),
          .leaveDate = dbDateTime(2023, 12, 31), .holiday = 1},
         "2020-03-10 00:00:00", 1},
        {{.hkid = "TODAY", .employDate = dbDateTime(2015, 1, 1), .holidayDate = today, .holiday = 1},
         "2024-06-01 00:00:00", 1},
    };
    for (const Case& c : cases)
        insertWorker(c.worker);
    restart();

    ASSERT_EQ(workersDueForLeave(*db, today), 6);
    EXPECT_EQ(leaveRenewalQuestion(6), "6個工人過了假期到期日, 自動加入假期嗎?");
    EXPECT_EQ(renewLeave(*db, today), 6);
    restart();

    auto stored = workers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worker.hkid);
        EXPECT_EQ(dateText(stored[c.worker.hkid].holidayDate), c.holidayDate);
        EXPECT_EQ(stored[c.worker.hkid].holiday, c.holiday);
    }
    // Renewed once: nothing is due again today; tomorrow the worker whose
    // date is today is.
    EXPECT_EQ(workersDueForLeave(*db, today), 0);
    EXPECT_EQ(workersDueForLeave(*db, dbDateTime(2024, 6, 2)), 1);
}

// An older file (the 23 tables only, version 3, a worker of the old
// category 4) started by the real program: it opens, upgrades, commits and
// starts; the committed file is consistent.
TEST_F(Housekeeping, ProgramUpgradesAnOlderFileAtStart)
{
    insertConfig(3);
    insertSetting(0);
    insertWorker({.hkid = "OLD", .enterDate = dbDateTime(2000, 2, 29), .leaveDate = dbDateTime(2010, 1, 1),
                  .category = 4});
    db->commit();
    db->close();

    {
        ProgramRun program(folder, QStringLiteral("text:舊公司"));
        ASSERT_TRUE(program.waitForLine(QStringLiteral("brakmoor: started"))) << program.errors.toStdString();
        EXPECT_TRUE(program.errors.contains(QStringLiteral("prompt: 請輸入本公司名稱:\n")));
        // Its brackets (all 0) are not today's: offered once, kept on no.
        EXPECT_EQ(program.errors.count(QStringLiteral("question:")), 1) << program.errors.toStdString();
        EXPECT_TRUE(program.errors.contains(QStringLiteral("question: 強積金設定"))) << program.errors.toStdString();
        program.kill();
    }
    {
        ProgramRun program(folder, QString());
        ASSERT_TRUE(program.waitForLine(QStringLiteral("brakmoor: started"))) << program.errors.toStdString();
        EXPECT_FALSE(program.errors.contains(QStringLiteral("question:"))) << program.errors.toStdString();
        program.kill();
    }

    open();
    EXPECT_EQ(config().version, currentSchemaVersion);
    EXPECT_EQ(leaveTable(), upgradedTable);
    auto w = workers();
    EXPECT_EQ(w["OLD"].category, 5);
    EXPECT_EQ(w["OLD"].leaveDate.stamp, 0);
    EXPECT_EQ(w["OLD"].holiday, 14);
}

}  // namespace

// Files written before removals emptied the references keep pay records,
// injuries and adjustments naming a removed worker's id; the start empties
// those, so that a worker given the id later does not inherit them.
TEST_F(Housekeeping, KeptRecordsOfRemovedWorkersNameNoOne)
{
    insertConfig(7);
    insertWorker({.hkid = "STAYS", .enterDate = dbDateTime(2020, 1, 1)});
    insertWorker({.hkid = "GONE", .enterDate = dbDateTime(2020, 1, 1)});
    std::map<std::string, dbReference<Worker>> ids;
    {
        queltCursor<Worker> c(db.get());
        ASSERT_EQ(c.select(), 2);
        do
            ids[c->hkid] = c.currentId();
        while (c.next());
    }
    for (const auto& [hkid, ref] : ids) {
        WorkSalary pay{};
        pay.worker = ref;
        pay.remark = pay.chequeNo = "";
        queltCursor<WorkSalary>(db.get(), dbCursorForUpdate).insert(pay);
        Hurt injury{};
        injury.worker = ref;
        injury.description = "";
        queltCursor<Hurt>(db.get(), dbCursorForUpdate).insert(injury);
        Adjust adjustment{};
        adjustment.worker = ref;
        queltCursor<Adjust>(db.get(), dbCursorForUpdate).insert(adjustment);
    }
    {
        // Removed as the program used to: the worker alone.
        queltCursor<Worker> c(db.get(), dbCursorForUpdate);
        ASSERT_TRUE(c.find(ids["GONE"]));
        c.remove();
    }
    EXPECT_EQ(clearRemovedWorkerReferences(*db), 3);
    restart();
    auto namedBy = [&]<class T>(T*, dbReference<Worker> who) {
        dbQuery q;
        q = "worker=", who;
        queltCursor<T> c(db.get());
        return c.select(q);
    };
    for (const dbReference<Worker>& who : {ids["STAYS"], dbReference<Worker>()}) {
        EXPECT_EQ(namedBy(static_cast<WorkSalary*>(nullptr), who), 1);
        EXPECT_EQ(namedBy(static_cast<Hurt*>(nullptr), who), 1);
        EXPECT_EQ(namedBy(static_cast<Adjust*>(nullptr), who), 1);
    }
    EXPECT_EQ(clearRemovedWorkerReferences(*db), 0);
}

// An older database's brackets are offered today's figures once: a "no"
// keeps them and is remembered until the brackets (or today's figures)
// change; a "yes" writes them and leaves the rest of the record alone.
TEST_F(Housekeeping, OlderBracketsAreOfferedTodaysFiguresOnce)
{
    createFirstRecords(*db, dbDateTime(2024, 6, 1));
    const auto setBrackets = [&](float below, float between, float more) {
        queltCursor<Setting> s(db.get(), dbCursorForUpdate);
        ASSERT_EQ(s.select(), 1);
        s->belowAmount = below;
        s->betweenAmount = between;
        s->moreAmount = between;
        s->moreValue = more;
        s->sourceAmount = 820;
        s.update();
    };
    setBrackets(4000, 20000, 1000);
    restart();
    ASSERT_TRUE(mpfFiguresOfferDue(*db));
    const QString question = mpfFiguresOfferQuestion(*db);
    EXPECT_TRUE(question.contains(QStringLiteral("4000.00 以下 0%, 20000.00 以下 5%, 以上 $1000.00"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("30000.00")));
    EXPECT_TRUE(mpfFiguresInUseText(*db).contains(QStringLiteral("跟現行法例不同")));

    answerMpfFiguresOffer(*db, false);
    restart();
    EXPECT_FALSE(mpfFiguresOfferDue(*db));  // the next start asks nothing
    {
        queltCursor<Setting> s(db.get());
        ASSERT_EQ(s.select(), 1);
        EXPECT_EQ(s->belowAmount, 4000);  // kept
        EXPECT_EQ(s->moreValue, 1000);
    }
    // The user changes the brackets: they are other figures, offered again.
    setBrackets(6500, 25000, 1250);
    restart();
    ASSERT_TRUE(mpfFiguresOfferDue(*db));
    answerMpfFiguresOffer(*db, true);
    restart();
    EXPECT_FALSE(mpfFiguresOfferDue(*db));
    {
        queltCursor<Setting> s(db.get());
        ASSERT_EQ(s.select(), 1);
        EXPECT_EQ(std::vector<float>({s->belowAmount, s->belowPercent, s->betweenAmount, s->betweenPercent,
                                      s->moreAmount, s->moreValue, s->sourceAmount}),
                  std::vector<float>({7100, 0, 30000, 5, 30000, 1500, 820}));
    }
    // A "no" given to other figures of the law than today's does not hold.
    setBrackets(4000, 20000, 1000);
    answerMpfFiguresOffer(*db, false);
    {
        queltCursor<MpfFiguresOffer> o(db.get(), dbCursorForUpdate);
        ASSERT_EQ(o.select(), 1);
        o->offeredBelowAmount = 6500;
        o.update();
    }
    restart();
    EXPECT_TRUE(mpfFiguresOfferDue(*db));
}
