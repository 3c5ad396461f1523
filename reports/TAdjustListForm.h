// TAdjustListForm ("薪金調整列表"): one worker's salary adjustments, from
// the worker register, with his latest salary and the date of his last
// adjustment. A new adjustment (TAdjustForm) is stored with the worker's new
// salary and adjustment date; adjustments are never changed or removed.
//
// Transactions: every refresh ends with a commit, the adjustment and the
// worker's update included; committing resets every cursor of the thread,
// the register's too (it finds its worker again before it stores).
// GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "ListFormBase.h"

class TDatePicker;
class queltDatabase;

class TAdjustListForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TAdjustListForm)

public:
    // Opens maximised with no rows; the opener sets `worker`, `name`,
    // `salary` and `adjustDate`, then calls refresh(), and reads `salary`
    // and `adjustDate` back when the list closes.
    TAdjustListForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TAdjustListForm() override;

    dbReference<Worker> worker;

    QLabel* nameLabel;
    QLabel* name;
    QLabel* salaryLabel;
    QLabel* salary;
    QLabel* adjustDateLabel;
    TDatePicker* adjustDate;

    QAction* insertAction;
    QAction* updateAction;  // no handler: adjustments are never changed
    QAction* deleteAction;  // nor removed
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

    // Lists the worker's adjustments, oldest first, and commits.
    void refresh();

    void insertActionExecute();
    void printActionExecute();

protected:
    void openRow(int) override {}
    void chooseRow(int) override {}

private:
    queltDatabase& db_;
    QString ownerCompany_;
};
