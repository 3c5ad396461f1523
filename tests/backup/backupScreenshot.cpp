// backup-screenshot: renders the backup window, its progress bar and its
// automatic-backup panel, the folder chooser, and the main window while its
// daily backup runs and while closing waits for it, to PNG files for a
// person to look at:
//   backup-window.png, backup-progress.png, backup-auto.png, backup-folder.png,
//   backup-daily.png, backup-wait.png
// Usage: backup_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-backup.sh).
// Not a test: it checks nothing and is not registered with CTest.
#include "OwnerCompany.h"
#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

#include <cstdio>
#include <cstring>
#include <future>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include "AutoBackup.h"
#include "TBackupForm.h"
#include "TFolderSelectForm.h"
#include "TMainForm.h"
#include "commonDialogs.h"
#include "../ui/Screenshot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/brakmoor-backup");
    QDir().mkpath(out);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    frameTables();
    QDir::setCurrent(scratch.path());
    queltDatabase db;
    if (!db.open("Brakmoor"))
        return 1;

    bool ok = true;
    {
        TBackupForm form(nullptr, db);
        form.everytime->setChecked(true);
        form.backupPath->setChecked(true);
        form.path->setText(QStringLiteral("/media/usb/備份"));
        ok = saveScreenshot(form, out + QStringLiteral("/backup-window.png")) && ok;
        form.ProgressBar1->setValue(40);
        form.ProgressBar1->show();
        ok = saveScreenshot(form, out + QStringLiteral("/backup-progress.png")) && ok;
        form.autoBackupPanel->show();
        form.autoBackupPanel->raise();
        ok = saveScreenshot(form, out + QStringLiteral("/backup-auto.png")) && ok;
        form.hide();
    }
    {
        TFolderSelectForm chooser(nullptr);
        chooser.chooseFolder(QDir::homePath());
        ok = saveScreenshot(chooser, out + QStringLiteral("/backup-folder.png")) && ok;
    }
    db.commit();
    db.close();

    // The main window with its daily backup under way: the backup is held
    // when its archive is written until the pictures are taken.
    {
        QTemporaryDir second;
        QDir::setCurrent(second.path());
        queltDatabase mainDb;
        DialogSeam seam;
        seam.answerInput(QStringLiteral("新輝工程"));
        AutoBackupHooks hooks;
        TMainForm form(mainDb, hooks);
        form.show();
        if (form.FormShow() != 0)
            return 1;
        {
            queltCursor<BackupRecord> r(&mainDb, dbCursorForUpdate);
            if (r.select() > 0) {
                r->lastBackupDate = dbDateTime(dbDateTime::today().stamp - 86400);
                r.update();
            }
        }
        mainDb.commit();
        static std::promise<void> release;
        static std::shared_future<void> released = release.get_future().share();
        archiveFaultHook = [](const char* point) {
            if (std::strcmp(point, "volumes.written") == 0)
                released.wait();
        };
        hooks.autoBackupOnStart(&form, mainDb);
        ok = saveScreenshot(form, out + QStringLiteral("/backup-daily.png")) && ok;
        QTimer::singleShot(300, [&] {
            if (QWidget* wait = QApplication::activeModalWidget())
                ok = saveScreenshot(*wait, out + QStringLiteral("/backup-wait.png")) && ok;
            release.set_value();
        });
        hooks.waitForBackup(&form);
        archiveFaultHook = nullptr;
        form.hide();
    }
    return ok ? 0 : 1;
}
