// A database written before the card warning's table existed opens with the
// table added, keeps every record, and reads the warning's default until
// the settings window stores one.
#include "WorkerTestSupport.h"

#include "OwnerCompany.h"
#include "settingsRules.h"

TEST(CardAlertOnAnOlderFile, OpensKeepsItsDataAndReadsTheDefault)
{
    const std::string path = workerScratchFile("older.mem");
    {
        // Only the payroll tables are known to this process so far.
        payrollTables();
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        WorkerWriter writer(db);
        writer.add({.hkid = "A123456(7)", .name = "陳大文", .green = "G1"});
        Setting s;
        s.belowAmount = 4000;
        queltCursor<Setting>(&db, dbCursorForUpdate).insert(s);
        db.commit();
        db.close();
    }
    frameTables();
    {
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        EXPECT_EQ(countRecords<Worker>(db), 1);
        queltCursor<Worker> w(&db);
        ASSERT_EQ(w.select(), 1);
        EXPECT_EQ(std::string(w->hkid), "A123456(7)");
        EXPECT_EQ(readSetting(db)->belowAmount, 4000);
        EXPECT_EQ(cardAlertDays(db), 30);
        setCardAlertDays(db, 10);
        db.commit();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    {
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        EXPECT_EQ(cardAlertDays(db), 10);
        EXPECT_EQ(countRecords<Worker>(db), 1);
        db.close();
    }
    remove(path.c_str());
}
