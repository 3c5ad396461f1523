// The store's headers before Qt's (their METHOD macro).
#include "pickerDates.h"
#include "typedTexts.h"
#include "workerQuery.h"

#include "THurtForm.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "numberText.h"

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// Compensation up to ten million dollars, kept to the cent.
const NumberField& companyAmountField()
{
    // Built once on first use and shared by storeHurt and saveActionExecute, so the range of 0 to
    // 10,000,000 is checked the same way in both places.
    static const NumberField f{QStringLiteral("公司賠償金額"), 0, 10000000, false, false, true};
    return f;
}
const NumberField& insuranceAmountField()
{
    // This has the same limits as the company amount; only the field name used in messages
    // differs.
    static const NumberField f{QStringLiteral("保險公司賠償金額"), 0, 10000000, false, false, true};
    return f;
}

}  // namespace

THurtForm::THurtForm(QWidget* owner) : FormBase(owner, QStringLiteral("工傷資料"), 460, 230)
{
    label("fromDateLabel", QStringLiteral("日期由:"), {8, 12, 130, 24}, captionAlign);
    fromDate = control<TDatePicker>("fromDate", {142, 12, 130, 24});
    label("toDateLabel", QStringLiteral("至"), {276, 12, 28, 24}, Qt::AlignCenter);
    toDate = control<TDatePicker>("toDate", {308, 12, 130, 24});
    label("companyAmountLabel", QStringLiteral("公司賠償金額:"), {8, 44, 130, 24}, captionAlign);
    companyAmount = edit("companyAmount", {142, 44, 130, 24});
    label("insuranceAmountLabel", QStringLiteral("保險公司賠償金額:"), {8, 76, 130, 24}, captionAlign);
    insuranceAmount = edit("insuranceAmount", {142, 76, 130, 24});
    label("descriptionLabel", QStringLiteral("摘要:"), {8, 108, 130, 24}, captionAlign);
    description = edit("description", {142, 108, 296, 24});
    for (QLineEdit* e : {companyAmount, insuranceAmount})
        e->setAlignment(Qt::AlignRight);

    helpAction = FormBase::helpAction("helpAction", [] { openHelpPage(QStringLiteral("Hurt.htm")); });
    saveAction = FormBase::saveAction("saveAction", QStringLiteral("儲存 F4"), [this] { return saveActionExecute(); });
    exitAction = cancelAction("exitAction", QStringLiteral("取消 Esc"));
    button("helpButton", helpAction, {8, 180, 100, 36});
    button("saveButton", saveAction, {232, 180, 100, 36});
    button("exitButton", exitAction, {338, 180, 100, 36});

    // The pickers hold date-times, so midnight is used to keep the time part fixed.
    const QDate today = QDate::currentDate();
    fromDate->setValue(QDateTime(today, QTime(0, 0)));
    toDate->setValue(QDateTime(today.addDays(10), QTime(0, 0)));
    companyAmount->setText(QStringLiteral("0"));
    insuranceAmount->setText(QStringLiteral("0"));
}

THurtForm::~THurtForm() = default;

void THurtForm::loadHurt(const Hurt& h)
{
    // shownDate turns a stored date into the picker's value; storeHurt uses storedDate to go the
    // other way.
    fromDate->setValue(shownDate(h.fromDate));
    toDate->setValue(shownDate(h.toDate));
    companyAmount->setText(formatNumber(h.companyAmount));
    insuranceAmount->setText(formatNumber(h.insuranceAmount));
    description->setText(storedText(h.description));
}

bool THurtForm::storeHurt(Hurt& h, queltBuffer& texts, QString* why) const
{
    // The checks run in order: company amount, insurance amount, then the description text. The
    // first failure returns false with `why` filled in.
    const std::optional<double> company = readNumberField(companyAmountField(), companyAmount->text(), why);
    if (!company)
        return false;
    const std::optional<double> insurance = readNumberField(insuranceAmountField(), insuranceAmount->text(), why);
    if (!insurance)
        return false;
    if (!storeTypedTexts({{&h.description, description->text()}}, texts, why))
        return false;
    // The record is only assigned after every check has passed, so a false return leaves `h`
    // exactly as the caller passed it.
    h.fromDate = storedDate(fromDate);
    h.toDate = storedDate(toDate);
    h.companyAmount = float(*company);
    h.insuranceAmount = float(*insurance);
    return true;
}

bool THurtForm::saveActionExecute()
{
    // readNumberBox shows its own message; returning false refuses the save.
    if (!readNumberBox(companyAmount, companyAmountField(), this) ||
        !readNumberBox(insuranceAmount, insuranceAmountField(), this))
        return false;
    // This is a trial store into a throwaway record and buffer, so an unstorable description is
    // refused while the dialog is still open. The list stores the controls again after exec()
    // returns OK.
    Hurt scratch;
    queltBuffer texts;
    QString why;
    if (!storeHurt(scratch, texts, &why)) {
        showMessage(why, this);
        return false;
    }
    return true;
}
