#include "AutoBackup.h"

#include "DateTime.h"
#include "queltDatabase.h"

#include "TBackupForm.h"

#include <QStringList>

#include "commonDialogs.h"

namespace {

void tell(const AutoBackupOutcome& outcome, QWidget* owner)
{
    const QString text = autoBackupFailureText(outcome);
    if (!text.isEmpty())
        showMessage(text, owner);
}

}  // namespace

QString autoBackupFailureText(const AutoBackupOutcome& outcome)
{
    QStringList lines;
    for (const std::string& archive : outcome.failed)
        lines << QStringLiteral("自動備份失敗: %1.").arg(QString::fromStdString(archive));
    return lines.join(QLatin1Char('\n'));
}

// The window is created unseen (it shows itself while it writes) and freed
// before anything is told, so that its commit is done.
void AutoBackupHooks::autoBackupOnStart(QWidget* owner, queltDatabase& db)
{
    AutoBackupOutcome outcome;
    {
        TBackupForm form(owner, db);
        outcome = form.autoBackupOnStart();
    }
    tell(outcome, owner);
}

void AutoBackupHooks::autoBackupOnExit(QWidget* owner, queltDatabase& db)
{
    AutoBackupOutcome outcome;
    {
        TBackupForm form(owner, db);
        outcome = form.autoBackupOnExit();
    }
    tell(outcome, owner);
}
