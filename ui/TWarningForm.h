// TWarningForm ("警告信息"): the window behind showWarning, for a warning
// that may ask for confirmation (the restore command).
//
// Callers normally use showWarning (commonDialogs.h). YesButton ("是, 確認
// F4") is hidden unless confirmation is asked for; YesAction (F4) closes with
// mrOK and works only while YesButton is offered. noAction (Esc) closes with
// mrCancel. The window beeps when shown. GUI thread only.
#pragma once

#include "FormBase.h"

class QAction;
class QLabel;
class QPushButton;

class TWarningForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWarningForm)

public:
    explicit TWarningForm(QWidget* owner);

    QLabel* msg;
    QPushButton* YesButton;
    QPushButton* NoButton;

    QAction* YesAction;
    QAction* noAction;

    // Shows YesButton and lets F4 confirm; without it NoButton reads "關閉 Esc".
    void offerConfirm(bool withConfirm);

    void YesActionExecute() { closeWith(mrOK); }
    void noActionExecute() { closeWith(mrCancel); }

protected:
    void showEvent(QShowEvent* event) override;
};
