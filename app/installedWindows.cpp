/*
 * Fills the main window's command table with the openers of the real windows and sets the start-up
 * hooks. installCommandWindows finds each command by its action name and sets its open function.
 * Six of the ten openers also pass the owner company's name, read from the database when the
 * window opens. The setting, report, backup and subcontract salary openers take only the database.
 * The same function also sets the worker search window's work-sheet factory, the staff windows,
 * the backup hooks factory and the start-up notice. writeNoticesToStandardError replaces that
 * notice, so it must be called after installCommandWindows.
 */
#include "installedWindows.h"

#include <cstdio>

#include "MainCommands.h"
#include "OwnerCompany.h"
#include "TOutSourceForm.h"
#include "TPlaceSearchForm.h"
#include "TReportForm.h"
#include "TSettingForm.h"
#include "TSourceSalaryForm.h"
#include "TWorkForm.h"
#include "TWorkerSalaryForm.h"
#include "TSourceWorkerSearchForm.h"
#include "TWorkerSearchForm.h"
#include "queltDatabase.h"
#include "staffWindows.h"

#include "AutoBackup.h"
#include "TBackupForm.h"
#include "TCardAlertForm.h"
#include "settingsRules.h"

void installCommandWindows()
{
    // ownerCompanyName is called inside each lambda, so the name is read each time the window
    // opens, not once when the table is filled.
    findCommandWindow("workerAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkerSearchWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("workAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkSheet(owner, db, ownerCompanyName(db));
    };
    // The worker search window opens work sheets through this factory.
    TWorkerSearchForm::workSheetFactory = makeWorkSheetHost;
    installStaffWindows();
    findCommandWindow("workSalaryAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkerSalaryWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("placeAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openPlaceSearchWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("sourceWorkerAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openSourceWorkerSearchWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("outSourceAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openOutSourceWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("outSourceSalaryAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openSourceSalaryWindow(owner, db);
    };
    findCommandWindow("settingAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openSettingWindow(owner, db);
    };
    findCommandWindow("reportAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openReportWindow(owner, db);
    };
    findCommandWindow("backupAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openBackupWindow(owner, db);
    };
    // Each call of the factory makes a new AutoBackupHooks, owned by whoever receives the
    // unique_ptr.
    backupHooksFactory() = [] { return std::make_unique<AutoBackupHooks>(); };
    // By default the expiring-card alerts are shown in a window; test mode overwrites this with
    // the standard-error version below.
    startupNotice() = [](QWidget* owner, queltDatabase& db) { showCardAlerts(owner, db); };
}

void writeNoticesToStandardError(std::function<void()> before)
{
    // `before` is captured by value, so the notice keeps its own copy after the caller's argument
    // is gone; an empty function is skipped.
    startupNotice() = [before](QWidget*, queltDatabase& db) {
        if (before)
            before();
        // Same query as the alert window: cards expiring within cardAlertDays(db) days of today,
        // one line per row with the card holder's identity card, the card, the expiry as
        // dd/MM/yyyy and the days left.
        for (const CardAlertRow& r : cardAlerts(db, QDate::currentDate(), cardAlertDays(db)))
            std::fprintf(stderr, "card alert: %s %s %s %d\n", r.hkid.toUtf8().constData(), r.card.toUtf8().constData(),
                         r.expiry.toString(QStringLiteral("dd/MM/yyyy")).toUtf8().constData(), r.daysLeft);
        // Flushed so the alert lines reach standard error before anything written later.
        std::fflush(stderr);
    };
}
