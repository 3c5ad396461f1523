// TWorkerSalaryForm ("工人出糧"): the salary of the contractor's own workers
// for a month's first half, second half or whole month. "計算" lists one
// row per worker with open attendance and a totals row (salaryStore.h);
// "個別出糧" pays the selected row through the pay record dialog; "詳述"
// opens the row's work detail, where wrong records are removed; the list and
// the details print.
//
// Transactions: the window ends its own. It commits after every
// calculation, after filling a detail and after printing details; a payment
// commits itself or, failing, rolls back whole. GUI thread only.
#pragma once

#include <functional>

#include "reference.h"
#include "salaryStore.h"

#include "FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPrintPreviewForm;
class TStringGrid;
class TWorkDetailForm;
class queltDatabase;

class TWorkerSalaryForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkerSalaryForm)

public:
    TWorkerSalaryForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TWorkerSalaryForm() override;

    // The site search behind "尋找": the chosen site, or null when cancelled.
    // Tests put their own here.
    static std::function<dbReference<Place>(QWidget* owner, queltDatabase& db, const QString& ownerCompany)>
        pickSite;
    // How the salary list's print job ends. Empty: printed at once.
    static std::function<void(TPrintPreviewForm&)> printJob;

    // The site filter; null for every site.
    dbReference<Place> currentPlace;

    QLineEdit* year;
    QComboBox* month;
    QLineEdit* day;
    QRadioButton* firstPart;
    QRadioButton* secondPart;
    QRadioButton* allPart;
    QLineEdit* place;
    QPushButton* searchButton;
    QLineEdit* nameSearch;
    QPushButton* calculateButton;
    QPushButton* singleSalaryButton;
    QPushButton* salaryButton;
    QPushButton* printButton;
    QPushButton* detailButton;
    QPushButton* printDetailButton;
    QPushButton* printSingleDetailButton;
    // Prints the payslips of the chosen month and period's pay records.
    QPushButton* payslipButton;
    QPushButton* helpButton;
    QPushButton* cancelButton;
    TStringGrid* grid;
    QAction* closeAction;

    void calculateSalary();
    void monthChange();
    void searchButtonClick();
    void nameSearchEnter();
    void singleSalaryButtonClick();
    void detailButtonClick();
    void printButtonClick();
    void printDetailButtonClick();
    void printSingleDetailButtonClick();
    void payslipButtonClick();
    // Fills `detail` with the worker of grid row `row`.
    void fillWorkDetail(TWorkDetailForm& detail, int row);

private:
    // The boxes as a request; nullopt, after telling the user, when the
    // year or the day divisor is not a number.
    std::optional<SalaryRequest> request();
    bool isWorkerRow(int row) const;
    void setRowButtons(bool enabled);
    void emptyGrid();

    queltDatabase& db_;
    QString ownerCompany_;
};

// Opens the window over `owner`, shows it modally and frees it.
int openWorkerSalaryWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
