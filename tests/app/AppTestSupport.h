// Shared by the frame's tests: scratch data folders, readable dates, and
// runs of the real program (build/app/brakmoor) as a separate process with a
// time limit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include "DateTime.h"

// A new empty folder under the tests' scratch area.
inline std::filesystem::path newDataFolder(const std::string& name)
{
    const char* base = std::getenv("BRAKMOOR_TEST_TMP");
    static int serial = 0;
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") /
                              ("app-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + "-" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline bool folderIsEmpty(const std::filesystem::path& p)
{
    return std::filesystem::is_empty(p);
}

// "2023-03-01 00:00:00" in local time, for failure messages that can be read.
inline std::string dateText(const dbDateTime& d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(),
                  d.minute(), d.second());
    return text;
}

// The date `days` whole days before `d`.
inline dbDateTime daysBefore(const dbDateTime& d, int days)
{
    return dbDateTime(d.stamp - days * 86400);
}

// The program, started in `folder` in its test mode: no dialog is shown,
// `answers` answer them (see app/main.cpp) and what they would have shown
// comes on standard error.
class ProgramRun {
public:
    ProgramRun(const std::filesystem::path& folder, const QString& answers)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BRAKMOOR_TEST_DIALOGS"), answers);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(folder.string()));
        process.setProgram(QStringLiteral(BRAKMOOR_PROGRAM));
        process.start();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits until standard error holds `line` or the program has ended or
    // `limitMs` has passed; true when the line came.
    bool waitForLine(const QString& line, int limitMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            process.waitForReadyRead(50);
            errors += QString::fromUtf8(process.readAllStandardError());
            if (errors.contains(line + QLatin1Char('\n')))
                return true;
            if (process.state() == QProcess::NotRunning) {
                errors += QString::fromUtf8(process.readAllStandardError());
                return errors.contains(line + QLatin1Char('\n'));
            }
        }
        return false;
    }

    // Waits for the end; -1 (after killing it) when it ran past `limitMs`.
    int exitCode(int limitMs = 30000)
    {
        if (!process.waitForFinished(limitMs)) {
            process.kill();
            process.waitForFinished(5000);
            errors += QString::fromUtf8(process.readAllStandardError());
            return -1;
        }
        errors += QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Ends a running program as a killed process would end (the store keeps
    // what was committed).
    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    QString errors;  // standard error so far
    QProcess process;
};
