// Shared by the end-to-end tests: scratch folders, and the database tool
// (build/tools/brakmoor-db) run as a process of its own with a time limit,
// to dump and check a database file from outside the process that wrote it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

// The store's headers before Qt's: both define METHOD.
#include "Schema.h"
#include "class.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Failure messages show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}'; }

// A new empty folder under the tests' scratch area.
inline std::filesystem::path newScratchFolder(const std::string& name)
{
    const char* base = std::getenv("BRAKMOOR_TEST_TMP");
    std::filesystem::path p =
        std::filesystem::path(base ? base : "/tmp") / ("e2e-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

struct ToolRun {
    int code = -1;  // -1: killed at its time limit or did not start
    QString out, err;
};

// The database tool with `args`; a tool that has not ended within
// `limitMs` is killed and reported as code -1.
inline ToolRun runTool(const QStringList& args, int limitMs = 120000)
{
    QProcess p;
    p.start(QStringLiteral(BRAKMOOR_DB_TOOL), args);
    ToolRun r;
    if (!p.waitForStarted(limitMs))
        return r;
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Every payroll table of `file` as the tool dumps it (CSV with a header
// line), by table name.
inline std::map<std::string, std::string> dumpEveryTable(const std::filesystem::path& file)
{
    std::map<std::string, std::string> tables;
    for (dbTableDescriptor* t : payrollTables()) {
        const ToolRun r = runTool({QStringLiteral("dump"), QString::fromStdString(file.string()),
                                   QString::fromUtf8(t->getName())});
        EXPECT_EQ(r.code, 0) << "dump " << t->getName() << ": " << r.err.toStdString();
        tables[t->getName()] = r.out.toStdString();
    }
    return tables;
}

// The number of rows in a dump (its lines after the header).
inline int dumpRows(const std::string& csv)
{
    int lines = 0;
    for (char c : csv)
        lines += c == '\n';
    return lines > 0 ? lines - 1 : 0;
}
