// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "placeQuery.h"
#include "placeStore.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "workerQuery.h"

#include "TPlaceForm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "TIncomeForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "numberText.h"
#include "pickerDates.h"
#include "typedTexts.h"

namespace {

// Rows are 30 pixels apart: row 4 lies at y = 12 + 4 * 30 = 132. Captions take x 8 to 128 and
// fields start at x 132, 280 wide unless a width is given.
constexpr int rowStep = 30;
constexpr int rowHeight = 24;
QRect captionAt(int row) { return {8, 12 + row * rowStep, 120, rowHeight}; }
QRect fieldAt(int row, int width = 280) { return {132, 12 + row * rowStep, width, rowHeight}; }
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// A small button beside a field, bound to a handler, with its hint.
QPushButton* sideButton(FormBase* form, const char* name, const QString& text, const QString& hint, const QRect& at,
                        std::function<void()> handler)
{
    // The action is named after the button with "Action" appended, for example
    // insertBuilderAction.
    QAction* a = form->action((std::string(name) + "Action").c_str(), text, {}, std::move(handler));
    QPushButton* b = form->button(name, a, at);
    b->setToolTip(hint);
    return b;
}

// A contract sum up to a thousand million dollars, kept to the cent.
const NumberField& contractSumField()
{
    // A contract sum of zero passes, where an income needs at least a cent.
    static const NumberField f{QStringLiteral("承造金額"), 0, 1e9, false, false, true};
    return f;
}

}  // namespace

TPlaceForm::TPlaceForm(QWidget* owner, queltDatabase& db) : FormBase(owner, QStringLiteral("地盤"), 560, 446), db_(db)
{
    label("nameLabel", QStringLiteral("名稱:"), captionAt(0), captionAlign);
    name = edit("name", fieldAt(0, 400));
    label("builderLabel", QStringLiteral("總承建商:"), captionAt(1), captionAlign);
    builder = control<QComboBox>("builder", fieldAt(1));
    // A builder added here only joins this window's list. It reaches the store when the place is
    // saved with it selected, as builder->currentText().
    insertBuilder = sideButton(this, "insertBuilder", QStringLiteral("加"), QStringLiteral("加入總承建商"),
                               {418, fieldAt(1).y(), 36, rowHeight}, [this] { insertBuilderClick(); });
    label("workerLabel", QStringLiteral("負責之管工:"), captionAt(2), captionAlign);
    worker = edit("worker", fieldAt(2));
    label("managerLabel", QStringLiteral("承建商地盤經理:"), captionAt(3), captionAlign);
    manager = edit("manager", fieldAt(3));
    label("amountLabel", QStringLiteral("承造金額:"), captionAt(4), captionAlign);
    amount = edit("amount", fieldAt(4, 140));
    amount->setAlignment(Qt::AlignRight);
    amount->setText(QStringLiteral("0"));
    label("startDateLabel", QStringLiteral("開工日期:"), captionAt(5), captionAlign);
    startDate = datePicker(this, "startDate", fieldAt(5, 140));
    label("typeLabel", QStringLiteral("工種:"), captionAt(6), captionAlign);
    type = control<QComboBox>("type", fieldAt(6, 140));
    // The position in this list is what storePlace stores as the place's type.
    type->addItems(placeTypeNames());
    label("companyLabel", QStringLiteral("承接公司:"), captionAt(7), captionAlign);
    company = control<QComboBox>("company", fieldAt(7));
    // The three company buttons share row 7 and sit 40 pixels apart, at x 418, 458 and 498.
    const int y = fieldAt(7).y();
    insertCompany = sideButton(this, "insertCompany", QStringLiteral("加"), QStringLiteral("加入新公司"),
                               {418, y, 36, rowHeight}, [this] { insertCompanyClick(); });
    deleteCompany = sideButton(this, "deleteCompany", QStringLiteral("減"), QStringLiteral("刪除公司"),
                               {458, y, 36, rowHeight}, [this] { deleteCompanyClick(); });
    updateCompany = sideButton(this, "updateCompany", QStringLiteral("改"), QStringLiteral("更改公司"),
                               {498, y, 36, rowHeight}, [this] { updateCompanyClick(); });

    // Rows 0 to 7 end at y 12 + 7 * 30 + 24 = 246, so the panel starts below them.
    incomePanel = control<QGroupBox>("incomePanel", {8, 262, 544, 124});
    incomePanel->setTitle(QStringLiteral("已收之糧金"));
    const QString captions[3] = {QStringLiteral("1) 正糧:"), QStringLiteral("2) 後加工程:"),
                                 QStringLiteral("3) 保固金:")};
    // Pointers to the member pointers let one loop build the three rows and store each total box
    // and button in its own member.
    QLineEdit** totals[3] = {&income1, &income2, &income3};
    QPushButton** adds[3] = {&addIncome1Button, &addIncome2Button, &addIncome3Button};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(captions[i], incomePanel);
        l->setObjectName(QStringLiteral("income%1Label").arg(i + 1));
        l->setGeometry(8, 26 + i * rowStep, 112, rowHeight);
        l->setAlignment(captionAlign);
        auto* e = new QLineEdit(incomePanel);
        e->setObjectName(QStringLiteral("income%1").arg(i + 1));
        e->setGeometry(124, 26 + i * rowStep, 160, rowHeight);
        // The totals are never typed; only addIncome, showIncomeTotals and reloadIncomeTotals
        // change them.
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setText(QStringLiteral("0"));
        *totals[i] = e;
        QAction* a = action(QStringLiteral("addIncome%1Action").arg(i + 1).toLatin1().constData(),
                            QStringLiteral("加"), {}, [this, i] { addIncome(i + 1); });
        auto* b = new QPushButton(a->text(), incomePanel);
        b->setObjectName(QStringLiteral("addIncome%1").arg(i + 1));
        b->setGeometry(290, 26 + i * rowStep, 36, rowHeight);
        // The button triggers the action, so a click runs addIncome.
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        *adds[i] = b;
    }

    // The qualification is needed because the member named helpAction hides FormBase's method of
    // the same name.
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(5); });
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpButton = button("helpButton", helpAction, {8, 400, 100, 36});
    YesButton = button("YesButton", YesAction, {338, 400, 100, 36});
    NoButton = button("NoButton", NoAction, {446, 400, 100, 36});

    fillCompanies();
    type->setCurrentIndex(0);
    builder->addItems(builderNames(db_));
    // With no builders the index is -1, and YesActionExecute then refuses to save until one is
    // added.
    builder->setCurrentIndex(builder->count() > 0 ? 0 : -1);
    startDate->setValue(QDateTime::currentDateTime());
}

TPlaceForm::~TPlaceForm() = default;

void TPlaceForm::fillCompanies()
{
    company->clear();
    // Rebuilding from the store keeps each combo box position equal to the same position in
    // CompanyDirectory's refs, which storePlace, updateCompanyClick and deleteCompanyClick rely on
    // when they map currentIndex to a reference.
    company->addItems(CompanyDirectory(db_).names());
    company->setCurrentIndex(company->count() > 0 ? 0 : -1);
}

QLineEdit* TPlaceForm::incomeTotal(int list) const
{
    // Any list other than 1 or 2 gives the third total.
    return list == 1 ? income1 : list == 2 ? income2 : income3;
}

void TPlaceForm::loadPlace(const Place& p)
{
    name->setText(storedText(p.name));
    worker->setText(storedText(p.worker));
    manager->setText(storedText(p.manager));
    const int b = builder->findText(storedText(p.builder), Qt::MatchExactly);
    // A stored builder missing from the list falls back to the first builder, or to none when the
    // list is empty.
    builder->setCurrentIndex(b >= 0 ? b : (builder->count() > 0 ? 0 : -1));
    amount->setText(formatNumber(p.amount));
    startDate->setValue(shownDate(p.startDate));
    // A stored type outside the list shows as the first type.
    type->setCurrentIndex(p.type >= 0 && p.type < type->count() ? p.type : 0);
    const int c = CompanyDirectory(db_).indexOf(p.company);
    // A company the directory no longer holds falls back to the first company, or to none.
    company->setCurrentIndex(c >= 0 ? c : (company->count() > 0 ? 0 : -1));
    showIncomeTotals(p);
}

void TPlaceForm::showIncomeTotals(const Place& p)
{
    for (int list = 1; list <= 3; ++list)
        incomeTotal(list)->setText(formatNumber(::incomeTotal(db_, p, list)));
}

void TPlaceForm::reloadIncomeTotals()
{
    // The place is read again through a new cursor. A place that can no longer be found leaves the
    // totals as they are shown.
    queltCursor<Place> places(&db_);
    if (const Place* p = places.find(place))
        showIncomeTotals(*p);
}

bool TPlaceForm::storePlace(Place& p, queltBuffer& texts, QString* why) const
{
    const auto amountValue = readNumberField(contractSumField(), amount->text(), why);
    if (!amountValue)
        return false;
    const CompanyDirectory companies(db_);
    const int c = company->currentIndex();
    // The combo box index is mapped straight onto the directory's refs, so it is checked against
    // the directory as it is now.
    if (c < 0 || c >= int(companies.refs().size())) {
        if (why)
            *why = QStringLiteral("請先加入承接公司.");
        return false;
    }
    // When a text is refused, the function returns before the amount, date, type and company of p
    // are set.
    if (!storeTypedTexts({{&p.name, name->text()},
                          {&p.builder, builder->currentText()},
                          {&p.worker, worker->text()},
                          {&p.manager, manager->text()}},
                         texts, why))
        return false;
    // The place stores its amount as a float, so the checked double is narrowed here.
    p.amount = static_cast<float>(*amountValue);
    p.startDate = storedDate(startDate);
    p.type = static_cast<int8_t>(type->currentIndex());
    p.company = companies.refs()[c];
    return true;
}

bool TPlaceForm::YesActionExecute()
{
    // The checks run in this order: builder, company, name, amount, then a trial store. The first
    // failure shows its message and keeps the window open.
    if (builder->currentIndex() < 0) {
        showMessage(QStringLiteral("請先加入總承建商."), this);
        return false;
    }
    if (company->currentIndex() < 0) {
        showMessage(QStringLiteral("請先加入承接公司."), this);
        return false;
    }
    if (name->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("請輸入名稱."), this);
        name->setFocus();
        return false;
    }
    if (!readNumberBox(amount, contractSumField(), this))
        return false;
    // A text Big5 cannot hold is refused here, while the window is open.
    Place scratch;
    // The trial store fills a scratch place that is thrown away; the real write happens in
    // addPlace or changePlace after the dialog closes.
    queltBuffer texts;
    QString why;
    if (!storePlace(scratch, texts, &why)) {
        showMessage(why, this);
        return false;
    }
    return true;
}

void TPlaceForm::insertBuilderClick()
{
    QString text;
    if (!inputString(QStringLiteral("請輸入總承建商:"), text, this, false))
        return;
    builder->addItem(text);
    builder->setCurrentIndex(builder->count() - 1);
}

void TPlaceForm::insertCompanyClick()
{
    QString text;
    if (!inputString(QStringLiteral("請輸入公司名稱:"), text, this, false))
        return;
    // The leading :: calls the store function rather than the member button of the same name. The
    // company is stored at once, and only then added to the list and selected.
    const RegisterWrite w = ::insertCompany(db_, text);
    if (!w.isStored()) {
        showMessage(w.text, this);
        return;
    }
    company->addItem(text);
    company->setCurrentIndex(company->count() - 1);
}

void TPlaceForm::updateCompanyClick()
{
    const int item = company->currentIndex();
    if (item < 0)
        return;
    QString text = company->currentText();
    if (!inputString(QStringLiteral("請輸入公司名稱: "), text, this, false))
        return;
    QString why;
    // The name is checked before anything is written, so a text the store cannot hold never
    // reaches renameCompany.
    if (!typedBig5(text, &why)) {
        showMessage(why, this);
        return;
    }
    const CompanyDirectory companies(db_);
    // If the directory has fewer entries than the list, or the company has gone, nothing changes
    // and nothing is shown.
    if (item >= int(companies.refs().size()))
        return;
    const RegisterWrite w = renameCompany(db_, companies.refs()[item], text);
    if (w.outcome == RegisterWrite::missing)
        return;
    if (!w.isStored()) {
        showMessage(w.text, this);
        return;
    }
    // Only the item's text changes, so its position still matches the directory.
    company->setItemText(item, text);
}

void TPlaceForm::deleteCompanyClick()
{
    const int item = company->currentIndex();
    if (item < 0)
        return;
    // At least one company must remain; the user is pointed to renaming instead.
    if (company->count() <= 1) {
        showMessage(QStringLiteral("最少要有一個公司, 請更改名稱."), this);
        return;
    }
    if (!askYesNo(QStringLiteral("刪除承接公司'") + company->currentText() + QStringLiteral("'嗎?"), this))
        return;
    const CompanyDirectory companies(db_);
    if (item >= int(companies.refs().size()))
        return;
    // A refusal leaves the window's other work (income just added, an
    // earlier removal) in the transaction.
    const QString why = removeCompany(db_, companies.refs()[item]);
    if (!why.isEmpty()) {
        showMessage(why, this);
        return;
    }
    // The list is rebuilt from the store so that positions match the directory again; the
    // selection returns to the first company.
    fillCompanies();
}

void TPlaceForm::addIncome(int list)
{
    if (place.isNull())
        return;  // a new site has no income yet
    TIncomeForm form(this);
    // Any result other than OK leaves the store and the totals untouched.
    if (form.exec() != mrOK)
        return;
    const double value = form.storedAmount();
    // The income is stored at once under this place, the list number 1 to 3, the amount and the
    // date.
    const QString failure = addPlaceIncome(db_, place, list, value, form.storedTransDate());
    if (!failure.isEmpty()) {
        showMessage(failure, this);
        // The failure dropped the window's earlier work too: the totals
        // shown are the stored ones again.
        reloadIncomeTotals();
        return;
    }
    QLineEdit* total = incomeTotal(list);
    // On success the shown total grows by the amount without a new read: 1200 shown plus 300
    // entered shows 1500.
    total->setText(formatNumber(parseNumber(total->text()).value_or(0) + value));
}

namespace {

// The window's fields for the site store functions.
PlaceFields fieldsOf(const TPlaceForm& form)
{
    // The lambda holds the form by reference, so it may be called only while the form lives;
    // addPlace and changePlace call the store while their form is still in scope.
    return [&form](Place& p, queltBuffer& texts, QString* why) { return form.storePlace(p, texts, why); };
}

}  // namespace

bool addPlace(QWidget* owner, queltDatabase& db)
{
    TPlaceForm form(owner, db);
    // A new site has no stored reference yet, so its income rows are hidden; addIncome would
    // return at once anyway.
    form.incomePanel->hide();
    if (form.exec() != mrOK)
        return false;
    // insertPlace fills the new record through storePlace, reading the closed window's fields.
    const RegisterWrite w = insertPlace(db, fieldsOf(form));
    if (w.outcome == RegisterWrite::failed)
        showMessage(w.text, owner);
    return w.isStored();  // a refusal was told by YesAction already
}

bool changePlace(QWidget* owner, queltDatabase& db, dbReference<Place> ref)
{
    TPlaceForm form(owner, db);
    {
        // The cursor and the record pointer are kept inside this block and end before exec, while
        // the dialog's company and income actions write to the store.
        queltCursor<Place> places(&db);
        const Place* p = places.find(ref);
        if (!p)
            return false;
        // The reference is set before loading, so that addIncome and reloadIncomeTotals have a
        // place to work on.
        form.place = ref;
        form.loadPlace(*p);
    }
    if (form.exec() != mrOK)
        return false;
    // As in addPlace, only a failed write is shown here; a refusal was already reported by the
    // form's own check.
    const RegisterWrite w = updatePlace(db, ref, fieldsOf(form));
    if (w.outcome == RegisterWrite::failed)
        showMessage(w.text, owner);
    return w.isStored();
}
