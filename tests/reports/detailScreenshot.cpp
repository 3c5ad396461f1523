// report_detail_screenshot: shows the detail window over the detail tests'
// sample payroll, once for the pay per person of a site (no removal) and
// once for a worker's paid days of a period (with removal), and saves what a
// user sees as PNG files, printing their paths.
//
// Usage: report_detail_screenshot OUTPUT_FOLDER (run by
// scripts/screenshot-report-detail.sh). Not a test: it checks nothing.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "detailFixture.h"

#include <QApplication>
#include <QDir>

#include "TReportDetailForm.h"
#include "TStringGrid.h"
#include "../ui/Screenshot.h"

namespace {

struct Sample : DetailDatabase {
    using DetailDatabase::request;
    using DetailDatabase::SetUp;
    using DetailDatabase::TearDown;
    using DetailDatabase::db;
    using DetailDatabase::siteA;
    using DetailDatabase::chan;
    using DetailDatabase::wong;
    void TestBody() override {}
    const char* fileName() const override { return "detail-screenshot.mem"; }
};

void show(Sample& s, const DetailRequest& r, const QString& path)
{
    TReportDetailForm form(nullptr, s.db);
    form.fill(*buildDetailList(s.db, r));
    form.grid->setFocus();
    form.grid->setCurrentRow(1);
    saveScreenshot(form, path, true);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_detail_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    Sample s;
    s.SetUp();
    show(s, Sample::request(1, 8, s.siteA.getOid(), "荃灣廣場", "出糧"), out.filePath("pay-per-person.png"));
    show(s, Sample::request(4, 3, s.chan.getOid(), "A123456(7)", "工數"), out.filePath("paid-days.png"));
    show(s, Sample::request(5, 3, s.wong.getOid(), "C111111(1)", "承判金額"), out.filePath("jobs.png"));
    s.TearDown();
    return 0;
}
