// Store headers first: their METHOD macro must be defined before Qt's.
#include "mpfScheme.h"
#include "TransactionGuard.h"
#include "exception.h"
#include "queltDatabase.h"

#include "TMpfSchemeForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TDatePicker.h"
#include "commonDialogs.h"
#include "help.h"

namespace {

// Any scheme other than casual gets the regular caption, and the constructor adds regular first,
// so in the combo box index 0 is regular and index 1 is casual; the preset and YesActionExecute
// both rely on that order.
QString schemeCaption(MpfScheme s)
{
    return s == MpfScheme::casual ? QStringLiteral("臨時僱員 (行業計劃)") : QStringLiteral("一般僱員 (集成信託)");
}

}  // namespace

TMpfSchemeForm::TMpfSchemeForm(QWidget* owner, queltDatabase& db, dbReference<Worker> worker, const QString& name)
    : FormBase(owner, QStringLiteral("強積金計劃 - ") + name, 460, 330), db_(db), worker_(worker)
{
    history = label("history", QString(), {12, 8, 436, 110}, Qt::AlignLeft | Qt::AlignTop, true);
    label("schemeLabel", QStringLiteral("僱員類別:"), {12, 128, 110, 26});
    scheme = control<QComboBox>("scheme", {126, 128, 220, 26});
    scheme->addItem(schemeCaption(MpfScheme::regular));
    scheme->addItem(schemeCaption(MpfScheme::casual));
    label("effectiveLabel", QStringLiteral("生效日期:"), {12, 160, 110, 26});
    effective = control<TDatePicker>("effective", {126, 160, 150, 26});
    label("accountLabel", QStringLiteral("成員帳戶號碼:"), {12, 192, 110, 26});
    account = edit("account", {126, 192, 220, 26});
    account->setMaxLength(30);
    label("schemeNameLabel", QStringLiteral("計劃名稱:"), {12, 224, 110, 26});
    schemeName = edit("schemeName", {126, 224, 320, 26});
    schemeName->setMaxLength(40);

    QAction* help = helpAction("helpAction", [] { showHelpTopic(mpfSchemeHelpTopic); });
    QAction* yes = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    QAction* no = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpButton = button("helpButton", help, {12, 276, 100, 40});
    YesButton = button("YesButton", yes, {240, 276, 100, 40});
    NoButton = button("NoButton", no, {348, 276, 100, 40});

    const QDate today = QDate::currentDate();
    // The effective date starts at midnight of today, and the same date picks the entry in force
    // for the preset fields below.
    effective->setValue(QDateTime(today, QTime(0, 0)));
    try {
        const std::vector<WorkerScheme> entries = workerSchemeHistory(db_, worker_);
        // The history read is committed at once, before the user edits anything.
        db_.commit();
        QStringList lines;
        for (const WorkerScheme& s : entries)
            lines << s.effective.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 起: ") +
                         schemeCaption(s.scheme) + QStringLiteral("  ") + s.account + QStringLiteral("  ") +
                         s.schemeName;
        // An empty history shows a note that the worker counts as a regular employee.
        history->setText(lines.isEmpty() ? QStringLiteral("未有設定: 當作一般僱員.") : lines.join(QLatin1Char('\n')));
        // The scheme, account and name in force today preset the fields, so a save can start from
        // the current values.
        const WorkerScheme now = schemeOn(entries, today);
        scheme->setCurrentIndex(now.scheme == MpfScheme::casual ? 1 : 0);
        account->setText(now.account);
        schemeName->setText(now.schemeName);
    } catch (const dbException& e) {
        // On a store error the read is rolled back and the error replaces the history text; the
        // fields keep their empty defaults and the regular scheme.
        db_.rollback();
        history->setText(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())));
    }
}

bool TMpfSchemeForm::YesActionExecute()
{
    WorkerScheme s;
    s.effective = effective->value().date();
    // Only index 1 means casual; every other index, including -1, stores the regular scheme.
    s.scheme = scheme->currentIndex() == 1 ? MpfScheme::casual : MpfScheme::regular;
    // Account and scheme name are stored without surrounding blanks.
    s.account = account->text().trimmed();
    s.schemeName = schemeName->text().trimmed();
    // runInTransaction runs the write and returns a reason when it fails; an empty reason means
    // the entry was stored, otherwise the reason is shown and the save reports false.
    const QString why = runInTransaction(db_, [&] { return setWorkerScheme(db_, worker_, s); });
    if (!why.isEmpty()) {
        showMessage(why, this);
        return false;
    }
    return true;
}
