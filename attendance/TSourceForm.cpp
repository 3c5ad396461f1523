/*
 * Builds the outsourced job dialog with two group boxes, the job group and a hidden completion
 * group, and checks it on F4. The opener fills the sites with setPlaces and, to complete a job,
 * calls setCompleting, which disables the job group and shows the completion group;
 * YesActionExecute then checks only the parts that are editable or shown. chosenPlace maps the
 * combo position back to the site list. searchPlaceClick selects a site found by pickPlace and
 * commits the store's transaction.
 */
#include "Big5Text.h"
#include "pickerDates.h"
#include "queltDatabase.h"

#include "TSourceForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "TPlaceSearchForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "numberText.h"
#include "outSourceRules.h"

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// A right-aligned caption inside a group box; captions on the form itself go through FormBase's
// label helper instead.
QLabel* caption(QWidget* parent, const QString& text, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    l->setAlignment(captionAlign);
    return l;
}

// Creates a widget of type W inside a group box, with an object name and a geometry.
template <class W>
W* inside(QWidget* parent, const char* name, const QRect& at)
{
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    return w;
}

}  // namespace

TSourceForm::TSourceForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("外判"), 520, 420), db_(db), ownerCompany_(ownerCompany)
{
    label("hkidLabel", QStringLiteral("判工身份證號碼:"), {8, 12, 120, 26}, captionAlign);
    hkid = edit("hkid", {132, 12, 150, 26});
    label("nameLabel", QStringLiteral("姓名:"), {286, 12, 50, 26}, captionAlign);
    name = edit("name", {340, 12, 170, 26});
    makeGreyed(hkid);
    makeGreyed(name);

    outSourcePanel = control<QGroupBox>("outSourcePanel", {8, 46, 504, 196});
    outSourcePanel->setTitle(QStringLiteral("外判工作"));
    caption(outSourcePanel, QStringLiteral("日期:"), {8, 24, 100, 26});
    transDate = new TDatePicker(outSourcePanel, true);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setGeometry(112, 24, 140, 26);
    caption(outSourcePanel, QStringLiteral("地盤:"), {8, 56, 100, 26});
    placeList = inside<QComboBox>(outSourcePanel, "placeList", {112, 56, 300, 26});
    searchPlace = inside<QPushButton>(outSourcePanel, "searchPlace", {418, 56, 64, 26});
    searchPlace->setText(QStringLiteral("尋找"));
    caption(outSourcePanel, QStringLiteral("工作:"), {8, 88, 100, 26});
    description = inside<QLineEdit>(outSourcePanel, "description", {112, 88, 370, 26});
    caption(outSourcePanel, QStringLiteral("單額:"), {8, 120, 100, 26});
    unitCost = inside<QLineEdit>(outSourcePanel, "unitCost", {112, 120, 140, 26});
    caption(outSourcePanel, QStringLiteral("數量:"), {8, 152, 100, 26});
    total = inside<QLineEdit>(outSourcePanel, "total", {112, 152, 140, 26});
    for (QLineEdit* e : {unitCost, total})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    completePanel = control<QGroupBox>("completePanel", {8, 250, 504, 96});
    completePanel->setTitle(QStringLiteral("完成工作"));
    caption(completePanel, QStringLiteral("完成日期:"), {8, 24, 100, 26});
    completeDate = new TDatePicker(completePanel, true);
    completeDate->setObjectName(QStringLiteral("completeDate"));
    completeDate->setGeometry(112, 24, 140, 26);
    // The completion date starts at now; the job date is set the same way at the end of the
    // constructor.
    completeDate->setValue(QDateTime::currentDateTime());
    caption(completePanel, QStringLiteral("完成數量:"), {8, 56, 100, 26});
    completeTotal = inside<QLineEdit>(completePanel, "completeTotal", {112, 56, 140, 26});
    completeTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    completeTotal->setText(QStringLiteral("0"));
    // Stays hidden until setCompleting; YesActionExecute and showEvent test its visibility to know
    // whether a completion is being entered.
    completePanel->hide();

    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(11); });
    button("helpButton", helpAction, {8, 370, 110, 36});
    button("YesButton", YesAction, {280, 370, 110, 36});
    button("NoButton", NoAction, {400, 370, 110, 36});

    connect(searchPlace, &QPushButton::clicked, this, &TSourceForm::searchPlaceClick);
    transDate->setValue(QDateTime::currentDateTime());
    description->setFocus();
}

void TSourceForm::setPlaces(const std::vector<dbReference<Place>>& places, const QStringList& names, int current)
{
    // The vector and the names must line up by position: combo index i maps to places_[i].
    places_ = places;
    placeList->clear();
    placeList->addItems(names);
    // A current of -1 leaves no site selected, so chosenPlace is null and F4 refuses while the job
    // group is editable.
    placeList->setCurrentIndex(current);
}

void TSourceForm::setCompleting(double remaining, const QDate& given)
{
    // Kept for planCompletion on F4.
    remaining_ = remaining;
    given_ = given;
    // Disabling the job group also makes YesActionExecute skip the unit amount, quantity and site
    // checks.
    outSourcePanel->setEnabled(false);
    completePanel->show();
}

dbReference<Place> TSourceForm::chosenPlace() const
{
    const int i = placeList->currentIndex();
    // Guards against -1 and against a combo holding more names than there are sites.
    return i >= 0 && i < int(places_.size()) ? places_[i] : dbReference<Place>();
}

void TSourceForm::showEvent(QShowEvent* event)
{
    FormBase::showEvent(event);
    // Focus moves to the completed quantity only when completing; otherwise nothing is focused
    // here.
    if (completePanel->isVisible()) {
        completeTotal->setFocus();
        completeTotal->selectAll();
    }
}

bool TSourceForm::YesActionExecute()
{
    // Completing reads only the completed quantity: the job's own figures
    // are shown, not edited.
    if (outSourcePanel->isEnabled()) {
        // Each failed readNumberBox returns at once, so only the first bad box is reported.
        const auto cost = readNumberBox(unitCost, jobUnitCostField(), this);
        if (!cost)
            return false;
        const auto quantity = readNumberBox(total, jobQuantityField(), this);
        if (!quantity)
            return false;
        // jobValueRefusal judges the unit amount and quantity together; its refusal sends focus to
        // the quantity.
        if (const auto refusal = jobValueRefusal(*cost, *quantity)) {
            showMessage(*refusal, this);
            total->setFocus();
            total->selectAll();
            return false;
        }
    }
    // The completed quantity must parse before planCompletion reads it through completeTotalValue,
    // which would otherwise give 0.
    if (completePanel->isVisible() && !readNumberBox(completeTotal, completedQuantityField(), this))
        return false;
    if (completePanel->isVisible()) {
        // Refused here, so that the dialog stays open with what was typed.
        const CompletionPlan plan = planCompletion(remaining_, completeTotalValue(), given_, completeDate->date());
        if (plan.kind == Completion::refuse) {
            showMessage(plan.message, this);
            // Focus goes to the date when it is before the job's date, and to the quantity
            // otherwise; a completion date one day before the job's date therefore refocuses the
            // date box.
            QWidget* at = completeDate->date() < given_ ? static_cast<QWidget*>(completeDate) : completeTotal;
            at->setFocus();
            if (at == completeTotal)
                completeTotal->selectAll();
            return false;
        }
    }
    // A job whose site has gone must be given one before it is stored again.
    if (outSourcePanel->isEnabled() && chosenPlace().isNull()) {
        // Checked only while the job group is editable, so a completion is still accepted for a
        // job whose site has gone.
        showMessage(outSourceText::choosePlace, this);
        placeList->setFocus();
        return false;
    }
    std::string bad;
    // Checked in every mode, even while completing, when the description cannot be edited.
    if (!toBig5(description->text().toStdString(), &bad)) {
        showMessage(QString::fromStdString(big5RefusalMessage(bad)), this);
        description->setFocus();
        return false;
    }
    return true;
}

// Each gives 0 when its box does not parse; after an accepted F4 only the boxes that were checked
// are sure to have parsed.
double TSourceForm::unitCostValue() const { return parseNumber(unitCost->text()).value_or(0); }
double TSourceForm::totalValue() const { return parseNumber(total->text()).value_or(0); }
double TSourceForm::completeTotalValue() const { return parseNumber(completeTotal->text()).value_or(0); }

void TSourceForm::searchPlaceClick()
{
    const dbReference<Place> chosen = pickPlace(this, db_, ownerCompany_);
    if (chosen.isNull())
        return;
    // There is no break, so a site listed twice ends on its last position; a site not in the list
    // leaves the selection unchanged, yet the commit below still runs.
    for (std::size_t i = 0; i < places_.size(); ++i)
        if (places_[i] == chosen)
            placeList->setCurrentIndex(int(i));
    // The outsourced jobs entered so far are kept from here on.
    db_.commit();
}
