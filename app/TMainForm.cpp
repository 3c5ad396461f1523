// The store's headers come first: their METHOD macro must be defined before
// Qt's, which then replaces it quietly (a system header), not the other way.
#include "BackupHooks.h"
#include "Housekeeping.h"
#include "MainCommands.h"
#include "OwnerCompany.h"
#include "mpfFigures.h"
#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

#include "TMainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "FormBase.h"
#include "commonDialogs.h"
#include "fatalError.h"
#include "help.h"
#include "windowKeys.h"

namespace {

constexpr int formWidth = 800;
constexpr int formHeight = 600;

// The button grid: four rows of three large buttons under the company name.
constexpr int buttonWidth = 230;
constexpr int buttonHeight = 90;
constexpr int buttonLeft[3] = {30, 285, 540};
constexpr int buttonTop[4] = {150, 260, 370, 480};

const QString companyNamePrompt = QStringLiteral("請輸入本公司名稱:");

}  // namespace

TMainForm::TMainForm(queltDatabase& database, BackupHooks& backupHooks, QWidget* parent)
    : QWidget(parent), db(database), backup(backupHooks)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("地盤出糧管理系統"));
    setFixedSize(formWidth, formHeight);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, formWidth, 24);

    companyName = new QLabel(this);
    companyName->setObjectName(QStringLiteral("companyName"));
    companyName->setGeometry(0, 30, formWidth, 100);
    companyName->setAlignment(Qt::AlignCenter);
    QFont nameFont = companyName->font();
    nameFont.setPixelSize(48);
    nameFont.setBold(true);
    companyName->setFont(nameFont);

    helpAction = addCommand("helpAction", QStringLiteral("說明 F1"), Qt::Key_F1, &TMainForm::helpActionExecute);
    workerAction = addWindowCommand("workerAction", QStringLiteral("工人 F2"), Qt::Key_F2);
    workAction = addCommand("workAction", QStringLiteral("上班 F3"), Qt::Key_F3, &TMainForm::workActionExecute);
    workSalaryAction = addWindowCommand("workSalaryAction", QStringLiteral("上班出糧 F4"), Qt::Key_F4);
    sourceWorkerAction = addWindowCommand("sourceWorkerAction", QStringLiteral("判工 F5"), Qt::Key_F5);
    outSourceAction = addWindowCommand("outSourceAction", QStringLiteral("外判 F6"), Qt::Key_F6);
    outSourceSalaryAction = addWindowCommand("outSourceSalaryAction", QStringLiteral("外判出糧 F7"), Qt::Key_F7);
    placeAction = addWindowCommand("placeAction", QStringLiteral("地盤 F8"), Qt::Key_F8);
    settingAction = addWindowCommand("settingAction", QStringLiteral("設定 F9"), Qt::Key_F9);
    reportAction = addWindowCommand("reportAction", QStringLiteral("報表 F10"), Qt::Key_F10);
    backupAction = addWindowCommand("backupAction", QStringLiteral("資料庫備份 F11"), Qt::Key_F11);
    exitButton = addCommand("exitButton", QStringLiteral("離開 F12"), Qt::Key_F12, &TMainForm::exitButtonExecute);

    BitBtn2 = addButton("BitBtn2", workerAction, 1, 1);
    outButton = addButton("outButton", workAction, 1, 2);
    workerSalary = addButton("workerSalary", workSalaryAction, 1, 3);
    BitBtn7 = addButton("BitBtn7", sourceWorkerAction, 2, 1);
    BitBtn8 = addButton("BitBtn8", outSourceAction, 2, 2);
    sourceSalary = addButton("sourceSalary", outSourceSalaryAction, 2, 3);
    BitBtn4 = addButton("BitBtn4", placeAction, 3, 1);
    settingButton = addButton("settingButton", settingAction, 3, 2);
    reportButton = addButton("reportButton", reportAction, 3, 3);
    backupButton = addButton("backupButton", backupAction, 4, 1);
    helpButton = addButton("helpButton", helpAction, 4, 2);
    closeButton = addButton("closeButton", exitButton, 4, 3);
    installWindowKeys(this);
}

TMainForm::~TMainForm() = default;

QAction* TMainForm::newAction(const char* name, const QString& caption, int key)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence(key));
    a->setShortcutContext(Qt::WindowShortcut);
    // A key held down past the closing of a command's window must not open
    // the next one: only a fresh press runs a command.
    a->setAutoRepeat(false);
    addAction(a);
    ActionList1 << a;
    return a;
}

QAction* TMainForm::addCommand(const char* name, const QString& caption, int key, void (TMainForm::*handler)())
{
    QAction* a = newAction(name, caption, key);
    connect(a, &QAction::triggered, this, handler);
    return a;
}

QAction* TMainForm::addWindowCommand(const char* name, const QString& caption, int key)
{
    QAction* a = newAction(name, caption, key);
    connect(a, &QAction::triggered, this, [this, name] { openCommandWindow(name); });
    return a;
}

QPushButton* TMainForm::addButton(const char* name, QAction* bound, int row, int column)
{
    auto* b = new QPushButton(bound->text(), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(buttonLeft[column - 1], buttonTop[row - 1], buttonWidth, buttonHeight);
    QFont f = b->font();
    f.setPixelSize(26);
    f.setBold(true);
    b->setFont(f);
    // The keys belong to the actions; a button takes no focus so that Enter
    // or Space never runs a command behind the user's back.
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(bound->isEnabled());
    connect(b, &QPushButton::clicked, bound, &QAction::trigger);
    connect(bound, &QAction::enabledChanged, b, &QPushButton::setEnabled);
    return b;
}

void TMainForm::showEvent(QShowEvent* event)
{
    centreOnScreen(this);
    QWidget::showEvent(event);
}

int TMainForm::FormShow()
{
    frameTables();
    // A second copy is refused before it could wait for the first one's
    // transaction: it must say so at once, not hang.
    db.setRefuseShared(true);
    if (!db.open("Brakmoor", nullptr, queltDatabase::dbWaitForever, 0)) {
        if (db.inUseElsewhere()) {
            showMessage(QStringLiteral("資料庫不能同時開啟."), this);
            return 1;
        }
        showMessage(openFailureMessage(db.openProblem()), this);
        // A full disk ends the program as the same error does later on.
        return db.openProblem() == dbDatabase::dbOpenDiskFull ? 3 : 1;
    }
    // The help file's place: the help folder of the database directory.
    setHelpDirectory(QString::fromStdString(db.getPath()));
    if (db.getUserCount() > 1) {
        showMessage(QStringLiteral("資料庫不能同時開啟."), this);
        return 1;
    }

    const dbDateTime now = dbDateTime::now();
    if (!hasConfig(db)) {
        createFirstRecords(db, now);
        showHelpTopic(0);
    } else {
        // A newer program's database: its records are not what this one
        // knows, so nothing is upgraded, renewed or written.
        if (storedSchemaVersion(db) > currentSchemaVersion) {
            db.rollback();
            showMessage(newerDatabaseMessage(), this);
            return 1;
        }
        upgradeSchema(db, now);
        clearRemovedWorkerReferences(db);
    }

    if (ownerCompanyName(db).isEmpty())
        askCompanyName();
    companyName->setText(ownerCompanyName(db));

    const dbDateTime today = dbDateTime::today();
    const int due = workersDueForLeave(db, today);
    if (due > 0 && askYesNo(QString::fromStdString(leaveRenewalQuestion(due)), this))
        renewLeave(db, today);
    // Brackets other than today's are offered today's once; a "no" is kept
    // until the figures change.
    if (mpfFiguresOfferDue(db))
        answerMpfFiguresOffer(db, askYesNo(mpfFiguresOfferQuestion(db), this));
    backup.startUp(this, db);

    db.commit();
    // After the leave question: cards and certificates about to expire.
    if (startupNotice()) {
        startupNotice()(this, db);
        db.commit();
    }
    backup.autoBackupOnStart(this, db);
    return 0;
}

void TMainForm::askCompanyName()
{
    QString name;
    while (inputString(companyNamePrompt, name, this, false)) {
        QString refusal;
        if (setOwnerCompanyName(db, name.trimmed(), &refusal))
            return;
        showMessage(refusal, this);
    }
}

void TMainForm::openCommandWindow(const char* action)
{
    if (commandRunning)
        return;
    CommandWindow* entry = findCommandWindow(action);
    if (!entry || !entry->open) {
        showMessage(QStringLiteral("無法使用這功能."), this);
        return;
    }
    commandRunning = true;
    const int result = entry->open(this, db);
    commandRunning = false;
    if (entry->rule == TransactionRule::commitOnOK) {
        if (result == mrOK) {
            // The settings window may have renamed the company.
            const QString name = ownerCompanyName(db);
            db.commit();
            companyName->setText(name);
        } else {
            db.rollback();
        }
    }
}

void TMainForm::helpActionExecute()
{
    showHelpTopic(0);
}

void TMainForm::workActionExecute()
{
    if (commandRunning)
        return;
    {
        queltCursor<Place> places(&db);
        if (places.select() == 0) {
            showMessage(QStringLiteral("請先加入地盤."), this);
            return;
        }
    }
    {
        queltCursor<Worker> workers(&db);
        if (workers.select() == 0) {
            showMessage(QStringLiteral("請先加入工人."), this);
            return;
        }
    }
    openCommandWindow("workAction");
}

void TMainForm::exitButtonExecute()
{
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!db.isOpen()) {
        event->accept();
        return;
    }
    if (askYesNo(QStringLiteral("關閉系統?"), this)) {
        hide();
        for (QAction* a : ActionList1)
            a->setEnabled(false);
        // An open help window would keep the program running without its
        // main window, holding the database so that the next start is
        // refused: the program ends with the main window.
        closeHelpWindow();
        event->accept();
    } else {
        event->ignore();
    }
    backup.autoBackupOnExit(this, db);
}
