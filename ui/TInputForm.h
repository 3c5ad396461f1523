// TInputForm ("輸入字串"): the window behind inputString, asking for one line
// of text.
//
// Callers normally use inputString (commonDialogs.h). YesAction (F4) accepts
// when allowEmpty is set or the text, trimmed, is not empty, and otherwise
// does nothing; Enter in the edit accepts only a text that is not blank,
// whatever allowEmpty says; NoAction (Esc) closes with mrCancel.
// GUI thread only.
#pragma once

#include "FormBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

class TInputForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TInputForm)

public:
    explicit TInputForm(QWidget* owner);

    QLabel* msg;
    QLineEdit* inputText;
    QPushButton* YesButton;
    QPushButton* NoButton;

    QAction* YesAction;
    QAction* NoAction;

    bool allowEmpty = false;

    // The edit converts what is typed (or pasted) to upper case.
    void setUpperCase();
    // The edit echoes every character as "*".
    void setPassword();

    void YesActionExecute();
    void NoActionExecute() { closeWith(mrCancel); }

private:
    void inputTextReturnPressed();
};
