// THurtForm ("工傷資料"): one work injury of a worker, entered or changed:
// the days of injury leave, the compensation paid by the company and by the
// insurer, and a description.
//
// The dialog stores nothing itself: the injury list loads a record into it,
// shows it, and on OK stores the controls into a record and writes it.
// Amounts that are not numbers are refused on F4 ("金額錯誤."), so nothing
// typed is lost. GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltBuffer.h"

#include "FormBase.h"

class QLineEdit;
class QPushButton;
class TDatePicker;

class THurtForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(THurtForm)

public:
    // From today to ten days on, no compensation.
    explicit THurtForm(QWidget* owner);
    ~THurtForm() override;

    void loadHurt(const Hurt& h);
    // Writes the controls into the record (the description as a Big5 copy
    // kept in `texts`, which must outlive the store of the record); the
    // worker is the caller's. False, with the record untouched and `why`
    // set, when an amount is not a number or the description holds a
    // character Big5 cannot hold.
    bool storeHurt(Hurt& h, queltBuffer& texts, QString* why = nullptr) const;

    TDatePicker* fromDate;
    TDatePicker* toDate;
    QLineEdit* companyAmount;
    QLineEdit* insuranceAmount;
    QLineEdit* description;

    QAction* saveAction;
    QAction* exitAction;
    QAction* helpAction;

    bool saveActionExecute();
};
