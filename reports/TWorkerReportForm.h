// TWorkerReportForm ("工人報表"): one worker's leave report for a period and
// his long-service payment, from the worker register.
//
// The window reads only; the computations are staffRules' (leaveRows,
// longService). GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "ListFormBase.h"

class TDatePicker;
class queltDatabase;

class TWorkerReportForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkerReportForm)

public:
    // Opens maximised; the period from the first of this month to today at
    // 23:59:59. The opener sets `worker`, `name` and `employDate`.
    TWorkerReportForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TWorkerReportForm() override;

    dbReference<Worker> worker;

    QLabel* nameLabel;
    QLabel* name;
    TDatePicker* employDate;  // the start of continuous employment, read only
    TDatePicker* fromDate;
    TDatePicker* transDate;

    QAction* holidayAction;
    QAction* longReport;
    QAction* updateAction;  // no handler
    QAction* deleteAction;  // no handler
    QAction* printAction;
    QAction* payslipAction;  // the slips of his pay records in the period
    QAction* helpAction;
    QAction* closeAction;

    void holidayActionExecute();
    void payslipActionExecute();
    void longReportClick();
    void printActionExecute();

protected:
    void openRow(int) override {}
    void chooseRow(int) override {}

private:
    void setColumns(std::initializer_list<std::pair<const char*, int>> columns);
    void addRow(const QStringList& texts);

    queltDatabase& db_;
    QString ownerCompany_;
};
