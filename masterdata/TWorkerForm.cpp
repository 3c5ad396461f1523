// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "workerQuery.h"
#include "workerStore.h"

#include "TWorkerForm.h"
#include "TMpfSchemeForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "DatabasePaperStore.h"
#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "identityBoxes.h"
#include "numberBox.h"
#include "numberText.h"
#include "pickerDates.h"
#include "typedTexts.h"

// When set, printButtonClick hands the preview to this function instead of calling exec(); the
// result is not used.
std::function<bool(TPrintPreviewForm&)> TWorkerForm::printJob;
// Each entry that is left empty makes its button show notAvailable instead of opening a window.
StaffWindows TWorkerForm::staffWindows;

namespace {

const QString notAvailable = QStringLiteral("無法使用這功能.");

// Two columns of captioned fields, one row every 27 pixels.
constexpr int rowStep = 27;
constexpr int rowHeight = 24;
// Left captions are at x 8 and left fields at x 124, 250 wide by default, so they end at 374. The
// right column starts at x 392. For example, row 10 is at y = 10 + 10 × 27 = 280.
QRect leftLabel(int row) { return {8, 10 + row * rowStep, 112, rowHeight}; }
QRect leftField(int row, int width = 250) { return {124, 10 + row * rowStep, width, rowHeight}; }
QRect rightLabel(int row) { return {392, 10 + row * rowStep, 112, rowHeight}; }
QRect rightField(int row, int width = 260) { return {508, 10 + row * rowStep, width, rowHeight}; }
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// Built on the first call and then shared; the holiday count must lie between 0 and 366.
const NumberField& holidayField()
{
    static const NumberField f{QStringLiteral("假期日數"), 0, 366, false, false, true};
    return f;
}

// The ages and dates that are more likely a slip of the keys than a fact:
// asked about, not refused.
constexpr int youngestAge = 15;
constexpr int oldestAge = 80;
constexpr int earliestStartYear = 1950;

// Counts whole years completed: one is taken off when the anniversary has not yet come that year.
// From month 6 day 15 to month 6 day 14 twenty-four years later gives 24 − 1 = 23; the next day it
// gives 24.
int yearsBetween(const QDate& from, const QDate& to)
{
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

}  // namespace

// showNewWorker runs before the two connections, so its setCurrentIndex(0) does not reach
// categoryChange.
TWorkerForm::TWorkerForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("工人"), 800, 600), db_(db), ownerCompany_(ownerCompany)
{
    // Built in the order the keyboard walks the window.
    buildPersonalColumn();
    buildWorkColumn();
    buildQualifications();
    buildButtonBar();
    showNewWorker();
    connect(category, &QComboBox::currentIndexChanged, this, [this](int item) { categoryChange(item); });
    connect(isLeave, &QCheckBox::clicked, this, [this] { isLeaveClick(); });
}

void TWorkerForm::buildPersonalColumn()
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), leftLabel(0), captionAlign);
    hkid = edit("hkid", leftField(0));
    makeUpperCase(hkid);
    label("nameLabel", QStringLiteral("姓名:"), leftLabel(1), captionAlign);
    name = edit("name", leftField(1));
    label("empNoLabel", QStringLiteral("員工編號:"), leftLabel(2), captionAlign);
    empNo = edit("empNo", leftField(2));
    makeUpperCase(empNo);
    label("studentNoLabel", QStringLiteral("學徒合約編號:"), leftLabel(3), captionAlign);
    studentNo = edit("studentNo", leftField(3));
    makeUpperCase(studentNo);
    label("addressLabel", QStringLiteral("地址:"), leftLabel(4), captionAlign);
    address = edit("address", leftField(4));
    label("birthDateLabel", QStringLiteral("出生日期:"), leftLabel(5), captionAlign);
    birthDate = datePicker(this, "birthDate", leftField(5, 130));
    birthDate->setEmptyAllowed(true);  // not known yet is better than today
    label("sexLabel", QStringLiteral("性別:"), leftLabel(6), captionAlign);
    sexM = control<QRadioButton>("sexM", leftField(6, 60));
    sexM->setText(QStringLiteral("男"));
    sexF = control<QRadioButton>("sexF", {190, leftField(6).y(), 60, rowHeight});
    sexF->setText(QStringLiteral("女"));
    married = control<QCheckBox>("married", leftField(7, 80));
    married->setText(QStringLiteral("已婚"));
    bad = control<QCheckBox>("bad", {220, leftField(7).y(), 90, rowHeight});
    bad->setText(QStringLiteral("黑名單"));
    label("enterDateLabel", QStringLiteral("入職日期:"), leftLabel(8), captionAlign);
    enterDate = datePicker(this, "enterDate", leftField(8, 130));
    label("holidayDateLabel", QStringLiteral("假日到期:"), leftLabel(9), captionAlign);
    holidayDate = datePicker(this, "holidayDate", leftField(9, 130));
    label("holidayLabel", QStringLiteral("假期日數:"), leftLabel(10), captionAlign);
    holiday = edit("holiday", leftField(10, 130));
    holiday->setAlignment(Qt::AlignRight);
    label("employDateLabel", QStringLiteral("連續性開始日期:"), leftLabel(11), captionAlign);
    employDate = datePicker(this, "employDate", leftField(11, 130));
    // The check box serves as the caption of leaveDate, which is shown only while the box is
    // checked.
    isLeave = control<QCheckBox>("isLeave", {24, leftField(12).y(), 100, rowHeight});
    isLeave->setText(QStringLiteral("離職日期:"));
    leaveDate = datePicker(this, "leaveDate", leftField(12, 130));
}

void TWorkerForm::buildWorkColumn()
{
    label("categoryLabel", QStringLiteral("工人類別:"), rightLabel(0), captionAlign);
    category = control<QComboBox>("category", rightField(0, 150));
    // The item index is what is stored as the category. Items 0 and 1 are paid by the day and
    // later items by the month; items 2 to 4 take a base salary from Setting (categoryChange).
    category->addItems(workerCategoryNames());
    label("telLabel", QStringLiteral("電話號碼:"), rightLabel(1), captionAlign);
    tel = edit("tel", rightField(1));
    label("mobileLabel", QStringLiteral("手提電話:"), rightLabel(2), captionAlign);
    mobile = edit("mobile", rightField(2));
    salaryText = label("salaryText", QStringLiteral("薪金金額:"), rightLabel(3), captionAlign);
    salary = edit("salary", rightField(3, 130));
    salary->setAlignment(Qt::AlignRight);
    // A new worker's starting wage is typed here and kept as his first
    // adjustment (addWorker); a stored worker's changes only by an
    // adjustment, so loadWorker makes the box read-only.
    salaryHint = label("salaryHint", QStringLiteral("記作首次薪金調整"), {642, rightField(3).y(), 150, rowHeight});
    salaryHint->setStyleSheet(QStringLiteral("color: #555;"));
    label("adjustDateLabel", QStringLiteral("薪金調整:"), rightLabel(4), captionAlign);
    adjustDate = datePicker(this, "adjustDate", rightField(4, 130));
    // Read-only because the date moves only through the adjustment list (adjustButtonClick).
    adjustDate->setReadOnly(true);
    label("bankLabel", QStringLiteral("銀行戶口號碼:"), rightLabel(5), captionAlign);
    bank = edit("bank", rightField(5));
    label("greenLabel", QStringLiteral("安全綠咭號碼:"), rightLabel(6), captionAlign);
    green = edit("green", rightField(6));
    // Kept as a member so that printButtonClick can hide the expiry of a card the worker does not
    // hold; the same holds for silverDateLabel.
    greenDateLabel = label("greenDateLabel", QStringLiteral("屈滿日期:"), rightLabel(7), captionAlign);
    greenDate = datePicker(this, "greenDate", rightField(7, 130));
    label("silverLabel", QStringLiteral("安全銀咭號碼:"), rightLabel(8), captionAlign);
    silver = edit("silver", rightField(8));
    silverDateLabel = label("silverDateLabel", QStringLiteral("屈滿日期:"), rightLabel(9), captionAlign);
    silverDate = datePicker(this, "silverDate", rightField(9, 130));
}

void TWorkerForm::buildQualifications()
{
    // Under the right column, and the remark under the left.
    qualifications = control<QGroupBox>("qualifications", {392, 290, 390, 168});
    qualifications->setTitle(QStringLiteral("資格"));
    // Names and places a widget that is already parented to the group box, and returns it with its
    // own type so it can be assigned straight to a typed member.
    auto inGroup = [this](auto* w, const char* objectName, const QRect& at) {
        w->setObjectName(QString::fromLatin1(objectName));
        w->setGeometry(at);
        return w;
    };
    artCert = inGroup(new QCheckBox(QStringLiteral("擁有工藝測試証書(師傅牌)"), qualifications), "artCert",
                      QRect(12, 22, 360, rowHeight));
    safeCert = inGroup(new QCheckBox(QStringLiteral("合格安全督導員"), qualifications), "safeCert",
                       QRect(12, 49, 360, rowHeight));
    art2Cert = inGroup(new QCheckBox(QStringLiteral("擁有中級工藝測試証書(中工牌)"), qualifications), "art2Cert",
                       QRect(12, 76, 360, rowHeight));
    shipCert = inGroup(new QCheckBox(QStringLiteral("有吊船操作牌"), qualifications), "shipCert",
                       QRect(12, 103, 130, rowHeight));
    auto* shipDateLabel = inGroup(new QLabel(QStringLiteral("屈滿日期:"), qualifications), "shipDateLabel",
                                  QRect(144, 103, 80, rowHeight));
    shipDateLabel->setAlignment(captionAlign);
    shipDate = inGroup(new TDatePicker(qualifications, true), "shipDate", QRect(228, 103, 130, rowHeight));
    auto* otherCertLabel = inGroup(new QLabel(QStringLiteral("其他資格:"), qualifications), "otherCertLabel",
                                   QRect(12, 132, 80, rowHeight));
    otherCertLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    otherCert = inGroup(new QLineEdit(qualifications), "otherCert", QRect(96, 132, 276, rowHeight));

    label("remarkLabel", QStringLiteral("備註:"), {8, 370, 112, rowHeight}, captionAlign);
    // The remark starts at y 370, below left row 12, which spans 334 to 358.
    remark = control<QPlainTextEdit>("remark", {124, 370, 250, 150});
}

void TWorkerForm::buildButtonBar()
{
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(6); });
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    // The bar at y 548 sits below the remark, which ends at 520.
    constexpr int barY = 548;
    helpButton = button("helpButton", helpAction, {8, barY, 90, 36});
    auto* adjust = action("adjustAction", QStringLiteral("調整薪金"), {}, [this] { adjustButtonClick(); });
    adjustButton = button("adjustButton", adjust, {104, barY, 90, 36});
    auto* hurt = action("hurtAction", QStringLiteral("工傷資料"), {}, [this] { hurtButtonClick(); });
    hurtButton = button("hurtButton", hurt, {200, barY, 90, 36});
    auto* report = action("reportAction", QStringLiteral("工人報表"), {}, [this] { reportButtonClick(); });
    reportButton = button("reportButton", report, {296, barY, 90, 36});
    auto* print = action("printAction", QStringLiteral("列印"), {}, [this] { printButtonClick(); });
    printButton = button("printButton", print, {392, barY, 90, 36});
    auto* mpf = action("mpfAction", QStringLiteral("強積金計劃"), {}, [this] { mpfButtonClick(); });
    mpfButton = button("mpfButton", mpf, {488, barY, 90, 36});
    YesButton = button("YesButton", YesAction, {584, barY, 100, 36});
    NoButton = button("NoButton", NoAction, {690, barY, 100, 36});
}

void TWorkerForm::showNewWorker()
{
    // now keeps the time of day for the card, adjustment and holiday dates; today is midnight,
    // used for the two start dates.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    category->setCurrentIndex(0);
    birthDate->clearDate();
    enterDate->setValue(today);
    employDate->setValue(today);
    holidayDate->setValue(now.addDays(365));
    greenDate->setValue(now);
    silverDate->setValue(now);
    adjustDate->setValue(now);
    // A fixed date, not today: the workers stored without a gondola licence
    // all carry this one, and a new record keeps to it.
    shipDate->setValue(QDateTime(QDate(2002, 8, 21), QTime(0, 0)));
    salary->setText(QStringLiteral("0.00"));
    holiday->setText(QStringLiteral("0"));
    sexM->setChecked(true);
    isLeave->setChecked(false);
    // Hidden to match the unchecked isLeave.
    leaveDate->setVisible(false);
}

TWorkerForm::~TWorkerForm() = default;

void TWorkerForm::loadWorker(const Worker& w)
{
    hkid->setText(storedText(w.hkid));
    name->setText(storedText(w.name));
    empNo->setText(storedText(w.empNo));
    studentNo->setText(storedText(w.studentNo));
    address->setText(storedText(w.address));
    // A stamp of zero or less means no birth date is known, and the picker is left blank.
    if (w.birthTDate.stamp > 0)
        birthDate->setValue(shownDate(w.birthTDate));
    else
        birthDate->clearDate();
    (w.sex ? sexM : sexF)->setChecked(true);
    married->setChecked(w.married);
    bad->setChecked(w.bad);
    enterDate->setValue(shownDate(w.enterDate));
    holidayDate->setValue(shownDate(w.holidayDate));
    holiday->setText(formatNumber(w.holiday));
    employDate->setValue(shownDate(w.employDate));
    // A stamp of zero means the worker has not left; storeWorker writes 0 back when the box is
    // unchecked.
    isLeave->setChecked(w.leaveDate.stamp != 0);
    leaveDate->setValue(shownDate(w.leaveDate));
    leaveDate->setVisible(isLeave->isChecked());
    {
        // Loading shows the stored salary; only the user's choice of a
        // category puts an apprentice base salary in.
        const QSignalBlocker quiet(category);
        // A stored category outside the combo's range falls back to item 0.
        category->setCurrentIndex(w.category >= 0 && w.category < category->count() ? w.category : 0);
    }
    // Once a worker is stored, the salary changes only through an adjustment. The hint is shown
    // for items 0 and 1, the same rule as in categoryChange.
    salary->setReadOnly(true);
    salaryHint->setText(QStringLiteral("按「調整薪金」設定"));
    salaryHint->setVisible(category->currentIndex() <= 1);
    tel->setText(storedText(w.tel));
    mobile->setText(storedText(w.mobile));
    salary->setText(formatNumber(w.salary));
    // Categories above 1 are labelled as monthly.
    salaryText->setText(w.category > 1 ? QStringLiteral("月薪金額: ") : QStringLiteral("日薪金額: "));
    adjustDate->setValue(shownDate(w.adjustDate));
    bank->setText(storedText(w.bank));
    green->setText(storedText(w.green));
    greenDate->setValue(shownDate(w.greenDate));
    silver->setText(storedText(w.silver));
    silverDate->setValue(shownDate(w.silverDate));
    artCert->setChecked(w.artCert);
    safeCert->setChecked(w.safeCert);
    art2Cert->setChecked(w.art2Cert);
    shipCert->setChecked(w.shipCert);
    shipDate->setValue(shownDate(w.shipDate));
    otherCert->setText(storedText(w.otherCert));
    remark->setPlainText(storedText(w.remark));
    // These are the baselines for datesAgreed: a date still equal to its loaded value is not asked
    // about again. An empty birth date is kept as an invalid QDate.
    loadedHkid_ = hkid->text();
    loadedBirth_ = birthDate->hasDate() ? birthDate->date() : QDate();
    loadedEnter_ = enterDate->date();
    loadedEmploy_ = employDate->date();
}

NumberField TWorkerForm::salaryField() const
{
    // For example, item 3 gives a monthly field captioned 月薪金額, while items 0 and 1 give a daily
    // field captioned 日薪金額.
    const bool monthly = category->currentIndex() > 1;
    return wageField(monthly, monthly ? QStringLiteral("月薪金額") : QStringLiteral("日薪金額"));
}

bool TWorkerForm::storeWorker(Worker& w, queltBuffer& texts, QString* why) const
{
    // Both numbers are read before any text is converted, so a bad number returns false with w not
    // yet written.
    const auto salaryValue = readNumberField(salaryField(), salary->text(), why);
    if (!salaryValue)
        return false;
    const auto holidayValue = readNumberField(holidayField(), holiday->text(), why);
    if (!holidayValue)
        return false;
    if (!storeTypedTexts({{&w.hkid, hkid->text()},
                          {&w.name, name->text()},
                          {&w.empNo, empNo->text()},
                          {&w.studentNo, studentNo->text()},
                          {&w.address, address->text()},
                          {&w.tel, tel->text()},
                          {&w.mobile, mobile->text()},
                          {&w.bank, bank->text()},
                          {&w.green, green->text()},
                          {&w.silver, silver->text()},
                          {&w.otherCert, otherCert->text()},
                          {&w.remark, remark->toPlainText()}},
                         texts, why))
        return false;

    // From here on the fields are plain copies from the widgets.
    w.birthTDate = storedDateTime(birthDate);
    w.sex = sexM->isChecked();
    w.married = married->isChecked();
    w.bad = bad->isChecked();
    w.enterDate = storedDate(enterDate);
    w.holidayDate = storedDate(holidayDate);
    w.holiday = static_cast<float>(*holidayValue);
    w.employDate = storedDate(employDate);
    // An unchecked leave box stores stamp 0, the value loadWorker reads as not left.
    w.leaveDate = isLeave->isChecked() ? storedDate(leaveDate) : dbDateTime(0);
    w.category = static_cast<int8_t>(category->currentIndex());
    w.salary = static_cast<float>(*salaryValue);
    w.adjustDate = storedDate(adjustDate);
    w.greenDate = storedDate(greenDate);
    w.silverDate = storedDate(silverDate);
    w.artCert = artCert->isChecked();
    w.safeCert = safeCert->isChecked();
    w.art2Cert = art2Cert->isChecked();
    w.shipCert = shipCert->isChecked();
    w.shipDate = storedDate(shipDate);
    return true;
}

bool TWorkerForm::YesActionExecute()
{
    const auto id = takeIdentityAndName(this, hkid, loadedHkid_, name, QStringLiteral("請輸入姓名."));
    if (!id)
        return false;
    // The numbers and the rest are refused here rather than after the
    // window has closed, so that nothing typed is lost.
    if (!readNumberBox(salary, salaryField(), this) || !readNumberBox(holiday, holidayField(), this))
        return false;
    // Filled only to prove that all numbers and texts convert, then dropped. The real write
    // happens in addWorker or changeWorker after the window closes.
    Worker scratch;
    queltBuffer texts;
    QString why;
    if (!storeWorker(scratch, texts, &why)) {
        showMessage(why, this);
        return false;
    }
    // Then what is unusual but may be true.
    if (!checkDigitAgreed(this, hkid, *id))
        return false;
    // The date questions come last; answering no keeps the window open with the focus on that
    // date.
    return datesAgreed();
}

bool TWorkerForm::datesAgreed()
{
    // Asked only of a date that differs from the one loaded, so that an
    // unusual date once agreed to is not asked about at every save.
    const QDate today = QDate::currentDate();
    // A blank birth date is never asked about. For example, a birth date 14 years back gives age
    // 14 < 15, so the user is asked; age 80 passes and 81 is asked.
    if (birthDate->hasDate() && birthDate->date() != loadedBirth_) {
        const int age = yearsBetween(birthDate->date(), today);
        if ((age < youngestAge || age > oldestAge) &&
            !askYesNo(QStringLiteral("出生日期 %1 即年齡 %2 歲, 仍要儲存嗎?").arg(birthDate->text()).arg(age), this)) {
            birthDate->setFocus();
            return false;
        }
    }
    const struct {
        TDatePicker* box;
        QDate loaded;
        QString caption;
    } starts[] = {{enterDate, loadedEnter_, QStringLiteral("入職日期")},
                  {employDate, loadedEmploy_, QStringLiteral("連續性開始日期")}};
    // A start date is asked about only when it changed and its year is before 1950; year 1950
    // itself passes. A new worker's baselines are invalid dates, so its start dates are tested
    // whenever they are before 1950.
    for (const auto& s : starts) {
        if (s.box->date() == s.loaded || s.box->date().year() >= earliestStartYear)
            continue;
        if (!askYesNo(s.caption + QStringLiteral(" %1 早於 %2 年, 仍要儲存嗎?").arg(s.box->text()).arg(earliestStartYear),
                      this)) {
            s.box->setFocus();
            return false;
        }
    }
    return true;
}

void TWorkerForm::categoryChange(int item)
{
    // Items 0 and 1 are daily: the hint shows and whatever salary was typed stays.
    salaryHint->setVisible(item <= 1);
    if (item <= 1) {
        salaryText->setText(QStringLiteral("日薪金額: "));
        return;
    }
    salaryText->setText(QStringLiteral("月薪金額: "));
    if (item > 4)
        return;  // "學徒2類" has no base salary of its own
    // The base comes from the first Setting record; with none stored, the salary stays as typed.
    queltCursor<Setting> setting(&db_);
    if (setting.select() == 0)
        return;
    // For example, choosing item 3 writes secondTypeSalary into the box, replacing what was there.
    // Loading avoids this by blocking the combo's signals.
    const float base = item == 2 ? setting->firstTypeSalary
                     : item == 3 ? setting->secondTypeSalary
                                 : setting->thirdTypeSalary;
    salary->setText(plainNumber(base));
}

void TWorkerForm::isLeaveClick()
{
    leaveDate->setVisible(isLeave->isChecked());
    // Every click, on or off, resets the leave date to now; unchecking also hides it, and
    // storeWorker then writes 0.
    leaveDate->setValue(QDateTime::currentDateTime());
}

StaffWindowRequest TWorkerForm::staffRequest() const
{
    // Carries what the staff windows need: the salary and adjustment date as currently shown, and
    // worker, which stays null in a window opened by addWorker.
    StaffWindowRequest r;
    // The cast is there because the request holds a non-const owner while this method is const.
    r.owner = const_cast<TWorkerForm*>(this);
    r.db = &db_;
    r.ownerCompany = ownerCompany_;
    r.worker = worker;
    r.name = name->text();
    r.salary = salary->text();
    r.adjustDate = adjustDate->value();
    r.employDate = employDate->value();
    return r;
}

void TWorkerForm::adjustButtonClick()
{
    if (!staffWindows.adjustList) {
        showMessage(notAvailable, this);
        return;
    }
    StaffWindowRequest r = staffRequest();
    // r is read back after the call and its salary and date are copied to the screen, whether the
    // list changed them or not.
    staffWindows.adjustList(r);
    // The list has stored the adjustment and the worker's new salary; a
    // later save writes the same values.
    salary->setText(r.salary);
    adjustDate->setValue(r.adjustDate);
}

void TWorkerForm::hurtButtonClick()
{
    if (!staffWindows.hurtList) {
        showMessage(notAvailable, this);
        return;
    }
    StaffWindowRequest r = staffRequest();
    staffWindows.hurtList(r);
}

void TWorkerForm::reportButtonClick()
{
    if (!staffWindows.workerReport) {
        showMessage(notAvailable, this);
        return;
    }
    StaffWindowRequest r = staffRequest();
    staffWindows.workerReport(r);
}

void TWorkerForm::mpfButtonClick()
{
    // A worker that has not been stored has no reference yet, and the scheme window needs one.
    if (worker.isNull()) {
        showMessage(QStringLiteral("請先儲存工人資料, 再設定強積金計劃."), this);
        return;
    }
    TMpfSchemeForm form(this, db_, worker, name->text().trimmed());
    form.exec();
}

void TWorkerForm::printButtonClick()
{
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    preview.drawHeading(ownerCompany_, QStringLiteral("員工表格"), QString());
    // A card that the worker does not hold has no expiry to print.
    const bool noGreen = green->text().trimmed().isEmpty();
    const bool noSilver = silver->text().trimmed().isEmpty();
    const bool hint = !salaryHint->isHidden();
    salaryHint->hide();  // a note for the screen, not the form
    if (noGreen) {
        greenDate->hide();
        greenDateLabel->hide();
    }
    if (noSilver) {
        silverDate->hide();
        silverDateLabel->hide();
    }
    preview.drawControls(*this, 0, 130);
    salaryHint->setVisible(hint);
    if (noGreen) {
        greenDate->show();
        greenDateLabel->show();
    }
    if (noSilver) {
        silverDate->show();
        silverDateLabel->show();
    }
    if (printJob)
        printJob(preview);
    else
        preview.exec();
}

// ---------------------------------------------------------------------------
// The store operations: the window shown, its input written by workerStore.h.

namespace {

WorkerNumbers numbersOf(const TWorkerForm& form)
{
    // The three identifying numbers are handed to the store apart from the field writer.
    return {form.hkid->text(), form.empNo->text(), form.studentNo->text()};
}

WorkerFields fieldsOf(const TWorkerForm& form)
{
    // The lambda holds a reference to form, so it is valid only while the form lives, as in both
    // callers below.
    return [&form](Worker& w, queltBuffer& texts, QString* why) { return form.storeWorker(w, texts, why); };
}

}  // namespace

bool addWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TWorkerForm form(owner, db, ownerCompany);
    // Hidden for a new worker; the starting wage typed in the salary box takes its place.
    form.adjustButton->hide();
    for (;;) {
        if (form.exec() != mrOK)
            return false;
        const RegisterWrite w = insertWorker(db, numbersOf(form), fieldsOf(form));
        if (w.outcome == RegisterWrite::refused) {
            showMessage(w.text, owner);
            continue;  // the window reopens with what was typed
        }
        if (w.outcome == RegisterWrite::failed)
            showMessage(w.text, owner);
        return w.isStored();
    }
}

bool changeWorker(QWidget* owner, queltDatabase& db, dbReference<Worker> ref, const QString& ownerCompany)
{
    TWorkerForm form(owner, db, ownerCompany);
    {
        queltCursor<Worker> workers(&db);
        if (!workers.find(ref))
            return false;
        // worker is set before loadWorker, so the staff and scheme buttons see a stored record.
        form.worker = ref;
        form.loadWorker(*workers.get());
    }
    // The loop breaks rather than returns, so that the rollback below runs on every path after the
    // load.
    bool stored = false;
    for (;;) {
        if (form.exec() != mrOK)
            break;
        const RegisterWrite w = updateWorker(db, ref, numbersOf(form), fieldsOf(form));
        if (w.outcome == RegisterWrite::refused) {
            showMessage(w.text, owner);
            continue;
        }
        if (w.outcome == RegisterWrite::failed)
            showMessage(w.text, owner);
        stored = w.isStored();
        break;
    }
    db.rollback();  // what a cancelled window leaves open; nothing after a commit
    return stored;
}

void printWorker(QWidget* owner, queltDatabase& db, dbReference<Worker> ref, const QString& ownerCompany)
{
    // Prints without showing the window: the form is built, loaded and drawn straight away. An
    // unknown ref prints nothing, and the cursor stays open while printing.
    queltCursor<Worker> workers(&db);
    if (!workers.find(ref))
        return;
    TWorkerForm form(owner, db, ownerCompany);
    form.worker = ref;
    form.loadWorker(*workers.get());
    form.printButtonClick();
}
