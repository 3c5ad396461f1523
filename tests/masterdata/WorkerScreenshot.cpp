// worker_screenshot: shows the worker list and the worker window over a
// scratch database of real-looking workers and saves what a user sees as
// PNG files, printing their paths.
//
// Usage: worker_screenshot OUTPUT_FOLDER [date]   (run by
// scripts/screenshot-workers.sh and, with "date", by
// scripts/screenshot-worker-date.sh, under a virtual X display). With "date"
// it saves only the worker window after a date was typed in one go and
// taken with Enter. Not a test: it checks nothing.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "WorkerTestSupport.h"

#include "TWorkerForm.h"
#include "TWorkerSearchForm.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QPlainTextEdit>

#include "TDatePicker.h"
#include "TStringGrid.h"
#include "../ui/Screenshot.h"

namespace {

// Rows are written in this order, so 陳大文 becomes `first` and is the worker shown in the worker
// window. Fields a row leaves out take the row type's defaults, which gives the list a spread of
// categories, certificates and empty cells.
const WorkerRow workers[] = {
    {.hkid = "A123456(7)", .name = "陳大文", .married = true, .address = "九龍灣宏照道38號企業廣場5期", .green = "G2024-118",
     .artCert = true, .salary = 850, .enterYear = 2012, .birthYear = 1975, .empNo = "E0451"},
    {.hkid = "B765432(1)", .name = "李小明", .category = 1, .address = "將軍澳唐德街9號", .green = "G2023-007",
     .silver = "S-3381", .safeCert = true, .salary = 780, .enterYear = 2018, .birthYear = 1982},
    {.hkid = "C234567(8)", .name = "黃志強", .studentNo = "AP2021-03", .category = 2, .address = "屯門屯興路2號",
     .art2Cert = true, .salary = 9000, .enterYear = 2021, .birthYear = 2003},
    {.hkid = "D345678(9)", .name = "張家輝", .married = true, .address = "觀塘開源道71號", .green = "G2019-552",
     .silver = "S-1207", .artCert = true, .safeCert = true, .shipCert = true, .salary = 920, .enterYear = 2009,
     .birthYear = 1968},
    {.hkid = "E456789(0)", .name = "劉德明", .category = 1, .address = "荃灣沙咀道26號", .green = "G2022-310",
     .salary = 820, .enterYear = 2016, .birthYear = 1979},
    {.hkid = "F567890(1)", .name = "歐陽鳳儀", .studentNo = "AP2022-11", .category = 3, .address = "沙田正街18號",
     .salary = 9200, .enterYear = 2022, .birthYear = 2004},
    {.hkid = "G678901(2)", .name = "許冠文", .address = "深水埗北河街110號", .green = "G2020-091", .salary = 880,
     .enterYear = 2014, .birthYear = 1972},
    {.hkid = "H789012(3)", .name = "鍾中華", .married = true, .address = "元朗青山公路49號", .shipCert = true,
     .salary = 900, .enterYear = 2011, .birthYear = 1970},
    {.hkid = "K890123(4)", .name = "林志偉", .studentNo = "AP2023-02", .category = 4, .address = "大埔廣福道8號",
     .salary = 9400, .enterYear = 2023, .birthYear = 2005},
    {.hkid = "M901234(5)", .name = "吳嘉欣", .studentNo = "AP2023-05", .category = 5, .address = "",
     .salary = 9100, .enterYear = 2023, .birthYear = 2005},
    {.hkid = "P012345(6)", .name = "鄭秀文", .bad = true, .address = "柴灣道333號", .green = "G2018-440",
     .salary = 760, .enterYear = 2015, .birthYear = 1985},
    {.hkid = "R123450(7)", .name = "謝霆鋒", .married = true, .address = "紅磡蕪湖街12號", .green = "G2024-015",
     .silver = "S-0420", .salary = 950, .enterYear = 2010, .birthYear = 1977},
};

}  // namespace

int main(int argc, char** argv)
{
    // QApplication is built before argv is read, so Qt's own options are already taken out and
    // argv[1] is the folder.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: worker_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The scratch database sits in the output folder and is removed before opening, so each run
    // starts from an empty store; it is removed again after close on both successful exits.
    const std::string file = QDir(out).filePath(QStringLiteral("screenshot.mem")).toStdString();
    std::remove(file.c_str());
    // The schema is registered before open, in the same order the test fixture uses.
    payrollTables();
    queltDatabase db;
    if (!db.open("Brakmoor", file.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    WorkerWriter writer(db);
    // `first` stays null until the first add, then keeps that reference. The later windows load
    // that worker by it.
    dbReference<Worker> first;
    for (const WorkerRow& r : workers) {
        const dbReference<Worker> ref = writer.add(r);
        if (first.isNull())
            first = ref;
    }
    db.commit();

    // Only an exact second argument of "date" picks this mode; anything else after the folder
    // falls through to the two ordinary screenshots.
    const QString company = QStringLiteral("東方建築工程有限公司");
    if (argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("date")) {
        TWorkerForm form(nullptr, db, company);
        queltCursor<Worker> c(&db);
        // The cursor is put on the worker so `get()` returns his record. `form.worker` is set as
        // well, so the window edits a stored worker rather than adding a new one.
        c.find(first);
        form.worker = first;
        form.loadWorker(*c.get());
        form.show();
        form.activateWindow();
        // Events are processed so the shown window is laid out and active before focus and keys
        // reach the date field.
        QApplication::processEvents();
        // The clerk types the date of joining in one go and presses Enter.
        form.enterDate->setFocus();
        // The whole shown date is selected first, so the typed characters start over it instead of
        // adding to it.
        form.enterDate->selectAll();
        for (const QChar ch : QStringLiteral("1/3/2020")) {
            // Each character goes as a press with key code 0 and only its text, which is how typed
            // characters arrive. No releases are sent.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(form.enterDate, &press);
        }
        // Return carries a key code and no text, so it ends the entry instead of adding a
        // character.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.enterDate, &enter);
        saveScreenshot(form, QDir(out).filePath(QStringLiteral("worker-form-date.png")));
        // The commit keeps whatever the window stored on Enter before the store is closed and its
        // file removed.
        db.commit();
        db.close();
        std::remove(file.c_str());
        return 0;
    }
    {
        TWorkerSearchForm list(nullptr, db, company);
        list.grid->setCurrentRow(4);
        saveScreenshot(list, QDir(out).filePath(QStringLiteral("worker-list.png")), true);
    }
    {
        TWorkerForm form(nullptr, db, company);
        queltCursor<Worker> c(&db);
        c.find(first);
        form.worker = first;
        form.loadWorker(*c.get());
        // The remark is set after `loadWorker`, since loading fills this box from the record and
        // would replace it.
        form.remark->setPlainText(QStringLiteral("2023年升職為管工\n熟悉外牆噴漆及吊船操作"));
        saveScreenshot(form, QDir(out).filePath(QStringLiteral("worker-form.png")));
    }
    db.commit();
    db.close();
    std::remove(file.c_str());
    return 0;
}
