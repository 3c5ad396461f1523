// calendar_screenshot: opens the calendar of a date box, as a clerk does
// with the arrow at its right, and saves the window with its calendar open
// as a PNG file, printing its path.
//
// Usage: calendar_screenshot OUTPUT_FOLDER   (run by
// scripts/screenshot-calendar.sh under a virtual X display). Not a test: it
// checks nothing.
#include <cstdio>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QPainter>
#include <QPixmap>

#include "FormBase.h"
#include "Screenshot.h"
#include "TDatePicker.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: calendar_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    FormBase form(nullptr, QStringLiteral("預付金額"), 420, 330);
    form.label("transDateLabel", QStringLiteral("日期:"), {8, 12, 60, 26}, Qt::AlignRight | Qt::AlignVCenter);
    auto* box = form.control<TDatePicker>("transDate", {72, 12, 140, 26});
    box->setDate(QDate(2026, 2, 28));
    if (!saveScreenshot(form, out + QStringLiteral("/form.png")))
        return 1;
    box->showCalendar();
    QCalendarWidget* calendar = box->calendar();
    // The popup is a window of its own: the picture is the form with the
    // calendar drawn where it opened.
    QPixmap whole = form.grab();
    {
        QPainter p(&whole);
        p.drawPixmap(calendar->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0)), calendar->grab());
    }
    const QString path = out + QStringLiteral("/calendar.png");
    if (!whole.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
