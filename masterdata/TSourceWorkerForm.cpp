// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "sourceWorkerQuery.h"
#include "sourceWorkerStore.h"
#include "workerQuery.h"

#include "TSourceWorkerForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "identityBoxes.h"
#include "typedTexts.h"

// When set, cPrintClick hands the finished preview to this function instead of calling exec(); its
// bool result is not used there.
std::function<bool(TPrintPreviewForm&)> TSourceWorkerForm::printJob;

namespace {

// Rows sit 30 pixels apart, captions run from x 8 to 158 and fields start at x 162. For example,
// row 3 is at y = 12 + 3 × 30 = 102.
constexpr int rowStep = 30;
constexpr int rowHeight = 24;
QRect captionAt(int row) { return {8, 12 + row * rowStep, 150, rowHeight}; }
QRect fieldAt(int row, int width = 300) { return {162, 12 + row * rowStep, width, rowHeight}; }
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

TSourceWorkerForm::TSourceWorkerForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("判工"), 500, 480), db_(db), ownerCompany_(ownerCompany)
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), captionAt(0), captionAlign);
    hkid = edit("hkid", fieldAt(0, 160));
    makeUpperCase(hkid);
    label("nameLabel", QStringLiteral("名稱:"), captionAt(1), captionAlign);
    name = edit("name", fieldAt(1));
    label("addressLabel", QStringLiteral("地址:"), captionAt(2), captionAlign);
    address = edit("address", fieldAt(2));
    label("telLabel", QStringLiteral("電話:"), captionAt(3), captionAlign);
    tel = edit("tel", fieldAt(3, 160));
    label("mobileLabel", QStringLiteral("手提電話號碼:"), captionAt(4), captionAlign);
    mobile = edit("mobile", fieldAt(4, 160));
    bad = control<QCheckBox>("bad", fieldAt(5, 100));
    bad->setText(QStringLiteral("黑名單"));
    // The employee caption takes the whole of row 6. Its text box starts at row 7's y (12 + 210 =
    // 222) and is 100 tall, so it ends at 322 and the remark at 330 clears it.
    label("employeeLabel", QStringLiteral("屬下之員工姓名及身份證:"), {8, fieldAt(6).y(), 300, rowHeight});
    employee = control<QPlainTextEdit>("employee", {162, fieldAt(7).y(), 300, 100});
    label("remarkLabel", QStringLiteral("備註:"), {8, 330, 150, rowHeight}, captionAlign);
    remark = control<QPlainTextEdit>("remark", {162, 330, 300, 80});

    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(7); });
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    auto* print = action("cPrintAction", QStringLiteral("列印"), {}, [this] { cPrintClick(); });
    helpButton = button("helpButton", helpAction, {8, 432, 90, 36});
    cPrint = button("cPrint", print, {104, 432, 90, 36});
    YesButton = button("YesButton", YesAction, {284, 432, 100, 36});
    NoButton = button("NoButton", NoAction, {390, 432, 100, 36});
}

TSourceWorkerForm::~TSourceWorkerForm() = default;

void TSourceWorkerForm::loadSourceWorker(const SourceWorker& w)
{
    hkid->setText(storedText(w.hkid));
    name->setText(storedText(w.name));
    address->setText(storedText(w.address));
    tel->setText(storedText(w.tel));
    mobile->setText(storedText(w.mobile));
    bad->setChecked(w.bad);
    employee->setPlainText(storedText(w.employee));
    remark->setPlainText(storedText(w.remark));
    // Kept so that takeIdentityAndName can tell an untouched card from a changed one. A window for
    // a new worker leaves it empty.
    loadedHkid_ = hkid->text();
}

bool TSourceWorkerForm::storeSourceWorker(SourceWorker& w, queltBuffer& texts, QString* why) const
{
    // All seven texts go through one call; bad is written only after every text has converted.
    if (!storeTypedTexts({{&w.hkid, hkid->text()},
                          {&w.name, name->text()},
                          {&w.address, address->text()},
                          {&w.tel, tel->text()},
                          {&w.mobile, mobile->text()},
                          {&w.employee, employee->toPlainText()},
                          {&w.remark, remark->toPlainText()}},
                         texts, why))
        return false;
    w.bad = bad->isChecked();
    return true;
}

bool TSourceWorkerForm::YesActionExecute()
{
    const auto id = takeIdentityAndName(this, hkid, loadedHkid_, name, QStringLiteral("請輸入名稱."));
    if (!id)
        return false;
    // The scratch record and buffer exist only to prove that every text converts and are then
    // dropped. The real write happens in addSourceWorker or changeSourceWorker after the window
    // closes.
    SourceWorker scratch;
    queltBuffer texts;
    QString why;
    if (!storeSourceWorker(scratch, texts, &why)) {
        showMessage(why, this);
        return false;
    }
    // The check-digit question comes after the hard refusals, so the user is asked about an
    // unusual card only once everything else would store.
    if (!checkDigitAgreed(this, hkid, *id))
        return false;
    return true;
}

void TSourceWorkerForm::cPrintClick()
{
    DatabasePaperStore paper(db_);
    // Without an open database the preview is given no paper store (nullptr).
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    preview.drawHeading(ownerCompany_, QStringLiteral("判工表格"), QString());
    preview.drawControls(*this, 50, 130);
    if (printJob)
        printJob(preview);
    else
        preview.exec();
}

namespace {

// The window's fields for the store functions.
SourceWorkerFields fieldsOf(const TSourceWorkerForm& form)
{
    // The lambda holds a reference to form, so the returned fields are usable only while that form
    // lives. Both callers use it inside the form's scope.
    return [&form](SourceWorker& w, queltBuffer& texts, QString* why) {
        return form.storeSourceWorker(w, texts, why);
    };
}

}  // namespace

bool addSourceWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TSourceWorkerForm form(owner, db, ownerCompany);
    // The same form is executed again after a refusal, so every field keeps what was typed.
    for (;;) {
        if (form.exec() != mrOK)
            return false;
        // The identity card text is passed on its own, apart from the field writer.
        const RegisterWrite w = insertSourceWorker(db, form.hkid->text(), fieldsOf(form));
        if (w.outcome == RegisterWrite::refused) {
            showMessage(w.text, owner);
            continue;  // the window reopens with what was typed
        }
        // A failed write is shown but not retried: isStored is false and the window does not
        // reopen.
        if (w.outcome == RegisterWrite::failed)
            showMessage(w.text, owner);
        return w.isStored();
    }
}

bool changeSourceWorker(QWidget* owner, queltDatabase& db, dbReference<SourceWorker> ref,
                        const QString& ownerCompany)
{
    TSourceWorkerForm form(owner, db, ownerCompany);
    {
        // The cursor lives only in this block and is gone before the window opens. An unknown ref
        // ends the change with false before anything is shown.
        queltCursor<SourceWorker> workers(&db);
        const SourceWorker* w = workers.find(ref);
        if (!w)
            return false;
        form.loadSourceWorker(*w);
    }
    for (;;) {
        if (form.exec() != mrOK)
            return false;
        // Same loop as the add, but it updates ref in place.
        const RegisterWrite w = updateSourceWorker(db, ref, form.hkid->text(), fieldsOf(form));
        if (w.outcome == RegisterWrite::refused) {
            showMessage(w.text, owner);
            continue;
        }
        if (w.outcome == RegisterWrite::failed)
            showMessage(w.text, owner);
        return w.isStored();
    }
}
