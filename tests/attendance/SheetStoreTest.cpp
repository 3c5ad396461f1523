// The work sheet's store work without the window: a month of clicks read
// back as records, balances, messages and day values; the month's open
// advances and charges with their cut-off at the last day's 00:00; the
// records that the advance and charge dialogs' callers write.
#include "WorkerTestSupport.h"

#include "sheetStore.h"

namespace {

class SheetStore : public WorkerDatabase {
protected:
    const char* fileName() const override { return "sheet-store.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        WorkerWriter writer(db);
        worker = writer.add({.hkid = "A123456(7)", .name = "陳大文"});
        other = writer.add({.hkid = "B765432(1)", .name = "李小明"});
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        setHoliday(0.5f);
    }
    dbReference<Place> place(const char* name)
    {
        Place p;
        p.name = texts.big5(name);
        p.builder = p.worker = p.manager = texts.big5("");
        queltCursor<Place> places(&db, dbCursorForUpdate);
        return places.insert(p);
    }
    void setHoliday(float days)
    {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        workers.find(worker);
        workers->holiday = days;
        workers.update();
    }
    float holiday()
    {
        queltCursor<Worker> workers(&db);
        return workers.find(worker)->holiday;
    }
    void pay(const QDate& day)
    {
        queltCursor<Work> work(&db, dbCursorForUpdate);
        if (work.select() > 0) {
            do {
                if (work->transDate.stamp == dbDateTime(day.year(), day.month(), day.day()).stamp) {
                    work->amount = 400;
                    work.update();
                }
            } while (work.next());
        }
    }
    dbReference<Punishment> chargeType(const char* what, float amount)
    {
        Punishment p;
        p.description = texts.big5(what);
        p.amount = amount;
        return queltCursor<Punishment>(&db, dbCursorForUpdate).insert(p);
    }

public:
    WorkerWriter texts{db};
    dbReference<Worker> worker, other;
    dbReference<Place> siteA, siteB;
};

// One click on the sheet and what it leaves.
struct Click {
    int day;
    DayEntry entry;
    dbReference<Place> SheetStore::*site;
    double ot;
    int answer;             // -1 no question expected, else the answer given
    const char* message;    // shown, or ""
    const char* dayValue;   // the day as the sheet then shows it
    float holiday;          // the balance afterwards
    int records;            // the worker's records of that day
};

TEST_F(SheetStore, AMonthOfClicks)
{
    const int year = 2024, month = 2;  // a leap February starting on a Thursday
    const Click clicks[] = {
        // A whole day at A, then B on the same day asks about A; no keeps one record.
        {1, DayEntry::oneDay, &SheetStore::siteA, 0, -1, "", "1", 0.5f, 1},
        {1, DayEntry::oneDay, &SheetStore::siteB, 0, 0, "", "1", 0.5f, 1},
        {1, DayEntry::oneDay, &SheetStore::siteB, 0, 1, "", "2", 0.5f, 2},
        // Overtime 2 h x 1.5 on a worked day.
        {15, DayEntry::oneDay, &SheetStore::siteA, 0, -1, "", "1", 0.5f, 1},
        {15, DayEntry::ot, &SheetStore::siteA, 0.375, 1, "", "1.375", 0.5f, 2},
        // Half-day leave down to 0, then refused.
        {5, DayEntry::halfDayRest, &SheetStore::siteA, 0, -1, "", "-0.500", 0, 1},
        {6, DayEntry::halfDayRest, &SheetStore::siteA, 0, -1, "這工人沒有假期了.", "", 0, 0},
        // The leave record blocks every entry but rest.
        {5, DayEntry::oneDay, &SheetStore::siteA, 0, -1, "這日期有假期記錄, 不能加入 (可以先選 [休息] 取消記錄).",
         "-0.500", 0, 1},
        {5, DayEntry::oneDayIll, &SheetStore::siteA, 0, -1,
         "這日期有假期記錄, 不能加入 (可以先選 [休息] 取消記錄).", "-0.500", 0, 1},
        // Rest returns the half day.
        {5, DayEntry::rest, &SheetStore::siteA, 0, -1, "", "", 0.5f, 0},
        // Rest on injury leave returns nothing.
        {7, DayEntry::oneDayHurt, &SheetStore::siteA, 0, -1, "", "-0.800", 0.5f, 1},
        {7, DayEntry::rest, &SheetStore::siteA, 0, -1, "", "", 0.5f, 0},
        // Rest on a day without records writes nothing.
        {8, DayEntry::rest, &SheetStore::siteA, 0, -1, "", "", 0.5f, 0},
        // Sick leave on the last day of the leap month.
        {29, DayEntry::oneDayIll, &SheetStore::siteB, 0, -1, "", "0", 0.5f, 1},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " entry " << int(c.entry));
        const QDate day(year, month, c.day);
        QStringList asked;
        const QString message = enterDay(db, worker, this->*c.site, day, c.entry, c.ot, QStringLiteral("陳大文"),
                                         [&](const QString& q) {
                                             asked << q;
                                             return c.answer == 1;
                                         });
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (c.answer < 0)
            EXPECT_TRUE(asked.isEmpty());
        else
            EXPECT_EQ(asked, QStringList{QStringLiteral("工人'陳大文'已在荃灣廣場工作過. 繼續加入嗎")});
        EXPECT_EQ(readSheetMonth(db, worker, year, month).dayValue[c.day], QString::fromUtf8(c.dayValue));
        EXPECT_FLOAT_EQ(holiday(), c.holiday);
        EXPECT_EQ(int(dayRecords(db, worker, day).size()), c.records);
    }
    const SheetMonth m = readSheetMonth(db, worker, year, month);
    EXPECT_EQ(firstWorkingDayLabel(m.totals), QStringLiteral("15日前上班日數: 3.375"));
    EXPECT_EQ(secondWorkingDayLabel(m.totals), QStringLiteral("16日後上班日數: 0"));
    // Another worker's sheet is untouched.
    EXPECT_EQ(readSheetMonth(db, other, year, month).totals.first, 0);
}

TEST_F(SheetStore, RestOnLeaveAndWorkReturnsTheLeaveAndRemovesBoth)
{
    setHoliday(1);
    const QDate day(2024, 3, 4);
    auto never = [](const QString&) {
        ADD_FAILURE() << "asked";
        return false;
    };
    EXPECT_EQ(enterDay(db, worker, siteA, day, DayEntry::oneDayRest, 0, "", never), QString());
    EXPECT_FLOAT_EQ(holiday(), 0);
    // A half day worked on the leave day can only come through another way
    // (an older sheet); rest must clear it with the leave.
    Work half{dbDateTime(2024, 3, 4), 0.5f, siteB, worker, 0};
    queltCursor<Work>(&db, dbCursorForUpdate).insert(half);
    EXPECT_EQ(enterDay(db, worker, siteA, day, DayEntry::rest, 0, "", never), QString());
    EXPECT_FLOAT_EQ(holiday(), 1);
    EXPECT_TRUE(dayRecords(db, worker, day).empty());
}

TEST_F(SheetStore, APaidDayCannotBeChanged)
{
    const QDate day(2024, 3, 4);
    auto yes = [](const QString&) { return true; };
    enterDay(db, worker, siteA, day, DayEntry::oneDay, 0, "", yes);
    pay(day);
    for (DayEntry e : {DayEntry::rest, DayEntry::oneDay, DayEntry::oneDayRest})
        EXPECT_EQ(enterDay(db, worker, siteA, day, e, 0, "", yes), QStringLiteral("已出糧了, 不能更改."));
    EXPECT_EQ(dayRecords(db, worker, day).size(), 1u);
    EXPECT_FLOAT_EQ(holiday(), 0.5f);
}

TEST_F(SheetStore, AdvancesAndChargesUpToTheLastDaysMidnight)
{
    const auto shoes = chargeType("安全鞋", 80);
    const auto helmet = chargeType("安全帽", 45);
    chargeType("反光衣", 30);
    ASSERT_TRUE(addAdvance(db, worker, siteA, QDateTime(QDate(2024, 2, 10), QTime(9, 30)), "借糧", 500));
    ASSERT_TRUE(addAdvance(db, worker, siteA, QDateTime(QDate(2024, 1, 20), QTime(0, 0)), "", 100));
    // The last day of February, after 00:00: March's.
    ASSERT_TRUE(addAdvance(db, worker, siteA, QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)), "", 1000));
    addCharge(db, worker, helmet, QDateTime(QDate(2024, 2, 3), QTime(14, 0)));
    addCharge(db, worker, shoes, QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
    // Another worker's and a settled one count nothing.
    addAdvance(db, other, siteA, QDateTime(QDate(2024, 2, 3), QTime(8, 0)), "", 70);
    PrePayment settled{dbDateTime(2024, 2, 2), texts.big5(""), 300, worker, siteA, true};
    queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(settled);

    SheetMonth feb = readSheetMonth(db, worker, 2024, 2);
    EXPECT_EQ(prePaymentLabel(feb.advances), QStringLiteral("預先支付金額: 600.00"));
    EXPECT_EQ(punishmentLabel(feb.charges), QStringLiteral("雜項費用: 45.00"));
    SheetMonth mar = readSheetMonth(db, worker, 2024, 3);
    EXPECT_EQ(prePaymentLabel(mar.advances), QStringLiteral("預先支付金額: 1600.00"));
    EXPECT_EQ(punishmentLabel(mar.charges), QStringLiteral("雜項費用: 125.00"));

    // A charge is valued through its type: raising the type raises it.
    {
        queltCursor<Punishment> types(&db, dbCursorForUpdate);
        types.find(helmet);
        types->amount = 50;
        types.update();
    }
    EXPECT_EQ(readSheetMonth(db, worker, 2024, 2).charges, 50);

    // The stored advance keeps its time of day and text.
    queltCursor<PrePayment> advances(&db);
    dbQuery q;
    q = "amount=1000";
    ASSERT_EQ(advances.select(q), 1);
    EXPECT_EQ(advances->transDate.stamp, dbDateTime(2024, 2, 29, 0, 0, 1).stamp);
    EXPECT_EQ(advances->place, siteA);
    EXPECT_FALSE(advances->settle);
}

TEST_F(SheetStore, ChargeTypesInStoreOrderAndSubcontractTotals)
{
    chargeType("安全鞋", 80);
    const auto helmet = chargeType("安全帽", 45);
    const std::vector<ChargeType> types = chargeTypes(db);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].description, QStringLiteral("安全帽"));
    EXPECT_EQ(types[1].ref, helmet);

    SourceWorker s;
    s.hkid = texts.big5("C111111(1)");
    s.name = texts.big5("黃師傅");
    const auto sw = queltCursor<SourceWorker>(&db, dbCursorForUpdate).insert(s);
    // Every date counts for a subcontract worker.
    ASSERT_TRUE(addSourceAdvance(db, sw, siteB, QDateTime(QDate(2030, 1, 1), QTime(12, 0)), "材料", 250.5));
    ASSERT_TRUE(addSourceAdvance(db, sw, siteA, QDateTime(QDate(2020, 1, 1), QTime(12, 0)), "", 100));
    addSourceCharge(db, sw, helmet, QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
    EXPECT_EQ(openSourceAdvances(db, sw), 350.5);
    EXPECT_EQ(openSourceCharges(db, sw), 45);
    EXPECT_EQ(prePaymentLabel(openSourceAdvances(db, sw)), QStringLiteral("預先支付金額: 350.50"));
    // A description without a Big5 form is refused and nothing is written.
    EXPECT_FALSE(addSourceAdvance(db, sw, siteA, QDateTime::currentDateTime(), QStringLiteral("这"), 5));
    EXPECT_EQ(countRecords<SourcePrePayment>(db), 2);
}

}  // namespace
