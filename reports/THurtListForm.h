// THurtListForm ("工傷列表"): one worker's work injuries, from the worker
// register. Injuries are added, changed (THurtForm) and removed here.
//
// Transactions: every refresh ends with a commit, so no lock is held while
// the window waits; a change is written inside the transaction and
// committed by the refresh that follows it. Committing resets every cursor
// of the thread, the register's included (it finds its worker again).
//
// With its action panel hidden the list is a picker: a double click or
// Enter on a row chooses it (chosenHurt) and closes with OK.
// GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "ListFormBase.h"

class queltDatabase;

class THurtListForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(THurtListForm)

public:
    // Opens maximised with no rows; the opener sets `worker` and `name`,
    // then calls refresh().
    THurtListForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~THurtListForm() override;

    dbReference<Worker> worker;
    dbReference<Hurt> chosenHurt;

    QLabel* nameLabel;
    QLabel* name;

    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

    // Lists the worker's injuries, earliest first, and commits.
    void refresh();

    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void printActionExecute();

protected:
    void openRow(int row) override;
    void chooseRow(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    queltDatabase& db_;
    QString ownerCompany_;
};
