// The real program started on a database with a card about to expire: the
// warning comes after the annual-leave question, lists only employed
// holders, and nothing comes once the setting is 0. Runs the program in its
// test mode, where the warning is written to standard error.
#include "WorkerTestSupport.h"

#include <QDate>

#include "../app/AppTestSupport.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "settingsRules.h"

namespace {

dbDateTime inDays(int days)
{
    const QDate d = QDate::currentDate().addDays(days);
    return dbDateTime(d.year(), d.month(), d.day());
}

TEST(StartupAlert, ComesAfterTheLeaveQuestionAndObeysTheSetting)
{
    const std::filesystem::path folder = newDataFolder("card-alert");
    const std::string file = (folder / "Brakmoor.mem").string();
    frameTables();
    {
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
        createFirstRecords(db, dbDateTime::now());
        ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司")));
        WorkerWriter writer(db);
        const auto holder = writer.add({.hkid = "A123456(7)", .name = "陳大文", .green = "G1"});
        const auto left = writer.add({.hkid = "B765432(1)", .name = "李小明", .green = "G2"});
        queltCursor<Worker> w(&db, dbCursorForUpdate);
        w.find(holder);
        w->greenDate = inDays(5);
        w->holidayDate = inDays(-10);  // leave due: the question comes first
        w.update();
        w.find(left);
        w->greenDate = inDays(-1);
        w->leaveDate = inDays(-30);
        w.update();
        db.commit();
        db.close();
    }
    {
        ProgramRun program(folder, QStringLiteral("no"));
        ASSERT_TRUE(program.waitForLine(QStringLiteral("brakmoor: started"))) << program.errors.toStdString();
        const QString& out = program.errors;
        const qsizetype question = out.indexOf(QStringLiteral("question: 1個工人過了假期到期日"));
        const qsizetype alert = out.indexOf(QStringLiteral("card alert: A123456(7) 安全綠咭 ") +
                                            QDate::currentDate().addDays(5).toString(QStringLiteral("dd/MM/yyyy")) +
                                            QStringLiteral(" 5\n"));
        EXPECT_GE(question, 0) << out.toStdString();
        EXPECT_GT(alert, question) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("B765432"))) << out.toStdString();
        program.kill();
    }
    {
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
        setCardAlertDays(db, 0);
        db.commit();
        db.close();
    }
    {
        ProgramRun program(folder, QStringLiteral("no"));
        ASSERT_TRUE(program.waitForLine(QStringLiteral("brakmoor: started"))) << program.errors.toStdString();
        EXPECT_FALSE(program.errors.contains(QStringLiteral("card alert:"))) << program.errors.toStdString();
        program.kill();
    }
}

}  // namespace
