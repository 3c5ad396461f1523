#include "MainCommands.h"

#include <cstring>

#include "BackupHooks.h"

// To plug a window in, give its entry an opener, for example
//   {"workerAction", TransactionRule::windowEndsIt,
//    [](QWidget* owner, queltDatabase&) { TWorkerSearchForm f(owner); return f.exec(); }},
// The opener of workAction is called only after the main window has checked
// that a site and a worker exist; it selects the sites itself for TWorkForm's
// placeList (the first site is the current one).
std::vector<CommandWindow>& commandWindows()
{
    static std::vector<CommandWindow> table = {
        {"workerAction", TransactionRule::windowEndsIt, {}},            // TWorkerSearchForm
        {"workAction", TransactionRule::commitOnOK, {}},                // TWorkForm
        {"workSalaryAction", TransactionRule::windowEndsIt, {}},        // TWorkerSalaryForm
        {"sourceWorkerAction", TransactionRule::windowEndsIt, {}},      // TSourceWorkerSearchForm
        {"outSourceAction", TransactionRule::commitOnOK, {}},           // TOutSourceForm
        {"outSourceSalaryAction", TransactionRule::windowEndsIt, {}},   // TSourceSalaryForm
        {"placeAction", TransactionRule::windowEndsIt, {}},             // TPlaceSearchForm
        {"settingAction", TransactionRule::commitOnOK, {}},             // TSettingForm
        {"reportAction", TransactionRule::windowEndsIt, {}},            // TReportForm
        {"backupAction", TransactionRule::windowEndsIt, {}},            // TBackupForm
    };
    return table;
}

CommandWindow* findCommandWindow(const char* action)
{
    for (CommandWindow& w : commandWindows())
        if (std::strcmp(w.action, action) == 0)
            return &w;
    return nullptr;
}

std::function<std::unique_ptr<BackupHooks>()>& backupHooksFactory()
{
    static std::function<std::unique_ptr<BackupHooks>()> factory;
    return factory;
}

std::unique_ptr<BackupHooks> makeBackupHooks()
{
    if (backupHooksFactory())
        return backupHooksFactory()();
    return std::make_unique<BackupHooks>();
}

StartupNotice& startupNotice()
{
    static StartupNotice notice;
    return notice;
}
