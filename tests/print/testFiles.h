// Scratch files of the print tests, under BRAKMOOR_TEST_TMP.
#pragma once

#include <errno.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// A folder of this test program's own: the suite runs programs side by
// side, and two that chose the same name emptied each other's folder.
inline QString scratchDir(const QString& name)
{
    const QByteArray root = qgetenv("BRAKMOOR_TEST_TMP");
    QDir dir(root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root));
    const QString program = QString::fromLocal8Bit(program_invocation_short_name);
    const QString path = dir.filePath(QStringLiteral("print-") + program + QLatin1Char('-') + name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a tool with a time bound; its standard output, or "" when it failed.
inline QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}
