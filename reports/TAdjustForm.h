// TAdjustForm ("薪金調整"): a new salary and the date from which it applies.
//
// The dialog stores nothing itself: the adjustment list shows it and on OK
// stores it into a new Adjust record. A salary that is not a number is
// refused on F4 ("金額錯誤."), so nothing typed is lost. GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "FormBase.h"

class QLineEdit;
class TDatePicker;

class TAdjustForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TAdjustForm)

public:
    // Dated today, salary "0".
    explicit TAdjustForm(QWidget* owner);
    ~TAdjustForm() override;

    // Writes the date and the salary into the record; the worker is the
    // caller's. False, with the record untouched and `why` set, when the
    // salary is not a number.
    bool storeAdjust(Adjust& a, QString* why = nullptr) const;

    TDatePicker* adjustDate;
    QLineEdit* salary;

    QAction* saveAction;
    QAction* exitAction;
    QAction* helpAction;

    bool saveActionExecute();
};
