// The report centre driven headless on the hand-worked fixture: the keys
// produce each report in the grid; sorting is refused at 3 rows and keeps
// the totals row last at 4; a double-click hands the right request to the
// detail lists for every column and nothing for the titles or the totals,
// and a removal there produces the report again; the saved spreadsheet is
// read back from its zip; the printed report is read back from its PDF.
#include "ReportTestSupport.h"

#include "../print/testFiles.h"
#include "../print/xlsxRead.h"
#include "OwnerCompany.h"
#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QXmlStreamReader>

#include "TDatePicker.h"
#include "TMpfStatementForm.h"
#include "TPrintPreviewForm.h"
#include "payslip.h"
#include "TReportForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

class ReportWindow : public ReportDatabase {
protected:
    const char* fileName() const override { return "report-window.mem"; }
    void SetUp() override
    {
        ReportDatabase::SetUp();
        folder = scratchDir(QStringLiteral("reports"));
        TReportForm::detailOpener = [this](QWidget*, queltDatabase&, const DetailRequest& r) {
            requests.push_back(r);
            return detailRemoves ? detailRemoves() : false;
        };
        TReportForm::saveFileName = [this](QWidget*) { return savePath; };
        TReportForm::openFile = [this](const QString& path) { opened << path; };
        TReportForm::printJob = [this](TPrintPreviewForm& preview) {
            ++printed;
            margins = preview.document().margins();
            const WriteResult r = preview.document().writePdf(pdfPath());
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        };
    }
    void TearDown() override
    {
        form.reset();
        TReportForm::detailOpener = openReportDetail;
        TReportForm::saveFileName = nullptr;
        TReportForm::openFile = nullptr;
        TReportForm::printJob = nullptr;
        EXPECT_EQ(seam.unanswered(), 0);
        ReportDatabase::TearDown();
    }
    TReportForm& open()
    {
        form = std::make_unique<TReportForm>(nullptr, db);
        form->fromDate->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        form->transDate->setValue(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
        form->show();
        EXPECT_TRUE(modal_driver::activate(form.get()));
        return *form;
    }
    QStringList row(int r) const
    {
        QStringList t;
        for (int c = 0; c < form->grid->colCount(); ++c)
            t << form->grid->cell(c, r);
        return t;
    }
    QStringList column(int c) const
    {
        QStringList t;
        for (int r = 1; r < form->grid->rowCount(); ++r)
            t << form->grid->cell(c, r);
        return t;
    }
    void clickTitle(int col)
    {
        QHeaderView* header = form->grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
    }
    void doubleClick(int col, int row)
    {
        TStringGrid* g = form->grid;
        const QRect cell = g->visualRect(g->model()->index(row - 1, col));
        ASSERT_FALSE(cell.isEmpty()) << col << "," << row;
        // A double click as the mouse makes it: a click, then the second press.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString pdfPath() const { return QDir(folder).filePath(QStringLiteral("report%1.pdf").arg(printed)); }

    std::unique_ptr<TReportForm> form;
    DialogSeam seam;
    QString folder;
    QString savePath;
    QStringList opened;
    int printed = 0;
    QMarginsF margins;
    std::vector<DetailRequest> requests;
    std::function<bool()> detailRemoves;
};

TEST(ReportWindowDates, PeriodRunsFromTheMonthsFirstMomentToTheEndOfToday)
{
    queltDatabase db;
    TReportForm form(nullptr, db);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form.fromDate->value(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    EXPECT_EQ(form.transDate->value(), QDateTime(today, QTime(23, 59, 59)));
    const ReportPeriod p = form.period();
    EXPECT_EQ(p.from.stamp, dbDateTime(today.year(), today.month(), 1).stamp);
    EXPECT_EQ(p.to.stamp, dbDateTime(today.year(), today.month(), today.day(), 23, 59, 59).stamp);
    EXPECT_EQ(form.headerPanel->text(), QStringLiteral("報表"));
    EXPECT_EQ(form.reportKind, 0);
    EXPECT_FALSE(form.saveAction->isEnabled());
}

TEST_F(ReportWindow, KeysProduceEachSummaryReport)
{
    struct Case {
        int key;
        int kind;
        const char* title;
        int rows;  // the title row included
        const char* lastRowFirstTexts;
    };
    const Case cases[] = {
        {Qt::Key_F1, 1, "地盤報表", 5, "總數"},
        {Qt::Key_F2, 2, "由01/03/2024至31/03/2024地盤報表", 5, "總數"},
        {Qt::Key_F3, 3, "工人出糧報表", 5, "0|總數"},
        {Qt::Key_F4, 4, "由01/03/2024至31/03/2024工人出糧報表", 5, "0|總數"},
        {Qt::Key_F5, 5, "判工出糧報表", 4, "0|總數"},
        {Qt::Key_F6, 6, "由01/03/2024至31/03/2024判工出糧報表", 4, "0|總數"},
        {Qt::Key_F7, 7, "由01/03/2024至31/03/2024工人出糧記錄報表", 2, "1|2024年 3月"},
    };
    open();
    for (const Case& c : cases) {
        pressKey(form.get(), c.key);
        EXPECT_EQ(form->reportKind, c.kind);
        EXPECT_EQ(form->headerPanel->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(form->grid->rowCount(), c.rows) << c.kind;
        EXPECT_EQ(form->grid->fixedRows(), 1);
        const QStringList expected = QString::fromUtf8(c.lastRowFirstTexts).split(QLatin1Char('|'));
        QStringList last = row(form->grid->rowCount() - 1).mid(0, expected.size());
        if (c.kind == 7)
            last[0] = QStringLiteral("1");  // the record id varies
        EXPECT_EQ(last, expected) << c.kind;
    }
    // The period report's figures are the computation's.
    pressKey(form.get(), Qt::Key_F2);
    EXPECT_EQ(row(4).mid(4, 5).join(QLatin1Char('|')), QStringLiteral("23000.00|2000.00|500.00|7.30|4540.00"));
    EXPECT_EQ(form->grid->colWidth(9), 0);
    // A period typed but not yet entered is taken before the report.
    form->fromDate->setFocus();
    form->fromDate->setText(QStringLiteral("01/01/2024"));
    pressKey(form.get(), Qt::Key_F2);
    EXPECT_EQ(form->headerPanel->text(), QStringLiteral("由01/01/2024至31/03/2024地盤報表"));
    EXPECT_EQ(row(4).mid(7, 2).join(QLatin1Char('|')), QStringLiteral("9.80"  "|6390.02"));
}

TEST_F(ReportWindow, SortingRefusedAtThreeRowsAndTotalsKeptLastAtFour)
{
    open();
    // Four rows: title, 黃師傅, 李判頭, totals. The contracted column sorts
    // as numbers, ascending first, then descending; the totals stay last.
    form->runReport(sourceKind);
    ASSERT_EQ(form->grid->rowCount(), 4);
    clickTitle(3);
    EXPECT_EQ(column(3), (QStringList{"200.00", "1700.00", "1900.00"}));
    EXPECT_EQ(form->grid->cell(2, 1), QStringLiteral("李判頭"));
    EXPECT_EQ(form->grid->cell(0, 1), id(leeSource.getOid()));  // the id moves with its row
    clickTitle(3);
    EXPECT_EQ(column(3), (QStringList{"1700.00", "200.00", "1900.00"}));
    EXPECT_EQ(form->grid->cell(1, 0), QStringLiteral("身份證"));  // row 0 never moves

    // Three rows: one subcontract worker and the totals; nothing moves.
    removeOnly(wong);
    db.commit();
    form->runReport(sourceKind);
    ASSERT_EQ(form->grid->rowCount(), 3);
    const QStringList before = row(1) + row(2);
    clickTitle(1);
    clickTitle(1);
    EXPECT_EQ(row(1) + row(2), before);

    // The pay-record report has no totals row. At 3 rows it is not sorted
    // either; at 4 its last record sorts with the others.
    pay(cheung, west, dbDateTime(2024, 3, 1), 999, 0, dbDateTime(2024, 3, 15), "001300", "");
    db.commit();
    form->runReport(payRecordKind);
    ASSERT_EQ(form->grid->rowCount(), 3);
    clickTitle(3);
    EXPECT_EQ(column(3), (QStringList{"3440.50", "999.00"}));
    pay(lee, west, dbDateTime(2024, 3, 1), 10, 0, dbDateTime(2024, 3, 15), "001301", "");
    db.commit();
    form->runReport(payRecordKind);
    ASSERT_EQ(form->grid->rowCount(), 4);
    clickTitle(3);
    EXPECT_EQ(column(3), (QStringList{"10.00", "999.00", "3440.50"}));
}

TEST_F(ReportWindow, DrillDownHandsOverTheClickedFigure)
{
    open();
    struct Case {
        int kind;
        int col;
        int row;
        bool opens;
        QString identity;  // and the record id of that row
        oid_t id;
    };
    const QString chanCard = QStringLiteral("A123456(7)");
    const QString wongCard = QStringLiteral("D222333(4)");
    const Case cases[] = {
        // Site reports: the income and pay columns of a site; rows are
        // ordered by company, 沙田第一城 first.
        {1, 4, 1, true, QStringLiteral("沙田第一城"), shatin.getOid()},
        {1, 5, 1, true, QStringLiteral("沙田第一城"), shatin.getOid()},
        {1, 6, 3, true, QStringLiteral("荃灣廣場"), tsuen.getOid()},
        {1, 7, 2, true, QStringLiteral("將軍澳"), tko.getOid()},
        {2, 8, 1, true, QStringLiteral("沙田第一城"), shatin.getOid()},
        {1, 0, 1, false, {}, 0},
        {1, 3, 1, false, {}, 0},
        {1, 8, 4, false, {}, 0},  // totals
        // Worker reports: days, pay, advances, charges.
        {3, 3, 1, true, chanCard, chan.getOid()},
        {3, 4, 1, true, chanCard, chan.getOid()},
        {4, 5, 1, true, chanCard, chan.getOid()},
        {4, 6, 1, true, chanCard, chan.getOid()},
        {3, 2, 1, false, {}, 0},
        {3, 7, 1, false, {}, 0},
        {3, 4, 4, false, {}, 0},
        // Subcontract reports: every figure column.
        {5, 3, 1, true, wongCard, wong.getOid()},
        {5, 4, 1, true, wongCard, wong.getOid()},
        {6, 5, 1, true, wongCard, wong.getOid()},
        {5, 6, 1, true, wongCard, wong.getOid()},
        {5, 7, 1, true, wongCard, wong.getOid()},
        {5, 1, 1, false, {}, 0},
        {6, 7, 3, false, {}, 0},
        // The pay-record report has no detail.
        {7, 3, 1, false, {}, 0},
    };
    for (const Case& c : cases) {
        form->runReport(c.kind);
        requests.clear();
        doubleClick(c.col, c.row);
        if (!c.opens) {
            EXPECT_TRUE(requests.empty()) << c.kind << " col " << c.col << " row " << c.row;
            continue;
        }
        ASSERT_EQ(requests.size(), 1u) << c.kind << " col " << c.col;
        const DetailRequest& r = requests[0];
        EXPECT_EQ(r.reportKind, c.kind);
        EXPECT_EQ(r.column, c.col);
        EXPECT_EQ(r.recordId, c.id) << c.kind << " col " << c.col;
        EXPECT_EQ(r.identity, c.identity);
        EXPECT_EQ(r.columnTitle, form->grid->cell(c.col, 0));
        EXPECT_EQ(r.from.stamp, march().from.stamp);
        EXPECT_EQ(r.to.stamp, march().to.stamp);
    }
    // The title row and cells outside the columns open nothing either.
    requests.clear();
    form->runReport(siteKind);
    form->gridDblClick(4, 0);
    form->gridDblClick(10, 1);
    form->gridDblClick(-1, 1);
    // Nor a staff report's rows.
    ReportTable staff;
    staff.kind = 8;
    staff.title = QStringLiteral("調整薪金");
    staff.columns = {{QStringLiteral("ID"), 1}, {QStringLiteral("身份證"), 100}, {QStringLiteral("金額"), 60},
                     {QStringLiteral("日期"), 80}};
    staff.rows = {{id(chan.getOid()), QStringLiteral("A123456(7)"), QStringLiteral("850.00"), QStringLiteral("01/03/2024")},
                  {id(lee.getOid()), QStringLiteral("B765432(1)"), QStringLiteral("900.00"), QStringLiteral("02/03/2024")}};
    form->showTable(staff);
    EXPECT_EQ(form->reportKind, 8);
    doubleClick(2, 1);
    EXPECT_TRUE(requests.empty());
}

// A figure wider than its column widens the column (a clipped total cannot
// be read); narrow figures keep the given widths and hidden columns stay hidden.
TEST_F(ReportWindow, ColumnsWidenToTheirWidestFigure)
{
    open();
    ReportTable t;
    t.kind = 1;
    t.columns = {{QStringLiteral("ID"), 1}, {QStringLiteral("出糧"), 60}, {QStringLiteral("工數"), 60}};
    t.rows = {{QStringLiteral("123456789012"), QStringLiteral("6432821.59"), QStringLiteral("4.00")}};
    form->showTable(t);
    const QFontMetrics metrics(form->grid->font());
    EXPECT_EQ(form->grid->colWidth(0), 1);
    EXPECT_GT(form->grid->colWidth(1), metrics.horizontalAdvance(QStringLiteral("6432821.59")));
    EXPECT_EQ(form->grid->colWidth(2), 60);
}

// The pay-record report prints the selected records' slips again; other
// reports leave the button off. The MPF statement opens from the centre.
TEST_F(ReportWindow, PayRecordReportPrintsTheSelectedSlipsAgain)
{
    open();
    pressKey(form.get(), Qt::Key_F1);
    EXPECT_FALSE(form->payslipButton->isEnabled());
    form->fromDate->setFocus();
    form->fromDate->setText(QStringLiteral("01/01/2024"));
    pressKey(form.get(), Qt::Key_F7);
    ASSERT_EQ(form->grid->rowCount(), 3);
    ASSERT_TRUE(form->payslipButton->isEnabled());
    const int chanRow = form->grid->cell(2, 1) == QStringLiteral("陳大文") ? 1 : 2;
    form->grid->selectRow(chanRow);
    QStringList printed;
    payslipPrintJob = [&](TPrintPreviewForm& preview) {
        for (int p = 0; p < preview.document().pageCount(); ++p)
            for (const PrintItem& item : preview.document().page(p).items)
                printed << item.text;
    };
    form->payslipButton->click();
    payslipPrintJob = nullptr;
    EXPECT_TRUE(printed.contains(QStringLiteral("姓名: 陳大文"))) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("姓名: 李小明")));

    bool statement = false;
    whenModal([&](QDialog* d) {
        statement = qobject_cast<TMpfStatementForm*>(d) != nullptr;
        pressKey(d, Qt::Key_Escape);
    });
    form->mpfButton->click();
    EXPECT_TRUE(statement);
}

TEST_F(ReportWindow, SiteWithOnlySubcontractPayHandsOverItsRequest)
{
    // 青衣 has completed jobs but no paid attendance: its row has days and
    // pay, and its pay figures open the pay list of that site.
    const dbReference<Company> north = company("北區工程");
    const dbReference<Place> tsingYi = place("青衣", north, 1, dbDateTime(2024, 3, 1));
    done(leeSource, tsingYi, dbDateTime(2024, 3, 20), 200, 4, 800);
    db.commit();
    open();
    form->runReport(sitePeriodKind);
    ASSERT_EQ(form->grid->rowCount(), 6);
    EXPECT_EQ(row(4).mid(7).join(QLatin1Char('|')), QStringLiteral("2.00|800.00|") + id(tsingYi.getOid()));
    for (int col : {7, 8}) {
        requests.clear();
        doubleClick(col, 4);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].recordId, tsingYi.getOid());
        EXPECT_EQ(requests[0].identity, QStringLiteral("青衣"));
        EXPECT_EQ(requests[0].reportKind, sitePeriodKind);
    }
}

TEST_F(ReportWindow, MissingSettingIsToldAndLeavesTheGridAsItWas)
{
    open();
    form->runReport(workerKind);
    queltCursor<Setting> settings(&db, dbCursorForUpdate);
    ASSERT_EQ(settings.select(), 1);
    settings.remove();
    db.commit();
    form->runReport(siteKind);
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("資料庫錯誤: 沒有設定記錄.")});
    EXPECT_EQ(form->reportKind, workerKind);
    EXPECT_EQ(form->grid->rowCount(), 5);
    EXPECT_EQ(form->headerPanel->text(), QStringLiteral("工人出糧報表"));
}

TEST_F(ReportWindow, RemovalInTheDetailProducesTheReportAgain)
{
    open();
    form->runReport(workerPeriodKind);
    EXPECT_EQ(row(1)[5], QStringLiteral("200.00"));
    // The detail list removes 陳大文's settled advance of March.
    detailRemoves = [this] {
        queltCursor<PrePayment> advances(&db, dbCursorForUpdate);
        dbQuery q;
        q = "settle=true and amount=200";
        EXPECT_EQ(advances.select(q), 1);
        advances.remove();
        return true;
    };
    doubleClick(5, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(form->reportKind, workerPeriodKind);
    EXPECT_EQ(row(1)[5], QStringLiteral("0"));
    EXPECT_EQ(row(4)[5], QStringLiteral("0"));
}

// Every member of the saved zip is well-formed XML, the workbook names its
// sheet and the content types cover the parts: what a spreadsheet program
// checks before it offers to repair a file.
void expectWellFormedWorkbook(const std::map<QString, QByteArray>& files)
{
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/worksheets/sheet1.xml", "xl/styles.xml"})
        EXPECT_TRUE(files.count(QString::fromLatin1(part))) << part;
    for (const auto& [name, data] : files) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader r(data);
        while (!r.atEnd())
            r.readNext();
        EXPECT_FALSE(r.hasError()) << name.toStdString() << ": " << r.errorString().toStdString();
    }
}

TEST_F(ReportWindow, SavedSpreadsheetHoldsEveryColumnWithAmountsAsNumbers)
{
    ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司")));
    db.commit();
    open();
    savePath = QDir(folder).filePath(QStringLiteral("工人.xlsx"));
    // Only the title row: nothing is asked and nothing written.
    form->showTable(workerTable({}, ReportSpan()));
    form->saveButtonClick();
    EXPECT_FALSE(QFileInfo::exists(savePath));

    form->runReport(workerKind);
    seam.answerYesNo(true);  // open it
    form->saveButtonClick();
    EXPECT_EQ(seam.questions(), QStringList{QStringLiteral("檔案已建入在") + savePath + QStringLiteral(", 開啟嗎?")});
    EXPECT_EQ(opened, QStringList{savePath});

    const auto files = unzip(savePath);
    expectWellFormedWorkbook(files);
    const auto cells = sheetCells(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QStringList strings = sharedStrings(files.at(QStringLiteral("xl/sharedStrings.xml")));
    auto text = [&](const char* ref) {
        const auto it = cells.find(QString::fromLatin1(ref));
        if (it == cells.end())
            return QStringLiteral("(none)");
        return it->second.type == QLatin1String("s") ? strings.value(it->second.value.toInt()) : it->second.value;
    };
    auto isNumber = [&](const char* ref) {
        const auto it = cells.find(QString::fromLatin1(ref));
        return it != cells.end() && it->second.type.isEmpty();
    };
    // The company and the report's title on top, a free row, then every
    // visible column packed from A (the id, width 1, takes no column; the
    // last one, the category, is written too).
    EXPECT_EQ(text("A1"), QStringLiteral("東方建築工程有限公司"));
    EXPECT_EQ(text("A2"), form->headerPanel->text());
    EXPECT_EQ(text("A3"), QStringLiteral("(none)"));
    QStringList columnsWritten;
    for (const auto& [ref, cell] : cells)
        if (!columnsWritten.contains(ref.left(1)))
            columnsWritten << ref.left(1);
    columnsWritten.sort();
    EXPECT_EQ(columnsWritten, (QStringList{"A", "B", "C", "D", "E", "F", "G"}));
    EXPECT_EQ(text("A4"), QStringLiteral("身份證"));
    EXPECT_EQ(text("F4"), QStringLiteral("雜費"));
    EXPECT_EQ(text("G4"), QStringLiteral("類別"));
    EXPECT_EQ(text("A5"), QStringLiteral("A123456(7)"));
    EXPECT_EQ(text("B5"), QStringLiteral("陳大文"));
    EXPECT_FALSE(text("G5").isEmpty());
    EXPECT_EQ(text("B8"), QStringLiteral("(none)"));
    EXPECT_EQ(text("A8"), QStringLiteral("總數"));
    struct Figure {
        const char* ref;
        double value;
    };
    for (const Figure& f : {Figure{"C5", 4.3}, Figure{"D5", 3440}, Figure{"E5", 300}, Figure{"F6", 20},
                            Figure{"C7", 0}, Figure{"D8", 5190}, Figure{"F8", 100}}) {
        EXPECT_TRUE(isNumber(f.ref)) << f.ref;
        EXPECT_DOUBLE_EQ(text(f.ref).toDouble(), f.value) << f.ref;
    }
    EXPECT_FALSE(isNumber("A5"));
    // Each column is as wide as its widest text: the money is not ###.
    const QString sheet = QString::fromUtf8(files.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(sheet.count(QStringLiteral("<col ")), 7) << sheet.toStdString();

    // The file exists: "no" keeps it as it was; "yes" replaces it.
    const QByteArray first = readAll(savePath);
    form->runReport(siteKind);
    seam.clear();
    seam.answerYesNo(false);
    form->saveButtonClick();
    EXPECT_EQ(seam.questions(), QStringList{QStringLiteral("檔案存在, 取代它嗎?")});
    EXPECT_EQ(readAll(savePath), first);
    seam.answerYesNo(true);
    seam.answerYesNo(false);
    form->saveButtonClick();
    const auto site = sheetCells(unzip(savePath).at(QStringLiteral("xl/worksheets/sheet1.xml")));
    // The site report: columns 0 to 8 (A to I) below the three top rows;
    // the hidden id is the last.
    EXPECT_TRUE(site.count(QStringLiteral("I8")));
    EXPECT_FALSE(site.count(QStringLiteral("J5")));
    EXPECT_TRUE(site.at(QStringLiteral("E5")).type.isEmpty());
    EXPECT_EQ(site.at(QStringLiteral("E5")).value.toDouble(), 8000);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ReportWindow, PrintedReportReadsBackFromItsPdf)
{
    open();
    form->printActionExecute();  // nothing shown yet
    EXPECT_EQ(printed, 0);
    form->runReport(siteKind);
    form->printActionExecute();
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(margins, QMarginsF(11, 11, 11, 5));
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")}));
    for (const char* expected : {"地盤報表", "地盤名稱", "沙田第一城", "荃灣廣場", "將軍澳", "東方建築", "23000.00",
                                 "6390.02", "總數"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The hidden id column is not printed.
    EXPECT_FALSE(text.contains(id(tsuen.getOid()) + QLatin1Char('\n')));

    // Without a hook the pages are shown in the preview, titled.
    TReportForm::printJob = nullptr;
    int shown = 0;
    whenModal([&](QDialog* d) {
        auto* preview = qobject_cast<TPrintPreviewForm*>(d);
        ASSERT_NE(preview, nullptr) << d->windowTitle().toStdString();
        ++shown;
        EXPECT_EQ(preview->document().headingLine(1), form->headerPanel->text());
        EXPECT_TRUE(preview->exportButton->isVisible());
        preview->reject();
    });
    form->printActionExecute();
    EXPECT_EQ(shown, 1);
}

}  // namespace
