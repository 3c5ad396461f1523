// TPunishmentForm ("雜費"): the small dialog in which the settings window
// adds or changes one charge type, its description ("雜項:") and fee
// ("費用:").
//
// It stores nothing: its opener reads the two texts after mrOK. YesAction
// (F4) refuses, with a message and the window left open, a description
// that cannot be stored in Big5 and a fee that is not a number, so that
// what was typed is never lost; NoAction (Esc) closes with mrCancel.
// GUI thread only.
#pragma once

#include "FormBase.h"

class QAction;
class QLineEdit;
class QPushButton;

class TPunishmentForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TPunishmentForm)

public:
    explicit TPunishmentForm(QWidget* owner);

    QLineEdit* description;
    QLineEdit* amount;
    QPushButton* YesButton;
    QPushButton* NoButton;

    QAction* YesAction;
    QAction* NoAction;

private:
    bool YesActionExecute();
};
