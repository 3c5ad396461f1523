// TReportForm ("報表"): the report centre. Its summary reports (site,
// worker and subcontract worker, each over all time or the period, and the
// pay records of the period; reportRules.h) and the staff reports it hosts
// (staffReports.h) are written into one grid, which the user sorts by a
// click on a column title (a totals row stays last), saves as a spreadsheet,
// prints, and double-clicks to open the records behind a figure
// (reportDetail.h), after whose removals the report is produced again.
//
// The period runs from the start of the fromDate day to the end of the
// transDate day. The window only reads: it never commits (a store error
// rolls back and is told). GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "reportDetail.h"
#include "reportRules.h"
#include "staffReports.h"

#include "FormBase.h"

class QLabel;
class QPushButton;
class TDatePicker;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class TReportForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TReportForm)

public:
    TReportForm(QWidget* owner, queltDatabase& db);

    // Seams for tests; the defaults are the real ones.
    // The detail list behind a figure (openReportDetail).
    static std::function<bool(QWidget*, queltDatabase&, const DetailRequest&)> detailOpener;
    // How a report is printed. Empty: at once.
    static std::function<void(TPrintPreviewForm&)> printJob;
    // The file the save dialog returns (empty: cancelled). Empty: the dialog.
    static std::function<QString(QWidget*)> saveFileName;
    // Opens a saved file. Empty: the desktop's default handler.
    static std::function<void(const QString&)> openFile;

    TDatePicker* fromDate;
    TDatePicker* transDate;
    QLabel* headerPanel;
    TStringGrid* grid;
    QPushButton* holidayButton;
    QPushButton* saveButton;
    QPushButton* printButton;
    QPushButton* payslipButton;  // the pay-record report's selected slips again
    QPushButton* mpfButton;      // the month's MPF remittance statement
    QPushButton* lawButton;      // the employment-rule reports (TLawReportForm)
    QPushButton* helpButton;
    QPushButton* cancelButton;

    QAction* placeReport;
    QAction* placeMonthReport;
    QAction* workerReport;
    QAction* workerMonthReport;
    QAction* sourceReport;
    QAction* sourceMonthReport;
    QAction* salaryAction;
    QAction* discontinueAction;
    QAction* adjustAction;
    QAction* noAdjustAction;
    QAction* hurtAction;
    QAction* printAction;
    QAction* saveAction;  // never enabled: a report is saved with saveButton
    QAction* cancelAction;

    // Which report the grid shows (ReportKind 1..7, staff reports 8..11);
    // 0 before the first.
    int reportKind = 0;

    // The period of the two date boxes.
    ReportPeriod period() const;

    // Writes a report into the grid: titles and widths in row 0, the rows,
    // row 0 fixed when there are rows. The staff reports use it too.
    void showTable(const ReportTable& table);

    // Handlers.
    void runReport(int kind);
    void runStaffReport(StaffReport which);
    void gridDblClick(int col, int row);
    void saveButtonClick();
    void payslipButtonClick();
    void printActionExecute();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    queltDatabase& db_;
};

// The main window's report command: the window, modal, freed when closed.
int openReportWindow(QWidget* owner, queltDatabase& db);
