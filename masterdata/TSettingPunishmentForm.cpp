/*
 * Lays out the charge-type dialog and, when OK is pressed, runs its two texts through
 * checkChargeType. The parsed values in checked are thrown away, because the opener reads the
 * edits itself after mrOK. A refusal says through inAmount which text is at fault. The focus goes
 * to that edit, and returning false keeps the dialog open with everything typed.
 */
#include "settingsRules.h"

#include "TSettingPunishmentForm.h"

#include <QLineEdit>
#include <QPushButton>

#include "commonDialogs.h"

TPunishmentForm::TPunishmentForm(QWidget* owner) : FormBase(owner, QStringLiteral("雜費"), 560, 190)
{
    label("Label1", QStringLiteral("雜項:"), {24, 28, 56, 28});
    description = edit("description", {84, 28, 450, 28});
    label("Label2", QStringLiteral("費用:"), {24, 72, 56, 28});
    amount = edit("amount", {84, 72, 130, 28});
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setText(QStringLiteral("0"));

    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    YesButton = button("YesButton", YesAction, {130, 128, 130, 40});
    NoButton = button("NoButton", NoAction, {300, 128, 130, 40});

    setTabOrder(description, amount);
    setTabOrder(amount, YesButton);
    setTabOrder(YesButton, NoButton);
    description->setFocus();
}

bool TPunishmentForm::YesActionExecute()
{
    ChargeTypeInput checked;
    // The refusal is empty when both texts pass; otherwise it carries the message to show and the
    // field to blame.
    if (const auto refusal = checkChargeType(description->text(), amount->text(), checked)) {
        showMessage(refusal->message, this);
        (refusal->inAmount ? amount : description)->setFocus();
        return false;
    }
    return true;
}
