// TLawReportForm ("勞工法例報表"): the employment-rule reports on a date.
// "連續性合約" lists every worker employed on the date, whether he is under
// a continuous contract and the weeks that broke it; "法定假日" lists the
// statutory holidays of the date's year; "長期服務金" works out the long
// service payment of the worker in the selected row, his employment ending
// on the date, step by step (which payment the service gives, severance
// or long service, and the government's subsidy as information); "平均日薪" shows his 12-month average daily
// wage before the date and the holiday, annual leave and sickness pay on it. Each prints through the report printing.
//
// The figures are kept as numbers (the rows and the worksheet), never read
// back from the grid. Reads only; never commits. GUI thread only.
#pragma once

#include <functional>
#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "employmentLaw.h"

#include "FormBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDatePicker;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class TLawReportForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TLawReportForm)

public:
    TLawReportForm(QWidget* owner, queltDatabase& db);

    // How a report is printed (tests read the pages); empty: at once.
    static std::function<void(TPrintPreviewForm&)> printJob;

    TDatePicker* onDate;
    QLineEdit* mpfEdit;  // the employer's mandatory MPF for the offset
    QLabel* headerPanel;
    TStringGrid* grid;
    QPushButton* contractButton;
    QPushButton* holidayButton;
    QPushButton* longServiceButton;
    QPushButton* averageButton;
    QPushButton* printButton;
    QPushButton* editHolidaysButton;  // the year's holidays, corrected by the clerk
    QPushButton* editRatesButton;     // the minimum wage rates
    QPushButton* editHoursButton;     // the working hours of a whole day
    QPushButton* helpButton;
    QPushButton* closeButton;

    void contractButtonClick();
    void holidayButtonClick();
    // False with a message when no worker row is selected or the MPF is not a figure.
    bool longServiceButtonClick();
    // The 12-month average daily wage of the selected worker before the
    // date, with the holiday, annual leave and sickness pay on it.
    bool averageButtonClick();
    void printButtonClick();
    // Opens the editor of the date's year's holidays, or of the rates.
    void editHolidaysButtonClick();
    void editRatesButtonClick();
    void editHoursButtonClick();

    const std::vector<ContractRow>& contractRows() const { return rows_; }
    const LongServiceWorksheet& worksheet() const { return sheet_; }
    const AverageDailyWage& average() const { return average_; }

private:
    void show(const ReportTable& t);
    // The selected row of the continuous-contract list; null with a message.
    const ContractRow* selectedWorker();

    queltDatabase& db_;
    std::vector<ContractRow> rows_;
    LongServiceWorksheet sheet_;
    AverageDailyWage average_;
};

// TLawLinesForm ("更正法定假日" / "更正最低工資"): a list the clerk corrects
// as lines of text. 儲存 F4 reads the lines (a bad line is refused with a
// message naming it, the window stays open and nothing is stored), stores
// them and commits; 取消 Esc keeps the stored list.
class TLawLinesForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TLawLinesForm)

public:
    // `store` reads the text, stores it and returns true, or returns false
    // with the refusal set.
    TLawLinesForm(QWidget* owner, queltDatabase& db, const QString& caption, const QString& hint,
                  const QString& lines, std::function<bool(const QString&, QString*)> store);
    QPlainTextEdit* linesEdit;
    QPushButton* saveButton;
    QPushButton* cancelButton;
    bool save();

private:
    queltDatabase& db_;
    std::function<bool(const QString&, QString*)> store_;
};

// TLawHoursForm ("每日工作時數"): the working hours of a whole day, which
// every count of hours uses (a half day is half of it). 儲存 F4 reads the
// box (1 to 24; a bad entry is refused with a message and nothing is
// stored), stores it and commits; 取消 Esc keeps the stored figure.
class TLawHoursForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TLawHoursForm)

public:
    TLawHoursForm(QWidget* owner, queltDatabase& db);
    QLineEdit* hoursEdit;
    QPushButton* saveButton;
    QPushButton* cancelButton;
    bool save();

private:
    queltDatabase& db_;
};

// The report centre's command: the window, modal.
void openLawReport(QWidget* owner, queltDatabase& db);
