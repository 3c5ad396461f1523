// The detail lists on the hand-worked fixture (detailFixture.h): every list
// of every report kind with its title, columns and rows; the clicks that
// have no list; records whose worker, site or charge type has gone; the day
// count of subcontract pay; and the removal of a listed record.
#include "detailFixture.h"
#include "settingsRules.h"

namespace {

using Rows = std::vector<QStringList>;

// Collects the column titles in order, so that a whole header can be checked with one comparison
// against the expected list.
QStringList titles(const DetailList& list)
{
    QStringList out;
    for (const ReportColumn& c : list.columns)
        out << c.title;
    return out;
}

// Each TEST_F on this class gets a fresh database built by the fixture's SetUp, so removals and
// updates in one test never reach another.
class DetailLists : public DetailDatabase {};

// The payroll figures come from the fixture. At site A, 陳大文 has 1 + 0.5 + 1 = 2.50 days, because
// paid leave (-1) shows as 1.00, and 800 + 400 + 800 = 2000.00 pay. His open day at amount 0
// appears in no list. 黃師傅's 1,200 at a setting of 400 gives 3.00 days, and site D's 800 gives
// 2.00.
TEST_F(DetailLists, EveryListOfTheFixture)
{
    // Report kinds 2, 4 and 6 are bound to the request's March period and put this range in the
    // title. Kinds 1, 3 and 5 cover all time and use a bare "--".
    const QString march = QStringLiteral("-- 由01/03/2024至31/03/2024");
    const QStringList jobs{"ID", "日期", "地盤", "工作", "數量", "單額", "總額"};
    const QStringList people{"身份證", "姓名", "類別", "工作日數", "出糧金額"};
    struct Case {
        const char* what;
        DetailRequest request;
        QString title;
        QStringList columns;
        Rows rows;
        // none marks the aggregated lists (per person, per site), whose rows stand for no single
        // record.
        DetailKind kind;
    };
    // In the period cases, 李小明's 10/02 day drops out of kind 2. Kind 1 lists incomes newest first,
    // and kind 4 lists paid days oldest first.
    const Case cases[] = {
        {"site income, all time, newest first",
         request(1, 4, siteA.getOid(), "荃灣廣場", "正糧"),
         "荃灣廣場--正糧報表",
         {"ID", "日期", "金額"},
         {{id(incomeMar), "15/03/2024", "5000.00"}, {id(incomeJan), "15/01/2024", "10000.00"}},
         DetailKind::income1},
        {"site income in the period",
         request(2, 4, siteA.getOid(), "荃灣廣場", "正糧"),
         "荃灣廣場" + march + "正糧報表",
         {"ID", "日期", "金額"},
         {{id(incomeMar), "15/03/2024", "5000.00"}},
         DetailKind::income1},
        {"pay per person, all time: paid leave counts a day, 1,200 at 400 is 3 days",
         request(1, 8, siteA.getOid(), "荃灣廣場", "出糧"),
         "荃灣廣場--出糧報表",
         people,
         {{"A123456(7)", "陳大文", "非自僱人士", "2.50", "2000.00"},
          {"B765432(1)", "李小明", "學徒1類", "1.00", "600.00"},
          {"C111111(1)", "黃師傅", "外判", "3.00", "1200.00"}},
         DetailKind::none},
        {"pay per person in the period",
         request(2, 7, siteA.getOid(), "荃灣廣場", "工數"),
         "荃灣廣場" + march + "出糧報表",
         people,
         {{"A123456(7)", "陳大文", "非自僱人士", "2.50", "2000.00"}, {"C111111(1)", "黃師傅", "外判", "3.00", "1200.00"}},
         DetailKind::none},
        {"pay per person at a site with subcontract pay only",
         request(1, 7, siteD.getOid(), "外判地盤", "工數"),
         "外判地盤--出糧報表",
         people,
         {{"C111111(1)", "黃師傅", "外判", "2.00", "800.00"}},
         DetailKind::none},
        {"pay per site, all time",
         request(3, 4, chan.getOid(), "A123456(7)", "總糧金"),
         "A123456(7)--出糧報表",
         {"地盤", "工作日數", "出糧金額"},
         {{"荃灣廣場", "2.50", "2000.00"}, {"沙田第一城", "1.00", "800.00"}},
         DetailKind::none},
        {"paid records in the period, oldest first",
         request(4, 3, chan.getOid(), "A123456(7)", "工數"),
         "A123456(7)" + march + "出糧報表",
         {"ID", "地盤", "日期", "工作日數", "出糧金額"},
         {{id(chanDay), "荃灣廣場", "04/03/2024", "1.00", "800.00"},
          {id(chanHalf), "荃灣廣場", "05/03/2024", "0.50", "400.00"},
          {id(chanLeave), "荃灣廣場", "06/03/2024", "1.00", "800.00"},
          {id(chanAtB), "沙田第一城", "10/03/2024", "1.00", "800.00"}},
         DetailKind::work},
        {"settled advances of a worker",
         request(3, 5, chan.getOid(), "A123456(7)", "預付"),
         "A123456(7)--預付報表",
         {"ID", "日期", "地盤", "形容", "金額"},
         {{id(chanAdvance), "08/03/2024", "荃灣廣場", "借糧", "200.00"}},
         DetailKind::prePayment},
        {"settled charges of a worker",
         request(4, 6, chan.getOid(), "A123456(7)", "雜費"),
         "A123456(7)" + march + "雜費報表",
         {"ID", "日期", "形容", "金額"},
         {{id(chanCharge), "09/03/2024", "遲到", "50.00"}},
         DetailKind::punish},
        {"outsourced jobs",
         request(5, 3, wong.getOid(), "C111111(1)", "承判金額"),
         "C111111(1)--判工承判金額報表",
         jobs,
         {{id(job), "20/03/2024", "荃灣廣場", "天台", "10.00", "30.00", "300.00"}},
         DetailKind::outSource},
        {"unpaid completed jobs",
         request(5, 4, wong.getOid(), "C111111(1)", "未付糧金"),
         "C111111(1)--判工未付糧金報表",
         jobs,
         {{id(unpaidJob), "15/03/2024", "荃灣廣場", "天井", "4.00", "50.00", "200.00"}},
         DetailKind::outSourceDone},
        {"paid completed jobs in the period, newest first, the paid amount last",
         request(6, 5, wong.getOid(), "C111111(1)", "己付糧金"),
         "C111111(1)" + march + "判工己付糧金報表",
         jobs,
         {{"", "16/03/2024", "外判地盤", "後樓梯", "8.00", "100.00", "800.00"},
          {id(paidJob), "12/03/2024", "荃灣廣場", "外牆", "12.00", "100.00", "1200.00"}},
         DetailKind::outSourceDone},
        {"settled advances of a subcontract worker",
         request(6, 6, wong.getOid(), "C111111(1)", "預付"),
         "C111111(1)" + march + "判工預付報表",
         {"ID", "日期", "地盤", "形容", "金額"},
         {{id(wongAdvance), "18/03/2024", "荃灣廣場", "借糧", "300.00"}},
         DetailKind::sourcePrePayment},
        {"charges of a subcontract worker (kind 5, column 7)",
         request(5, 7, wong.getOid(), "C111111(1)", "雜費"),
         "C111111(1)--判工雜費報表",
         {"ID", "日期", "形容", "金額"},
         {{id(wongCharge), "19/03/2024", "遲到", "50.00"}},
         DetailKind::sourcePunish},
    };
    // Each case builds its list from the same committed fixture, so the cases do not affect one
    // another.
    for (const Case& c : cases) {
        // Any failure below is labelled with the case's description.
        SCOPED_TRACE(c.what);
        const std::optional<DetailList> list = buildDetailList(db, c.request);
        // A missing list stops the whole test here rather than going on to the next case.
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(list->title, c.title);
        EXPECT_EQ(titles(*list), c.columns);
        // The rows are copied so that the ID cell can be blanked without touching the list under
        // test.
        Rows rows = list->rows;
        // The id of the site D job is not kept by the fixture.
        for (std::size_t r = 0; r < rows.size() && r < c.rows.size(); ++r)
            if (c.rows[r][0].isEmpty() && c.columns[0] == "ID")
                rows[r][0].clear();
        // In the paid-jobs case, the site D job dated 16/03 comes before 外牆 of 12/03, since that
        // list runs newest first.
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(list->kind, c.kind);
        // Lists of single records carry the record id in a hidden column 0.
        EXPECT_EQ(list->columns[0].width <= 1, c.kind != DetailKind::none);
    }
}

// This test covers two outcomes: a click that yields a list with no rows, and a click for which
// buildDetailList gives no list at all.
TEST_F(DetailLists, EmptyListsAndClicksWithoutAList)
{
    // An empty site, and a period with nothing in it: lists without rows.
    for (const DetailRequest& r : {request(1, 4, siteC.getOid(), "空地盤", "正糧"),
                                   request(1, 8, siteC.getOid(), "空地盤", "出糧"),
                                   request(2, 4, siteB.getOid(), "沙田第一城", "正糧")}) {
        // Site C has no records, and site B has no income of any kind, so each of these lists
        // exists but is empty.
        const std::optional<DetailList> list = buildDetailList(db, r);
        ASSERT_TRUE(list.has_value());
        EXPECT_TRUE(list->rows.empty()) << list->title.toStdString();
    }
    // These kind/column pairs have no detail list. They include kinds 0 and 7, which lie outside
    // the kinds used above. The record passed is site A, which exists.
    const struct {
        int kind, column;
    } none[] = {{1, 0}, {1, 3}, {1, 9}, {2, 2}, {3, 1}, {3, 2}, {3, 7}, {4, 7}, {5, 2}, {5, 8}, {6, 1}, {7, 3}, {0, 4}};
    // Streaming the pair names which kind/column wrongly produced a list.
    for (const auto& c : none)
        EXPECT_FALSE(buildDetailList(db, request(c.kind, c.column, siteA.getOid(), "x", "y")).has_value())
            << c.kind << "/" << c.column;
}

// The worker, site and charge type are removed, but the work and charge records that refer to them
// are kept.
TEST_F(DetailLists, RemovedWorkerSiteAndChargeTypeShowPlaceholders)
{
    // removeOnly fails the test if the record cannot be found.
    removeOnly(lee);
    removeOnly(siteB);
    removeOnly(late);
    // The removals are committed before any list is built from them.
    db.commit();

    auto perPerson = buildDetailList(db, request(1, 8, siteA.getOid(), "荃灣廣場", "出糧"));
    ASSERT_TRUE(perPerson);
    ASSERT_EQ(perPerson->rows.size(), 3u);
    // Row 1 is still 李小明's. His ID card number and category are blank and his name is a
    // placeholder, but his 1.00 day and 600.00 pay still count.
    EXPECT_EQ(perPerson->rows[1], (QStringList{"", "(已刪除工人)", "", "1.00", "600.00"}));

    auto perSite = buildDetailList(db, request(3, 3, chan.getOid(), "A123456(7)", "工數"));
    ASSERT_TRUE(perSite);
    // Site B's row keeps its 1.00 day and 800.00 pay under the placeholder name.
    EXPECT_EQ(perSite->rows, (Rows{{"荃灣廣場", "2.50", "2000.00"}, {"(已刪除地盤)", "1.00", "800.00"}}));

    // A charge whose type has gone counts nothing.
    auto charges = buildDetailList(db, request(3, 6, chan.getOid(), "A123456(7)", "雜費"));
    ASSERT_TRUE(charges);
    ASSERT_EQ(charges->rows.size(), 1u);
    // Column 2 holds the charge's description, which is taken from the charge type.
    EXPECT_EQ(charges->rows[0][2], removedChargeTypeText());
    // With its type gone, the charge's 50 is lost and the amount shows as a bare "0" rather than
    // "0.00".
    EXPECT_EQ(charges->rows[0][3], "0");
}

TEST_F(DetailLists, SubcontractDaysAtTheSettingsDailyAmount)
{
    // Days are the pay divided by the setting's daily amount: 1200 / 400 = 3.
    EXPECT_DOUBLE_EQ(sourceDays(1200, 400), 3);
    EXPECT_DOUBLE_EQ(sourceDays(1200, 0), 0);  // no day rate: no days, not a division by zero

    // The fixture inserts a single Setting, and this cursor sets its sourceAmount to 0.
    queltCursor<Setting> settings(&db, dbCursorForUpdate);
    ASSERT_GT(settings.select(), 0);
    settings->sourceAmount = 0;
    settings.update();
    auto list = buildDetailList(db, request(1, 8, siteA.getOid(), "荃灣廣場", "出糧"));
    ASSERT_TRUE(list);
    // 黃師傅 is the last row. With no daily amount his days show as "0", while his 1200.00 pay is
    // kept.
    EXPECT_EQ(list->rows.back(), (QStringList{"C111111(1)", "黃師傅", "外判", "0", "1200.00"}));
}

// Four records are placed at and just outside the edges of March at site B.
TEST_F(DetailLists, PeriodIncludesBothEndsOfItsDays)
{
    const auto first = work(chan, siteB, dbDateTime(2024, 3, 1, 0, 0, 0), 1, 800);
    const auto last = work(chan, siteB, dbDateTime(2024, 3, 31, 23, 59, 59), 1, 800);
    // The records at 00:00:00 on 01/04 and 23:59:59 on 29/02 fall outside the period and must not
    // be listed.
    work(chan, siteB, dbDateTime(2024, 4, 1, 0, 0, 0), 1, 800);
    work(chan, siteB, dbDateTime(2024, 2, 29, 23, 59, 59), 1, 800);
    auto list = buildDetailList(db, request(4, 4, chan.getOid(), "A123456(7)", "總糧金"));
    ASSERT_TRUE(list);
    // The 6 rows are the fixture's four paid March days for 陳大文 plus the two edge records.
    ASSERT_EQ(list->rows.size(), 6u);
    // The list runs oldest first, so the 01/03 00:00:00 record is first and the 31/03 23:59:59
    // record is last.
    EXPECT_EQ(list->rows.front()[0], id(first));
    EXPECT_EQ(list->rows.back()[0], id(last));
}

TEST_F(DetailLists, RemovalTakesTheListedRecordFromItsOwnTable)
{
    // Every record added here is open: a day with amount 0, and advances created as not settled.
    const auto openDay = work(chan, siteA, dbDateTime(2024, 3, 11), 1, 0);
    const auto openAdvance = advance<PrePayment>(chan, dbDateTime(2024, 3, 12), 50, false);
    const auto openCharge = charge<Punish>(chan, dbDateTime(2024, 3, 13));
    const auto openSourceCharge = charge<SourcePunish>(wong, dbDateTime(2024, 3, 13));
    const auto openSourceAdvance = advance<SourcePrePayment>(wong, dbDateTime(2024, 3, 13), 30, false);
    // The fixture's charges are settled; these two stay open.
    {
        queltCursor<Punish> charges(&db, dbCursorForUpdate);
        ASSERT_TRUE(charges.find(openCharge));
        charges->settle = false;
        charges.update();
    }
    {
        queltCursor<SourcePunish> charges(&db, dbCursorForUpdate);
        ASSERT_TRUE(charges.find(openSourceCharge));
        charges->settle = false;
        charges.update();
    }
    // The records are committed, so each count below starts from stored data.
    db.commit();
    const struct {
        DetailKind kind;
        oid_t record;
        // count returns the current number of records in the table that the record's kind names.
        int (*count)(dbDatabase&);
    } cases[] = {
        {DetailKind::income1, incomeJan.getOid(), &countRecords<Income1>},
        {DetailKind::income2, extra.getOid(), &countRecords<Income2>},
        {DetailKind::income3, retention.getOid(), &countRecords<Income3>},
        {DetailKind::work, openDay.getOid(), &countRecords<Work>},
        {DetailKind::prePayment, openAdvance.getOid(), &countRecords<PrePayment>},
        {DetailKind::punish, openCharge.getOid(), &countRecords<Punish>},
        {DetailKind::outSource, job.getOid(), &countRecords<OutSource>},
        {DetailKind::outSourceDone, unpaidJob.getOid(), &countRecords<OutSourceDone>},
        {DetailKind::sourcePrePayment, openSourceAdvance.getOid(), &countRecords<SourcePrePayment>},
        {DetailKind::sourcePunish, openSourceCharge.getOid(), &countRecords<SourcePunish>},
    };
    // The kind none removes nothing and reports gone, even for openDay, which exists.
    EXPECT_EQ(removeDetailRecord(db, DetailKind::none, openDay.getOid()), DetailRemoval::gone);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Each removal takes exactly one record from its own table.
        const int before = c.count(db);
        EXPECT_EQ(removeDetailRecord(db, c.kind, c.record), DetailRemoval::removed);
        EXPECT_EQ(c.count(db), before - 1);
        // Gone already: nothing more is removed.
        EXPECT_EQ(removeDetailRecord(db, c.kind, c.record), DetailRemoval::gone);
    }
    // Paid history is refused and stays.
    const struct {
        DetailKind kind;
        oid_t record;
        int (*count)(dbDatabase&);
    } paid[] = {
        {DetailKind::work, chanDay.getOid(), &countRecords<Work>},
        {DetailKind::prePayment, chanAdvance.getOid(), &countRecords<PrePayment>},
        {DetailKind::punish, chanCharge.getOid(), &countRecords<Punish>},
        {DetailKind::outSourceDone, paidJob.getOid(), &countRecords<OutSourceDone>},
        {DetailKind::sourcePrePayment, wongAdvance.getOid(), &countRecords<SourcePrePayment>},
        {DetailKind::sourcePunish, wongCharge.getOid(), &countRecords<SourcePunish>},
    };
    // Each settled or paid record is refused with paid, and its table keeps its count.
    for (const auto& c : paid) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const int before = c.count(db);
        EXPECT_EQ(removeDetailRecord(db, c.kind, c.record), DetailRemoval::paid);
        EXPECT_EQ(c.count(db), before);
    }
    db.commit();
    // There are 6 Work records: the fixture's 6 plus openDay makes 7, and only openDay was
    // removed.
    EXPECT_EQ(countRecords<Work>(db), 6);
    // The site no longer lists the removed incomes (its inverse lists follow).
    queltCursor<Place> places(&db);
    ASSERT_TRUE(places.find(siteA));
    EXPECT_EQ(places->income1s.length(), 1u);
    EXPECT_EQ(places->income2s.length(), 0u);
    EXPECT_EQ(places->income3s.length(), 0u);
}

}  // namespace
