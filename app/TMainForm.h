// TMainForm ("地盤出糧管理系統"): the program's main window.
//
// It opens the database and runs the start-up (FormShow), then offers the
// twelve commands, each an action with a function key and a large button;
// every command but help and exit opens one modal window through the table
// of MainCommands.h. Closing asks "關閉系統?" and runs the closing backup
// whatever the answer.
//
// main() creates it, shows it and calls FormShow(); a non-zero result is the
// process's exit code (the database could not be opened or is in use).
// GUI thread only.
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QCloseEvent;
class QLabel;
class QPushButton;
class queltDatabase;
class BackupHooks;

class TMainForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TMainForm)

public:
    // `backup` must outlive the window.
    TMainForm(queltDatabase& db, BackupHooks& backup, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start-up: open, help directory, refuse a second copy, first
    // records or upgrades, company name, leave renewal, commit, start-up
    // backup. Returns 0 when the program runs on, or the exit code after the
    // fatal message has been shown (1; 3 for a full disk).
    int FormShow();

    QLabel* Label1;
    QLabel* companyName;

    // ActionList1, in its order: the first enabled action whose key
    // matches runs.
    QList<QAction*> ActionList1;
    QAction* helpAction;
    QAction* workerAction;
    QAction* workAction;
    QAction* workSalaryAction;
    QAction* sourceWorkerAction;
    QAction* outSourceAction;
    QAction* outSourceSalaryAction;
    QAction* placeAction;
    QAction* settingAction;
    QAction* reportAction;
    QAction* backupAction;
    QAction* exitButton;

    QPushButton* BitBtn2;
    QPushButton* outButton;
    QPushButton* workerSalary;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* sourceSalary;
    QPushButton* BitBtn4;
    QPushButton* settingButton;
    QPushButton* reportButton;
    QPushButton* backupButton;
    QPushButton* helpButton;
    QPushButton* closeButton;

    void helpActionExecute();
    void workActionExecute();
    void exitButtonExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* newAction(const char* name, const QString& caption, int key);
    QAction* addCommand(const char* name, const QString& caption, int key, void (TMainForm::*handler)());
    QAction* addWindowCommand(const char* name, const QString& caption, int key);
    QPushButton* addButton(const char* name, QAction* bound, int row, int column);
    // Opens the command's window and ends the transaction by its rule.
    void openCommandWindow(const char* action);
    void askCompanyName();

    queltDatabase& db;
    BackupHooks& backup;
    // A command's window is open: no key or click starts another.
    bool commandRunning = false;
};
