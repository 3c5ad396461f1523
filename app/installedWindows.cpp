#include "installedWindows.h"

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

void installCommandWindows()
{
    findCommandWindow("workerAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkerSearchWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("workAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkSheet(owner, db, ownerCompanyName(db));
    };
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
    backupHooksFactory() = [] { return std::make_unique<AutoBackupHooks>(); };
}
