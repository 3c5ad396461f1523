// The program's entry: the one database object, the main window and the
// message loop.
//
// Exit codes: 0 after a confirmed close; 1 when the database cannot be
// opened (or is a newer program's) or is already open in another copy of
// the program; 2 when there is no display to show the window on; 3 when the
// disk is full, a commit's outcome is not known, or an unexpected error ends
// the program (a Chinese message saying what to do has been shown, the
// technical text written to standard error); 4 when a screenshot (below)
// cannot be written.
//
// Test mode: with the environment variable BRAKMOOR_TEST_DIALOGS set, the
// common dialogs show no window (the dialog test seam is armed for the whole
// run) and every message, question and prompt is written to standard error
// as "message: ...", "question: ..." or "prompt: ...". The variable's value
// lists the answers, separated by ";": "yes" or "no" for questions,
// "text:..." for a text input; any other value (such as "1") answers every
// question no and cancels every input. When start-up has finished the
// program writes "brakmoor: started". Only the tests and
// scripts/screenshot-main.sh use it.
//
// Screenshot: with BRAKMOOR_SCREENSHOT set to a file path, the program saves
// the main window as a PNG there once start-up has finished, writes the path
// to standard output and ends with code 0 without the closing question.
// Used by scripts/screenshot-main.sh under a virtual display.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "BackupHooks.h"
#include "MainCommands.h"
#include "TMainForm.h"
#include "installedWindows.h"
#include "commonDialogs.h"
#include "fatalError.h"
#include "qtChinese.h"
#include "queltDatabase.h"

namespace {

// Full access, 1 MiB to start, growing by 4 MiB, 65,536 object-index
// entries, one thread; it lives as long as the program.
queltDatabase database(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);

// Qt's window-system plugins abort with an English message when they find
// no display; say it first, in the program's language and plainly.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;  // a platform that needs no display server (offscreen, vnc, ...)
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

void useChineseFont()
{
    const QString family = QStringLiteral("Noto Sans CJK TC");
    if (QFontDatabase::families().contains(family)) {
        QFont f = QApplication::font();
        f.setFamily(family);
        QApplication::setFont(f);
    }
}

// The test mode's seam and how much of it has been written out.
struct TestDialogs {
    DialogSeam seam;
    qsizetype messages = 0, questions = 0, prompts = 0, warnings = 0;

    explicit TestDialogs(const QString& answers)
    {
        for (const QString& a : answers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (a == QLatin1String("yes"))
                seam.answerYesNo(true);
            else if (a == QLatin1String("no"))
                seam.answerYesNo(false);
            else if (a.startsWith(QLatin1String("text:")))
                seam.answerInput(a.mid(5));
        }
    }
    static void write(const char* kind, const QStringList& shown, qsizetype& done)
    {
        for (; done < shown.size(); ++done)
            std::fprintf(stderr, "%s: %s\n", kind, shown[done].toUtf8().constData());
        std::fflush(stderr);
    }
    void flush()
    {
        write("message", seam.messages(), messages);
        write("question", seam.questions(), questions);
        write("prompt", seam.prompts(), prompts);
        write("warning", seam.warnings(), warnings);
    }
};

// The window as the display shows it (the screen's pixels where the window
// system can give them, the window's own rendering otherwise); ends the run.
void saveScreenshot(QWidget& window, const QString& path)
{
    QPixmap shot;
    if (QScreen* screen = window.screen())
        shot = screen->grabWindow(window.winId());
    if (shot.isNull() || shot.size() != window.size() * window.devicePixelRatio())
        shot = window.grab();
    if (!shot.save(path, "PNG")) {
        std::fprintf(stderr, "brakmoor: cannot write the screenshot to %s\n", path.toLocal8Bit().constData());
        QCoreApplication::exit(4);
        return;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "地盤出糧管理系統需要圖形顯示畫面才能執行, 但找不到顯示器 (DISPLAY 及 WAYLAND_DISPLAY 都沒有設定).\n"
                     "brakmoor: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "start it from a desktop session.\n");
        return 2;
    }
    QApplication app(argc, argv);
    useChineseFont();
    loadQtChinese(app);

    std::unique_ptr<TestDialogs> testDialogs;
    QTimer testFlush;
    if (qEnvironmentVariableIsSet("BRAKMOOR_TEST_DIALOGS")) {
        testDialogs = std::make_unique<TestDialogs>(qEnvironmentVariable("BRAKMOOR_TEST_DIALOGS"));
        QObject::connect(&testFlush, &QTimer::timeout, [&] { testDialogs->flush(); });
        testFlush.start(20);
    }

    installCommandWindows();
    if (testDialogs)
        writeNoticesToStandardError([&] { testDialogs->flush(); });
    std::unique_ptr<BackupHooks> backup = makeBackupHooks();
    TMainForm mainForm(database, *backup);
    // A full disk or a commit of unknown outcome ends the program wherever
    // it happens, even inside a window that would report a store error and
    // go on: the user is told what happened and what to do, and the next
    // start recovers the file.
    database.setStopHandler([&](const dbException& e) {
        std::fprintf(stderr, "brakmoor: stopped by an error: %s\n", e.what());
        try {
            showMessage(fatalErrorMessage(e), &mainForm);
            if (testDialogs)
                testDialogs->flush();
        } catch (...) {
            // Ending is what matters now.
        }
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(3);
    });
    int code = 0;
    try {
        mainForm.show();
        code = mainForm.FormShow();
        if (testDialogs) {
            testDialogs->flush();
            if (code == 0)
                std::fprintf(stderr, "brakmoor: started\n");
            std::fflush(stderr);
        }
        if (code == 0 && qEnvironmentVariableIsSet("BRAKMOOR_SCREENSHOT"))
            QTimer::singleShot(500, &mainForm, [&] { saveScreenshot(mainForm, qEnvironmentVariable("BRAKMOOR_SCREENSHOT")); });
        if (code == 0)
            code = app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brakmoor: stopped by an error: %s\n", e.what());
        showMessage(fatalErrorMessage(e), &mainForm);
        code = 3;
    } catch (...) {
        std::fprintf(stderr, "brakmoor: stopped by an unknown error\n");
        showMessage(fatalErrorMessage(), &mainForm);
        code = 3;
    }
    if (testDialogs)
        testDialogs->flush();
    return code;
}
