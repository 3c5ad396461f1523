// TPrePaymentForm ("預付金額"): the dialog in which an advance to a worker
// or a subcontract worker is typed: its date, description and amount, under
// the grey boxes of the site and the worker it is for.
//
// It stores nothing: its opener (advanceDialogs.h) writes the record after
// mrOK. YesAction (F4) refuses, with the window left open, an amount that is
// not a number of at least 0.01 ("金額錯誤.") and a description that cannot
// be stored in Big5. The date box keeps the time of day it was given.
// GUI thread only.
#pragma once

#include "FormBase.h"

class QLineEdit;
class TDatePicker;

class TPrePaymentForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TPrePaymentForm)

public:
    explicit TPrePaymentForm(QWidget* owner);

    QLineEdit* place;
    QLineEdit* hkid;
    QLineEdit* name;
    TDatePicker* transDate;
    QLineEdit* description;
    QLineEdit* amount;

    QAction* YesAction;
    QAction* NoAction;

    // The amount after mrOK.
    double storedAmount() const;

private:
    bool YesActionExecute();
};
