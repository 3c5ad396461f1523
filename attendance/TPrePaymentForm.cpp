/*
 * Builds the advance dialog as a column of captioned rows and checks it on F4: the amount first,
 * through readNumberBox with the advance amount field's rule, then the description through toBig5.
 * The opener fills the site and worker boxes before showing it, and after mrOK reads the date and
 * description from their boxes and the amount through storedAmount.
 */
#include "Big5Text.h"
#include "pickerDates.h"
#include "sheetRules.h"

#include "TPrePaymentForm.h"

#include <QLineEdit>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "numberBox.h"
#include "numberText.h"

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
// Rows are 32 pixels apart from y 12: row 3, the date, sits at y 108, with its caption at x 8 and
// its box at x 108, just right of the 96-wide caption.
QRect caption(int row) { return {8, 12 + row * 32, 96, 26}; }
QRect field(int row, int width) { return {108, 12 + row * 32, width, 26}; }

}  // namespace

TPrePaymentForm::TPrePaymentForm(QWidget* owner) : FormBase(owner, QStringLiteral("預付金額"), 420, 256)
{
    label("placeLabel", QStringLiteral("地盤:"), caption(0), captionAlign);
    place = edit("place", field(0, 290));
    label("hkidLabel", QStringLiteral("身份證號碼:"), caption(1), captionAlign);
    hkid = edit("hkid", field(1, 160));
    label("nameLabel", QStringLiteral("姓名:"), caption(2), captionAlign);
    name = edit("name", field(2, 200));
    // These three are passed to makeGreyed because the opener fills them and they are not typed
    // here.
    for (QLineEdit* e : {place, hkid, name})
        makeGreyed(e);
    label("transDateLabel", QStringLiteral("日期:"), caption(3), captionAlign);
    transDate = datePicker(this, "transDate", field(3, 140));
    transDate->setValue(QDateTime::currentDateTime());
    label("descriptionLabel", QStringLiteral("形容:"), caption(4), captionAlign);
    description = edit("description", field(4, 290));
    label("amountLabel", QStringLiteral("金額:"), caption(5), captionAlign);
    amount = edit("amount", field(5, 140));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setText(QStringLiteral("0"));

    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    button("YesButton", YesAction, {108, 210, 110, 36});
    button("NoButton", NoAction, {228, 210, 110, 36});

    setTabOrder(transDate, description);
    setTabOrder(description, amount);
    // Focus and selection start on the amount, so typing replaces the 0 at once.
    amount->setFocus();
    amount->selectAll();
}

bool TPrePaymentForm::YesActionExecute()
{
    // Each failed check returns false, which keeps the window open with what was typed, and stops
    // at the first bad box.
    if (!readNumberBox(amount, advanceAmountField(), this))
        return false;
    std::string bad;
    if (!toBig5(description->text().toStdString(), &bad)) {
        showMessage(QString::fromStdString(big5RefusalMessage(bad)), this);
        description->setFocus();
        return false;
    }
    return true;
}

// Parses the text again with advanceAmount and gives 0 when it does not parse.
double TPrePaymentForm::storedAmount() const { return advanceAmount(amount->text()).value_or(0); }
