// The administrator's database tool, run as its own process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Big5Text.h"
#include "Schema.h"
#include "database.h"

namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun tool(const std::string& args) {
    std::string errFile = std::string(getenv("BRAKMOOR_TEST_TMP") ? getenv("BRAKMOOR_TEST_TMP") : "/tmp") +
                          "/tool-err-" + std::to_string(getpid());
    std::string cmd = std::string("timeout 60 ") + BRAKMOOR_DB_TOOL + " " + args + " 2>" + errFile;
    ToolRun r{};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

std::string scratch(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string p = std::string(base ? base : "/tmp") + "/tool-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

dbTableDescriptor* table(const char* name) {
    for (dbTableDescriptor* t : payrollTables())
        if (strcmp(t->getName(), name) == 0) return t;
    return nullptr;
}

// A database with a row in every table, left dirty as the program leaves it.
std::string populated() {
    std::string path = scratch("full.mem");
    payrollTables();
    dbDatabase db;
    EXPECT_TRUE(db.open("Brakmoor", path.c_str()));
    std::string name = *toBig5("陳大文");
    Company company;
    std::string companyName = *toBig5("新輝油漆工程公司");
    company.name = companyName.c_str();
    oid_t companyId = db.insertRecord(table("Company"), &company);
    Worker w;
    w.hkid = "A123456(7)";
    w.name = name.c_str();
    w.enterDate = dbDateTime(2024, 3, 1, 8, 0, 0);
    w.leaveDate = dbDateTime(0);
    w.salary = 850.5f;
    w.birthTDate = queltTDateTime(1980, 5, 17);
    oid_t workerId = db.insertRecord(table("Worker"), &w);
    Place place;
    std::string placeName = *toBig5("沙田地盤, \"A\"座");
    place.name = placeName.c_str();
    place.company = dbReference<Company>(companyId);
    oid_t placeId = db.insertRecord(table("Place"), &place);
    Income1 i1;
    i1.place = dbReference<Place>(placeId);
    i1.amount = 1000;
    db.insertRecord(table("Income1"), &i1);
    Income2 i2;
    i2.place = dbReference<Place>(placeId);
    db.insertRecord(table("Income2"), &i2);
    Income3 i3;
    i3.place = dbReference<Place>(placeId);
    db.insertRecord(table("Income3"), &i3);
    Work work;
    work.worker = dbReference<Worker>(workerId);
    work.place = dbReference<Place>(placeId);
    work.period = 1;
    work.transDate = dbDateTime(2024, 3, 4);
    db.insertRecord(table("Work"), &work);
    Config config;
    config.version = 7;
    db.insertRecord(table("Config"), &config);
    SourceWorker sw;
    db.insertRecord(table("SourceWorker"), &sw);
    PrePayment pp;
    db.insertRecord(table("PrePayment"), &pp);
    Setting setting;
    db.insertRecord(table("Setting"), &setting);
    Punishment punishment;
    oid_t punishmentId = db.insertRecord(table("Punishment"), &punishment);
    Punish punish;
    punish.punishment = dbReference<Punishment>(punishmentId);
    db.insertRecord(table("Punish"), &punish);
    SourcePunish sp;
    db.insertRecord(table("SourcePunish"), &sp);
    OutSource os;
    db.insertRecord(table("OutSource"), &os);
    OutSourceDone osd;
    db.insertRecord(table("OutSourceDone"), &osd);
    SourcePrePayment spp;
    db.insertRecord(table("SourcePrePayment"), &spp);
    WorkSalary ws;
    db.insertRecord(table("WorkSalary"), &ws);
    Hurt hurt;
    db.insertRecord(table("Hurt"), &hurt);
    Adjust adjust;
    db.insertRecord(table("Adjust"), &adjust);
    BackupRecord backup;
    db.insertRecord(table("BackupRecord"), &backup);
    PrintPreviewSetup setup;
    db.insertRecord(table("PrintPreviewSetup"), &setup);
    QueltException qe;
    db.insertRecord(table("QueltException"), &qe);
    db.commit();
    db.detach();  // no close: the file stays dirty, as the program leaves it
    return path;
}

TEST(DbTool, InitMakesTheSchemaAndRefusesAnExistingFile) {
    std::string path = scratch("new.mem");
    ToolRun r = tool("init " + path);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string before = readFile(path);
    r = tool("init " + path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("already exists"), std::string::npos);
    EXPECT_TRUE(readFile(path) == before);
    r = tool("check " + path);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ok\n");
    r = tool("stat " + path);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Worker"), std::string::npos);
    EXPECT_NE(r.out.find("QueltException"), std::string::npos);
    r = tool("dump " + path + " Worker");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.substr(0, 12), "id,hkid,name");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);  // the header alone
    EXPECT_TRUE(readFile(path) == before);  // reading never writes
}

TEST(DbTool, ReadsADirtyDatabaseWithRowsInEveryTableWithoutChangingIt) {
    std::string path = populated();
    std::string before = readFile(path);
    ToolRun r = tool("check " + path);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "ok\n");
    r = tool("stat " + path);
    EXPECT_NE(r.out.find("dirty           1"), std::string::npos);
    for (const char* t : {"Config", "Worker", "Place", "Income1", "Work", "QueltException", "PrintPreviewSetup"})
        EXPECT_NE(r.out.find(std::string(t)), std::string::npos) << t;
    r = tool("dump " + path + " Worker");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("A123456(7),陳大文"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2024-03-01 08:00:00"), std::string::npos);
    EXPECT_NE(r.out.find("1980-05-17"), std::string::npos);
    EXPECT_NE(r.out.find(",850.5,"), std::string::npos) << r.out;
    r = tool("dump " + path + " Place");
    EXPECT_NE(r.out.find("\"沙田地盤, \"\"A\"\"座\""), std::string::npos) << r.out;  // CSV quoting
    r = tool("dump " + path + " Income1");
    EXPECT_NE(r.out.find(",1000,"), std::string::npos) << r.out;
    for (dbTableDescriptor* t : payrollTables()) {
        r = tool("dump " + path + " " + t->getName());
        EXPECT_EQ(r.code, 0) << t->getName();
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << t->getName();
    }
    EXPECT_TRUE(readFile(path) == before);
}

TEST(DbTool, QuerySelectsRowsByACondition) {
    std::string path = populated();
    std::string before = readFile(path);
    struct Case {
        const char* table;
        const char* condition;
        int rows;
    } cases[] = {
        {"Worker", "hkid='A123456(7)'", 1},
        {"Worker", "name like '%大%'", 1},        // the condition's text is converted to Big5
        {"Worker", "enterDate.year=2023", 0},
        {"Work", "worker.name='陳大文' and period=1", 1},  // through a reference
        {"Place", "length(income1s)=1", 1},
    };
    for (const Case& c : cases) {
        ToolRun r = tool("query " + path + " " + c.table + " \"" + c.condition + "\"");
        EXPECT_EQ(r.code, 0) << c.condition << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + c.rows) << c.condition << r.out;
    }
    ToolRun r = tool("query " + path + " Worker \"salary >\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("in position"), std::string::npos) << r.err;
    r = tool("query " + path + " Worker \"name='们'\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("们"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path) == before);
}

TEST(DbTool, DamagedFileGivesAMessageAndStaysUnchanged) {
    std::string path = scratch("bad.mem");
    ASSERT_EQ(tool("init " + path).code, 0);
    std::string content = readFile(path);
    content[4] = 2;  // curr
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    for (const char* cmd : {"check", "stat"}) {
        ToolRun r = tool(std::string(cmd) + " " + path);
        EXPECT_EQ(r.code, 1) << cmd;
        EXPECT_NE(r.err.find("invalid root index"), std::string::npos) << r.err;
    }
    ToolRun r = tool("dump " + path + " Worker");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(readFile(path) == content);
    EXPECT_EQ(tool("check " + scratch("missing.mem")).code, 1);
    EXPECT_EQ(tool("frobnicate").code, 2);
}

}  // namespace
