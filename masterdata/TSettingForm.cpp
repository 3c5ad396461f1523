// Store headers first (through settingsRules.h and OwnerCompany.h): their
// METHOD macro must be defined before Qt's.
#include "settingsRules.h"
#include "defaultSetting.h"

#include "OwnerCompany.h"
#include "queltDatabase.h"
#include "registerWrite.h"

#include "TSettingForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "TSettingPunishmentForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"

namespace {

constexpr int formWidth = 640;
constexpr int formHeight = 560;
constexpr int settingHelpTopic = 13;

// Shown when the trimmed company name is empty; YesActionExecute then writes nothing.
const QString noCompanyNameText = QStringLiteral("請輸入公司名稱.");

// Controls inside a tab or a group, placed as FormBase places the window's own.
QLabel* captionIn(QWidget* parent, const QString& text, const QRect& at,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(align);
    l->setGeometry(at);
    return l;
}

QLineEdit* editIn(QWidget* parent, const char* name, const QRect& at)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Right-aligned because every setting field, like alertDays, holds a number.
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setGeometry(at);
    return e;
}

QGroupBox* groupIn(QWidget* parent, const char* name, const QString& title, const QRect& at)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(at);
    return g;
}

QPushButton* buttonIn(QWidget* parent, const char* name, const QString& text, const QRect& at)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    return b;
}

}  // namespace

TSettingForm::TSettingForm(QWidget* owner, dbDatabase& database)
    : FormBase(owner, QStringLiteral("設定"), formWidth, formHeight), db(database)
{
    label("Label21", QStringLiteral("公司名稱:"), {24, 16, 80, 28});
    companyName = edit("companyName", {108, 16, 330, 28});
    label("alertDaysLabel", QStringLiteral("證件到期提示日數:"), {450, 16, 130, 28});
    alertDays = edit("alertDays", {582, 16, 46, 28});
    alertDays->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    alertDays->setToolTip(QStringLiteral("0 = 不提示"));

    // The tabs must exist before buildPayTab and buildChargeTab, which place their controls on
    // TabSheet1 and TabSheet2.
    PageControl1 = control<QTabWidget>("PageControl1", {12, 56, 616, 430});
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("出糧"));
    PageControl1->addTab(TabSheet2, QStringLiteral("雜項費用"));
    buildPayTab();
    buildChargeTab();

    helpAction = FormBase::helpAction("helpAction", [this] { helpActionExecute(); });
    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpButton = button("helpButton", helpAction, {24, 502, 130, 40});
    YesButton = button("YesButton", YesAction, {330, 502, 130, 40});
    NoButton = button("NoButton", NoAction, {486, 502, 130, 40});

    // Called last: it fills edits and the grid that the build steps created.
    FormShow();
}

void TSettingForm::buildPayTab()
{
    auto& edits = fieldEdits;
    auto put = [&](QWidget* parent, const char* name, const QRect& at) {
        // Each edit goes to the index settingFieldIndex gives its name, so fieldEdits follows
        // settingFields() order whatever order the groups are built in. FormShow, the tab order
        // and the save read every index below settingFieldCount, so each setting field needs a put
        // here.
        edits[settingFieldIndex(name)] = editIn(parent, name, at);
    };

    QGroupBox* mpf = groupIn(TabSheet1, "GroupBox1", QStringLiteral("強積金"), {12, 10, 586, 140});
    const int rowY[3] = {30, 66, 102};
    put(mpf, "belowAmount", {20, rowY[0], 110, 26});
    captionIn(mpf, QStringLiteral("或以下供"), {140, rowY[0], 80, 26});
    put(mpf, "belowPercent", {222, rowY[0], 80, 26});
    captionIn(mpf, QStringLiteral("%"), {308, rowY[0], 20, 26});
    put(mpf, "betweenAmount", {20, rowY[1], 110, 26});
    captionIn(mpf, QStringLiteral("或以下供"), {140, rowY[1], 80, 26});
    put(mpf, "betweenPercent", {222, rowY[1], 80, 26});
    captionIn(mpf, QStringLiteral("%"), {308, rowY[1], 20, 26});
    put(mpf, "moreAmount", {20, rowY[2], 110, 26});
    captionIn(mpf, QStringLiteral("以上供 $"), {140, rowY[2], 80, 26});
    put(mpf, "moreValue", {222, rowY[2], 80, 26});
    mpfFiguresButton = buttonIn(mpf, "mpfFiguresButton", QStringLiteral("現行強積金數字"), {400, rowY[0], 160, 30});
    connect(mpfFiguresButton, &QPushButton::clicked, this, &TSettingForm::mpfFiguresButtonClick);

    QGroupBox* salary = groupIn(TabSheet1, "GroupBox2", QStringLiteral("薪金"), {12, 160, 290, 226});
    // Three salary amounts and one more field, with their captions taken from settingFields(), one
    // row per field, 44 pixels apart.
    const char* salaryFields[4] = {"firstTypeSalary", "secondTypeSalary", "thirdTypeSalary", "sourceAmount"};
    for (int i = 0; i < 4; ++i) {
        const SettingField& f = settingFields()[settingFieldIndex(salaryFields[i])];
        const int y = 34 + i * 44;
        captionIn(salary, QString::fromUtf8(f.caption) + QStringLiteral(":"), {14, y, 120, 26});
        put(salary, f.name, {140, y, 130, 26});
    }

    QGroupBox* leave = groupIn(TabSheet1, "GroupBox3", QStringLiteral("假期設定"), {312, 160, 286, 226});
    for (int i = 0; i < 10; ++i) {
        // The ten leave fields are taken as consecutive entries starting at "year1". The first
        // five fill the left column and the rest the right; for example i = 7 sits at x 150, y 30
        // + 2 × 38 = 106.
        const SettingField& f = settingFields()[settingFieldIndex("year1") + i];
        const int x = i < 5 ? 12 : 150;
        const int y = 30 + (i % 5) * 38;
        captionIn(leave, QString::fromUtf8(f.caption) + QStringLiteral(":"), {x, y, 76, 26});
        put(leave, f.name, {x + 78, y, 46, 26});
    }

    QWidget::setTabOrder(companyName, alertDays);
    // The tab order follows the index order of fieldEdits, after the company name and the alert
    // days, not the screen layout.
    QWidget::setTabOrder(alertDays, fieldEdits[0]);
    for (int i = 1; i < settingFieldCount; ++i)
        QWidget::setTabOrder(fieldEdits[i - 1], fieldEdits[i]);
}

void TSettingForm::buildChargeTab()
{
    priceGrid = new TStringGrid(TabSheet2);
    priceGrid->setObjectName(QStringLiteral("priceGrid"));
    priceGrid->setGeometry(12, 12, 470, 374);
    // The record id rides in a hidden column, so that a sorted grid (a click
    // on a title sorts it) still changes and removes the right charge type.
    priceGrid->setColCount(3);
    priceGrid->setColWidth(idColumn, 0);
    priceGrid->setColWidth(descriptionColumn, 400);
    priceGrid->setColWidth(amountColumn, 50);

    insertPunish = buttonIn(TabSheet2, "insertPunish", QStringLiteral("加入雜費"), {494, 12, 104, 40});
    deletePunish = buttonIn(TabSheet2, "deletePunish", QStringLiteral("刪除雜費"), {494, 64, 104, 40});
    updatePunish = buttonIn(TabSheet2, "updatePunish", QStringLiteral("更改雜費"), {494, 116, 104, 40});
    connect(insertPunish, &QPushButton::clicked, this, &TSettingForm::insertPunishClick);
    connect(deletePunish, &QPushButton::clicked, this, &TSettingForm::deletePunishClick);
    connect(updatePunish, &QPushButton::clicked, this, &TSettingForm::updatePunishClick);
}

QLineEdit* TSettingForm::fieldEdit(const char* name) const
{
    const int i = settingFieldIndex(name);
    // An unknown name gives null. mpfFiguresButtonClick uses the result unchecked, so every name
    // it passes must be a setting field.
    return i < 0 ? nullptr : fieldEdits[i];
}

void TSettingForm::FormShow()
{
    companyName->setText(ownerCompanyName(db));
    alertDays->setText(QString::number(cardAlertDays(db)));

    // With no setting record stored, the edits show the default setting.
    const SettingTexts texts = settingTexts(readSetting(db).value_or(defaultSetting()));
    for (int i = 0; i < settingFieldCount; ++i)
        fieldEdits[i]->setText(texts[i]);

    // Row 0 holds the titles; each charge type gets an appended row below it.
    priceGrid->setRowCount(1);
    priceGrid->setCell(descriptionColumn, 0, QStringLiteral("雜項"));
    priceGrid->setCell(amountColumn, 0, QStringLiteral("費用"));
    for (const ChargeType& t : readChargeTypes(db))
        putChargeRow(priceGrid->appendRow(), t.id, t.description, formatNumber(t.amount));
    // Fixed only when at least one charge row follows the titles. insertPunishClick sets it after
    // it appends a row.
    if (priceGrid->rowCount() > 1)
        priceGrid->setFixedRows(1);

    PageControl1->setCurrentIndex(0);
}

bool TSettingForm::YesActionExecute()
{
    SettingTexts texts;
    for (int i = 0; i < settingFieldCount; ++i)
        texts[i] = fieldEdits[i]->text();
    Setting setting;
    // A refusal names the index of the bad field. Every field edit is on the pay tab, so that tab
    // is shown before the field is focused and selected.
    if (const auto refusal = settingFromTexts(texts, setting)) {
        PageControl1->setCurrentWidget(TabSheet1);
        showMessage(refusal->message, this);
        fieldEdits[refusal->field]->setFocus();
        fieldEdits[refusal->field]->selectAll();
        return false;
    }

    // Checked before any write, so a bad value leaves the store as it was.
    const std::optional<int> days = parseCardAlertDays(alertDays->text());
    if (!days) {
        showMessage(cardAlertDaysRefusal(), this);
        alertDays->setFocus();
        alertDays->selectAll();
        return false;
    }

    const QString name = companyName->text().trimmed();
    QString refusal;
    // An empty name skips the store below and goes straight to the message.
    if (name.isEmpty())
        refusal = noCompanyNameText;
    // setOwnerCompanyName checks the name's Big5 form before it stores
    // anything; the rest is written only after it.
    const auto store = [&] {
        // A name that cannot be stored sets refusal and returns. The write still succeeds, so the
        // transaction is kept, the message is shown and the window stays open.
        if (!setOwnerCompanyName(db, name, &refusal))
            return;
        writeSetting(db, setting);
        setCardAlertDays(db, *days);
    };
    // A failed write has already closed the window as cancelled, so false is returned with no more
    // messages. True only when the name, the setting and the alert days were all written.
    if (refusal.isEmpty() && !write(store))
        return false;
    if (!refusal.isEmpty()) {
        showMessage(refusal, this);
        companyName->setFocus();
        return false;
    }
    return true;
}

bool TSettingForm::write(const std::function<void()>& work)
{
    // The work's own result is always empty, so any failure text comes from
    // writeIntoOpenTransaction.
    const QString failure = writeIntoOpenTransaction(db, [&] {
        work();
        return QString();
    });
    if (failure.isEmpty())
        return true;
    // The transaction, and with it every change made in the window, is
    // gone: the window closes as cancelled once the clerk has read why.
    showMessage(failure, this);
    closeWith(mrCancel);
    return false;
}

void TSettingForm::mpfFiguresButtonClick()
{
    if (!askYesNo(currentMpfFiguresQuestion(), this))
        return;
    // The record takes the figures now, inside the window's transaction, and
    // the edits show them, so that a later save writes the same.
    if (!write([this] { writeCurrentMpfFigures(db); }))
        return;
    // The figures are laid on a default Setting, and only the six MPF edits take its texts; the
    // other edits keep what the clerk typed.
    const SettingTexts texts = settingTexts(withCurrentMpfFigures(Setting{}));
    for (const char* name : {"belowAmount", "belowPercent", "betweenAmount", "betweenPercent", "moreAmount", "moreValue"})
        fieldEdit(name)->setText(texts[settingFieldIndex(name)]);
}

void TSettingForm::helpActionExecute()
{
    showHelpTopic(settingHelpTopic);
}

void TSettingForm::putChargeRow(int row, const dbReference<Punishment>& id, const QString& description,
                                const QString& amount)
{
    priceGrid->setCell(idColumn, row, QString::number(id.getOid()));
    priceGrid->setCell(descriptionColumn, row, description);
    priceGrid->setCell(amountColumn, row, amount);
}

int TSettingForm::selectedChargeRow() const
{
    const int row = priceGrid->currentRow();
    // -1 when nothing is selected or the title row is, so the handlers ignore those cases.
    return row >= 1 && row < priceGrid->rowCount() ? row : -1;
}

dbReference<Punishment> TSettingForm::chargeIdOfRow(int row) const
{
    // Reads the id from the hidden column; text that does not parse gives 0.
    return dbReference<Punishment>(static_cast<oid_t>(priceGrid->cell(idColumn, row).toUInt()));
}

bool TSettingForm::askChargeType(TPunishmentForm& dialog, ChargeTypeInput& input)
{
    if (dialog.exec() != mrOK)
        return false;
    // The dialog has checked the texts; checked again because the rules, not
    // the dialog, decide what is stored.
    if (const auto refusal = checkChargeType(dialog.description->text(), dialog.amount->text(), input)) {
        showMessage(refusal->message, this);
        return false;
    }
    return true;
}

void TSettingForm::insertPunishClick()
{
    TPunishmentForm dialog(this);
    ChargeTypeInput input;
    if (!askChargeType(dialog, input))
        return;
    dbReference<Punishment> id;
    // The grid changes only after the store accepts the write.
    if (!write([&] { id = addChargeType(db, input); }))
        return;
    const int row = priceGrid->appendRow();
    // The new row shows the dialog's texts as typed, not run through formatNumber as FormShow
    // does.
    putChargeRow(row, id, dialog.description->text(), dialog.amount->text());
    priceGrid->setFixedRows(1);
    priceGrid->setCurrentRow(row);
}

void TSettingForm::updatePunishClick()
{
    const int row = selectedChargeRow();
    if (row < 0)
        return;
    TPunishmentForm dialog(this);
    dialog.description->setText(priceGrid->cell(descriptionColumn, row));
    dialog.amount->setText(priceGrid->cell(amountColumn, row));
    ChargeTypeInput input;
    if (!askChargeType(dialog, input))
        return;
    bool changed = false;
    if (!write([&] { changed = changeChargeType(db, chargeIdOfRow(row), input); }))
        return;
    // False means no charge type has the row's id; the row is left as it is and the clerk is told.
    if (!changed) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    putChargeRow(row, chargeIdOfRow(row), dialog.description->text(), dialog.amount->text());
}

void TSettingForm::deletePunishClick()
{
    const int row = selectedChargeRow();
    if (row < 0)
        return;
    if (!askYesNo(QStringLiteral("刪除") + priceGrid->cell(descriptionColumn, row) + QStringLiteral("嗎?"), this))
        return;
    if (!write([&] { removeChargeType(db, chargeIdOfRow(row)); }))
        return;
    // Each row after the removed one moves up one place and the last row is then cut off. For
    // example, with 4 rows and row 1 removed, rows 2 and 3 move to 1 and 2, and the count becomes
    // 3.
    for (int r = row; r + 1 < priceGrid->rowCount(); ++r)
        for (int c = 0; c < priceGrid->colCount(); ++c)
            priceGrid->setCell(c, r, priceGrid->cell(c, r + 1));
    priceGrid->setRowCount(priceGrid->rowCount() - 1);
}

int openSettingWindow(QWidget* owner, queltDatabase& db)
{
    // Modal and on the stack: the window is freed when exec returns, and its result is returned.
    TSettingForm form(owner, db);
    return form.exec();
}
