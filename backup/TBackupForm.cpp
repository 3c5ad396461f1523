// Store headers first (through BackupSchedule.h and the record types):
// their METHOD macro must be defined before Qt's.
#include "BackupSchedule.h"
#include "Big5Text.h"
#include "DateTime.h"
#include "Schema.h"
#include "queltBuffer.h"
#include "queltCursor.h"
#include "queltDatabase.h"

#include "TBackupForm.h"

#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "AutoBackup.h"
#include "TFolderSelectForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"

namespace {

// The progress bar takes the bottom 24 pixels of this size, and the wait panel takes the rest.
constexpr int formWidth = 807;
constexpr int formHeight = 452;
// A volume needs room for more than its headers.
constexpr uint64_t smallestVolume = 4096;

// The widget gets a parent, so Qt deletes it with that parent; its name and geometry are set
// before it is returned.
template <class W>
W* childOf(QWidget* parent, const char* name, const QRect& at)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    return w;
}

QCheckBox* checkIn(QWidget* parent, const char* name, const QString& text, const QRect& at)
{
    auto* c = childOf<QCheckBox>(parent, name, at);
    c->setText(text);
    return c;
}

QLabel* captionIn(QWidget* parent, const QString& text, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QString fromRecord(const char* big5) { return QString::fromStdString(folderFromRecord(big5)); }

// Keeps the window painted and its progress bar moving while the work runs
// on this thread; what the user types or clicks waits until it is done.
void keepPainted() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

// Flushes every C stdio stream, then calls _exit, which skips destructors and atexit handlers, so
// the window's destructor does not commit. It is a static std::function and can be reassigned.
std::function<void(int)> TBackupForm::endProcess = [](int code) {
    std::fflush(nullptr);
    ::_exit(code);
};

// Given a folder, returns a volume size in bytes. backupClick uses it for the first volume and for
// each disk it asks for.
std::function<uint64_t(const QString&)> TBackupForm::volumeLimit = &volumeLimitFor;

// Builds every control with its default, then FormCreate takes the store's lock and loads the
// record over those defaults. The lock lasts until the destructor commits.
TBackupForm::TBackupForm(QWidget* owner, queltDatabase& database)
    : FormBase(owner, QStringLiteral("備份"), formWidth, formHeight), db(database)
{
    GroupBox1 = control<QGroupBox>("GroupBox1", {16, 10, 775, 160});
    GroupBox1->setTitle(QStringLiteral("自動備份"));
    everyday = checkIn(GroupBox1, "everyday", QStringLiteral("每日"), {20, 30, 100, 26});
    everyday->setChecked(true);
    everytime = checkIn(GroupBox1, "everytime", QStringLiteral("每次離開"), {130, 30, 120, 26});
    captionIn(GroupBox1, QStringLiteral("保留數目:"), {290, 30, 80, 26});
    remainEdit = childOf<QLineEdit>(GroupBox1, "remainEdit", {370, 30, 50, 26});
    remainEdit->setReadOnly(true);
    remainEdit->setFocusPolicy(Qt::NoFocus);
    // The count is typed or stepped in the spin box itself: a 22-pixel
    // up-down control beside the edit showed a clipped sliver of its own
    // text. remainEdit stays, hidden, as the count's text for callers.
    remainEdit->hide();
    // 127 is the largest int8_t, the type the schedule code casts slot counts to, and the minimum
    // of 1 keeps the count from being zero.
    totalBackup = childOf<QSpinBox>(GroupBox1, "totalBackup", {370, 30, 72, 26});
    totalBackup->setRange(1, 127);
    totalBackup->setValue(7);
    // Keeps the hidden remainEdit text equal to the spin box, including when FormCreate sets the
    // stored count.
    connect(totalBackup, &QSpinBox::valueChanged, this, [this](int v) { remainEdit->setText(QString::number(v)); });
    remainEdit->setText(QStringLiteral("7"));

    backupPath = checkIn(GroupBox1, "backupPath", QStringLiteral("備份位置一:"), {20, 74, 120, 26});
    path = childOf<QLineEdit>(GroupBox1, "path", {140, 74, 560, 26});
    pathButton = childOf<QPushButton>(GroupBox1, "pathButton", {706, 74, 50, 26});
    pathButton->setText(QStringLiteral("..."));
    backupPath2 = checkIn(GroupBox1, "backupPath2", QStringLiteral("備份位置二:"), {20, 114, 120, 26});
    path2 = childOf<QLineEdit>(GroupBox1, "path2", {140, 114, 560, 26});
    path2Button = childOf<QPushButton>(GroupBox1, "path2Button", {706, 114, 50, 26});
    path2Button->setText(QStringLiteral("..."));
    connect(pathButton, &QPushButton::clicked, this, &TBackupForm::pathButtonClick);
    connect(path2Button, &QPushButton::clicked, this, &TBackupForm::path2ButtonClick);

    // The hourly setting and the backup time are kept but never shown.
    hourPanel = childOf<QWidget>(GroupBox1, "hourPanel", {20, 120, 300, 40});
    everyhour = checkIn(hourPanel, "everyhour", QStringLiteral("定時"), {0, 6, 80, 26});
    captionIn(hourPanel, QStringLiteral("每小時:"), {90, 6, 70, 26});
    hour = childOf<QLineEdit>(hourPanel, "hour", {160, 6, 60, 26});
    hour->setText(QStringLiteral("1"));
    hourPanel->hide();
    timePanel = childOf<QWidget>(GroupBox1, "timePanel", {340, 120, 300, 40});
    captionIn(timePanel, QStringLiteral("備份時間:"), {0, 6, 80, 26});
    backupTime = childOf<QLineEdit>(timePanel, "backupTime", {80, 6, 80, 26});
    backupTime->setText(QStringLiteral("00:00"));
    timePanel->hide();

    Label1 = label("Label1",
                   QStringLiteral("如果選擇兩個備份位置, 自動備份會建立兩份備份檔在兩個位置. "
                                  "如果兩個都不選擇, 自動備份會在資料庫位置建立一份備份."),
                   {24, 184, 760, 48}, Qt::AlignLeft | Qt::AlignVCenter, true);

    // Each action runs its handler through a lambda, so the button and the action trigger the same
    // code.
    QAction* backupAction = action("backupAction", QStringLiteral("執行備份"), QKeySequence(), [this] { backupClick(); });
    QAction* restoreAction = action("restoreAction", QStringLiteral("執行修復 (會取代現有資料庫)"), QKeySequence(),
                                    [this] { restoreClick(); });
    helpAction = FormBase::helpAction("helpAction", [this] { helpActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("關閉 Esc"));
    backup = button("backup", backupAction, {24, 250, 240, 44});
    restore = button("restore", restoreAction, {280, 250, 300, 44});
    helpButton = button("helpButton", helpAction, {24, 380, 130, 40});
    NoButton = button("NoButton", NoAction, {650, 380, 130, 40});

    ProgressBar1 = control<QProgressBar>("ProgressBar1", {0, formHeight - 24, formWidth, 24});
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();

    // Covers the form above the progress bar and is shown only by autoBackupOnExit. done() treats
    // its being visible as a reason to store no settings.
    autoBackupPanel = label("autoBackupPanel", QStringLiteral("資料庫備份中，請稍後.... "),
                            {0, 0, formWidth, formHeight - 24}, Qt::AlignCenter);
    autoBackupPanel->setAutoFillBackground(true);
    QFont big = autoBackupPanel->font();
    big.setPixelSize(28);
    autoBackupPanel->setFont(big);
    autoBackupPanel->hide();

    FormCreate();
}

// This is skipped when a restore closed the database and reopening it failed.
TBackupForm::~TBackupForm()
{
    // The window's lock ends here: what it changed is kept.
    if (db.isOpen())
        db.commit();
}

void TBackupForm::FormCreate()
{
    // The lock comes before ensureBackupRecord, so the insert and the reads that follow happen
    // under it.
    db.lock();
    databaseDirectory = QString::fromStdString(db.getPath());
    ensureBackupRecord(db, dbDateTime::today());
    queltCursor<BackupRecord> record(&db);
    // If the record still cannot be read, the controls keep the constructor defaults.
    if (record.select() == 0)
        return;
    everyday->setChecked(record->everyday);
    everytime->setChecked(record->everytime);
    everyhour->setChecked(record->everyhour);
    backupPath->setChecked(record->backupPath);
    backupPath2->setChecked(record->backupPath2);
    hour->setText(QString::number(record->hour));
    totalBackup->setValue(record->totalBackup);
    remainEdit->setText(QString::number(totalBackup->value()));
    path->setText(fromRecord(record->path));
    path2->setText(fromRecord(record->path2));
    // The hidden backup time shows the time of day of the last backup date, which claimDailyBackup
    // also keeps as the backup time.
    backupTime->setText(timeText(record->lastBackupDate.stamp));
}

// Reads the controls as they stand; nothing is checked here.
BackupFormValues TBackupForm::values() const
{
    BackupFormValues v;
    v.everyday = everyday->isChecked();
    v.everytime = everytime->isChecked();
    v.totalBackup = totalBackup->value();
    v.backupPath = backupPath->isChecked();
    v.path = path->text();
    v.backupPath2 = backupPath2->isChecked();
    v.path2 = path2->text();
    v.everyhour = everyhour->isChecked();
    v.hour = hour->text();
    v.backupTime = backupTime->text();
    return v;
}

// Runs on every way of closing. A refusal names the field to focus and leaves the window open, and
// so does a failed save.
void TBackupForm::done(int result)
{
    // After a restore the database is closed: there is nothing to store.
    if (isVisible() && !autoBackupPanel->isVisible() && db.isOpen()) {
        // A hidden window, as after the exit backup, and a visible wait panel also skip the check
        // and the save.
        const BackupFormValues v = values();
        if (const std::optional<BackupRefusal> refusal = backupCloseRefusal(v)) {
            showMessage(refusal->message, this);
            if (refusal->focus == BackupField::path)
                path->setFocus();
            else if (refusal->focus == BackupField::path2)
                path2->setFocus();
            return;
        }
        if (!saveSettings())
            return;
    }
    FormBase::done(result);
}

bool TBackupForm::saveSettings()
{
    // An empty message means the settings were stored.
    const QString why = saveBackupSettings(db, values());
    if (!why.isEmpty())
        showMessage(why, this);
    return why.isEmpty();
}

ArchiveEvents TBackupForm::events()
{
    ArchiveEvents e;
    // Each percent sets the bar and pumps paint events, because the work runs on this thread.
    e.progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        keepPainted();
    };
    return e;
}

// Qt's override cursors stack, so each setBusy(true) must be matched by one setBusy(false) to
// bring the normal cursor back.
void TBackupForm::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        ProgressBar1->raise();
        keepPainted();
    } else {
        ProgressBar1->hide();
        QApplication::restoreOverrideCursor();
    }
}

void TBackupForm::showAutoPanel()
{
    autoBackupPanel->show();
    autoBackupPanel->raise();
    show();
    keepPainted();
}

// The panel, window and wait cursor appear only on the first progress report, so a close with no
// backup due shows nothing. shown is captured by reference and read after the call to undo the
// busy state.
AutoBackupOutcome TBackupForm::autoBackupOnExit()
{
    ArchiveEvents e = events();
    bool shown = false;
    auto progress = e.progress;
    e.progress = [&, progress](int p) {
        if (!shown) {
            showAutoPanel();
            setBusy(true);
            shown = true;
        }
        progress(p);
    };
    AutoBackupOutcome outcome = ::autoBackupOnExit(db, e);
    if (shown)
        setBusy(false);
    hide();
    return outcome;
}

QString TBackupForm::chooseArchive(bool save, const QString& folder)
{
    // Qt's own dialog is used, and a name typed without a suffix gets .qlb.
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("備份檔案 (*.qlb)"));
    dialog.setDefaultSuffix(QStringLiteral("qlb"));
    // An empty folder falls back to the database directory.
    dialog.setDirectory(folder.isEmpty() ? databaseDirectory : folder);
    if (save) {
        dialog.setWindowTitle(QStringLiteral("請輸入備份檔案"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The window asks its own question about an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // The database name is preselected as the file name.
    dialog.selectFile(QString::fromStdString(db.getName()));
    // A cancel or an empty selection returns an empty string, which callers treat as giving up.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TBackupForm::backupClick()
{
    // The starting folder is the first path when it is ticked and not blank, else the second path
    // when the first is not ticked. Otherwise chooseArchive starts in the database directory.
    QString folder;
    if (backupPath->isChecked() && !path->text().trimmed().isEmpty())
        folder = path->text().trimmed();
    else if (!backupPath->isChecked() && !path2->text().trimmed().isEmpty())
        folder = path2->text().trimmed();
    const QString archive = chooseArchive(true, folder);
    if (archive.isEmpty())
        return;
    // encodeName gives the local file-name bytes, so the same-file check and the backup both use
    // the name as the file system sees it.
    const std::string archiveName = QFile::encodeName(archive).toStdString();
    // Writing the archive over the open database file is refused.
    if (isSameFile(archiveName, db.getFileName())) {
        showMessage(QStringLiteral("不能備份到資料庫檔案本身."), this);
        return;
    }
    // The dialog's own overwrite prompt is turned off, so this is the only question asked.
    if (QFileInfo::exists(archive) && !askYesNo(archive + QStringLiteral("已存在, 取代它嗎?"), this))
        return;

    setBusy(true);
    ArchiveEvents e = events();
    // Called when a volume is full. The wait cursor is popped for the question and pushed again
    // afterwards, keeping setBusy's stack balanced. Each yes checks the room in the volume's
    // folder; a disk with under 4096 bytes asks again, and a no returns no limit.
    e.needDisk = [this](int disk, const std::string& volume) -> std::optional<uint64_t> {
        QApplication::restoreOverrideCursor();
        std::optional<uint64_t> limit;
        while (askYesNo(QStringLiteral("請輸入磁碟片#%1").arg(disk), this, true)) {
            // The disk the user put in must have room for a volume.
            const uint64_t room = volumeLimit(QFileInfo(QString::fromStdString(volume)).absolutePath());
            if (room >= smallestVolume) {
                limit = room;
                break;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return limit;
    };
    db.touchFile();
    std::string why;
    ArchiveFault fault = ArchiveFault::none;
    // The first volume's limit is the room in the archive's folder.
    const bool ok = backupDatabase(db, archiveName, volumeLimit(QFileInfo(archive).absolutePath()), e, &why, &fault);
    setBusy(false);
    if (!ok) {
        std::fprintf(stderr, "brakmoor: backup to %s failed: %s\n", archiveName.c_str(), why.c_str());
        // The fault kind and reason become the user's message, and the same reason goes to stderr.
        showMessage(QStringLiteral("備份失敗.\n") + archiveFaultText(fault, why), this);
        return;
    }
    showMessage(QStringLiteral("備份完成."), this);
}

void TBackupForm::restoreClick()
{
    // The start folder is the first path when it is ticked, else the second whether ticked or not;
    // a blank one falls back to the database directory.
    QString folder = backupPath->isChecked() ? path->text().trimmed() : path2->text().trimmed();
    if (folder.isEmpty())
        folder = databaseDirectory;
    const QString archive = chooseArchive(false, folder);
    if (archive.isEmpty())
        return;
    if (!QFileInfo::exists(archive)) {
        showMessage(QStringLiteral("檔案不存在."), this);
        return;
    }
    if (!showWarning(QStringLiteral("修復會取代現有的資料庫, 確定嗎?"), this, true))
        return;

    setBusy(true);
    // The file and name are copied first, because both are needed after the database is closed.
    const std::string databaseFile = db.getFileName();
    const std::string databaseName = db.getName();
    db.lock();
    // The database is closed before restoreDatabase replaces its file.
    db.close();
    std::string why, kept;
    ArchiveFault fault = ArchiveFault::none;
    const bool ok =
        restoreDatabase(QFile::encodeName(archive).toStdString(), databaseFile, events(), &why, &fault, &kept);
    setBusy(false);
    if (ok) {
        QString text = QStringLiteral("修復完成. ");
        // kept is set when the old database file was saved under another name, and that name is
        // shown.
        if (!kept.empty())
            text += QStringLiteral("原來的資料庫保存為 %1. ").arg(QFile::decodeName(kept.c_str()));
        showMessage(text + QStringLiteral("請重新執行程式."), this);
        // The process ends after a successful restore, and _exit means the destructor's commit
        // never runs.
        endProcess(0);
        return;
    }
    std::fprintf(stderr, "brakmoor: restore from %s failed: %s\n", QFile::encodeName(archive).constData(),
                 why.c_str());
    // The database file is as it was: open it again and go on.
    if (db.open(databaseName.c_str())) {
        db.lock();
        showMessage(QStringLiteral("修復失敗, 現有資料庫沒有改變.\n") + archiveFaultText(fault, why), this);
        return;
    }
    showMessage(QStringLiteral("修復失敗. 請重新執行程式.\n") + archiveFaultText(fault, why), this);
    endProcess(0);
}

void TBackupForm::pathButtonClick()
{
    // The chosen folder replaces the text only when the chooser returns mrOK.
    TFolderSelectForm chooser(this);
    if (chooser.exec() == mrOK)
        path->setText(chooser.folder->text());
}

void TBackupForm::path2ButtonClick()
{
    TFolderSelectForm chooser(this);
    if (chooser.exec() == mrOK)
        path2->setText(chooser.folder->text());
}

void TBackupForm::helpActionExecute()
{
    // Two help pages are opened: the window's own page and the install page.
    openHelpPage(QStringLiteral("BackupForm.htm"));
    openHelpPage(QStringLiteral("install.htm"));
}

int openBackupWindow(QWidget* owner, queltDatabase& db)
{
    // The window takes the store's lock: the daily backup ends first.
    waitForAutoBackup(owner);
    // The form is modal; its result is returned after it closes, and its destructor then commits
    // the settings.
    TBackupForm form(owner, db);
    return form.exec();
}
