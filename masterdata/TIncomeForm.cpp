/*
 * Builds the dialog in which one sum received for a site is entered: a date picker preset to now
 * and an amount box starting at 0, with save and cancel buttons. The save action only checks the
 * amount, and nothing here writes to the store; the site window reads the values after the dialog
 * closes with OK, through storedTransDate and storedAmount.
 */
#include "pickerDates.h"

#include "TIncomeForm.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "numberBox.h"
#include "numberText.h"

namespace {

// Money received for a site: at least a cent, at most a thousand million.
const NumberField& incomeAmountField()
{
    static const NumberField f{QStringLiteral("金額"), 0.01, 1e9, false, false, true};
    return f;
}

}  // namespace

TIncomeForm::TIncomeForm(QWidget* owner) : FormBase(owner, QStringLiteral("已收之糧金"), 300, 140)
{
    constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
    label("transDateLabel", QStringLiteral("日期:"), {8, 12, 60, 24}, captionAlign);
    transDate = datePicker(this, "transDate", {72, 12, 140, 24});
    transDate->setValue(QDateTime::currentDateTime());
    label("amountLabel", QStringLiteral("金額:"), {8, 44, 60, 24}, captionAlign);
    amount = edit("amount", {72, 44, 140, 24});
    amount->setAlignment(Qt::AlignRight);
    amount->setText(QStringLiteral("0"));
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消Esc"));
    button("YesButton", YesAction, {72, 90, 100, 36});
    button("NoButton", NoAction, {180, 90, 100, 36});
}

TIncomeForm::~TIncomeForm() = default;

bool TIncomeForm::YesActionExecute()
{
    // readNumberBox reports a bad amount to the user itself; only whether a value came back
    // matters here, because storedAmount parses the text again.
    return readNumberBox(amount, incomeAmountField(), this).has_value();
}

dbDateTime TIncomeForm::storedTransDate() const { return storedDate(transDate); }

// The text is parsed afresh rather than kept from the check, and a text that does not parse gives
// 0.
double TIncomeForm::storedAmount() const { return parseNumber(amount->text()).value_or(0); }
