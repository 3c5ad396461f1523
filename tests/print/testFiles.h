// Scratch files of the print tests, under BRAKMOOR_TEST_TMP.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

inline QString scratchDir(const QString& name)
{
    const QByteArray root = qgetenv("BRAKMOOR_TEST_TMP");
    QDir dir(root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root));
    const QString path = dir.filePath(QStringLiteral("print-") + name);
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
