// TMpfSchemeForm ("強積金計劃"): a worker's MPF scheme from an effective
// date (regular employee in the master trust, or casual employee in the
// Industry Scheme), his member account number and scheme name, with his
// history above. The worker window opens it for a stored worker; "儲存 F4"
// stores the entry (an entry of the same date is replaced) and commits.
// GUI thread only.
#pragma once

// Store headers before Qt's (the METHOD macro).
#include "Schema.h"

#include "FormBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDatePicker;
class queltDatabase;

class TMpfSchemeForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TMpfSchemeForm)

public:
    TMpfSchemeForm(QWidget* owner, queltDatabase& db, dbReference<Worker> worker, const QString& name);

    QLabel* history;
    QComboBox* scheme;  // "一般僱員 (集成信託)", "臨時僱員 (行業計劃)"
    TDatePicker* effective;
    QLineEdit* account;
    QLineEdit* schemeName;
    QPushButton* helpButton;
    QPushButton* YesButton;
    QPushButton* NoButton;

    bool YesActionExecute();

private:
    queltDatabase& db_;
    dbReference<Worker> worker_;
};

// The help topic of the scheme choice.
constexpr int mpfSchemeHelpTopic = 41;
