// TBackupForm ("備份"): the backup settings, the manual backup and the
// restore, and the closing backup run unseen.
//
// Creating the window takes the store's exclusive lock and reads the one
// BackupRecord record (inserting its first settings when there is none);
// the lock is held while the window exists and freeing it commits. Closing
// the window while it is shown runs the checks of backupRules.h and keeps
// it open with the first refusal; otherwise the settings are stored.
//
// A restore closes the database, writes the archive's database over the
// file (safely: BackupArchive.h, keeping the replaced one beside it) and
// ends the process with exit code 0 through endProcess, which tests
// replace. A refused restore leaves the file as it was: the database is
// opened again and the program goes on, the reason shown.
//
// Long work shows ProgressBar1 and keeps the window painted; the user's
// input is held back until it ends. GUI thread only.
#pragma once

#include <functional>

#include "BackupSchedule.h"
#include "FormBase.h"
#include "backupRules.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class queltDatabase;

class TBackupForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TBackupForm)

public:
    TBackupForm(QWidget* owner, queltDatabase& db);
    ~TBackupForm() override;

    // The closing backup (the main window's hook calls this on an unseen
    // window): what was written and what failed. The daily backup runs on
    // a worker thread instead (AutoBackup.h).
    AutoBackupOutcome autoBackupOnExit();

    // How the process ends after a restore; tests put their own in.
    static std::function<void(int code)> endProcess;
    // The largest volume a manual backup may write into a folder (its free
    // space, volumeLimitFor); tests put in a small one to see volumes.
    static std::function<uint64_t(const QString& folder)> volumeLimit;

    QGroupBox* GroupBox1;  // "自動備份"
    QCheckBox* everyday;
    QCheckBox* everytime;
    QLineEdit* remainEdit;
    QSpinBox* totalBackup;
    QCheckBox* backupPath;
    QLineEdit* path;
    QPushButton* pathButton;
    QCheckBox* backupPath2;
    QLineEdit* path2;
    QPushButton* path2Button;
    QWidget* hourPanel;
    QCheckBox* everyhour;
    QLineEdit* hour;
    QWidget* timePanel;
    QLineEdit* backupTime;
    QLabel* Label1;

    QPushButton* backup;
    QPushButton* restore;
    QPushButton* helpButton;
    QPushButton* NoButton;
    QAction* helpAction;
    QAction* NoAction;
    QProgressBar* ProgressBar1;
    QLabel* autoBackupPanel;

    void backupClick();
    void restoreClick();
    void pathButtonClick();
    void path2ButtonClick();
    void helpActionExecute();

    // The settings as the window shows them.
    BackupFormValues values() const;

    // Closing while shown: the checks, then the settings are stored.
    void done(int result) override;

private:
    void FormCreate();
    bool saveSettings();
    ArchiveEvents events();
    void setBusy(bool busy);
    void showAutoPanel();
    QString chooseArchive(bool save, const QString& folder);

    queltDatabase& db;
    QString databaseDirectory;
};

// Opens the window modally over `owner` for the main window's F11.
int openBackupWindow(QWidget* owner, queltDatabase& db);
