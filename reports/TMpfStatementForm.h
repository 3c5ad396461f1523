// TMpfStatementForm ("強積金供款報表"): the MPF remittance statement of a
// salary month (mpfStatement.h). The year box and the month list choose the
// month, "計算" fills the grid (one row per worker paid in the month and a
// totals row), "列印 F11" prints it through the print preview and "匯出"
// writes it to a spreadsheet (.xlsx) or CSV file. "eMPF 檔案" writes the
// month's contribution files (empfFile.h), one per scheme with members, into
// a chosen folder; a scheme with a member lacking his account number is
// refused with the names.
//
// Reads only and commits after each calculation, as the list windows do.
// GUI thread only.
#pragma once

#include <functional>

#include "FormBase.h"
#include "mpfStatement.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class TMpfStatementForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TMpfStatementForm)

public:
    TMpfStatementForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

    // How the print job ends (tests read the pages); empty: the preview is shown.
    static std::function<void(TPrintPreviewForm&)> printJob;
    // The file the export writes; empty: cancelled. Tests put their own here.
    static std::function<QString(QWidget* owner)> exportFileName;
    // The folder the contribution files go to; empty: cancelled.
    static std::function<QString(QWidget* owner)> empfFolder;

    QLineEdit* year;
    QComboBox* month;
    QPushButton* calculateButton;
    TStringGrid* grid;
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* empfButton;
    QPushButton* settingsButton;  // "計劃設定": TMpfSettingsForm
    QPushButton* helpButton;
    QPushButton* closeButton;

    void calculateButtonClick();
    void printActionExecute();
    void exportButtonClick();
    void empfButtonClick();

    // The heading of the print and the export: "<year>年<month>月強積金供款報表".
    QString heading() const;

private:
    queltDatabase& db_;
    QString ownerCompany_;
    MpfStatement statement_;  // the grid's, for the contribution files
    int year_ = 0, month_ = 0;
};

// Opens the statement over `owner`, modally, and frees it.
int openMpfStatement(QWidget* owner, queltDatabase& db);
