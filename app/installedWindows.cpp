#include "installedWindows.h"

#include "MainCommands.h"
#include "OwnerCompany.h"
#include "TSettingForm.h"
#include "TWorkerSearchForm.h"
#include "queltDatabase.h"

void installCommandWindows()
{
    findCommandWindow("workerAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openWorkerSearchWindow(owner, db, ownerCompanyName(db));
    };
    findCommandWindow("settingAction")->open = [](QWidget* owner, queltDatabase& db) {
        return openSettingWindow(owner, db);
    };
}
