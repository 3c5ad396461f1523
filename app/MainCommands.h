// The windows behind the main window's commands: one table, in
// MainCommands.cpp, where each window plugs in as it is built.
//
// Each entry names the main window's action, says who ends the store's
// transaction after the window, and holds the opener: a function that
// creates the window over `owner`, shows it modally, frees it and returns
// its ModalResult. An entry without an opener is a command whose window does
// not exist yet; the main window then says "無法使用這功能.".
//
// helpAction and exitButton are the main window's own and have no entry.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class queltDatabase;
class BackupHooks;

// Who ends the transaction after the window has closed.
enum class TransactionRule {
    windowEndsIt,  // the window commits or rolls back by itself
    commitOnOK,    // the main window commits on mrOK and rolls back otherwise
};

using WindowOpener = std::function<int(QWidget* owner, queltDatabase& db)>;

struct CommandWindow {
    const char* action;
    TransactionRule rule;
    WindowOpener open;  // empty until the window exists
};

// The table, in the order of the main window's action list. Tests may put
// their own openers in.
std::vector<CommandWindow>& commandWindows();
// The entry of `action`, or nullptr.
CommandWindow* findCommandWindow(const char* action);

// The automatic backups the program runs: those of the factory the program
// installs (the backup window's), else hooks that do nothing.
std::unique_ptr<BackupHooks> makeBackupHooks();
std::function<std::unique_ptr<BackupHooks>()>& backupHooksFactory();

// What the main window shows once the start-up housekeeping is committed
// (the card and certificate expiry warning); nothing until the program
// installs it. Tests may put their own in.
using StartupNotice = std::function<void(QWidget* owner, queltDatabase& db)>;
StartupNotice& startupNotice();
