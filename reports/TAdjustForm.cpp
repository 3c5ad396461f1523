// The store's headers before Qt's (their METHOD macro).
#include "pickerDates.h"

#include "TAdjustForm.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "numberText.h"

namespace {
// Captions sit right-aligned against the fields they name, centred in their 24-pixel rows.
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
}

// Captions fill x 8 to 98 and the fields start at 102; the three 96-pixel buttons share the row at
// y 92, 6 pixels apart.
TAdjustForm::TAdjustForm(QWidget* owner) : FormBase(owner, QStringLiteral("薪金調整"), 320, 140)
{
    label("adjustDateLabel", QStringLiteral("薪金日期:"), {8, 12, 90, 24}, captionAlign);
    adjustDate = control<TDatePicker>("adjustDate", {102, 12, 130, 24});
    label("salaryLabel", QStringLiteral("薪金金額:"), {8, 44, 90, 24}, captionAlign);
    salary = edit("salary", {102, 44, 130, 24});
    salary->setAlignment(Qt::AlignRight);

    helpAction = FormBase::helpAction("helpAction", [] { openHelpPage(QStringLiteral("Adjust.htm")); });
    saveAction = FormBase::saveAction("saveAction", QStringLiteral("儲存 F4"), [this] { return saveActionExecute(); });
    exitAction = cancelAction("exitAction", QStringLiteral("取消 Esc"));
    button("helpButton", helpAction, {8, 92, 96, 36});
    button("saveButton", saveAction, {110, 92, 96, 36});
    button("exitButton", exitAction, {212, 92, 96, 36});

    // The time is fixed at midnight so only the date carries a value.
    adjustDate->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    salary->setText(QStringLiteral("0"));
}

TAdjustForm::~TAdjustForm() = default;

bool TAdjustForm::storeAdjust(Adjust& a, QString* why) const
{
    // The salary's allowed range follows monthly, so the opener must set monthly before this runs;
    // a refused value returns before anything is written into a.
    const std::optional<double> value = readNumberField(wageField(monthly, QStringLiteral("薪金金額")), salary->text(), why);
    if (!value)
        return false;
    a.adjustDate = storedDate(adjustDate);
    a.salary = float(*value);
    return true;
}

// This only checks the salary text against the same field rules storeAdjust uses later;
// readNumberBox reports a refusal with this dialog as parent.
bool TAdjustForm::saveActionExecute()
{
    return readNumberBox(salary, wageField(monthly, QStringLiteral("薪金金額")), this).has_value();
}
