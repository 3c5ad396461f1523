// The MPF schemes: the Industry Scheme's band table at its edges, the casual
// days of a payment, a month of a casual and a regular worker (and one who
// changes scheme mid-month) worked by hand through the calculation, the
// payment, the statement and the eMPF contribution file read back.
#include "ExtrasSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "empfFile.h"
#include "mpfScheme.h"
#include "mpfStatement.h"
#include "numberText.h"

namespace {

TEST(CasualBands, EveryBandEdge)
{
    const CasualBandTable t = todaysCasualBands();
    ASSERT_EQ(casualBandsFault(t), QString());
    const struct {
        double income, employer, employee;
    } cases[] = {
        {0, 0, 0},          {0.01, 10, 0},     {279.99, 10, 0},   {280, 15, 15},     {349.99, 15, 15},
        {350, 20, 20},      {449.99, 20, 20},  {450, 25, 25},     {549.99, 25, 25},  {550, 30, 30},
        {649.99, 30, 30},   {650, 35, 35},     {749.99, 35, 35},  {750, 40, 40},     {849.99, 40, 40},
        {850, 45, 45},      {949.99, 45, 45},  {950, 50, 50},     {4000, 50, 50},    {279.995, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.income);
        const CasualPart p = casualDayContribution(c.income, t);
        EXPECT_EQ(p.employer, c.employer);
        EXPECT_EQ(p.employee, c.employee);
    }
}

TEST(CasualBands, TableByDateAndFaults)
{
    CasualBandTable later = todaysCasualBands();
    later.effective = QDate(2026, 10, 1);
    later.bands.back().employee = 60;
    const std::vector<CasualBandTable> tables{later, todaysCasualBands()};
    EXPECT_EQ(casualBandsOn(tables, QDate(2014, 10, 31)), nullptr);
    EXPECT_EQ(casualBandsOn(tables, QDate(2026, 9, 30))->effective, QDate(2014, 11, 1));
    EXPECT_EQ(casualBandsOn(tables, QDate(2026, 10, 1))->effective, QDate(2026, 10, 1));

    CasualBandTable bad = todaysCasualBands();
    bad.bands[3].from = 350;  // not above the band before
    EXPECT_EQ(casualBandsFault(bad), QStringLiteral("第 4 級的入息須高於上一級."));
    bad = todaysCasualBands();
    bad.bands.front().from = 10;
    EXPECT_EQ(casualBandsFault(bad), QStringLiteral("入息級別的第一級須由 0 開始."));
    bad = todaysCasualBands();
    bad.bands[2].employee = -1;
    EXPECT_EQ(casualBandsFault(bad), QStringLiteral("第 3 級的數字錯誤."));

    const std::vector<WorkerScheme> history{{QDate(2026, 9, 10), MpfScheme::casual, "C1", ""},
                                            {QDate(2020, 1, 1), MpfScheme::regular, "R1", ""}};
    EXPECT_EQ(schemeOn(history, QDate(2019, 12, 31)).account, QString());
    EXPECT_EQ(schemeOn(history, QDate(2026, 9, 9)).account, QStringLiteral("R1"));
    EXPECT_EQ(schemeOn(history, QDate(2026, 9, 10)).scheme, MpfScheme::casual);
}

// One payment's casual days: the wage shared over the days, each day's
// income (every record of the date, and what was paid of it before) in
// its band.
TEST(CasualBands, PaymentDaysByHand)
{
    const CasualBandTable t = todaysCasualBands();
    const QDate d1(2026, 9, 1), d2(2026, 9, 2);
    const struct {
        const char* what;
        std::vector<CasualRecord> open, paid;
        double wage, days, due, paidEmployee;
    } cases[] = {
        {"640 a day", {{d1, 1, 0, &t}}, {}, 640, 1, 30, 0},
        {"700 a day, two days", {{d1, 1, 0, &t}, {d2, 1, 0, &t}}, {}, 1400, 2, 70, 0},
        {"960 a day", {{d1, 1, 0, &t}}, {}, 960, 1, 50, 0},
        {"640 with a quarter day's overtime: 800", {{d1, 1.25, 0, &t}}, {}, 800, 1.25, 40, 0},
        {"two sites one day: 640 + 320", {{d1, 1, 0, &t}, {d1, 0.5, 0, &t}}, {}, 960, 1.5, 50, 0},
        {"the day's other half paid before", {{d1, 0.5, 0, &t}}, {{d1, 0, 320, &t}}, 320, 0.5, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CasualFigures f = casualFigures(c.open, c.paid, c.wage, c.days);
        EXPECT_DOUBLE_EQ(f.employeeDue, c.due);
        EXPECT_DOUBLE_EQ(f.paidEmployee, c.paidEmployee);
        EXPECT_DOUBLE_EQ(f.newShares, c.wage);
    }
}

// September 2026 (30 days), today's brackets, paid in halves:
//   R (regular, 700 a day): 1st-10th, 16th-23rd.
//   C (casual, 640 a day): 1st-3rd, the 4th with a quarter day's overtime
//     (800: over the 750 line), 16th, 17th, and the 18th a full day at one
//     site and half a day at another (960, one day).
//   S (900 a day): regular up to the 9th, casual from the 10th; 1st-12th,
//     16th, 17th.
class MpfSchemeMonth : public ExtrasDatabase {
protected:
    const char* fileName() const override { return "mpfscheme.mem"; }
    void SetUp() override
    {
        ExtrasDatabase::SetUp();
        setBrackets(7100, 0, 30000, 5, 1500);
        r = texts.add({.hkid = "A111111(1)", .name = "李正常", .category = 1, .salary = 700, .empNo = "E01"});
        c = texts.add({.hkid = "C333333(3)", .name = "陳散工", .category = 1, .salary = 640, .empNo = "E03"});
        s = texts.add({.hkid = "B222222(2)", .name = "張轉制", .category = 1, .salary = 900, .empNo = "E02"});
        EXPECT_EQ(setWorkerScheme(db, c, {QDate(2026, 1, 1), MpfScheme::casual, "IS-0003", "行業計劃"}), QString());
        EXPECT_EQ(setWorkerScheme(db, s, {QDate(2020, 1, 1), MpfScheme::regular, "MT-0002", "集成信託"}), QString());
        EXPECT_EQ(setWorkerScheme(db, s, {QDate(2026, 9, 10), MpfScheme::casual, "IS-0002", "行業計劃"}), QString());
        EXPECT_EQ(setMpfEmployerNumbers(db, {"MT12345678", "EA0000001", "G1"}), QString());
        for (int d = 1; d <= 10; ++d)
            work(r, 2026, 9, d, 1);
        for (int d = 16; d <= 23; ++d)
            work(r, 2026, 9, d, 1);
        for (int d : {1, 2, 3, 16, 17, 18})
            work(c, 2026, 9, d, 1);
        work(c, 2026, 9, 4, 1.25f);
        work(c, 2026, 9, 18, 0.5f, siteB);
        for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17})
            work(s, 2026, 9, d, 1);
        db.commit();
    }
    // Calculates the half, checks days, wage and contribution of each
    // worker's row, and pays every row.
    void payHalf(PayPart part, std::initializer_list<std::tuple<dbReference<Worker>, QString, QString, QString>> want)
    {
        const SalaryRequest request{2026, 9, part, 26, {}};
        const SalaryResult result = calculateSalary(db, request);
        db.commit();
        ASSERT_EQ(result.rows.size(), want.size() + 1);
        for (const auto& [w, days, wage, mpf] : want) {
            const QStringList* row = rowOf(result.rows, w);
            ASSERT_NE(row, nullptr);
            SCOPED_TRACE((*row)[colName].toStdString());
            EXPECT_EQ((*row)[colDays], days);
            EXPECT_EQ((*row)[colWage], wage);
            EXPECT_EQ((*row)[colMpf], mpf);
        }
        for (size_t i = 0; i + 1 < result.rows.size(); ++i)
            ASSERT_EQ(payWorker(db, request, result.rows[i], payInput()), QString());
    }
    void payMonth()
    {
        // R: 7000 is below 7100. C: 30 x 3 + 40. S: 8100 of regular days at
        // 5% (405) and three casual days at 45.
        payHalf(PayPart::firstHalf, {{r, "10.00", "7000.00", "0"},
                                     {c, "4.25", "2720.00", "130.00"},
                                     {s, "12.00", "10800.00", "540.00"}});
        // R: 12600 at 5% (630). C: 30 + 30 + 50. S: two casual days at 45;
        // his regular 8100 took its 405 already.
        payHalf(PayPart::secondHalf, {{r, "8.00", "5600.00", "630.00"},
                                      {c, "3.50", "2240.00", "110.00"},
                                      {s, "2.00", "1800.00", "90.00"}});
    }

    dbReference<Worker> r, c, s;
};

TEST_F(MpfSchemeMonth, DeductionsStatementAndFileByHand)
{
    payMonth();
    const MpfStatement st = mpfStatement(db, 2026, 9);
    db.commit();
    struct Expected {
        const char* hkid;
        MpfScheme scheme;
        QDate from, to;
        int days;
        double income, employee, employer;
        const char* account;
    };
    const Expected expected[] = {
        {"A111111(1)", MpfScheme::regular, QDate(2026, 9, 1), QDate(2026, 9, 30), 0, 12600, 630, 630, ""},
        {"B222222(2)", MpfScheme::regular, QDate(2026, 9, 1), QDate(2026, 9, 15), 0, 8100, 405, 405, "MT-0002"},
        {"B222222(2)", MpfScheme::casual, QDate(2026, 9, 10), QDate(2026, 9, 17), 5, 4500, 225, 225, "IS-0002"},
        {"C333333(3)", MpfScheme::casual, QDate(2026, 9, 1), QDate(2026, 9, 18), 7, 4960, 240, 240, "IS-0003"},
    };
    ASSERT_EQ(st.rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const MpfStatementRow& row = st.rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.hkid, QString::fromUtf8(e.hkid));
        EXPECT_EQ(row.scheme, e.scheme);
        EXPECT_EQ(row.from, e.from);
        EXPECT_EQ(row.to, e.to);
        EXPECT_EQ(row.days, e.days);
        EXPECT_DOUBLE_EQ(row.income, e.income);
        EXPECT_DOUBLE_EQ(row.employee, e.employee);
        EXPECT_DOUBLE_EQ(row.employer, e.employer);
        EXPECT_EQ(row.account, QString::fromUtf8(e.account));
    }
    // The employee parts are what the pay records deducted: 0 + 630, 130 +
    // 110, 540 + 90.
    EXPECT_DOUBLE_EQ(st.employee, 1500);
    EXPECT_DOUBLE_EQ(st.employer, 1500);
    EXPECT_DOUBLE_EQ(st.income, 30160);
    const std::vector<QStringList> cells = mpfStatementCells(st);
    EXPECT_EQ(cells[3].mid(1), (QStringList{"C333333(3)", "陳散工", "01/09/2026 - 18/09/2026", "4960.00", "240.00",
                                            "240.00", "臨時僱員"}));

    // The casual file, read back column by column against the field table.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString casualPath = dir.filePath(empfFileName(MpfScheme::casual, 2026, 9));
    EXPECT_TRUE(casualPath.endsWith(QStringLiteral("eMPF-casual-202609.csv")));
    const MpfEmployerNumbers employer = mpfEmployerNumbers(db);
    const WriteResult written = writeEmpfFile(casualPath, st, MpfScheme::casual, employer, 2026, 9);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QFile f(casualPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    QStringList headers;
    for (const EmpfField& field : empfFields())
        headers << QString::fromLatin1(field.header);
    EXPECT_EQ(lines[0].split(QLatin1Char(',')), headers);
    const std::vector<QStringList> rows = {
        {"MT12345678", "EA0000001", "G1", "20260901", "20260930", "CASUAL", "HKID", "B2222222", "IS-0002", "E02",
         "20260917", "5", "20260910", "20260917", "4500.00", "4500.00", "225.00", "225.00", "0.00", "0.00", "0.00",
         "450.00"},
        {"MT12345678", "EA0000001", "G1", "20260901", "20260930", "CASUAL", "HKID", "C3333333", "IS-0003", "E03",
         "20260918", "7", "20260901", "20260918", "4960.00", "4960.00", "240.00", "240.00", "0.00", "0.00", "0.00",
         "480.00"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList got = lines[static_cast<int>(i) + 1].split(QLatin1Char(','));
        ASSERT_EQ(got.size(), headers.size());
        for (int col = 0; col < headers.size(); ++col)
            EXPECT_EQ(got[col], rows[i][col]) << headers[col].toStdString() << " of line " << i + 1;
    }

    // R has no member account: the regular file is refused naming him and
    // nothing is written.
    const QString regularPath = dir.filePath(empfFileName(MpfScheme::regular, 2026, 9));
    const WriteResult refused = writeEmpfFile(regularPath, st, MpfScheme::regular, employer, 2026, 9);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("李正常 (A111111(1))")));
    EXPECT_FALSE(refused.error.contains(QStringLiteral("張轉制")));
    EXPECT_FALSE(QFile::exists(regularPath));
    ASSERT_EQ(setWorkerScheme(db, r, {QDate(2020, 1, 1), MpfScheme::regular, "MT-0001", ""}), QString());
    db.commit();
    const MpfStatement again = mpfStatement(db, 2026, 9);
    ASSERT_TRUE(writeEmpfFile(regularPath, again, MpfScheme::regular, employer, 2026, 9).ok);
    QFile rf(regularPath);
    ASSERT_TRUE(rf.open(QIODevice::ReadOnly));
    const QStringList regular = QString::fromUtf8(rf.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(regular.size(), 3);
    EXPECT_EQ(regular[1], QStringLiteral("MT12345678,EA0000001,G1,20260901,20260930,REGULAR,HKID,A1111111,MT-0001,E01,"
                                         ",,,,12600.00,12600.00,630.00,630.00,0.00,0.00,0.00,1260.00"));
}

TEST_F(MpfSchemeMonth, StoredSettingsRefuseBadInput)
{
    EXPECT_EQ(setWorkerScheme(db, c, {QDate(2026, 1, 1), MpfScheme::casual, "IS 0003", ""}),
              QStringLiteral("強積金成員帳戶號碼只可有英文字母, 數字及 '-', 最多 30 個字."));
    EXPECT_EQ(setWorkerScheme(db, c, {QDate(), MpfScheme::casual, "X", ""}), QStringLiteral("生效日期錯誤."));
    // The same date replaces; the history keeps its order by date.
    ASSERT_EQ(setWorkerScheme(db, c, {QDate(2026, 1, 1), MpfScheme::regular, "MT-9", ""}), QString());
    const std::vector<WorkerScheme> h = workerSchemeHistory(db, c);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].scheme, MpfScheme::regular);
    EXPECT_EQ(h[0].account, QStringLiteral("MT-9"));

    // A band table of its own date is kept beside today's and replaced whole.
    EXPECT_EQ(casualBandTables(db).size(), 1u);
    CasualBandTable later = todaysCasualBands();
    later.effective = QDate(2027, 1, 1);
    later.bands.back().employer = 55;
    ASSERT_EQ(setCasualBandTable(db, todaysCasualBands()), QString());
    ASSERT_EQ(setCasualBandTable(db, later), QString());
    ASSERT_EQ(setCasualBandTable(db, later), QString());
    const std::vector<CasualBandTable> tables = casualBandTables(db);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].bands.size(), 9u);
    EXPECT_EQ(tables[1].bands.back().employer, 55);
    CasualBandTable bad = later;
    bad.bands.clear();
    EXPECT_FALSE(setCasualBandTable(db, bad).isEmpty());
    EXPECT_EQ(casualBandTables(db).size(), 2u);
    EXPECT_EQ(setMpfEmployerNumbers(db, {"MT,1", "", ""}),
              QStringLiteral("計劃註冊編號只可有英文字母, 數字及 '-', 最多 30 個字."));
    db.commit();
}

}  // namespace
