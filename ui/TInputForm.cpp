/*
 * Builds a fixed 606 × 286 dialog with a prompt, one edit and two buttons. F4 and Enter both end
 * it with mrOK, each with its own blank check, and Esc ends it with mrCancel.
 */
#include "TInputForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windowKeys.h"

namespace {

// Only whitespace counts as blank: "   " is refused, while " a " is not.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

}  // namespace

TInputForm::TInputForm(QWidget* owner) : FormBase(owner, QStringLiteral("輸入字串"), 606, 286)
{
    msg = label("msg", QStringLiteral("請輸入字串:"), {24, 24, 558, 60}, Qt::AlignCenter, true);
    // The label's font, set to 14 points, is shared with the edit.
    QFont big = msg->font();
    big.setPointSize(14);
    msg->setFont(big);

    inputText = edit("inputText", {60, 110, 486, 36});
    inputText->setFont(big);

    YesAction = action("YesAction", QStringLiteral("確定 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
    NoAction = action("NoAction", QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });
    YesButton = button("YesButton", YesAction, {150, 200, 130, 40});
    NoButton = button("NoButton", NoAction, {326, 200, 130, 40});

    // Enter in the edit is inputTextReturnPressed's alone: it refuses a
    // blank text, which a default button would not.
    setOwnEnter(inputText);
    connect(inputText, &QLineEdit::returnPressed, this, &TInputForm::inputTextReturnPressed);
    // Tab runs from the edit to 確定, then to 取消.
    setTabOrder(inputText, YesButton);
    setTabOrder(YesButton, NoButton);
    inputText->setFocus();
}

void TInputForm::setUpperCase()
{
    // Clearing first drops any text typed before the edit changed mode.
    inputText->clear();
    makeUpperCase(inputText);
}

void TInputForm::setPassword()
{
    inputText->clear();
    makePassword(inputText);
}

void TInputForm::YesActionExecute()
{
    // allowEmpty is read only here; Enter in the edit ignores it.
    if (allowEmpty || !isBlank(inputText->text()))
        closeWith(mrOK);
}

void TInputForm::inputTextReturnPressed()
{
    if (!isBlank(inputText->text()))
        closeWith(mrOK);
}
