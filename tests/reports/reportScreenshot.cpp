// report-screenshot: renders the report centre with the site report and the
// period worker report of the report tests' fixture, and the printed site
// and pay-record reports, to PNG files for a person to look at:
// report-site.png, report-worker.png, report-site-printed.png,
// report-pay-printed.png.
// Usage: report_screenshot   (run by scripts/screenshot-reports.sh, which
// sets BRAKMOOR_SCREENSHOT_DIR). Not a test: not registered with CTest.
#include "ReportTestSupport.h"

#include "../ui/QtTestApp.h"

#include <QDir>

#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "TReportForm.h"
#include "../ui/Screenshot.h"

namespace {

class ReportScreenshot : public ReportDatabase {
protected:
    const char* fileName() const override { return "report-screenshot.mem"; }
};

TEST_F(ReportScreenshot, Render)
{
    const QByteArray dir = qgetenv("BRAKMOOR_SCREENSHOT_DIR");
    const QString out = dir.isEmpty() ? QStringLiteral("/tmp/brakmoor-reports") : QString::fromLocal8Bit(dir);
    QDir().mkpath(out);
    TReportForm form(nullptr, db);
    form.setWindowState(Qt::WindowNoState);
    form.resize(1200, 560);
    form.fromDate->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    form.transDate->setValue(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    form.show();
    form.runReport(siteKind);
    EXPECT_TRUE(saveScreenshot(form, out + QStringLiteral("/report-site.png")));
    form.runReport(workerPeriodKind);
    EXPECT_TRUE(saveScreenshot(form, out + QStringLiteral("/report-worker.png")));
    // The printed pages of the site and pay-record reports.
    QString page;
    TReportForm::printJob = [&page](TPrintPreviewForm& preview) {
        EXPECT_TRUE(preview.document().writePng(page, 0).ok);
        std::printf("%s\n", qPrintable(page));
    };
    form.runReport(siteKind);
    page = out + QStringLiteral("/report-site-printed.png");
    form.printActionExecute();
    form.runReport(payRecordKind);
    page = out + QStringLiteral("/report-pay-printed.png");
    form.printActionExecute();
    TReportForm::printJob = nullptr;
}

}  // namespace
