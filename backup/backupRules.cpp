// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltBuffer.h"
#include "queltCursor.h"

#include "backupRules.h"

#include <sys/statvfs.h>

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "BackupArchive.h"
#include "Big5Text.h"
#include "TransactionGuard.h"

namespace {

bool folderExists(const QString& typed)
{
    const QString p = typed.trimmed();
    return !p.isEmpty() && QFileInfo(p).isDir();
}

// A folder whose name has no Big5 form cannot be kept in the settings.
std::optional<BackupRefusal> unstorable(const QString& typed, BackupField field)
{
    std::string bad;
    // toBig5 fills `bad` with what has no Big5 form, which the message names. The refusal carries
    // the field so the focus goes there.
    if (toBig5(typed.trimmed().toStdString(), &bad))
        return std::nullopt;
    return BackupRefusal{QString::fromStdString(big5RefusalMessage(bad)), field};
}

}  // namespace

std::optional<BackupRefusal> backupCloseRefusal(const BackupFormValues& v)
{
    const QString missing = QStringLiteral("資料夾不存在.");
    if (v.backupPath && !folderExists(v.path))
        return BackupRefusal{v.path + missing, BackupField::path};
    if (v.backupPath2 && !folderExists(v.path2))
        return BackupRefusal{v.path2 + missing, BackupField::path2};
    if (v.backupPath && v.backupPath2 && v.path == v.path2)
        return BackupRefusal{QStringLiteral("兩個備份位置不能相同.")};
    if (v.totalBackup >= 128)
        return BackupRefusal{QStringLiteral("保留數目必須小過128.")};
    // toInt gives 0 for text that is not a number, so "abc" passes the 128 check but is refused
    // below once everyhour is set.
    const int hour = v.hour.trimmed().toInt();
    if (hour >= 128)
        return BackupRefusal{QStringLiteral("每小時必須小過128.")};
    if (v.everyhour && !v.everytime)
        return BackupRefusal{QStringLiteral("如選擇每小時, 必須選擇每次離開")};
    if (v.everyhour && hour <= 0)
        return BackupRefusal{QStringLiteral("每小時必須輸入-127.")};
    // Only the length is tested: "09:30" passes, "9:30" is refused.
    if (v.backupTime.size() != 5)
        return BackupRefusal{QStringLiteral("備份時間必須是HH:MM")};
    if (auto r = unstorable(v.path, BackupField::path))
        return r;
    if (auto r = unstorable(v.path2, BackupField::path2))
        return r;
    return std::nullopt;
}

uint64_t volumeLimitFor(const QString& folder)
{
    struct statvfs fs {};
    // A folder that cannot be asked gives 0, as does one with 1024 bytes free or fewer.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return 0;
    // Blocks free to an unprivileged user times the fragment size: 1000 blocks of 4096 bytes give
    // 4,096,000, less 1024 is 4,094,976, then capped at archiveNoLimit.
    const uint64_t space = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    if (space <= 1024)
        return 0;
    return std::min<uint64_t>(space - 1024, archiveNoLimit);
}

QString saveBackupSettings(dbDatabase& db, const BackupFormValues& v)
{
    return runInTransaction(db, [&] {
        queltCursor<BackupRecord> record(&db, dbCursorForUpdate);
        // With no BackupRecord record nothing is written, and the empty text is returned as for a
        // kept save.
        if (record.select() == 0)
            return QString();
        queltBuffer texts;
        // Text without a Big5 form would be stored empty; backupCloseRefusal refuses such paths
        // before the window saves.
        const std::string p1 = toBig5(v.path.trimmed().toStdString()).value_or(std::string());
        const std::string p2 = toBig5(v.path2.trimmed().toStdString()).value_or(std::string());
        record->everytime = v.everytime;
        record->everyday = v.everyday;
        record->everyhour = v.everyhour;
        record->totalBackup = static_cast<int8_t>(v.totalBackup);
        // Clamped to the int8_t range before the cast, so "-500" is stored as -128; values of 128
        // and over are already refused by backupCloseRefusal.
        record->hour = static_cast<int8_t>(std::clamp(v.hour.trimmed().toInt(), -128, 127));
        record->path = texts.store(p1.c_str());
        record->path2 = texts.store(p2.c_str());
        record->backupPath = v.backupPath;
        record->backupPath2 = v.backupPath2;
        record->lastBackupDate.setTimeOfDay(v.backupTime.toLatin1().constData());
        record.update();
        return QString();
    });
}
