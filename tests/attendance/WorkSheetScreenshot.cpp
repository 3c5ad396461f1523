// work_sheet_screenshot: shows the work sheet over a month holding every
// day code (whole and half days, paid leave, injury and sick leave,
// overtime on worked days, two sites on one day) with open advances and a
// charge, and saves what the clerk sees as a PNG file, printing its path.
//
// Usage: work_sheet_screenshot OUTPUT_FOLDER   (run by
// scripts/screenshot-worksheet.sh under a virtual X display). Not a test:
// it checks nothing.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "SiteTestSupport.h"
#include "sheetStore.h"
#include "sheetTables.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>

#include "TStringGrid.h"
#include "TWorkForm.h"
#include "../ui/Screenshot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: work_sheet_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const std::string file = out.filePath(QStringLiteral("worksheet.mem")).toStdString();
    std::remove(file.c_str());
    payrollTables();
    registerFrameTestTables();
    queltDatabase db;
    if (!db.open("Brakmoor", file.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    SiteWriter sites(db);
    WorkerWriter workers(db);
    const auto company = sites.company("東方建築工程有限公司");
    const auto kaiTak = sites.place("啟德發展區1L號地盤", company, 1);
    const auto tko = sites.place("將軍澳日出康城第九期", company, 0);
    const auto worker = workers.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1});
    {
        queltCursor<Worker> c(&db, dbCursorForUpdate);
        c.find(worker);
        c->holiday = 5;
        c.update();
    }
    const int year = 2024, month = 3;
    auto day = [&](int d, float period, dbReference<Place> place) {
        Work w{dbDateTime(year, month, d), period, place, worker, 0};
        queltCursor<Work>(&db, dbCursorForUpdate).insert(w);
    };
    for (int d : {1, 2, 4, 5, 6, 7, 8, 11, 12, 13, 18, 19, 20, 21, 25, 26, 27})
        day(d, 1, d < 15 ? kaiTak : tko);
    day(9, 0.5f, kaiTak);
    day(14, -1, kaiTak);
    day(15, -0.5f, kaiTak);
    day(22, -0.8f, tko);
    day(28, 0, tko);
    day(12, 0.375f, kaiTak);  // overtime on a worked day
    day(29, 0.5f, kaiTak);    // two sites on one day
    day(29, 0.5f, tko);
    day(16, 0.5f, tko);
    // The marks of the sheet's own table: the day after Good Friday paid as
    // a holiday, a certificate on the sick day.
    for (auto [d, kind] : {std::pair{30, markHoliday}, std::pair{28, markCertificate}}) {
        SheetMark m;
        m.day = dbDateTime(year, month, d);
        m.worker = worker;
        m.place = kaiTak;
        m.kind = kind;
        queltCursor<SheetMark>(&db, dbCursorForUpdate).insert(m);
    }
    Punishment helmet{workers.big5("安全帽"), 45};
    const auto helmetRef = queltCursor<Punishment>(&db, dbCursorForUpdate).insert(helmet);
    addAdvance(db, worker, kaiTak, QDateTime(QDate(year, month, 10), QTime(9, 0)), QStringLiteral("借糧"), 1500);
    addCharge(db, worker, helmetRef, QDateTime(QDate(year, month, 4), QTime(9, 0)));
    db.commit();

    TWorkForm form(nullptr, db, QStringLiteral("東方建築工程有限公司"));
    std::vector<dbReference<Place>> refs;
    QStringList names;
    allPlaces(db, refs, names);
    form.setPlaces(refs, names);
    form.year->setText(QString::number(year));
    form.month->setCurrentIndex(month - 1);
    form.setWorker(worker);
    form.show();
    form.monthGrid->setFocus();
    // The keyboard on the 12th; its value shown as when the mouse is there.
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < 7; ++col)
            if (form.monthGrid->cell(col, row) == QStringLiteral("12")) {
                form.monthGrid->setCurrentIndex(form.monthGrid->model()->index(row - 1, col));
                form.monthGridMouseMove(col, row);
            }
    return saveScreenshot(form, out.filePath(QStringLiteral("worksheet.png"))) ? 0 : 1;
}
