// TOTForm ("加班"): the overtime calculator of the work sheet. The clerk
// types the hours and presses Enter, then the rate and Enter; the result is
// hours × rate ÷ 8, in days with three decimals, and the focus lands on
// the OK button. The result is worked out only on Enter in the rate box.
//
// It stores nothing: after mrOK the sheet copies `result` into its
// overtime box. GUI thread only.
#pragma once

#include "FormBase.h"

class QLineEdit;
class QPushButton;

class TOTForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TOTForm)

public:
    explicit TOTForm(QWidget* owner);

    QLineEdit* hour;
    QLineEdit* rate;
    QLineEdit* result;
    QPushButton* YesButton;

    QAction* YesAction;
    QAction* NoAction;

    void hourReturnPressed();
    void rateReturnPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
