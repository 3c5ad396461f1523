// The seven summary reports on a fixture whose figures are worked out by
// hand (ReportTestSupport.h): every row and every totals row, all time and
// for March 2024, with the days counted as the salary counts them, the
// completed jobs' days at the setting's daily amount, and what records of
// removed sites, workers, companies and charge types give.
#include "ReportTestSupport.h"

#include "reportRules.h"

namespace {

class ReportRules : public ReportDatabase {
protected:
    ReportTable report(int kind) { return summaryReport(db, kind, march()); }
};

void expectRows(const ReportTable& t, const std::vector<QStringList>& rows)
{
    ASSERT_EQ(t.rows.size(), rows.size()) << t.title.toStdString();
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(t.rows[r].join(QLatin1Char('|')).toStdString(), rows[r].join(QLatin1Char('|')).toStdString())
            << t.title.toStdString() << " row " << r;
}

QStringList titles(const ReportTable& t)
{
    QStringList out;
    for (const ReportColumn& c : t.columns)
        out << QStringLiteral("%1:%2").arg(c.title).arg(c.width);
    return out;
}

TEST_F(ReportRules, SiteReportAllTimeAndPeriod)
{
    // 沙田第一城: 李小明's day (1, 700) and the completed jobs: 1,200 at 400 a
    // day is 3 days; the jobs of 0.004 and 0.02 are paid amounts here too.
    // 荃灣廣場: 1 + 1 + 0.5 + |-1| + |-0.8| + 1.5 = 5.8 days, the open day not
    // counted. 將軍澳 has no records and still has its row.
    const ReportTable all = report(siteKind);
    EXPECT_EQ(all.kind, siteKind);
    EXPECT_EQ(all.title, QStringLiteral("地盤報表"));
    EXPECT_TRUE(all.totals);
    EXPECT_EQ(titles(all).join(QLatin1Char(' ')),
              QStringLiteral("地盤名稱:100 開工日期:80 工種:80 承接公司:100 正糧:70 後加工程:70 保固金:70 工數:60 "
                             "出糧:60 ID:0"));
    expectRows(all, {
        {"沙田第一城", "15/01/2024", "室外噴漆", "東方建築", "8000.00", "0", "0", "4.00", "1900.02", id(shatin.getOid())},
        {"將軍澳", "01/06/2023", "室內油漆", "中區工程", "0", "0", "0", "0", "0", id(tko.getOid())},
        {"荃灣廣場", "01/02/2024", "室內油漆", "西區工程", "15000.00", "2000.00", "500.00", "5.80", "4490.00",
         id(tsuen.getOid())},
        {"總數", "", "", "", "23000.00", "2000.00", "500.00", "9.80", "6390.02", "0"},
    });

    // The period: days and pay of March only, income of all time. A paid
    // leave day adds its day (it used to take one away).
    const ReportTable period = report(sitePeriodKind);
    EXPECT_EQ(period.kind, sitePeriodKind);
    EXPECT_EQ(period.title, QStringLiteral("由01/03/2024至31/03/2024地盤報表"));
    expectRows(period, {
        {"沙田第一城", "15/01/2024", "室外噴漆", "東方建築", "8000.00", "0", "0", "4.00", "1900.00", id(shatin.getOid())},
        {"將軍澳", "01/06/2023", "室內油漆", "中區工程", "0", "0", "0", "0", "0", id(tko.getOid())},
        {"荃灣廣場", "01/02/2024", "室內油漆", "西區工程", "15000.00", "2000.00", "500.00", "3.30", "2640.00",
         id(tsuen.getOid())},
        {"總數", "", "", "", "23000.00", "2000.00", "500.00", "7.30", "4540.00", "0"},
    });
}

TEST_F(ReportRules, WorkerReportAllTimeAndPeriod)
{
    const ReportTable all = report(workerKind);
    EXPECT_EQ(all.title, QStringLiteral("工人出糧報表"));
    EXPECT_EQ(titles(all).join(QLatin1Char(' ')),
              QStringLiteral("ID:1 身份證:100 名稱:200 工數:50 總糧金:70 預付:50 雜費:50 類別:80"));
    // Advances and charges count once settled; 陳大文's open advance of 150
    // does not.
    expectRows(all, {
        {id(chan.getOid()), "A123456(7)", "陳大文", "4.30", "3440.00", "300.00", "80.00", "非自僱人士"},
        {id(lee.getOid()), "B765432(1)", "李小明", "2.50", "1750.00", "0", "20.00", "學徒1類"},
        {id(cheung.getOid()), "C111222(3)", "張三", "0", "0", "0", "0", "自僱人士"},
        {"0", "總數", "", "6.80", "5190.00", "300.00", "100.00", ""},
    });

    const ReportTable period = report(workerPeriodKind);
    EXPECT_EQ(period.title, QStringLiteral("由01/03/2024至31/03/2024工人出糧報表"));
    expectRows(period, {
        {id(chan.getOid()), "A123456(7)", "陳大文", "3.30", "2640.00", "200.00", "80.00", "非自僱人士"},
        {id(lee.getOid()), "B765432(1)", "李小明", "1.00", "700.00", "0", "0", "學徒1類"},
        {id(cheung.getOid()), "C111222(3)", "張三", "0", "0", "0", "0", "自僱人士"},
        {"0", "總數", "", "4.30", "3340.00", "200.00", "80.00", ""},
    });
}

TEST_F(ReportRules, SubcontractReportSplitsCompletedJobsByTheMoneyComparison)
{
    // 黃師傅: the job of 0.004 is unpaid at 50 × 10 = 500; the one of 0.02
    // is paid 0.02.
    const ReportTable all = report(sourceKind);
    EXPECT_EQ(all.title, QStringLiteral("判工出糧報表"));
    EXPECT_EQ(titles(all).join(QLatin1Char(' ')),
              QStringLiteral("ID:1 身份證:100 名稱:260 承判金額:70 未付糧金:70 己付糧金:70 預付:50 雜費:50"));
    expectRows(all, {
        {id(wong.getOid()), "D222333(4)", "黃師傅", "1700.00", "500.00", "1200.02", "300.00", "20.00"},
        {id(leeSource.getOid()), "E444555(6)", "李判頭", "200.00", "200.00", "0", "50.00", "80.00"},
        {"0", "總數", "", "1900.00", "700.00", "1200.02", "350.00", "100.00"},
    });

    const ReportTable period = report(sourcePeriodKind);
    EXPECT_EQ(period.title, QStringLiteral("由01/03/2024至31/03/2024判工出糧報表"));
    expectRows(period, {
        {id(wong.getOid()), "D222333(4)", "黃師傅", "1200.00", "0", "1200.00", "300.00", "20.00"},
        {id(leeSource.getOid()), "E444555(6)", "李判頭", "200.00", "200.00", "0", "0", "80.00"},
        {"0", "總數", "", "1400.00", "200.00", "1200.00", "300.00", "100.00"},
    });
}

TEST_F(ReportRules, PayRecordReportListsThePeriodByWorkerWithPlaceholders)
{
    // A pay record of a worker who has since been removed, paid by a company
    // that has been removed too: the row names neither.
    const dbReference<Worker> gone = texts.add({.hkid = "Z999999(9)", .name = "離職工人"});
    const dbReference<Company> closed = company("結業公司");
    pay(gone, closed, dbDateTime(2024, 3, 1), 900, 45, dbDateTime(2024, 3, 16), "", "");
    removeOnly(gone);
    removeOnly(closed);
    db.commit();

    const ReportTable t = report(payRecordKind);
    EXPECT_EQ(t.kind, payRecordKind);
    EXPECT_EQ(t.title, QStringLiteral("由01/03/2024至31/03/2024工人出糧記錄報表"));
    EXPECT_FALSE(t.totals);
    EXPECT_EQ(titles(t).join(QLatin1Char(' ')),
              QStringLiteral("ID:1 出糧月份:70 員工名稱:140 金額:60 強積金:60 公司:100 支票日期:70 支票編號:60 備註:140"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].mid(1).join(QLatin1Char('|')),
              QStringLiteral("2024年 3月|陳大文|3440.50|172.00|東方建築|31/03/2024|001234|三月"));
    EXPECT_EQ(t.rows[1].mid(1).join(QLatin1Char('|')),
              QStringLiteral("2024年 3月|(已刪除工人)|900.00|45.00|(已刪除公司)|16/03/2024||"));

    // February holds 李小明's record only.
    const ReportTable feb =
        summaryReport(db, payRecordKind, {dbDateTime(2024, 2, 1), dbDateTime(2024, 2, 29, 23, 59, 59)});
    ASSERT_EQ(feb.rows.size(), 1u);
    EXPECT_EQ(feb.rows[0][2], QStringLiteral("李小明"));
}

TEST_F(ReportRules, RemovedRecordsAndMissingDailyAmount)
{
    // A daily amount of 0: the completed jobs add their pay but no days
    // (dividing by it gave an infinite count).
    queltCursor<Setting> settings(&db, dbCursorForUpdate);
    ASSERT_GT(settings.select(), 0);
    settings->sourceAmount = 0;
    settings.update();
    // A charge whose type was removed counts nothing; attendance at a removed
    // site is left out of the site report but stays the worker's; a site
    // whose company was removed names no company.
    const dbReference<Punishment> fee = chargeType("舊收費", 55);
    charge(lee, fee, dbDateTime(2024, 3, 12), true);
    removeOnly(fee);
    const dbReference<Place> closed = place("已完工地盤", east, 0, dbDateTime(2020, 1, 1));
    work(cheung, closed, dbDateTime(2024, 3, 13), 1, 750);
    removeOnly(closed);
    removeOnly(middle);
    db.commit();

    const ReportTable sites = report(siteKind);
    ASSERT_EQ(sites.rows.size(), 4u);
    EXPECT_EQ(sites.rows[0][7], QStringLiteral("1.00"));  // 李小明's day only
    EXPECT_EQ(sites.rows[0][8], QStringLiteral("1900.02"));
    const QStringList tkoRow = *std::find_if(sites.rows.begin(), sites.rows.end(),
                                             [](const QStringList& r) { return r[0] == QStringLiteral("將軍澳"); });
    EXPECT_EQ(tkoRow[3], QStringLiteral("(已刪除公司)"));
    EXPECT_EQ(sites.rows.back().mid(7, 2).join(QLatin1Char('|')), QStringLiteral("6.80|6390.02"));

    const ReportTable workers = report(workerPeriodKind);
    ASSERT_EQ(workers.rows.size(), 4u);
    EXPECT_EQ(workers.rows[1][6], QStringLiteral("0"));                                        // 李小明's charges
    EXPECT_EQ(workers.rows[2].mid(3, 2).join(QLatin1Char('|')), QStringLiteral("1.00|750.00"));  // 張三
}

TEST_F(ReportRules, ReversedPeriodGivesZeroFiguresButKeepsIncome)
{
    const ReportPeriod reversed{dbDateTime(2024, 3, 31), dbDateTime(2024, 3, 1)};
    const ReportTable sites = summaryReport(db, sitePeriodKind, reversed);
    EXPECT_EQ(sites.rows.back().mid(4, 5).join(QLatin1Char('|')), QStringLiteral("23000.00|2000.00|500.00|0|0"));
    const ReportTable workers = summaryReport(db, workerPeriodKind, reversed);
    EXPECT_EQ(workers.rows.back().mid(3, 4).join(QLatin1Char('|')), QStringLiteral("0|0|0|0"));
    EXPECT_TRUE(summaryReport(db, payRecordKind, reversed).rows.empty());
}

class EmptyReports : public WorkerDatabase {
protected:
    const char* fileName() const override { return "reports-empty.mem"; }
};

TEST_F(EmptyReports, NoRecordsGiveNoRowsAndNoTotals)
{
    const ReportPeriod any{dbDateTime(2024, 1, 1), dbDateTime(2024, 12, 31, 23, 59, 59)};
    for (int kind = siteKind; kind <= payRecordKind; ++kind) {
        const ReportTable t = summaryReport(db, kind, any);
        EXPECT_EQ(t.kind, kind);
        EXPECT_TRUE(t.rows.empty()) << kind;
        EXPECT_FALSE(t.totals) << kind;
        EXPECT_FALSE(t.columns.empty()) << kind;
    }
}

}  // namespace
