// TAdjustForm ("薪金調整"): a new salary and the date from which it applies.
//
// The dialog stores nothing itself: the adjustment list shows it and on OK
// stores it into a new Adjust record. A salary that is not a number, or out
// of the range of a daily wage (or of a monthly salary, for an apprentice),
// is refused on F4 with a message naming it, so nothing typed is lost.
// GUI thread only.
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
    // salary does not read as a wage.
    bool storeAdjust(Adjust& a, QString* why = nullptr) const;

    TDatePicker* adjustDate;
    QLineEdit* salary;
    // The worker is paid by the month (an apprentice); set by the opener.
    bool monthly = false;

    QAction* saveAction;
    QAction* exitAction;
    QAction* helpAction;

    bool saveActionExecute();
};
