/*
 * Turns overtime hours and a daily rate into days in a small dialog that is driven by Enter. An
 * event filter on the hours and rate boxes takes a plain Enter and calls the matching step. Enter
 * in the hours box checks the hours and moves to the rate. Enter in the rate box checks both
 * values, writes hours × rate × 0.125 into the read-only result and moves the focus to the OK
 * button. The sheet reads `result` after mrOK.
 */
#include "TOTForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commonDialogs.h"
#include "numberBox.h"
#include "numberText.h"
#include "sheetRules.h"
#include "windowKeys.h"

TOTForm::TOTForm(QWidget* owner) : FormBase(owner, QStringLiteral("加班"), 400, 230)
{
    constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
    label("hourLabel", QStringLiteral("加班 (T):"), {8, 12, 110, 26}, captionAlign);
    hour = edit("hour", {122, 12, 90, 26});
    label("hourUnit", QStringLiteral("小時:"), {218, 12, 60, 26});
    label("rateLabel", QStringLiteral("日計比率 (R):"), {8, 46, 110, 26}, captionAlign);
    rate = edit("rate", {122, 46, 90, 26});
    // The rate starts at 1.5, the usual case, so often only the hours need typing.
    rate->setText(QStringLiteral("1.5"));
    label("resultLabel", QStringLiteral("結果:"), {8, 80, 110, 26}, captionAlign);
    result = edit("result", {122, 80, 90, 26});
    result->setText(QStringLiteral("0"));
    result->setReadOnly(true);
    label("resultNote", QStringLiteral("(= T X R / 8 )"), {218, 80, 170, 26});
    QLabel* note = label("note", QStringLiteral("輸入加班小時, 然後按[Enter] 鍵, 再輸入比率, 日數就會自動計出."),
                         {8, 112, 384, 44}, Qt::AlignLeft | Qt::AlignTop, true);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    for (QLineEdit* e : {hour, rate, result})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    YesAction = action("YesAction", QStringLiteral("確定 F4"), Qt::Key_F4, [this] { closeWith(mrOK); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    YesButton = button("YesButton", YesAction, {90, 176, 100, 36});
    button("NoButton", NoAction, {210, 176, 100, 36});

    setOwnEnter(hour);
    setOwnEnter(rate);
    // Enter is taken here, not left to travel on: the focus it moves to the
    // OK button must not press that button with the same key.
    hour->installEventFilter(this);
    rate->installEventFilter(this);
    hour->setFocus();
}

bool TOTForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == hour || watched == rate) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Return or keypad Enter counts, and only with no modifier other than the keypad
        // flag. Shift+Enter or Ctrl+Enter passes on to FormBase.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (watched == hour)
                hourReturnPressed();
            else
                rateReturnPressed();
            // Consumed, so the same key press does not reach the button that now has the focus.
            return true;
        }
    }
    return FormBase::eventFilter(watched, event);
}

void TOTForm::hourReturnPressed()
{
    // When readNumberBox gives no value the step stops here, and the focus stays in the hours box.
    if (!readNumberBox(hour, overtimeHoursField(), this))
        return;
    rate->setFocus();
    rate->selectAll();
}

void TOTForm::rateReturnPressed()
{
    // The rate is checked first, so a bad rate is reported before the hours are read again.
    const auto r = readNumberBox(rate, overtimeRateField(), this);
    if (!r)
        return;
    // The hours may have been changed since their Enter.
    const auto h = readNumberBox(hour, overtimeHoursField(), this);
    if (!h)
        return;
    // The 0.125 is the ÷ 8 of the shown formula: 4 hours at rate 1.5 give 4 × 1.5 × 0.125 = 0.75
    // days, written with three decimals.
    result->setText(formatNumber(*h * *r * 0.125, 3));
    YesButton->setFocus();
}
