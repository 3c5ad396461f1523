#include "fileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

WriteResult writeReplacing(const QString& path,
                           const std::function<QString(const QString& tempPath)>& write)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return {false, temp.errorString()};
    temp.close();
    const QString tempPath = temp.fileName();

    const QString error = write(tempPath);
    if (!error.isEmpty())
        return {false, error};   // temp removes its file
    if (QFileInfo(tempPath).size() <= 0)
        return {false, QStringLiteral("沒有資料寫入 %1.").arg(tempPath)};

    // The temporary file was made private; an export is an ordinary document.
    QFile::setPermissions(tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename(2) replaces an existing file in one step, unlike QFile::rename.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0)
        return {false, QString::fromLocal8Bit(std::strerror(errno))};
    temp.setAutoRemove(false);
    return {true, {}};
}
