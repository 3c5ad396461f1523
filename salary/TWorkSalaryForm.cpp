/*
 * A fixed dialog for one salary payment. The ID card number, name, year, month, amount and MPF
 * boxes go through makeGreyed, while the company, cheque number and remark are left to the clerk.
 * The save action calls YesActionExecute, which refuses a missing company or an amount below 0.01
 * and writes nothing. The print button lays this form's controls out under the owner company
 * heading in a preview.
 */
#include "queltDatabase.h"

#include "TWorkSalaryForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "DatabasePaperStore.h"
#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "commonDialogs.h"
#include "numberText.h"
#include "salaryRules.h"

std::function<void(TPrintPreviewForm&)> TWorkSalaryForm::printJob;

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
// Rows are 32 pixels apart starting at y 12, so row 9 (備註) sits at 12 + 9 × 32 = 300, above the
// buttons at 350.
QRect caption(int row) { return {8, 12 + row * 32, 96, 26}; }
QRect field(int row, int width) { return {108, 12 + row * 32, width, 26}; }

}  // namespace

TWorkSalaryForm::TWorkSalaryForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("上班出糧"), 420, 400), db_(db), ownerCompany_(ownerCompany)
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), caption(0), captionAlign);
    hkid = edit("hkid", field(0, 140));
    label("nameLabel", QStringLiteral("姓名:"), caption(1), captionAlign);
    name = edit("name", field(1, 200));
    label("yearLabel", QStringLiteral("年份:"), caption(2), captionAlign);
    year = edit("year", field(2, 70));
    label("monthLabel", QStringLiteral("月份:"), caption(3), captionAlign);
    month = edit("month", field(3, 70));
    label("transDateLabel", QStringLiteral("支票日期:"), caption(4), captionAlign);
    transDate = control<TDatePicker>("transDate", field(4, 130));
    label("amountLabel", QStringLiteral("金額:"), caption(5), captionAlign);
    amount = edit("amount", field(5, 120));
    // Amount and MPF start at "0", which YesActionExecute refuses until a real amount is set.
    amount->setText(QStringLiteral("0"));
    label("mpfLabel", QStringLiteral("強積金:"), caption(6), captionAlign);
    mpf = edit("mpf", field(6, 120));
    mpf->setText(QStringLiteral("0"));
    for (QLineEdit* e : {hkid, name, year, month, amount, mpf})
        makeGreyed(e);
    label("companyLabel", QStringLiteral("承接公司:"), caption(7), captionAlign);
    company = control<QComboBox>("company", field(7, 290));
    label("chequeNoLabel", QStringLiteral("支票編號:"), caption(8), captionAlign);
    chequeNo = edit("chequeNo", field(8, 200));
    label("remarkLabel", QStringLiteral("備註:"), caption(9), captionAlign);
    remark = edit("remark", field(9, 290));

    printButton = control<QPushButton>("printButton", {8, 350, 120, 36});
    printButton->setText(QStringLiteral("列印"));
    // With NoFocus, clicking print does not take the focus from the boxes.
    printButton->setFocusPolicy(Qt::NoFocus);
    connect(printButton, &QPushButton::clicked, this, &TWorkSalaryForm::printButtonClick);
    // The handler's result is returned to saveAction; each false path shows its message first.
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    button("YesButton", YesAction, {152, 350, 120, 36});
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    button("NoButton", NoAction, {290, 350, 120, 36});
}

TWorkSalaryForm::~TWorkSalaryForm() = default;

bool TWorkSalaryForm::YesActionExecute()
{
    if (company->currentIndex() < 0) {
        showMessage(salaryText::noCompany, this);
        return false;
    }
    // An empty optional covers text that doesn't parse. Anything below 0.01 is refused, including
    // 0 and negatives: 0.004 is refused, 0.01 accepted.
    const std::optional<double> value = parseNumber(amount->text());
    if (!value || *value < 0.01) {
        showMessage(salaryText::badAmount, this);
        return false;
    }
    return true;
}

void TWorkSalaryForm::printButtonClick()
{
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    preview.drawHeading(ownerCompany_, windowTitle(), QString());
    // The controls are laid out from 0, 130, under the heading drawn just above.
    preview.drawControls(*this, 0, 130);
    preview.present(printJob);
}
