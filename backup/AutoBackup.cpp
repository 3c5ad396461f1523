/*
 * Runs the daily backup on a worker thread and the closing backup on the GUI thread, and turns
 * backup outcomes into the texts the user sees. autoBackupOnStart commits the day's claim, puts a
 * status strip along the owner's top and starts the thread. A QTimer then polls the thread every
 * 100 ms; the thread publishes progress and its result through Running's atomics. finish is
 * reached from that timer or from waitForBackup: it takes ownership of Running, joins the thread
 * and reports the outcome. waitForAutoBackup reaches the hooks through the single activeHooks
 * pointer.
 */
#include "AutoBackup.h"

#include "DateTime.h"
#include "TransactionGuard.h"
#include "queltDatabase.h"

#include "TBackupForm.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>

#include "commonDialogs.h"

namespace {

const QString busyText = QStringLiteral("資料庫備份中，請稍後.... ");

// The hooks object that waitForAutoBackup forwards to: the last one constructed, cleared by its
// own destructor.
AutoBackupHooks* activeHooks = nullptr;

// Where a message goes: over the window the clerk is working in.
QWidget* messageOwner(QWidget* owner)
{
    // When a modal dialog is open, the message goes over it so that it is not hidden behind the
    // dialog.
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : owner;
}

void tell(const AutoBackupOutcome& outcome, QWidget* owner)
{
    // Empty text means no archive failed, and nothing is shown.
    const QString text = autoBackupFailureText(outcome);
    if (!text.isEmpty())
        showMessage(text, messageOwner(owner));
}

// The wait at closing: it cannot be closed or cancelled, the backup must end.
class WaitDialog : public QDialog {
public:
    explicit WaitDialog(QWidget* owner) : QDialog(owner)
    {
        setWindowTitle(QStringLiteral("備份"));
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        setModal(true);
        setFixedSize(420, 110);
        auto* text = new QLabel(busyText, this);
        text->setGeometry(20, 14, 380, 30);
        bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("waitProgress"));
        bar->setRange(0, 100);
        bar->setGeometry(20, 56, 380, 24);
    }
    // An empty reject makes Escape do nothing. With the close button removed as well, the dialog
    // stays until waitForBackup's loop ends.
    void reject() override {}
    QProgressBar* bar;
};

}  // namespace

// State shared by the GUI thread and the worker. While the worker runs, percent and done are the
// only fields both sides touch. outcome is written before done is set, so the GUI reads outcome
// only after it sees done.
struct AutoBackupHooks::Running {
    queltDatabase* db = nullptr;
    std::thread worker;
    std::atomic<int> percent{0};
    std::atomic<bool> done{false};
    AutoBackupOutcome outcome;  // the worker's, read once `done` is set
    QPointer<QWidget> owner;
    QPointer<QWidget> status;  // the progress along the main window's top
    QProgressBar* bar = nullptr;
    QPointer<QTimer> timer;  // freed later: finish runs inside its signal
};

// Registers this object as the hooks that waitForAutoBackup uses.
AutoBackupHooks::AutoBackupHooks() { activeHooks = this; }

AutoBackupHooks::~AutoBackupHooks()
{
    // The destructor joins the thread with no window. It deletes the status strip and the timer
    // directly, since no event loop is left to carry out a deleteLater.
    if (running && running->worker.joinable())
        running->worker.join();
    if (running && running->status)
        delete running->status;
    if (running && running->timer)
        delete running->timer;
    if (activeHooks == this)
        activeHooks = nullptr;
}

void AutoBackupHooks::startUp(QWidget*, queltDatabase& db)
{
    // Cleans up after an interrupted backup or restore; the number of files removed is only
    // logged.
    const int removed = backupStartupHousekeeping(db, dbDateTime::today());
    if (removed > 0)
        std::fprintf(stderr, "brakmoor: removed %d temporary file(s) of an interrupted backup or restore\n", removed);
}

bool AutoBackupHooks::backupRunning() const { return running && !running->done; }

// The archives are written by a worker thread attached to the database: it
// holds only the shared lock while it checks and copies the file, so the
// clerk reads at once and writes once that copy is taken.
void AutoBackupHooks::autoBackupOnStart(QWidget* owner, queltDatabase& db)
{
    // One daily backup at a time: while a Running object exists, the call does nothing.
    if (running)
        return;
    AutoBackupJob job;
    // The claim is committed before the copy is taken, so that a second
    // start of the day makes none.
    const QString failed = runInTransaction(db, [&] {
        job = claimDailyBackup(db, dbDateTime::today());
        return QString();
    });
    if (!failed.isEmpty()) {
        showMessage(failed, messageOwner(owner));
        return;
    }
    // A day that is already claimed returns here, after the claim's transaction has committed.
    if (!job.due)
        return;

    running = std::make_unique<Running>();
    Running* r = running.get();
    // The thread and the timer capture r as a raw pointer. running owns the object until finish
    // moves it out, and finish joins the thread before that object is freed.
    r->db = &db;
    r->owner = owner;
    if (owner) {
        auto* panel = new QWidget(owner);
        panel->setObjectName(QStringLiteral("autoBackupStatus"));
        // The strip takes the owner's width at start and is not resized afterwards.
        panel->setGeometry(0, 0, owner->width(), 24);
        panel->setAutoFillBackground(true);
        auto* text = new QLabel(busyText, panel);
        text->setGeometry(8, 0, 260, 24);
        r->bar = new QProgressBar(panel);
        r->bar->setObjectName(QStringLiteral("autoBackupProgress"));
        r->bar->setRange(0, 100);
        r->bar->setGeometry(270, 2, owner->width() - 280, 20);
        panel->show();
        panel->raise();
        r->status = panel;
    }
    // job is captured by copy; the thread works only through r and its own copy.
    r->worker = std::thread([r, job] {
        AutoBackupOutcome outcome;
        try {
            // The worker attaches to the database to get its own thread context. It detaches
            // afterwards whether or not the write succeeded, and ignores a failure of the detach.
            r->db->attach();
            ArchiveEvents events;
            events.progress = [r](int p) { r->percent = p; };
            outcome = writeAutoBackup(*r->db, job, events);
        } catch (const std::exception& e) {
            outcome.ran = true;
            outcome.failed = job.archives;
            outcome.written.clear();
            outcome.error = e.what();
            outcome.fault = ArchiveFault::cannotWrite;
            std::fprintf(stderr, "brakmoor: automatic backup failed: %s\n", e.what());
        }
        try {
            r->db->detach();
        } catch (...) {
        }
        // outcome is moved in before done is set, because the GUI side reads outcome once it sees
        // done.
        r->outcome = std::move(outcome);
        r->done = true;
    });
    // The timer has no parent. finish frees it with deleteLater because finish runs inside the
    // timer's own timeout.
    r->timer = new QTimer;
    QObject::connect(r->timer, &QTimer::timeout, r->timer, [this, r] {
        if (r->bar)
            r->bar->setValue(r->percent);
        if (r->done)
            finish(r->owner);
    });
    r->timer->start(100);
}

void AutoBackupHooks::finish(QWidget* owner)
{
    // A tick that arrives while the thread still runs does nothing.
    if (!running || !running->done)
        return;
    // Moving Running out first leaves running empty, so backupRunning is false and a later call
    // finds nothing to finish.
    std::unique_ptr<Running> r = std::move(running);
    r->timer->stop();
    r->timer->deleteLater();
    r->worker.join();
    if (r->status)
        r->status->deleteLater();
    tell(r->outcome, owner);
}

void AutoBackupHooks::waitForBackup(QWidget* owner)
{
    if (!running)
        return;
    // A backup that has already finished skips the dialog and goes straight to finish.
    if (!running->done) {
        WaitDialog dialog(owner);
        dialog.show();
        QEventLoop loop;
        QTimer poll;
        Running* r = running.get();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            dialog.bar->setValue(r->percent);
            if (r->done)
                loop.quit();
        });
        poll.start(50);
        // The local loop runs until the poll sees done. User input is excluded, so nothing the
        // clerk does takes effect until the backup ends.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    finish(owner);
}

// The window is created unseen (it shows itself while it writes) and freed
// before anything is told, so that its commit is done.
void AutoBackupHooks::autoBackupOnExit(QWidget* owner, queltDatabase& db)
{
    // The daily backup ends first, so the closing backup never runs alongside it.
    waitForBackup(owner);
    AutoBackupOutcome outcome;
    {
        // The form is destroyed at the end of this block, before tell shows anything.
        TBackupForm form(owner, db);
        outcome = form.autoBackupOnExit();
    }
    tell(outcome, owner);
}

void waitForAutoBackup(QWidget* owner)
{
    if (activeHooks)
        activeHooks->waitForBackup(owner);
}

QString autoBackupFailureText(const AutoBackupOutcome& outcome)
{
    QStringList lines;
    // Example: two failed archives give two lines, followed by one line of the reason.
    for (const std::string& archive : outcome.failed)
        lines << QStringLiteral("自動備份失敗: %1.").arg(QString::fromStdString(archive));
    // The reason is added only when some archive failed and a fault was recorded.
    if (!lines.isEmpty() && outcome.fault != ArchiveFault::none)
        lines << archiveFaultText(outcome.fault, outcome.error);
    return lines.join(QLatin1Char('\n'));
}

// detail is inserted only into the texts for damagedDatabase, cannotWrite and cannotReplace; the
// other texts ignore it.
QString archiveFaultText(ArchiveFault fault, const std::string& detail)
{
    const QString why = QString::fromStdString(detail);
    switch (fault) {
    case ArchiveFault::none:
        return QString();
    case ArchiveFault::damagedDatabase:
        return QStringLiteral("資料庫檢查發現損壞, 這次沒有備份, 舊的備份檔沒有被取代.\n"
                              "檢查結果:\n%1\n"
                              "請暫停輸入資料, 用最近的備份執行修復 (資料庫備份 F11), 或聯絡技術支援.")
            .arg(why);
    case ArchiveFault::cannotWrite:
        return QStringLiteral("不能寫入備份檔, 可能是磁碟已滿或沒有權限 (%1).\n請檢查備份位置及磁碟空間.").arg(why);
    case ArchiveFault::stopped:
        return QStringLiteral("備份已停止, 沒有寫入備份檔.");
    case ArchiveFault::notAnArchive:
        return QStringLiteral("這不是備份檔, 或備份檔內沒有資料庫.");
    case ArchiveFault::damagedArchive:
        return QStringLiteral("備份檔已損壞, 不能修復. 請選擇另一個備份檔.");
    case ArchiveFault::tooLarge:
        return QStringLiteral("備份檔內的資料庫太大 (超過磁碟空間或合理大小), 不能修復.");
    case ArchiveFault::newerVersion:
        return QStringLiteral("這個備份來自較新的版本, 不能修復.");
    case ArchiveFault::cannotReplace:
        return QStringLiteral("不能取代資料庫檔案 (%1).").arg(why);
    }
    // Reached only by a value outside the listed enumerators.
    return QString();
}
