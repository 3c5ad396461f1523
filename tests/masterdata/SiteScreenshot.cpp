// site_screenshot: shows the site list, the site window, the subcontract
// worker list and the subcontract worker window over a scratch database of
// real-looking records and saves what a user sees as PNG files, printing
// their paths.
//
// Usage: site_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-sites.sh
// under a virtual X display). Not a test: it checks nothing.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "SiteTestSupport.h"

#include "TPlaceForm.h"
#include "TPlaceSearchForm.h"
#include "TSourceWorkerForm.h"
#include "TSourceWorkerSearchForm.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScreen>

#include "TStringGrid.h"
#include "../ui/Screenshot.h"

// Builds a scratch database of companies, six sites, site income and four subcontract workers,
// then shows each of four windows in turn and hands it to saveScreenshot with a file in
// OUTPUT_FOLDER.
int main(int argc, char** argv)
{
    // QApplication is built before argc is checked because it takes its own Qt options out of argv
    // and lowers argc, so only the remaining arguments are counted.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: site_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the folder and any missing parents, and does nothing if the folder already
    // exists.
    QDir().mkpath(out.path());
    const std::string file = out.filePath(QStringLiteral("screenshot.mem")).toStdString();
    // Removing a database file left in the folder makes every run start from no records;
    // std::remove simply fails when there is no such file.
    std::remove(file.c_str());
    payrollTables();
    queltDatabase db;
    // A database that cannot be opened exits with 1, which keeps it apart from the usage error's
    // 2.
    if (!db.open("Brakmoor", file.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    SiteWriter w(db);
    const auto east = w.company("東方建築工程有限公司");
    const auto west = w.company("西環油漆工程有限公司");
    const struct {
        const char* name;
        dbReference<Company> company;
        int type;
        const char* builder;
    } sites[] = {
        {"將軍澳日出康城第九期", east, 0, "金門建築有限公司"}, {"啟德發展區1L號地盤", west, 1, "保華建築有限公司"},
        {"沙田石門安麗街商廈", east, 0, "新昌營造廠有限公司"}, {"青衣長安邨外牆翻新", west, 1, "金門建築有限公司"},
        {"屯門醫院新翼", east, 0, "有利建築有限公司"},       {"觀塘海濱道寫字樓", east, 1, "協興建築有限公司"},
    };
    // The first site written becomes the one given income and opened in the site window.
    dbReference<Place> first;
    for (const auto& s : sites) {
        const auto ref = w.place(s.name, s.company, s.type, s.builder);
        if (first.isNull())
            first = ref;
    }
    // The first site gets two Income1 records, 1,250,000 and 380,000, and one Income3 record of
    // 65,000.
    w.income<Income1>(first, 1250000);
    w.income<Income1>(first, 380000);
    w.income<Income3>(first, 65000);
    const char* const sourceWorkers[][2] = {{"A234567(8)", "何志明"}, {"B345678(9)", "梁錦榮"},
                                            {"C456789(0)", "周偉強"}, {"D567890(1)", "馮家豪"}};
    dbReference<SourceWorker> firstSource;
    for (const auto& s : sourceWorkers) {
        const auto ref = w.sourceWorker(s[0], s[1]);
        if (firstSource.isNull())
            firstSource = ref;
    }
    db.commit();

    // This is the same name as the east company, and both list windows take it as the owner.
    const QString owner = QStringLiteral("東方建築工程有限公司");
    {
        // Each window lives in its own block, so it is destroyed before the next one is built.
        TPlaceSearchForm list(nullptr, db, owner);
        // Row 0 is the grid's heading, so row 2 is the second site listed.
        list.grid->setCurrentRow(2);
        saveScreenshot(list, out.filePath(QStringLiteral("site-list.png")), true);
    }
    {
        TPlaceForm form(nullptr, db);
        queltCursor<Place> c(&db);
        // The reference is set on the form as well as loaded, and the find result is dereferenced
        // without a check because `first` was just written.
        form.place = first;
        form.loadPlace(*c.find(first));
        saveScreenshot(form, out.filePath(QStringLiteral("site-form.png")), false);
    }
    {
        TSourceWorkerSearchForm list(nullptr, db, owner);
        list.grid->setCurrentRow(1);
        saveScreenshot(list, out.filePath(QStringLiteral("source-worker-list.png")), true);
    }
    {
        TSourceWorkerForm form(nullptr, db, owner);
        queltCursor<SourceWorker> c(&db);
        form.loadSourceWorker(*c.find(firstSource));
        // The employee and remark boxes are filled by hand so that the picture shows them with
        // text.
        form.employee->setPlainText(QStringLiteral("陳小強 E111222(3)\n黃大明 F222333(4)"));
        form.remark->setPlainText(QStringLiteral("專做外牆噴漆"));
        saveScreenshot(form, out.filePath(QStringLiteral("source-worker-form.png")), false);
    }
    db.commit();
    db.close();
    // The scratch database file is deleted once it is closed, so no file is left in the output
    // folder.
    std::remove(file.c_str());
    return 0;
}
