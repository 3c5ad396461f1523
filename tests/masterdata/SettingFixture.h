// A payroll database as the settings window finds it after a few months of
// use: the first records of a new database (the eight standard charge types),
// the leave table filled in, the owner company name, and charges against a
// worker and a subcontract worker of two of the charge types, settled and
// open. Everything is committed, so a rollback returns to exactly this.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settingsRules.h"

#include "Big5Text.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"

inline std::string settingScratch()
{
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::string p = std::string(base ? base : "/tmp") + "/setting-" + std::to_string(getpid()) + "-" + name + ".mem";
    remove(p.c_str());
    return p;
}

// What the settings window can change, read back from the store.
struct SettingState {
    Setting setting;
    QString company;
    std::vector<std::pair<QString, float>> chargeTypes;  // store order
    int workerCharges = 0;
    int subcontractCharges = 0;

    friend bool operator==(const SettingState& a, const SettingState& b)
    {
        for (const SettingField& f : settingFields()) {
            if (f.kind == SettingFieldKind::amount ? a.setting.*f.amount != b.setting.*f.amount
                                                   : a.setting.*f.days != b.setting.*f.days)
                return false;
        }
        return a.company == b.company && a.chargeTypes == b.chargeTypes && a.workerCharges == b.workerCharges &&
               a.subcontractCharges == b.subcontractCharges;
    }
};

inline void PrintTo(const SettingState& s, std::ostream* os)
{
    *os << "{company " << s.company.toStdString() << ", " << s.chargeTypes.size() << " types, "
        << s.workerCharges << " worker charges, " << s.subcontractCharges << " subcontract charges, belowAmount "
        << s.setting.belowAmount << ", year1 " << int(s.setting.year1) << "}";
}

class SettingDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameTables();
        path = settingScratch();
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        createFirstRecords(db, dbDateTime(2024, 6, 1));
        Setting s = *readSetting(db);
        const int8_t leave[10] = {7, 7, 8, 9, 10, 11, 12, 13, 14, 14};
        for (int i = 0; i < 10; ++i)
            s.*settingFields()[settingFieldIndex("year1") + i].days = leave[i];
        writeSetting(db, s);
        ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司")));

        types = readChargeTypes(db);
        ASSERT_EQ(types.size(), 8u);
        const std::string workerName = *toBig5("陳大文");
        Worker w;
        w.hkid = "A123456(7)";
        w.name = workerName.c_str();
        worker = queltCursor<Worker>(&db, dbCursorForUpdate).insert(w);
        SourceWorker sw;
        sw.hkid = "B765432(1)";
        sw.name = workerName.c_str();
        sourceWorker = queltCursor<SourceWorker>(&db, dbCursorForUpdate).insert(sw);
        // Type 0: two worker charges (one settled) and one subcontract charge;
        // type 1: one of each.
        addCharge(0, true);
        addCharge(0, false);
        addSourceCharge(0);
        addCharge(1, false);
        addSourceCharge(1);
        db.commit();
    }
    void TearDown() override
    {
        db.rollback();
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
        remove(path.c_str());
    }

    void addCharge(int type, bool settled)
    {
        Punish p;
        p.transDate = dbDateTime(2024, 5, 10);
        p.worker = worker;
        p.punishment = types[type].id;
        p.settle = settled;
        queltCursor<Punish>(&db, dbCursorForUpdate).insert(p);
    }
    void addSourceCharge(int type)
    {
        SourcePunish p;
        p.transDate = dbDateTime(2024, 5, 12);
        p.worker = sourceWorker;
        p.punishment = types[type].id;
        queltCursor<SourcePunish>(&db, dbCursorForUpdate).insert(p);
    }

    int countOf(const char* table)
    {
        if (std::string_view(table) == "Punish")
            return queltCursor<Punish>(&db).select();
        return queltCursor<SourcePunish>(&db).select();
    }

    SettingState state()
    {
        SettingState s;
        s.setting = readSetting(db).value_or(Setting{});
        s.company = ownerCompanyName(db);
        for (const ChargeType& t : readChargeTypes(db))
            s.chargeTypes.emplace_back(t.description, t.amount);
        s.workerCharges = countOf("Punish");
        s.subcontractCharges = countOf("SourcePunish");
        return s;
    }

    std::string path;
    queltDatabase db;
    std::vector<ChargeType> types;
    dbReference<Worker> worker;
    dbReference<SourceWorker> sourceWorker;
};
