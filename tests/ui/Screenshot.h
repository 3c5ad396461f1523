// What the screenshot programs share: a window shown, given a moment to lay
// itself out and paint, and saved as a picture whose path is printed for the
// script that runs the program. For looking at only; no test runs these.
#pragma once

#include <cstdio>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

// Shows `w` (over the whole screen when `wholeScreen`: no window manager
// maximises it here), waits a moment for fonts, layouts and deferred paints,
// and saves its picture at `path`, printing the path. False, printing
// nothing, when the picture could not be written.
inline bool saveScreenshot(QWidget& w, const QString& path, bool wholeScreen = false)
{
    if (wholeScreen)
        w.resize(QGuiApplication::primaryScreen()->availableGeometry().size());
    w.show();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
    return true;
}
