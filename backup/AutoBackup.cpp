#include "AutoBackup.h"

#include "DateTime.h"
#include "queltDatabase.h"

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

void AutoBackupHooks::autoBackupOnStart(QWidget* owner, queltDatabase& db)
{
    ensureBackupRecord(db, dbDateTime::today());
    const AutoBackupOutcome outcome = ::autoBackupOnStart(db, dbDateTime::today());
    db.commit();
    tell(outcome, owner);
}

void AutoBackupHooks::autoBackupOnExit(QWidget* owner, queltDatabase& db)
{
    ensureBackupRecord(db, dbDateTime::today());
    const AutoBackupOutcome outcome = ::autoBackupOnExit(db);
    db.commit();
    tell(outcome, owner);
}
