// TMpfSettingsForm ("強積金計劃設定"): the employer's eMPF numbers (scheme
// registration number, employer account number, payroll group) and the
// Industry Scheme's daily band table by effective date. "生效日期" lists the
// stored tables (today's when none is stored); choosing one loads it, and
// "儲存 F4" stores the lines under the date of the date box (a new date adds
// a table, the same date replaces it) with the numbers, in one transaction.
// GUI thread only.
#pragma once

#include <vector>

// Store headers before Qt's (the METHOD macro).
#include "mpfScheme.h"

#include "FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TDatePicker;
class queltDatabase;

class TMpfSettingsForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TMpfSettingsForm)

public:
    static constexpr int bandLines = 12;

    TMpfSettingsForm(QWidget* owner, queltDatabase& db);

    QLineEdit* schemeNo;
    QLineEdit* employerAccount;
    QLineEdit* payrollGroup;
    QComboBox* tables;
    TDatePicker* effective;
    QLineEdit* from[bandLines];
    QLineEdit* employer[bandLines];
    QLineEdit* employee[bandLines];
    QPushButton* helpButton;
    QPushButton* YesButton;
    QPushButton* NoButton;

    void showTable(int index);
    bool YesActionExecute();

private:
    queltDatabase& db_;
    std::vector<CasualBandTable> stored_;
};

constexpr int mpfSettingsHelpTopic = 42;
