// The extras as plain functions over the store: a payslip read back from
// its PDF to the cent, a whole payment's slips, the MPF remittance
// statement worked out by hand, the card expiry warning's cases, the worker
// list's expiry criterion and the contribution figures of the law.
#include "ExtrasSupport.h"

#include <QDir>

#include "../print/testFiles.h"
#include "../ui/QtTestApp.h"
#include "Housekeeping.h"
#include "PrintDocument.h"
#include "cardAlert.h"
#include "mpfStatement.h"
#include "payslip.h"
#include "settingsRules.h"
#include "workerQuery.h"

namespace {

// Gathers the text of every Text item, page after page and in item order, so strings can be
// checked against the layout rather than the PDF.
QStringList itemTexts(const PrintDocument& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PrintItem& item : doc.page(p).items)
            if (item.kind == PrintItem::Kind::Text)
                out << item.text;
    return out;
}

// Runs pdftotext with "-" as the output file, so the PDF's text layer comes back on standard
// output.
QString pdfText(const QString& pdf) { return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})); }

int pdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// ---- Payslips ----

class Payslips : public ExtrasDatabase {
protected:
    void SetUp() override
    {
        // The base set-up runs first, then this fixture's scratch folder and the one worker every
        // payslip test starts from, on a daily wage of 50.
        ExtrasDatabase::SetUp();
        folder = scratchDir(QStringLiteral("payslips"));
        chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 50});
        db.commit();
    }
    // The worked example's first half in March 2024.
    void workedExample()
    {
        // Three full days and a 0.75 day make 3.75 days; at 50 a day that is the 187.50 wage the
        // test expects.
        for (int d : {4, 5, 6})
            work(chan, 2024, 3, d, 1);
        work(chan, 2024, 3, 7, 0.75f);
        advance(chan, dbDateTime(2024, 3, 10, 9, 0, 0), 30);
        charge(chan, dbDateTime(2024, 3, 12, 14, 0, 0));
        db.commit();
    }
    QString folder;
    dbReference<Worker> chan;
};

TEST_F(Payslips, WorkedExampleSlipReadBackFromItsPdf)
{
    workedExample();
    payAll(3, PayPart::firstHalf);
    const std::vector<oid_t> ids = payRecordIds();
    ASSERT_EQ(ids.size(), 1u);

    const std::optional<Payslip> slip = gatherPayslip(db, ids[0]);
    ASSERT_TRUE(slip);
    EXPECT_EQ(slip->part, PayPart::firstHalf);
    EXPECT_EQ(slip->employer, QStringLiteral("大明工程有限公司"));
    EXPECT_EQ(slip->hkid, QStringLiteral("A123******"));
    EXPECT_DOUBLE_EQ(slip->workDays, 3);
    EXPECT_DOUBLE_EQ(slip->overtimeDays, 0.75);
    // 3.75 days × 50 = 187.50, and the expected 9.38 equals 5 percent of 187.50, which is 9.375,
    // to the cent.
    EXPECT_DOUBLE_EQ(slip->wage, 187.5);
    EXPECT_DOUBLE_EQ(slip->advanceTotal, 30);
    EXPECT_DOUBLE_EQ(slip->chargeTotal, 5);
    EXPECT_DOUBLE_EQ(slip->mpf, 9.38);
    EXPECT_DOUBLE_EQ(slip->net, 203.12);  // the last (only) row takes the contribution as shown
    // A zero difference means the stored pay record agrees with what the day and item records
    // give.
    EXPECT_EQ(slip->difference, 0);

    const QString pdf = QDir(folder).filePath(QStringLiteral("example.pdf"));
    const WriteResult written = writePayslipsPdf(db, ids, pdf);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    for (const char* expected : {"大明工程有限公司", "糧單", "陳大文", "2024年3月 上期 (01/03/2024 - 15/03/2024)", "16/03/2024",
                                 "上班日數", "加班日數", "0.750", "日薪", "50.00", "總糧金", "187.50", "借糧", "30.00",
                                 "遲到", "5.00", "強積金供款", "9.38", "應付糧金", "203.12", "三月上期"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Latin letters followed by digits lose the digits in the PDF's text
    // layer (a font matter of the writer), so those are read from the layout.
    PrintDocument doc;
    layPayslips(doc, {*slip});
    const QStringList items = itemTexts(doc);
    EXPECT_TRUE(items.contains(QStringLiteral("身份證號碼: A123******")));
    EXPECT_TRUE(items.contains(QStringLiteral("支票編號: CHQ001")));
    // No part of the masked tail of the identity card may appear anywhere in the layout.
    EXPECT_FALSE(items.join(QLatin1Char('\n')).contains(QStringLiteral("456(7)")));
}

TEST_F(Payslips, WholePaymentIsOnePdfWithOneSlipPerWorkerTwoToAPage)
{
    const dbReference<Worker> lee = texts.add({.hkid = "B765432(1)", .name = "李小明", .category = 1, .salary = 60});
    const dbReference<Worker> wong = texts.add({.hkid = "C111222(3)", .name = "王志強", .category = 0, .salary = 70});
    for (dbReference<Worker> w : {chan, lee, wong})
        for (int d : {2, 3})
            work(w, 2024, 3, d, 1);
    db.commit();
    payAll(3, PayPart::firstHalf);

    std::vector<oid_t> paid;
    for (const Payslip& slip : payslipsOf(db, 2024, 3, PayPart::firstHalf))
        paid.push_back(slip.payRecord);
    // One first-half slip for each of the three workers; the second half was never paid, so its
    // list is empty.
    EXPECT_EQ(paid.size(), 3u);
    EXPECT_TRUE(payslipsOf(db, 2024, 3, PayPart::secondHalf).empty());
    const QString pdf = QDir(folder).filePath(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(writePayslipsPdf(db, paid, pdf).ok);
    // Three slips at two to a page need two pages.
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("糧單")), 3);
    for (const char* name : {"陳大文", "李小明", "王志強"})
        EXPECT_EQ(text.count(QString::fromUtf8(name)), 1) << name;
    // In the order of the identity cards.
    EXPECT_LT(text.indexOf(QStringLiteral("陳大文")), text.indexOf(QStringLiteral("李小明")));
    EXPECT_LT(text.indexOf(QStringLiteral("李小明")), text.indexOf(QStringLiteral("王志強")));
    // Each slip's own wage: 2 days at 50, 60 and 70.
    for (const char* wage : {"100.00", "120.00", "140.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(wage))) << wage;
}

TEST_F(Payslips, HalvesOfAMonthEachShowTheirOwnDaysAndItems)
{
    for (int d : {3, 4})
        work(chan, 2024, 3, d, 1);
    work(chan, 2024, 3, 5, -0.8f);  // injury leave
    work(chan, 2024, 3, 6, 0);      // sick leave: no share, stays open
    for (int d : {18, 19})
        work(chan, 2024, 3, d, 1);
    work(chan, 2024, 3, 20, -1);    // paid leave
    advance(chan, dbDateTime(2024, 2, 20, 9, 0, 0), 40);   // before the month, still open: first half
    advance(chan, dbDateTime(2024, 3, 15, 10, 0, 0), 25);  // after the 15th's first second: second half
    db.commit();
    payAll(3, PayPart::firstHalf);
    payAll(3, PayPart::secondHalf);
    const std::vector<oid_t> ids = payRecordIds();
    ASSERT_EQ(ids.size(), 2u);

    const Payslip first = *gatherPayslip(db, ids[0]);
    EXPECT_EQ(first.part, PayPart::firstHalf);
    EXPECT_DOUBLE_EQ(first.workDays, 2);
    // The -0.8 injury day counts as one injury day but adds 0.8 to the paid share, hence the 2.8
    // days in the wage.
    EXPECT_EQ(first.injuryDays, 1);
    EXPECT_DOUBLE_EQ(first.sickDays, 1);
    EXPECT_DOUBLE_EQ(first.wage, 140);  // 2.8 days at 50
    ASSERT_EQ(first.advances.size(), 1u);
    EXPECT_DOUBLE_EQ(first.advances[0].amount, 40);
    EXPECT_EQ(first.difference, 0);

    const Payslip second = *gatherPayslip(db, ids[1]);
    EXPECT_EQ(second.part, PayPart::secondHalf);
    EXPECT_EQ(second.from, QDate(2024, 3, 16));
    EXPECT_DOUBLE_EQ(second.workDays, 2);
    EXPECT_DOUBLE_EQ(second.paidLeaveDays, 1);
    // Two work days and one paid-leave day: 3 × 50 = 150.
    EXPECT_DOUBLE_EQ(second.wage, 150);
    ASSERT_EQ(second.advances.size(), 1u);
    EXPECT_DOUBLE_EQ(second.advances[0].amount, 25);
    EXPECT_EQ(second.difference, 0);

    // The worker report prints again the slips whose salary month starts in
    // its period, both ends included.
    const dbDateTime monthEnd(2024, 3, 31, 23, 59, 59);
    // Both slips' salary month starts on 1 March, inside the first range; a range starting on 2
    // March, or one in February, leaves them out.
    EXPECT_EQ(payRecordsOfWorker(db, chan.getOid(), dbDateTime(2024, 3, 1), monthEnd), ids);
    EXPECT_TRUE(payRecordsOfWorker(db, chan.getOid(), dbDateTime(2024, 3, 2), monthEnd).empty());
    EXPECT_TRUE(payRecordsOfWorker(db, chan.getOid(), dbDateTime(2024, 2, 1), dbDateTime(2024, 2, 29, 23, 59, 59)).empty());
}

// Paid site by site: each slip shows the days of its own site, and the
// advance goes with the first payment, which settled it.
TEST_F(Payslips, PaymentsSiteBySiteEachShowTheirOwnSite)
{
    // Site A has days 3 to 5 and site B days 6 and 7 in the first half; site B also has the 18th
    // in the second half.
    for (int d : {3, 4, 5})
        work(chan, 2024, 3, d, 1, siteA);
    for (int d : {6, 7})
        work(chan, 2024, 3, d, 1, siteB);
    work(chan, 2024, 3, 18, 1, siteB);
    advance(chan, dbDateTime(2024, 3, 9, 9, 0, 0), 20);
    db.commit();
    // Pays the first row of one half at one site. A failed ASSERT here returns only from the
    // lambda, so the count check on ids below then fails.
    const auto pay = [&](PayPart part, dbReference<Place> at, int day) {
        const SalaryRequest request{2024, 3, part, 26, at};
        SalaryResult r = calculateSalary(db, request);
        db.commit();
        ASSERT_GE(r.rows.size(), 2u);
        PayRecordInput input = payInput();
        input.chequeDate = QDateTime(QDate(2024, 3, day), QTime(10, 0));
        ASSERT_EQ(payWorker(db, request, r.rows[0], input), QString());
    };
    pay(PayPart::firstHalf, siteB, 16);  // site B first: it takes the advance
    pay(PayPart::firstHalf, siteA, 17);
    pay(PayPart::secondHalf, {}, 31);
    const std::vector<oid_t> ids = payRecordIds();
    ASSERT_EQ(ids.size(), 3u);
    const struct {
        PayPart part;
        double workDays, wage, advances;
    } expected[] = {{PayPart::firstHalf, 2, 100, 20}, {PayPart::firstHalf, 3, 150, 0}, {PayPart::secondHalf, 1, 50, 0}};
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const Payslip slip = *gatherPayslip(db, ids[i]);
        EXPECT_EQ(slip.part, expected[i].part);
        EXPECT_DOUBLE_EQ(slip.workDays, expected[i].workDays);
        EXPECT_DOUBLE_EQ(slip.wage, expected[i].wage);
        EXPECT_DOUBLE_EQ(slip.advanceTotal, expected[i].advances);
        EXPECT_EQ(slip.difference, 0);
    }
}

// A pay record whose figures the records cannot explain shows the
// difference on a line of its own instead of a net that does not add up.
TEST_F(Payslips, UnexplainedAmountShowsAsAnAdjustmentLine)
{
    // Two records of 50 give a wage of 100, but the pay record holds 130, so 30 is left
    // unexplained.
    paidMonth(chan, 4, {{2, 50}, {3, 50}}, 130, 0);
    const Payslip slip = *gatherPayslip(db, payRecordIds()[0]);
    EXPECT_DOUBLE_EQ(slip.wage, 100);
    EXPECT_DOUBLE_EQ(slip.difference, 30);
    const std::vector<PayslipLine> lines = payslipLines(slip);
    ASSERT_GE(lines.size(), 2u);
    // The adjustment is the second-last line; the last line shows the pay record's 130.
    EXPECT_EQ(lines[lines.size() - 2].label, QStringLiteral("其他調整"));
    EXPECT_EQ(lines[lines.size() - 2].figure, QStringLiteral("30.00"));
    EXPECT_EQ(lines.back().figure, QStringLiteral("130.00"));
    EXPECT_FALSE(gatherPayslip(db, chan.getOid()));  // not a pay record

    // Ids kept from elsewhere: what is not a pay record is left out, and a
    // pay record's worker removed since (his id now another record's)
    // reads as removed.
    const oid_t pay = payRecordIds()[0];
    {
        // Points the pay record's worker at the pay record's own id, which is no worker, as a
        // removed worker's reused id would be.
        queltCursor<WorkSalary> pays(&db, dbCursorForUpdate);
        WorkSalary* p = pays.find(dbReference<WorkSalary>(pay));
        ASSERT_NE(p, nullptr);
        p->worker = dbReference<Worker>(pay);
        pays.update();
    }
    db.commit();
    // The worker's id is not a pay record and is dropped; the pay record stays, under the
    // removed-worker name.
    const std::vector<Payslip> kept = gatherPayslips(db, {chan.getOid(), pay});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].payRecord, pay);
    EXPECT_EQ(kept[0].name, QStringLiteral("(已刪除的工人)"));
}

TEST(PayslipMask, KeepsTheFirstFourCharacters)
{
    // Four characters are kept and each of the six after them becomes *; a shorter id is kept
    // whole and an empty one stays empty.
    EXPECT_EQ(maskedHkid(QStringLiteral("A123456(7)")), QStringLiteral("A123******"));
    EXPECT_EQ(maskedHkid(QStringLiteral("AB12")), QStringLiteral("AB12"));
    EXPECT_EQ(maskedHkid(QString()), QString());
}

// ---- The MPF remittance statement ----

class MpfStatementTest : public ExtrasDatabase {};

// Worked out by hand: 5 percent of the relevant income, at most 1500, for
// the employer whatever the employee paid; nothing for the self-employed.
TEST_F(MpfStatementTest, FixtureWorkedOutByHand)
{
    // Categories 1 and 5 give both shares in the expected rows; category 0 gives neither.
    const auto low = texts.add({.hkid = "A100001(1)", .name = "低收入", .category = 1});
    const auto mid = texts.add({.hkid = "A100002(2)", .name = "中收入", .category = 1});
    const auto top = texts.add({.hkid = "A100003(3)", .name = "三萬", .category = 1});
    const auto high = texts.add({.hkid = "A100004(4)", .name = "高收入", .category = 5});
    const auto self = texts.add({.hkid = "A100005(5)", .name = "自僱", .category = 0});
    const auto other = texts.add({.hkid = "A100006(6)", .name = "二月", .category = 1});
    paidMonth(low, 3, {{4, 3000}}, 3000, 0);   // two halves, no employee share below 7100
    paidMonth(low, 3, {{20, 3000}}, 3000, 0);
    // Two records in the first half give 20000.50; 5 percent is 1000.025, shown as 1000.03 for
    // both shares.
    paidMonth(mid, 3, {{5, 10000.25f}, {6, 10000.25f}}, 19000.47f, 1000.03f);
    // 30000 on the 17th alone falls only in the second half, 16 to 31 March, and 5 percent of it
    // reaches the 1500 cap.
    paidMonth(top, 3, {{17, 30000}}, 28500, 1500);
    // 45000 over both halves would give 2250 at 5 percent, capped at 1500.
    paidMonth(high, 3, {{3, 20000}, {25, 25000}}, 43500, 1500);
    paidMonth(self, 3, {{8, 8000}}, 8000, 0);
    paidMonth(other, 2, {{8, 9000}}, 8550, 450);  // another month
    // February's records of this worker are left out of March's row.
    paidMonth(low, 2, {{9, 5000}}, 5000, 0);
    db.commit();

    const MpfStatement s = mpfStatement(db, 2024, 3);
    struct Expected {
        const char* hkid;
        QDate from, to;
        double income, employee, employer;
    };
    // Each row's dates span the halves that paid that worker in March: both halves for the first
    // and fourth, one half for the others.
    const Expected expected[] = {
        {"A100001(1)", QDate(2024, 3, 1), QDate(2024, 3, 31), 6000, 0, 300},
        {"A100002(2)", QDate(2024, 3, 1), QDate(2024, 3, 15), 20000.5, 1000.03, 1000.03},
        {"A100003(3)", QDate(2024, 3, 16), QDate(2024, 3, 31), 30000, 1500, 1500},
        {"A100004(4)", QDate(2024, 3, 1), QDate(2024, 3, 31), 45000, 1500, 1500},
        {"A100005(5)", QDate(2024, 3, 1), QDate(2024, 3, 15), 8000, 0, 0},
    };
    ASSERT_EQ(s.rows.size(), std::size(expected));
    for (size_t i = 0; i < s.rows.size(); ++i) {
        SCOPED_TRACE(expected[i].hkid);
        EXPECT_EQ(s.rows[i].hkid, QString::fromUtf8(expected[i].hkid));
        EXPECT_EQ(s.rows[i].from, expected[i].from);
        EXPECT_EQ(s.rows[i].to, expected[i].to);
        EXPECT_DOUBLE_EQ(s.rows[i].income, expected[i].income);
        EXPECT_DOUBLE_EQ(s.rows[i].employee, expected[i].employee);
        EXPECT_DOUBLE_EQ(s.rows[i].employer, expected[i].employer);
    }
    // Income is 6000 + 20000.50 + 30000 + 45000 + 8000 = 109000.50; employer is 300 + 1000.03 +
    // 1500 + 1500 + 0 = 4300.03.
    EXPECT_DOUBLE_EQ(s.income, 109000.5);
    EXPECT_DOUBLE_EQ(s.employee, 4000.03);
    EXPECT_DOUBLE_EQ(s.employer, 4300.03);

    // The employee total is what the month's pay records deducted.
    double deducted = 0;
    // Pay records of either March half carry 1 March as salaryDate, so this sums March's
    // deductions and skips February's.
    queltCursor<WorkSalary> pays(&db);
    if (pays.select() > 0) {
        do
            if (pays->salaryDate == dbDateTime(2024, 3, 1))
                deducted += pays->mpf;
        while (pays.next());
    }
    EXPECT_DOUBLE_EQ(s.employee, shownMoney(deducted));

    const std::vector<QStringList> cells = mpfStatementCells(s);
    // Five worker rows and one totals row; mid(1) below drops each row's first column.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[1].mid(1), (QStringList{"A100002(2)", "中收入", "01/03/2024 - 15/03/2024", "20000.50", "1000.03",
                                            "1000.03", "一般僱員"}));
    EXPECT_EQ(cells.back().mid(3), (QStringList{"總數: ", "109000.50", "4000.03", "4300.03", ""}));
    // May has no pay records, so its statement has no rows.
    EXPECT_TRUE(mpfStatement(db, 2024, 5).rows.empty());
}

TEST(MpfEmployerShare, BoundsOfTheLaw)
{
    const struct {
        double income;
        int category;
        double employer;
    } cases[] = {{7099.99, 1, 355}, {7100, 1, 355}, {29999.99, 2, 1500}, {30000, 1, 1500}, {30000.01, 1, 1500},
                 {100000, 1, 1500}, {8000, 0, 0},  {0, 1, 0},          {10.10, 1, 0.51}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(employerContribution(c.income, c.category), c.employer) << c.income;
}

// ---- Card and certificate expiry ----

class CardAlerts : public ExtrasDatabase {
protected:
    // Adds a worker named after his card id, then sets the three expiry dates, and the leave date
    // if he left, through an update cursor.
    dbReference<Worker> holder(const char* hkid, const char* green, dbDateTime greenDate, const char* silver,
                               dbDateTime silverDate, bool ship, dbDateTime shipDate, bool left = false)
    {
        const dbReference<Worker> ref = texts.add({.hkid = hkid, .name = hkid, .green = green, .silver = silver,
                                                   .shipCert = ship});
        queltCursor<Worker> w(&db, dbCursorForUpdate);
        w.find(ref);
        w->greenDate = greenDate;
        w->silverDate = silverDate;
        w->shipDate = shipDate;
        if (left)
            w->leaveDate = dbDateTime(2024, 5, 31);
        w.update();
        return ref;
    }
    void SetUp() override
    {
        ExtrasDatabase::SetUp();
        const dbDateTime none(0), far(2030, 1, 1);
        // Against today, 10 June 2024: a card expired yesterday, one due today at 9:30, a ship
        // certificate due in 30 days, a card in 31 days, a worker who left, dates without card
        // numbers and a card without a date.
        holder("A-EXPIRED", "G1", dbDateTime(2024, 6, 9), "", none, false, none);
        holder("B-TODAY", "", none, "S1", dbDateTime(2024, 6, 10, 9, 30, 0), false, none);
        holder("C-IN30", "G3", far, "", none, true, dbDateTime(2024, 7, 10));
        holder("D-IN31", "G4", dbDateTime(2024, 7, 11), "", none, false, none);
        holder("E-LEFT", "G5", dbDateTime(2024, 6, 15), "", none, false, none, true);
        holder("F-NOCARD", "", dbDateTime(2024, 6, 12), "", dbDateTime(2024, 6, 1), false, dbDateTime(2024, 6, 2));
        holder("G-NODATE", "G7", none, "", none, false, none);
        db.commit();
    }
    const QDate today{2024, 6, 10};
};

TEST_F(CardAlerts, ExactlyTheCardsDueWithinTheDays)
{
    struct Listed {
        QString hkid, card;
        int daysLeft;
        bool operator==(const Listed&) const = default;
    };
    const auto listed = [&](int days) {
        std::vector<Listed> out;
        for (const CardAlertRow& r : cardAlerts(db, today, days))
            out.push_back({r.hkid, r.card, r.daysLeft});
        return out;
    };
    const std::vector<Listed> within30{{"A-EXPIRED", "安全綠咭", -1}, {"B-TODAY", "安全銀咭", 0},
                                       {"C-IN30", "吊船操作牌", 30}};
    // The time of day is dropped, so 9:30 today gives 0 days left; the leaver, the dates without
    // cards and the undated card are not listed.
    EXPECT_EQ(listed(30), within30);
    EXPECT_EQ(listed(31).size(), 4u);  // the card due in 31 days joins
    EXPECT_TRUE(listed(0).empty());    // 0 turns the warning off
    EXPECT_TRUE(listed(-5).empty());

    const std::vector<CardAlertRow> rows = cardAlerts(db, today, 30);
    // mid(1) drops the first column; the name repeats the card id because holder uses it as both.
    EXPECT_EQ(cardAlertCells(rows[0]).mid(1),
              (QStringList{"A-EXPIRED", "A-EXPIRED", "安全綠咭", "G1", "09/06/2024", "-1"}));
}

TEST_F(CardAlerts, SettingDefaultsToThirtyAndKeepsWhatIsStored)
{
    // With nothing stored the setting reads 30; a later set replaces the one stored record instead
    // of adding another.
    EXPECT_EQ(cardAlertDays(db), 30);
    setCardAlertDays(db, 0);
    db.commit();
    EXPECT_EQ(cardAlertDays(db), 0);
    EXPECT_TRUE(cardAlerts(db, today, cardAlertDays(db)).empty());
    setCardAlertDays(db, 45);
    EXPECT_EQ(cardAlertDays(db), 45);
    EXPECT_EQ(countRecords<CardAlert>(db), 1);

    // Empty, non-numeric, negative, over-3650 and fractional text are rejected; surrounding spaces
    // are trimmed.
    for (const char* bad : {"", "abc", "-1", "3651", "1.5"})
        EXPECT_FALSE(parseCardAlertDays(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(parseCardAlertDays(QStringLiteral(" 0 ")), 0);
}

TEST_F(CardAlerts, WorkerListCriterionKeepsHoldersOfCardsDueInTime)
{
    // Builds the search for one expiry criterion, runs its query, then filters each worker again
    // with matches and collects the card ids in cursor order.
    const auto found = [&](const QString& days) {
        WorkerSearch search;
        search.today = today;
        WorkerCriteria c;
        c.expiringWithin = days;
        EXPECT_EQ(search.build(c), QString());
        QStringList hkids;
        queltCursor<Worker> workers(&db);
        if (workers.select(search.query) > 0) {
            do
                if (search.matches(*workers.get()))
                    hkids << storedText(workers->hkid);
            while (workers.next());
        }
        return hkids;
    };
    // The list is of every worker: the one who left shows too.
    EXPECT_EQ(found(QStringLiteral("30")), (QStringList{"A-EXPIRED", "B-TODAY", "C-IN30", "E-LEFT"}));
    // 0 days keeps only what has expired or is due today.
    EXPECT_EQ(found(QStringLiteral("0")), (QStringList{"A-EXPIRED", "B-TODAY"}));
    // An empty criterion keeps all seven workers.
    EXPECT_EQ(found(QString()).size(), 7);

    WorkerSearch search;
    WorkerCriteria c;
    c.expiringWithin = QStringLiteral("三十");
    // Text that is not a number makes build return an error message.
    EXPECT_EQ(search.build(c), QStringLiteral("證件到期日數必須是數值."));
}

// ---- The contribution figures of the law ----

class MpfFigures : public ::testing::Test {
protected:
    // Opens a database of its own rather than using the extras fixture, with frameTables run
    // before open, so the figures start from what createFirstRecords writes.
    void SetUp() override
    {
        frameTables();
        ASSERT_TRUE(db.open("Brakmoor", workerScratchFile("figures.mem").c_str()));
        createFirstRecords(db, dbDateTime(2024, 6, 1));
        db.commit();
    }
    void TearDown() override
    {
        // Rolls back whatever a test left uncommitted; the consistency check must then report no
        // problems.
        db.rollback();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    queltDatabase db;
};

TEST_F(MpfFigures, FreshDatabaseTakesExactlyTheFiguresAndNothingElse)
{
    // A copy of the settings from before, so every other field can be compared afterwards.
    const Setting before = *readSetting(db);
    writeCurrentMpfFigures(db);
    const Setting after = *readSetting(db);
    EXPECT_EQ(after.belowAmount, 7100);
    EXPECT_EQ(after.belowPercent, 0);
    EXPECT_EQ(after.betweenAmount, 30000);
    EXPECT_EQ(after.betweenPercent, 5);
    EXPECT_EQ(after.moreValue, 1500);
    EXPECT_EQ(after.moreAmount, 30000);
    // Every field except the six bracket fields must be unchanged; each is compared through its
    // member pointer, as an amount or as days by its kind.
    for (const SettingField& f : settingFields()) {
        const std::string_view name = f.name;
        if (name == "belowAmount" || name == "belowPercent" || name == "betweenAmount" || name == "betweenPercent" ||
            name == "moreAmount" || name == "moreValue")
            continue;
        if (f.kind == SettingFieldKind::amount)
            EXPECT_EQ(after.*f.amount, before.*f.amount) << f.name;
        else
            EXPECT_EQ(after.*f.days, before.*f.days) << f.name;
    }
    // What the salary calculation then takes: nothing below 7100, 5 percent
    // up to 30000, 1500 from there.
    const Brackets b{after.belowAmount, after.belowPercent, after.betweenAmount, after.betweenPercent, after.moreValue};
    // At 7099.99 this gives 0, while the statement's employer share gives 355 at the same income.
    EXPECT_DOUBLE_EQ(contributionFor(1, 7099.99, b), 0);
    EXPECT_DOUBLE_EQ(contributionFor(1, 7100, b), 355);
    EXPECT_DOUBLE_EQ(contributionFor(1, 30000, b), 1500);
    EXPECT_DOUBLE_EQ(contributionFor(1, 45000, b), 1500);
}

}  // namespace
