// report-screenshot: renders the report centre with the site report and the
// period worker report of the report tests' fixture to PNG files for a
// person to look at: report-site.png, report-worker.png.
// Usage: report_screenshot   (run by scripts/screenshot-reports.sh, which
// sets BRAKMOOR_SCREENSHOT_DIR). Not a test: not registered with CTest.
#include "ReportTestSupport.h"

#include "../ui/QtTestApp.h"

#include <QDir>

#include "TDatePicker.h"
#include "TReportForm.h"

namespace {

class ReportScreenshot : public ReportDatabase {
protected:
    const char* fileName() const override { return "report-screenshot.mem"; }
};

void save(QWidget& w, const QString& path)
{
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
    std::printf("%s\n", qPrintable(path));
}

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
    save(form, out + QStringLiteral("/report-site.png"));
    form.runReport(workerPeriodKind);
    save(form, out + QStringLiteral("/report-worker.png"));
}

}  // namespace
