// staff_screenshot: shows the worker register's staff windows (the injury
// list and its dialog, the adjustment list and its dialog, the worker report
// with a leave report and with the long-service payment) and the worker
// window with its wage note, over a scratch database, and saves what a user
// sees as PNG files, printing their paths.
//
// Usage: staff_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-staff.sh
// under a virtual X display). Not a test: it checks nothing.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "WorkerTestSupport.h"
#include "staffRules.h"

#include "TAdjustForm.h"
#include "TAdjustListForm.h"
#include "THurtForm.h"
#include "THurtListForm.h"
#include "TWorkerForm.h"
#include "TWorkerReportForm.h"
#include "staffWindows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "officeDate.h"
#include "../ui/Screenshot.h"

namespace {

// Shows the window until its events have settled, then saves it.

}  // namespace

// Seeds one daily-paid worker with two injuries, three salary adjustments and 330 days of
// attendance into a fresh database file in the output folder, commits, then opens each staff
// window in turn on that worker, fills a few fields and hands it to saveScreenshot. The adjustment
// list's print also goes through staffPreviewJob to write a PDF. The worker report is shot twice,
// once after its leave report and once after the long-service payment. The database file is
// removed before opening and again after closing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A missing folder argument exits with 2, distinct from the exit 1 when the database cannot be
    // opened.
    if (argc < 2) {
        std::fprintf(stderr, "usage: staff_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const std::string file = QDir(out).filePath(QStringLiteral("screenshot.mem")).toStdString();
    // Any file left on this path by an earlier run is removed before the database is opened on it.
    std::remove(file.c_str());
    payrollTables();
    queltDatabase db;
    if (!db.open("Brakmoor", file.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    WorkerWriter writer(db);
    const dbReference<Worker> chan = writer.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1,
                                                 .salary = 850, .enterYear = 2012, .empNo = "E0451"});
    {
        queltCursor<Hurt> injuries(&db, dbCursorForUpdate);
        const struct {
            dbDateTime from, to;
            float company, insurance;
            const char* what;
        } hurts[] = {{dbDateTime(2024, 5, 6), dbDateTime(2024, 5, 20), 3200, 8000, "棚架跌傷, 左腳扭傷"},
                     {dbDateTime(2025, 9, 1), dbDateTime(2025, 9, 4), 900, 0, "噴漆時眼睛受傷"}};
        for (const auto& h : hurts) {
            Hurt r;
            r.worker = chan;
            r.fromDate = h.from;
            r.toDate = h.to;
            r.companyAmount = h.company;
            r.insuranceAmount = h.insurance;
            r.description = writer.big5(h.what);
            injuries.insert(r);
        }
        queltCursor<Adjust> adjustments(&db, dbCursorForUpdate);
        // The last adjustment's 850 matches the salary the worker was added with.
        for (auto [when, salary] : {std::pair{dbDateTime(2014, 4, 1), 780.f}, {dbDateTime(2018, 4, 1), 820.f},
                                    {dbDateTime(2023, 4, 1), 850.f}}) {
            Adjust a;
            a.worker = chan;
            a.adjustDate = when;
            a.salary = salary;
            adjustments.insert(a);
        }
        queltCursor<Work> work(&db, dbCursorForUpdate);
        const QDate today = QDate::currentDate();
        // Walks back 330 days from today and writes one Work row per day, skipping Sundays, which
        // Qt numbers 7.
        for (int d = 0; d < 330; ++d) {
            const QDate day = today.addDays(-d);
            if (day.dayOfWeek() == 7)
                continue;
            Work w;
            w.worker = chan;
            w.transDate = dayStart(day);
            // Day offsets 3, 9, 12 and 20 get periods 0, -0.5, -0.8 and -1, and every other day
            // gets 1; if one of those offsets lands on a Sunday it is skipped above and that entry
            // is absent.
            w.period = d == 3 ? 0 : d == 9 ? -0.5f : d == 12 ? -0.8f : d == 20 ? -1 : 1;
            // The amount is the 850 salary times the period's size: -0.5 gives 425, -0.8 gives
            // 680, 1 gives 850, and 0 gives 0.
            w.amount = w.period == 0 ? 0 : 850 * std::abs(w.period);
            work.insert(w);
        }
    }
    // Commits the seeded rows before any window is opened on the database.
    db.commit();

    const QString company = QStringLiteral("東方建築工程有限公司");
    const QString dir = out;
    {
        TWorkerForm form(nullptr, db, company);
        queltCursor<Worker> c(&db);
        c.find(chan);
        form.worker = chan;
        form.loadWorker(*c.get());
        saveScreenshot(form, QDir(dir).filePath(QStringLiteral("staff-worker-form.png")));
    }
    {
        THurtListForm list(nullptr, db, company);
        list.name->setText(QStringLiteral("陳大文"));
        list.worker = chan;
        list.refresh();
        // Row 0 is the grid's header, so row 1 is the first injury.
        list.grid->setCurrentRow(1);
        saveScreenshot(list, QDir(dir).filePath(QStringLiteral("staff-hurt-list.png")), true);
    }
    {
        THurtForm form(nullptr);
        form.description->setText(QStringLiteral("棚架跌傷, 左腳扭傷"));
        form.companyAmount->setText(QStringLiteral("3200.00"));
        saveScreenshot(form, QDir(dir).filePath(QStringLiteral("staff-hurt-form.png")));
    }
    {
        TAdjustListForm list(nullptr, db, company);
        list.name->setText(QStringLiteral("陳大文"));
        list.salary->setText(QStringLiteral("850.00"));
        list.adjustDate->setValue(QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
        list.worker = chan;
        list.refresh();
        saveScreenshot(list, QDir(dir).filePath(QStringLiteral("staff-adjust-list.png")), true);
        // Its printed page, as a PDF.
        staffPreviewJob = [&](TPrintPreviewForm& preview) {
            const QString pdf = QDir(dir).filePath(QStringLiteral("staff-adjust-list.pdf"));
            if (preview.document().writePdf(pdf).ok)
                std::printf("%s\n", qPrintable(pdf));
        };
        list.printActionExecute();
        staffPreviewJob = nullptr;
    }
    {
        TAdjustForm form(nullptr);
        form.salary->setText(QStringLiteral("880"));
        saveScreenshot(form, QDir(dir).filePath(QStringLiteral("staff-adjust-form.png")));
    }
    {
        TWorkerReportForm report(nullptr, db, company);
        report.name->setText(QStringLiteral("陳大文"));
        report.employDate->setValue(QDateTime(QDate(2012, 3, 1), QTime(0, 0)));
        report.worker = chan;
        const QDate today = QDate::currentDate();
        // The leave report covers the month up to today.
        report.fromDate->setValue(QDateTime(today.addMonths(-1), QTime(0, 0)));
        report.holidayActionExecute();
        saveScreenshot(report, QDir(dir).filePath(QStringLiteral("staff-worker-report.png")), true);
        // The long-service payment as of the end of last month.
        DialogSeam seam;
        // Queues the answer to the report's leaving-date prompt: the day before the first of this
        // month. For example, on 15 March 2026 it gives 28 February 2026.
        seam.answerInput(officeDateText(QDate(today.year(), today.month(), 1).addDays(-1)));
        report.longReportClick();
        saveScreenshot(report, QDir(dir).filePath(QStringLiteral("staff-long-service.png")), true);
    }
    db.commit();
    db.close();
    // The database file is removed again, leaving the folder with the saved images.
    std::remove(file.c_str());
    return 0;
}
