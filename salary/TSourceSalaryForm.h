// TSourceSalaryForm ("外判出糧"): the monthly settlement of subcontract
// workers (sourceSettlement.h). "計算" lists, for the chosen month, every
// subcontract worker with unpaid completed jobs: the work, his open advances
// and charges and the net pay, with a totals row; "出糧" pays them all at
// once. The detail of a row (TSourceDetailForm) is shown or printed from
// here, and the list is printed.
//
// Transactions: the window runs outside any opener's transaction. It
// commits after every calculation that finds data, after filling a detail,
// after printing the details and after the pay question, whatever the
// answer; the payment itself is one transaction. GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "sourceSettlement.h"

#include "TSourceDetailForm.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPushButton;

class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class TSourceSalaryForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSourceSalaryForm)

public:
    TSourceSalaryForm(QWidget* owner, queltDatabase& db);

    // How the list is printed. Empty (the default): at once.
    static std::function<void(TPrintPreviewForm&)> printJob;
    // The date the window opens on (tests set it): the month shown is the
    // last finished one.
    static std::function<QDate()> today;

    QLineEdit* year;
    QComboBox* month;
    QPushButton* calculateButton;
    QPushButton* salaryButton;
    QPushButton* printButton;
    QPushButton* detailButton;
    QPushButton* printDetailButton;
    QPushButton* helpButton;
    QPushButton* cancelButton;
    TStringGrid* grid;

    QAction* closeAction;
    QAction* helpAction;

    // Handlers. calculateButtonClick returns whether there was data.
    bool calculateButtonClick();
    void salaryButtonClick();
    void printButtonClick();
    void detailButtonClick();
    void printDetailButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The month of the boxes; false after telling the user the year is wrong.
    bool shownMonth(SettlementMonth& m);
    void enableResults(bool on);
    // The worker rows (without the totals row).
    int workerRows() const;
    SourceDetailRow detailRow(int row) const;
    QString calculatedYear() const;
    QString calculatedMonth() const;

    queltDatabase& db_;
    // The month of the last calculation.
    SettlementMonth month_{};
};

// The main window's settlement command: the window, modal, freed when closed.
int openSourceSalaryWindow(QWidget* owner, queltDatabase& db);
