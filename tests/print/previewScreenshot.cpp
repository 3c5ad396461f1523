// preview-screenshot: renders sample print jobs to PNG files for a person to
// look at: the shown preview window as the user sees it, and each page at
// screen resolution, through the same rendering as the preview and printing.
//
// Usage: print_preview_screenshot OUTPUT_FOLDER [JOB...]   (run by
// scripts/screenshot-preview.sh and scripts/screenshot-preview-landscape.sh
// with the offscreen platform). JOB is list, form or landscape; without
// one, all three. Writes
//   list-window.png, list-page-N.png      a worker list (heading + grid)
//   form-window.png, form-page-N.png      a window printed with drawControls
//   landscape-window.png, landscape-page-N.png
//                                         the full worker list, too wide for
//                                         a portrait page: turned landscape
//                                         before it is laid out, as the
//                                         worker list's print does
// Not a test: it checks nothing and is not registered with CTest.
#include <cstdio>
#include <iterator>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "TPrintPreviewForm.h"
#include "TStringGrid.h"

namespace {

const QString company = QStringLiteral("東方建築工程有限公司");

// Prompts for a run with no user: messages go to stderr, every question gets no, and both file
// dialogs return an empty name. Nothing is therefore exported, printed to a file or opened.
PreviewPrompts silentPrompts()
{
    PreviewPrompts p;
    p.message = [](QWidget*, const QString& t) { std::fprintf(stderr, "message: %s\n", qPrintable(t)); };
    p.askYesNo = [](QWidget*, const QString&) { return false; };
    p.exportFileName = [](QWidget*) { return QString(); };
    p.pdfFileName = [](QWidget*) { return QString(); };
    p.openFile = [](const QString&) {};
    return p;
}

// Builds six columns with titles in row 0 and one row per worker, with column 0 one pixel wide.
// Values cycle with r, e.g. r = 1 gives 1.500 days and an amount of 1,275.00, which is 850 times
// 1.5 with English grouping.
void fillWorkers(TStringGrid& grid, int workers)
{
    grid.setColCount(6);
    grid.setRowCount(workers + 1);
    const int widths[] = {1, 110, 110, 150, 80, 110};
    const char* titles[] = {"編號", "姓名", "身份證號碼", "地盤", "日數", "金額"};
    for (int c = 0; c < 6; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setCell(c, 0, QString::fromUtf8(titles[c]));
    }
    const char* names[] = {"陳大文", "李小明", "黃志強", "張家輝", "劉德明", "歐陽鳳儀"};
    const char* places[] = {"九龍灣地盤", "將軍澳地盤", "屯門醫院外牆", "觀塘海濱道室內油漆"};
    const QLocale english(QLocale::English);
    for (int r = 1; r <= workers; ++r) {
        grid.setCell(0, r, QString::number(9000 + r));
        grid.setCell(1, r, QString::fromUtf8(names[r % 6]));
        grid.setCell(2, r, QStringLiteral("A%1(%2)").arg(100000 + r * 37).arg(r % 10));
        grid.setCell(3, r, QString::fromUtf8(places[r % 4]));
        grid.setCell(4, r, english.toString((r % 26) + 0.5, 'f', 3));
        grid.setCell(5, r, english.toString(850.0 * ((r % 26) + 0.5), 'f', 2));
    }
    grid.setFixedRows(1);
}

// The worker list's thirteen columns at their standard widths (1021 pixels,
// wider than a portrait page), a hidden id column first.
void fillFullWorkerList(TStringGrid& grid, int workers)
{
    // The widths sum to 1021: 1 + 100 + 80 + 70 + 90 + 90 + 200 + 60 + 70 + 70 + 80 + 80 + 30.
    const int widths[] = {1, 100, 80, 70, 90, 90, 200, 60, 70, 70, 80, 80, 30};
    const char* titles[] = {"編號", "身份證號碼", "名稱", "學徒編號", "工人類別", "電話", "地址",
                            "黑名單", "己婚", "日薪", "入職年份", "出生年份", "年齡"};
    const int columns = int(std::size(widths));
    grid.setColCount(columns);
    grid.setRowCount(workers + 1);
    for (int c = 0; c < columns; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setCell(c, 0, QString::fromUtf8(titles[c]));
    }
    const char* names[] = {"陳大文", "李小明", "黃志強", "張家輝", "劉德明", "歐陽鳳儀"};
    const char* kinds[] = {"日薪", "學徒1A類", "學徒2類"};
    for (int r = 1; r <= workers; ++r) {
        grid.setCell(0, r, QString::number(9000 + r));
        grid.setCell(1, r, QStringLiteral("A%1(%2)").arg(100000 + r * 37).arg(r % 10));
        grid.setCell(2, r, QString::fromUtf8(names[r % 6]));
        // Only every third worker has an apprentice number, padded to four digits, e.g. r = 3
        // gives S0003.
        grid.setCell(3, r, r % 3 ? QString() : QStringLiteral("S%1").arg(r, 4, 10, QLatin1Char('0')));
        grid.setCell(4, r, QString::fromUtf8(kinds[r % 3]));
        grid.setCell(5, r, QStringLiteral("9%1").arg(1234567 + r * 11));
        grid.setCell(6, r, QStringLiteral("九龍觀塘道%1號%2樓").arg(r * 3).arg(r % 20 + 1));
        grid.setCell(7, r, r % 7 ? QStringLiteral("否") : QStringLiteral("是"));
        grid.setCell(8, r, r % 2 ? QStringLiteral("是") : QStringLiteral("否"));
        grid.setCell(9, r, QStringLiteral("%1.00").arg(700 + (r % 9) * 50));
        grid.setCell(10, r, QString::number(2005 + r % 19));
        grid.setCell(11, r, QString::number(1960 + r % 40));
        // Age is 2024 minus the birth year written to column 11, so the two columns always agree.
        grid.setCell(12, r, QString::number(2024 - (1960 + r % 40)));
    }
    grid.setFixedRows(1);
}

// A worker form laid out as a designed window: fixed positions.
QWidget* workerForm()
{
    // The widget has no parent and the caller must delete it. Every child is placed with
    // setGeometry and no layout, so the printed positions follow these coordinates.
    auto* w = new QWidget;
    w->resize(700, 700);
    auto at = [&](QWidget* c, int x, int y, int width, int height) { c->setGeometry(x, y, width, height); };
    auto label = [&](const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), w);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        at(l, x, y, 110, 24);
    };
    // parent lets a field sit inside the group box, where its coordinates are relative to the box;
    // right aligns amounts to the right.
    auto edit = [&](const char* text, int x, int y, int width, QWidget* parent, bool right = false) {
        auto* e = new QLineEdit(QString::fromUtf8(text), parent);
        if (right)
            e->setAlignment(Qt::AlignRight);
        at(e, x, y, width, 24);
    };
    label("身份證號碼:", 10, 10);
    edit("A123456(7)", 125, 10, 150, w);
    label("姓名:", 300, 10);
    edit("陳大文", 415, 10, 150, w);
    label("日薪:", 10, 40);
    edit("850.00", 125, 40, 150, w, true);
    label("入職日期:", 300, 40);
    at(new QDateEdit(QDate(2023, 4, 3), w), 415, 40, 150, 24);
    label("工種:", 10, 70);
    auto* kind = new QComboBox(w);
    kind->addItems({QStringLiteral("室內油漆"), QStringLiteral("室外噴漆")});
    at(kind, 125, 70, 150, 24);
    auto* ship = new QCheckBox(QStringLiteral("有吊船操作牌"), w);
    ship->setChecked(true);
    at(ship, 320, 70, 150, 24);
    auto* green = new QCheckBox(QStringLiteral("安全綠咭"), w);
    at(green, 480, 70, 120, 24);
    auto* daily = new QRadioButton(QStringLiteral("日薪制"), w);
    daily->setChecked(true);
    at(daily, 125, 100, 100, 24);
    at(new QRadioButton(QStringLiteral("學徒月薪"), w), 240, 100, 120, 24);
    auto* group = new QGroupBox(QStringLiteral("外判工作"), w);
    at(group, 10, 140, 600, 70);
    auto* gl = new QLabel(QStringLiteral("工作:"), group);
    at(gl, 10, 30, 60, 24);
    edit("外牆噴漆 (第三期)", 80, 30, 300, group);
    // A hidden field on the form, so the page image shows whether hidden controls are left out of
    // the print.
    auto* hidden = new QLineEdit(QStringLiteral("不應列印"), w);
    at(hidden, 10, 220, 100, 24);
    hidden->hide();
    at(new QPushButton(QStringLiteral("儲存 F4"), w), 500, 220, 100, 28);
    auto* memo = new QPlainTextEdit(w);
    QStringList lines;
    // Forty-five lines are more than the 200-pixel memo box shows, so the page shows how text
    // beyond the visible area is printed.
    for (int i = 1; i <= 45; ++i)
        lines << QStringLiteral("備註第%1行: 工人於九龍灣地盤完成室內油漆工程, 需要覆檢.").arg(i);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    at(memo, 10, 260, 600, 200);
    return w;
}

// Writes a PNG and returns whether it worked, printing the path on stdout on success or the
// failure on stderr.
bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool shoot(TPrintPreviewForm& form, const QString& dir, const QString& stem)
{
    // A fixed 1100 by 900 size keeps window shots comparable between runs. processEvents lets the
    // shown window lay out and paint before grab.
    form.resize(1100, 900);
    form.show();
    QApplication::processEvents();
    bool ok = save(form.grab().toImage(), QDir(dir).filePath(stem + QStringLiteral("-window.png")));
    // save is evaluated before && ok, so one failed file does not stop the remaining pages being
    // written; page files are numbered from 1.
    for (int p = 0; p < form.document().pageCount(); ++p)
        ok = save(form.document().pageImage(p), QDir(dir).filePath(QStringLiteral("%1-page-%2.png").arg(stem).arg(p + 1)))
            && ok;
    form.hide();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Argument 1 is the output folder. Jobs are taken from argument 2 on, and all three run when
    // none is given.
    QApplication app(argc, argv);
    const QStringList allJobs{QStringLiteral("list"), QStringLiteral("form"), QStringLiteral("landscape")};
    QStringList jobs;
    for (int i = 2; i < argc; ++i)
        jobs << QString::fromLocal8Bit(argv[i]);
    if (jobs.isEmpty())
        jobs = allJobs;
    // An unknown job sets argc to 0 so that the usage check below fires, exactly as for a missing
    // folder. Usage errors exit with 2, and a folder that cannot be made exits with 1.
    for (const QString& job : jobs)
        if (!allJobs.contains(job))
            argc = 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [list|form|landscape]...\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // ok gathers failures across jobs, so every job still runs; the exit status is 1 if any image
    // failed to save.
    bool ok = true;
    TStringGrid grid;
    // The list grid is filled once with 80 workers, and only the list job uses it.
    fillWorkers(grid, 80);
    if (jobs.contains(QStringLiteral("list"))) {
        TPrintPreviewForm form(nullptr, nullptr, silentPrompts());
        form.drawHeading(company, QStringLiteral("工人列表"), QStringLiteral("二零二四年三月"));
        form.drawGrid(50, 130, grid, 3);
        // Clearing the window state stops a maximized or full-screen state from overriding the
        // size shoot sets.
        form.setWindowState(Qt::WindowNoState);
        ok = shoot(form, dir, QStringLiteral("list")) && ok;
    }
    if (jobs.contains(QStringLiteral("form"))) {
        // The designed form is laid out for printing without ever being shown; this job owns it
        // and deletes it after shoot.
        QWidget* window = workerForm();
        TPrintPreviewForm form(nullptr, nullptr, silentPrompts());
        form.drawHeading(company, QStringLiteral("工人資料"), QStringLiteral("陳大文"));
        form.drawControls(*window, 50, 130);
        form.setWindowState(Qt::WindowNoState);
        ok = shoot(form, dir, QStringLiteral("form")) && ok;
        delete window;
    }
    if (jobs.contains(QStringLiteral("landscape"))) {
        TStringGrid wide;
        fillFullWorkerList(wide, 60);
        TPrintPreviewForm form(nullptr, nullptr, silentPrompts());
        // Landscape and cell borders are set before drawHeading and drawGrid, so the heading and
        // the 1021-pixel grid are laid out on the wide page.
        form.document().setOrientation(QPageLayout::Landscape);
        form.document().setCellBorders(true);
        form.drawHeading(company, QStringLiteral("工人列表"), QString());
        form.drawGrid(50, 150, wide, 7);
        form.setWindowState(Qt::WindowNoState);
        ok = shoot(form, dir, QStringLiteral("landscape")) && ok;
    }
    return ok ? 0 : 1;
}
