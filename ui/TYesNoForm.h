// TYesNoForm ("信息"): the window behind showMessage and askYesNo.
//
// Callers normally use those two functions (commonDialogs.h); the class is
// public so that tests can inspect the real window. YesAction (F4, also Y
// through Action1) closes with mrOK; NoAction (Esc, also N through Action2)
// closes with mrNo. NoButton comes first in the tab order, so a question
// opens with the focus on No and Enter answers no. GUI thread only.
#pragma once

#include "FormBase.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TYesNoForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TYesNoForm)

public:
    explicit TYesNoForm(QWidget* owner);

    QLabel* msg;
    QPushButton* YesButton;
    QPushButton* NoButton;
    // Hidden texts; its first line is the caption showMessage gives YesButton.
    QPlainTextEdit* Memo1;

    QAction* YesAction;
    QAction* NoAction;
    QAction* Action1;
    QAction* Action2;

    // Gives YesButton the first tab position and the focus.
    void putYesFirst();
    // Grows the window downwards when the message needs more lines than
    // the box holds, so that no line of a long question is cut off.
    void fitMessage();

    void YesActionExecute() { closeWith(mrOK); }
    void NoActionExecute() { closeWith(mrNo); }
};
