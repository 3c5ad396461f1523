// Store headers first: their METHOD macro must be defined before Qt's.
#include "mpfScheme.h"
#include "TransactionGuard.h"
#include "queltDatabase.h"

#include "TMpfSettingsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"

// The boxes are laid out first, then the stored numbers and every stored band table are read in
// one transaction; the list of tables is filled last, and it shows the newest table.
TMpfSettingsForm::TMpfSettingsForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("強積金計劃設定"), 520, 640), db_(db)
{
    label("schemeNoLabel", QStringLiteral("計劃註冊編號:"), {12, 10, 130, 26});
    schemeNo = edit("schemeNo", {146, 10, 220, 26});
    label("employerAccountLabel", QStringLiteral("僱主帳戶號碼:"), {12, 42, 130, 26});
    employerAccount = edit("employerAccount", {146, 42, 220, 26});
    label("payrollGroupLabel", QStringLiteral("薪金組別:"), {12, 74, 130, 26});
    payrollGroup = edit("payrollGroup", {146, 74, 220, 26});
    // Each of the three employer number boxes accepts at most 30 characters.
    for (QLineEdit* e : {schemeNo, employerAccount, payrollGroup})
        e->setMaxLength(30);

    label("tablesLabel", QStringLiteral("行業計劃日薪級別, 生效日期:"), {12, 114, 200, 26});
    tables = control<QComboBox>("tables", {214, 114, 130, 26});
    effective = control<TDatePicker>("effective", {352, 114, 150, 26});
    label("fromTitle", QStringLiteral("每日入息由"), {12, 148, 150, 22});
    label("employerTitle", QStringLiteral("僱主供款"), {170, 148, 120, 22});
    label("employeeTitle", QStringLiteral("僱員供款"), {298, 148, 120, 22});
    for (int i = 0; i < bandLines; ++i) {
        const int y = 172 + i * 32;
        from[i] = edit(QStringLiteral("from%1").arg(i).toLatin1().constData(), {12, y, 150, 26});
        employer[i] = edit(QStringLiteral("employer%1").arg(i).toLatin1().constData(), {170, y, 120, 26});
        employee[i] = edit(QStringLiteral("employee%1").arg(i).toLatin1().constData(), {298, y, 120, 26});
    }
    QAction* help = helpAction("helpAction", [] { showHelpTopic(mpfSettingsHelpTopic); });
    QAction* yes = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    QAction* no = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpButton = button("helpButton", help, {12, 590, 100, 40});
    YesButton = button("YesButton", yes, {300, 590, 100, 40});
    NoButton = button("NoButton", no, {408, 590, 100, 40});

    MpfEmployerNumbers n;
    // The lambda returns an empty string once both reads have run, so a non-empty result means the
    // reads did not succeed.
    const QString unread = runInTransaction(db_, [&] {
        n = mpfEmployerNumbers(db_);
        stored_ = casualBandTables(db_);
        return QString();
    });
    // When the reads fail, the number boxes stay empty and the list offers only the table from
    // todaysCasualBands.
    if (unread.isEmpty()) {
        schemeNo->setText(n.schemeNo);
        employerAccount->setText(n.employerAccount);
        payrollGroup->setText(n.payrollGroup);
    } else {
        // Unreadable: today's table to start from, as a new database has.
        stored_ = {todaysCasualBands()};
    }
    // Item i of the list is stored_[i]. showTable depends on this match.
    for (const CasualBandTable& t : stored_)
        tables->addItem(t.effective.toString(QStringLiteral("dd/MM/yyyy")));
    connect(tables, &QComboBox::currentIndexChanged, this, [this](int i) { showTable(i); });
    // This selects the last stored table: with 3 tables it is index 2, and with none it is -1.
    tables->setCurrentIndex(static_cast<int>(stored_.size()) - 1);
    // After the first addItem the index is already 0, so with a single table the line above sends
    // no change signal; this call shows that table. With no tables, -1 makes showTable return at
    // once.
    showTable(tables->currentIndex());
}

void TMpfSettingsForm::showTable(int index)
{
    // An index outside stored_ changes nothing, for example the -1 of an empty list.
    if (index < 0 || index >= static_cast<int>(stored_.size()))
        return;
    const CasualBandTable& t = stored_[static_cast<size_t>(index)];
    effective->setValue(QDateTime(t.effective, QTime(0, 0)));
    for (int i = 0; i < bandLines; ++i) {
        const bool has = i < static_cast<int>(t.bands.size());
        from[i]->setText(has ? plainNumber(t.bands[size_t(i)].from) : QString());
        employer[i]->setText(has ? plainNumber(t.bands[size_t(i)].employer) : QString());
        employee[i]->setText(has ? plainNumber(t.bands[size_t(i)].employee) : QString());
    }
}

// The table is built from the lines under the date in the date box. The method returns true only
// when the numbers and the table are both stored. Otherwise it returns false with a message.
bool TMpfSettingsForm::YesActionExecute()
{
    CasualBandTable t;
    t.effective = effective->value().date();
    for (int i = 0; i < bandLines; ++i) {
        // A line whose three boxes are all blank is skipped, so a blank line between filled lines
        // adds no band.
        if (from[i]->text().trimmed().isEmpty() && employer[i]->text().trimmed().isEmpty() &&
            employee[i]->text().trimmed().isEmpty())
            continue;
        const std::optional<double> f = parseNumber(from[i]->text());
        const std::optional<double> er = parseNumber(employer[i]->text());
        const std::optional<double> ee = parseNumber(employee[i]->text());
        if (!f || !er || !ee) {
            showMessage(QStringLiteral("第 %1 行的數字錯誤.").arg(i + 1), this);
            return false;
        }
        // Bands keep the order of the lines. No ordering of the "from" figures is checked here.
        t.bands.push_back({*f, *er, *ee});
    }
    const MpfEmployerNumbers n{schemeNo->text().trimmed(), employerAccount->text().trimmed(),
                               payrollGroup->text().trimmed()};
    const QString why = runInTransaction(db_, [&] {
        // If storing the numbers is refused, the lambda returns before setCasualBandTable, so the
        // table is not stored.
        if (QString refusal = setMpfEmployerNumbers(db_, n); !refusal.isEmpty())
            return refusal;
        return setCasualBandTable(db_, t);
    });
    if (!why.isEmpty()) {
        showMessage(why, this);
        return false;
    }
    return true;
}
