// TIncomeForm ("已收之糧金"): the date and amount of one sum received for a
// site. The site window stores it. GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "DateTime.h"

#include "FormBase.h"

class QLineEdit;
class TDatePicker;

class TIncomeForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TIncomeForm)

public:
    explicit TIncomeForm(QWidget* owner);
    ~TIncomeForm() override;

    TDatePicker* transDate;
    QLineEdit* amount;
    QAction* YesAction;
    QAction* NoAction;

    // The date and amount as stored, once the window closed with OK.
    dbDateTime storedTransDate() const;
    double storedAmount() const;

    // Refuses an amount that is not a number or is below 0.01 ("金額錯誤.").
    bool YesActionExecute();
};
