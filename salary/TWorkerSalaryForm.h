// TWorkerSalaryForm ("工人出糧"): the salary of the contractor's own workers
// for a month's first half, second half or whole month. "計算" lists one
// row per worker with open attendance and a totals row (salaryStore.h);
// "個別出糧" pays the selected row through the pay record dialog; "詳述"
// opens the row's work detail, where wrong records are removed; the list and
// the details print.
//
// The window keeps its last calculation (the request it was made for and its
// rows) and pays, details and prints from that, never from the boxes or the
// grid's texts. A row whose wage per hour worked is below the minimum wage
// of its period (employmentLaw.h, at the working hours setting) is drawn in
// red and the legend under the grid says why. Changing the year, month,
// half, site or day divisor throws the calculation away: the grid empties
// and the row buttons wait for the next "計算", so that what is paid is
// always what is shown.
//
// Transactions: the window ends its own. It commits after every
// calculation, after filling a detail and after printing details; a payment
// commits itself or, failing, rolls back whole. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "reference.h"
#include "salaryStore.h"

#include "FormBase.h"

#include <QDate>

class QComboBox;
class QLabel;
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
    // Today, from which the window takes its first year and month. Tests
    // put a fixed day here.
    static std::function<QDate()> today;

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
    QLabel* minimumWageLegend;  // empty unless a row is marked
    QAction* closeAction;
    QAction* helpAction;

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
    // Fills `detail` with the worker of grid row `row` of the last
    // calculation; false, leaving it empty, for any other row.
    bool fillWorkDetail(TWorkDetailForm& detail, int row);

    // One worker row of a calculation: its texts as shown and its figures.
    struct CalculatedRow {
        dbReference<Worker> worker;
        QStringList cells;  // salaryColumns texts, as calculated
        double days = 0, wage = 0, advances = 0, charges = 0, mpf = 0, net = 0;
        bool belowMinimumWage = false;  // wage ÷ (days × day hours) under the period's rate
    };
    struct Calculation {
        SalaryRequest request;
        std::vector<CalculatedRow> rows;  // the worker rows, in calculated order
        QStringList totals;
    };
    // The calculation shown in the grid; none before "計算", after a change
    // of the boxes and after a payment until it is recalculated.
    const std::optional<Calculation>& calculation() const { return calculation_; }

private:
    // The boxes as a request; nullopt, after telling the user, when the
    // year or the day divisor is not a number.
    std::optional<SalaryRequest> request();
    // Calculates `r`, shows it and keeps it.
    void calculate(const SalaryRequest& r);
    // Drops the calculation: the grid empties and the row buttons go grey.
    void forgetCalculation();
    // The calculation's row shown in grid row `row`; null for the title
    // row, the totals row or no calculation.
    const CalculatedRow* calculatedRow(int row) const;
    void setRowButtons(bool enabled);
    void emptyGrid();

    std::optional<Calculation> calculation_;

    queltDatabase& db_;
    QString ownerCompany_;
};

// Opens the window over `owner`, shows it modally and frees it.
int openWorkerSalaryWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
