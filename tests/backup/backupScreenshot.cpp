// backup-screenshot: renders the backup window, its progress bar and its
// automatic-backup panel, and the folder chooser to PNG files for a person
// to look at:
//   backup-window.png, backup-progress.png, backup-auto.png, backup-folder.png
// Usage: backup_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-backup.sh).
// Not a test: it checks nothing and is not registered with CTest.
#include "OwnerCompany.h"
#include "queltDatabase.h"

#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include "TBackupForm.h"
#include "TFolderSelectForm.h"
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
    return ok ? 0 : 1;
}
