// tour_screenshot: the pictures of the README's guided tour, on the demo
// contractor (brakmoor-db demo): the main window, the work sheet of a
// worker's last demo month, the salary window with that month's second half
// worked out, the print preview of the salary list, the report centre with
// the site report, and the pay per person behind a site's figure. Each is
// saved as a PNG file in OUTPUT_FOLDER and its path printed.
//
// Usage: tour_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-tour.sh).
// Not a test: it checks nothing. The demo database is made afresh in
// OUTPUT_FOLDER/data.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

// The store's headers before Qt's (their METHOD macro).
#include "BackupHooks.h"
#include "MainCommands.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "demoData.h"
#include "detailLists.h"
#include "queltCursor.h"
#include "queltDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "TMainForm.h"
#include "TPrintPreviewForm.h"
#include "TReportDetailForm.h"
#include "TReportForm.h"
#include "TDatePicker.h"
#include "TStringGrid.h"
#include "TWorkForm.h"
#include "TWorkerSalaryForm.h"
#include "commonDialogs.h"
#include "installedWindows.h"
#include "../ui/Screenshot.h"

namespace {

QDir out;

// A picture the tour cannot write ends the program: the script would
// otherwise list a tour with a picture missing.
void save(QWidget& w, const char* name)
{
    if (!saveScreenshot(w, out.filePath(QString::fromLatin1(name))))
        std::exit(1);
}

// The worker whose last demo month shows the most kinds of day, and the
// site he worked at first that month.
struct SheetChoice {
    dbReference<Worker> worker;
    dbReference<Place> place;
};
SheetChoice mostVariedWorker(queltDatabase& db, int year, int month)
{
    std::map<oid_t, std::set<float>> kinds;
    std::map<oid_t, oid_t> firstPlace;
    queltCursor<Work> work(&db);
    if (work.select() > 0) {
        do
            if (work->transDate.year() == year && work->transDate.month() == month) {
                kinds[work->worker.getOid()].insert(work->period);
                firstPlace.emplace(work->worker.getOid(), work->place.getOid());
            }
        while (work.next());
    }
    oid_t best = 0;
    size_t most = 0;
    for (const auto& [id, set] : kinds)
        if (set.size() > most) {
            most = set.size();
            best = id;
        }
    return {dbReference<Worker>(best), dbReference<Place>(firstPlace[best])};
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tour_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QString family = QStringLiteral("Noto Sans CJK TC");
    if (QFontDatabase::families().contains(family)) {
        QFont f = QApplication::font();
        f.setFamily(family);
        QApplication::setFont(f);
    }
    out = QDir(QString::fromLocal8Bit(argv[1]));
    const std::filesystem::path data = std::filesystem::path(out.absolutePath().toStdString()) / "data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::filesystem::current_path(data);

    frameTables();
    {
        queltDatabase maker;
        if (!maker.open("Brakmoor")) {
            std::fprintf(stderr, "tour_screenshot: cannot create the demo database in %s\n", data.c_str());
            return 1;
        }
        fillDemoData(maker);
        maker.close();
    }

    // Questions the start-up might ask (none on the demo) are answered no.
    DialogSeam seam;
    installCommandWindows();
    // The demo's cards have expired by now: the start-up's warning window
    // would wait for a user. The tour pictures the windows after it.
    startupNotice() = nullptr;
    queltDatabase db(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
    std::unique_ptr<BackupHooks> backup = makeBackupHooks();
    TMainForm mainForm(db, *backup);
    mainForm.show();
    if (mainForm.FormShow() != 0)
        return 1;
    save(mainForm, "tour-1-main.png");
    const QString owner = ownerCompanyName(db);

    const int year = demoYear, month = demoFirstMonth + demoMonths - 1;
    {
        TWorkForm sheet(nullptr, db, owner);
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        sheet.setPlaces(refs, names);
        const SheetChoice choice = mostVariedWorker(db, year, month);
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i] == choice.place)
                sheet.placeList->setCurrentIndex(int(i));
        sheet.year->setText(QString::number(year));
        sheet.month->setCurrentIndex(month - 1);
        sheet.setWorker(choice.worker);
        sheet.show();
        save(sheet, "tour-2-worksheet.png");
        db.rollback();
    }

    TWorkerSalaryForm salary(nullptr, db, owner);
    salary.year->setText(QString::number(year));
    salary.month->setCurrentIndex(month - 1);
    salary.secondPart->setChecked(true);
    salary.show();
    salary.calculateButton->click();
    salary.grid->setCurrentRow(1);
    save(salary, "tour-3-salary.png");

    TWorkerSalaryForm::printJob = [](TPrintPreviewForm& preview) {
        preview.show();
        save(preview, "tour-4-preview.png");
        preview.hide();
    };
    salary.printButton->click();
    db.rollback();

    // No window manager maximises the report windows here: they take the
    // screen as one would.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    TReportForm reports(nullptr, db);
    reports.setWindowState(Qt::WindowNoState);
    reports.resize(screen);
    // The period of the last demo month, whatever today is.
    reports.fromDate->setValue(QDateTime(QDate(year, month, 1), QTime(0, 0)));
    reports.transDate->setValue(QDateTime(QDate(year, month, 1).addMonths(1).addDays(-1), QTime(23, 59, 59)));
    reports.show();
    reports.runReport(siteKind);
    reports.grid->setCurrentRow(1);
    save(reports, "tour-5-reports.png");

    // A double click on the first site's 出糧 opens this list.
    DetailRequest request;
    request.reportKind = siteKind;
    request.column = 8;
    request.recordId = reports.grid->cell(9, 1).toUInt();
    request.identity = reports.grid->cell(0, 1);
    request.columnTitle = reports.grid->cell(8, 0);
    request.from = reports.period().from;
    request.to = reports.period().to;
    if (const std::optional<DetailList> list = buildDetailList(db, request)) {
        TReportDetailForm detail(nullptr, db);
        detail.fill(*list);
        detail.setWindowState(Qt::WindowNoState);
        detail.resize(screen);
        detail.show();
        detail.grid->setCurrentRow(1);
        save(detail, "tour-6-report-detail.png");
    }
    db.rollback();
    db.close();
    return 0;
}
