// The administrator's database tool, run as its own process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "child_process.h"
#include "small_disk.h"

#include "Big5Text.h"
#include "Schema.h"
#include "database.h"

namespace {

// Tests the administrator's database tool as a separate program, started through the shell with
// its standard output read from a pipe and its errors from a per-process file. Each test builds a
// database through the store in this process, sometimes edits the file's bytes at offsets taken
// from live row and table pointers, then runs tool commands and compares their exit codes, output
// and errors. Exit codes checked here are 0 for success, 1 for a refused command or damaged file,
// 2 for an unknown command and 3 for a database in use. Most tests also compare the file's bytes
// before and after, because no reading command may write.
struct ToolRun {
    int code;
    std::string out, err;
};

// Runs the tool (killed after 60 s) with `env` settings before it.
ToolRun tool(const std::string& args, const std::string& env = "") {
    // The error file's name holds the process id, so test processes running side by side do not
    // share it; each call truncates and rewrites it.
    std::string errFile = std::string(getenv("BRAKMOOR_TEST_TMP") ? getenv("BRAKMOOR_TEST_TMP") : "/tmp") +
                          "/tool-err-" + std::to_string(getpid());
    // Arguments are pasted into a shell command unquoted, so callers wrap conditions in \"
    // themselves; `env` assignments placed first reach the tool through timeout.
    std::string cmd = env + " timeout 60 " + BRAKMOOR_DB_TOOL + " " + args + " 2>" + errFile;
    ToolRun r{};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    // -1 only when pclose reports anything other than a normal exit of the shell.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, so the tool has ended and its error output is complete.
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

// Any file left by an earlier run under the same name is removed, so the caller starts from no
// file.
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

// Returns nullptr for an unknown name; callers pass the result straight to insertRecord or
// dereference it.
dbTableDescriptor* table(const char* name) {
    for (dbTableDescriptor* t : payrollTables())
        if (strcmp(t->getName(), name) == 0) return t;
    return nullptr;
}

// A database with a row in every table, left dirty as the program leaves it.
std::string populated() {
    // Every table that payrollTables() lists must get exactly one row here: the dump loop of the
    // dirty-database test expects a header and one row for each table.
    std::string path = scratch("full.mem");
    payrollTables();
    dbDatabase db;
    EXPECT_TRUE(db.open("Brakmoor", path.c_str()));
    std::string name = *toBig5("陳大文");
    Company company;
    std::string companyName = *toBig5("新輝油漆工程公司");
    company.name = companyName.c_str();
    // Ids are kept only where a later row refers to them: the company from the place, the worker
    // and place from the work, the punishment type from the punish.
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
    // The comma and the double quotes make this name need CSV quoting, which the Place dump check
    // expects doubled inside a quoted field.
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
    // detach after commit leaves the header marked dirty, which stat is expected to show as "dirty
    // 1".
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
    // The refused second init must leave every byte as the first init wrote it.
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
    // An empty table dumps as exactly one line, the column header.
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
    // The spacing is stat's own column layout, so changing its field widths breaks this match.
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
    // Dumps every table the schema lists; each must give the header plus the single row
    // populated() inserted.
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
        // Double quotes keep the condition one shell word; its single quotes are the condition's
        // own string literals.
        ToolRun r = tool("query " + path + " " + c.table + " \"" + c.condition + "\"");
        EXPECT_EQ(r.code, 0) << c.condition << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + c.rows) << c.condition << r.out;
    }
    // A condition ending in an operator must fail with an error that gives the position in the
    // condition.
    ToolRun r = tool("query " + path + " Worker \"salary >\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("in position"), std::string::npos) << r.err;
    // The error must quote the character back as the test wrote it, in UTF-8.
    r = tool("query " + path + " Worker \"name='们'\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("们"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path) == before);
}

TEST(DbTool, DamagedFileGivesAMessageAndStaysUnchanged) {
    std::string path = scratch("bad.mem");
    ASSERT_EQ(tool("init " + path).code, 0);
    std::string content = readFile(path);
    // The byte the comment calls curr is set to 2, a root number check and stat must refuse as an
    // invalid root index.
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
    // A missing file is a failure (1); an unknown command is a usage error (2).
    EXPECT_EQ(tool("check " + scratch("missing.mem")).code, 1);
    EXPECT_EQ(tool("frobnicate").code, 2);
}

// Rows of a table in the dump's CSV: the fields of each line (no quoted
// commas in the tables used here).
std::vector<std::vector<std::string>> csvRows(const std::string& out) {
    // Splits on every comma and ignores quoting, so it only fits dumps whose fields hold no
    // commas; a line ending in a comma loses its empty last field, because getline yields nothing
    // after the final delimiter.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

TEST(DbTool, RealsPrintAsTheShortestTextThatReadsBackTheStoredValue) {
    struct Case {
        float stored;
        const char* text;
    } cases[] = {
        {0.375f, "0.375"},         // two decimals made it 0.38
        {49.81884f, "49.81884"},   // and this 49.82
        {1000.0f, "1000"},
        {-0.1f, "-0.1"},
        {123456.79f, "123456.79"},
        {1e-7f, "1e-07"},
        {0.0f, "0"},
    };
    // One Income1 row per case, inserted in case order; the checks below rely on the dump listing
    // the rows in that order.
    std::string path = scratch("reals.mem");
    payrollTables();
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        for (const Case& c : cases) {
            Income1 in;
            in.amount = c.stored;
            db.insertRecord(table("Income1"), &in);
        }
        db.commit();
        db.close();
    }
    for (const char* cmd : {"dump", "query"}) {
        // No case stores 12345, so the query's condition selects every row and both commands must
        // print the same seven rows.
        ToolRun r = tool(std::string(cmd) + " " + path + " Income1" + (cmd[0] == 'q' ? " \"amount <> 12345\"" : ""));
        ASSERT_EQ(r.code, 0) << r.err;
        auto rows = csvRows(r.out);
        ASSERT_EQ(rows.size(), std::size(cases)) << r.out;
        for (size_t i = 0; i < rows.size(); i++) {
            ASSERT_GE(rows[i].size(), 3u) << r.out;
            // The third field of each line is taken as amount, so amount must stay the third
            // column of Income1's dump.
            EXPECT_EQ(rows[i][2], cases[i].text) << cmd;
            // The printed text must read back to exactly the stored float: 49.81884f printed as
            // 49.82 would read back as a different value.
            EXPECT_EQ(std::strtof(rows[i][2].c_str(), nullptr), cases[i].stored) << cmd << " " << rows[i][2];
        }
    }
}

// Regression: dump followed a row chain that came back on itself for ever.
TEST(DbTool, DumpOfALoopingRowChainStopsWithTheCorruptionMessage) {
    std::string path = scratch("loop.mem");
    payrollTables();
    oid_t ids[3];
    size_t secondRowAt = 0;
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        for (int i = 0; i < 3; i++) {
            Worker w;
            std::string hkid = "B00000" + std::to_string(i);
            w.hkid = hkid.c_str();
            ids[i] = db.insertRecord(table("Worker"), &w);
        }
        db.commit();
        db.beginTransaction(dbDatabase::dbSharedLock);
        // The row's pointer, taken inside a shared-lock transaction, becomes an offset from
        // getBase() so it can be applied to the file's bytes after close.
        secondRowAt = reinterpret_cast<char*>(db.getRow(ids[1])) - db.getBase();
        db.commit();
        db.close();
    }
    // The second row's `next` leads back to the first: 1 -> 2 -> 1 -> ...,
    // never reaching the last row.
    std::string content = readFile(path);
    // Overwrites the second row's next with the first row's id, so following next from the first
    // row never reaches the third.
    memcpy(&content[secondRowAt + offsetof(dbRecord, next)], &ids[0], sizeof(oid_t));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    ToolRun r = tool("dump " + path + " Worker");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the file is damaged"), std::string::npos) << r.err;
    // The dump must notice the loop before it prints any row twice: at most the header and three
    // rows.
    EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;  // header and at most the three rows
    r = tool("check " + path);
    EXPECT_EQ(r.code, 1);
    // check lists what it found on standard output and gives the damaged message on standard
    // error.
    EXPECT_NE(r.out.find("table Worker: row chain broken"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the file is damaged"), std::string::npos) << r.err;
    r = tool("query " + path + " Worker \"hkid like 'B%'\"");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the file is damaged"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path) == content);
}

// A table record whose field entries start one byte off their alignment
// (found by the sanitizer run of the mutants): refused as damage by every
// command, never read through a misaligned pointer.
TEST(DbTool, MisalignedFieldEntriesAreDamage) {
    std::string path = scratch("misaligned.mem");
    payrollTables();
    size_t tableAt = 0;
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        db.beginTransaction(dbDatabase::dbSharedLock);
        tableAt = reinterpret_cast<char*>(db.getTable(table("Worker")->getId())) - db.getBase();
        db.commit();
        db.close();
    }
    std::string content = readFile(path);
    int32_t offs = 0;
    // Offset in the file of the offs of the Worker table record's field-entry array; adding 1
    // moves the entries one byte off their alignment.
    const size_t at = tableAt + offsetof(dbTable, fields) + offsetof(dbVarying, offs);
    memcpy(&offs, &content[at], sizeof offs);
    offs += 1;
    memcpy(&content[at], &offs, sizeof offs);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    for (const char* command : {"check ", "stat ", "dump ", "query "}) {
        std::string args = command + path;
        if (std::string(command) == "dump ")
            args += " Worker";
        if (std::string(command) == "query ")
            args += " Worker true";
        ToolRun r = tool(args);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_NE(r.err.find("the file is damaged"), std::string::npos) << command << r.err;
        // For query only the damaged message is required, not the alignment text.
        if (std::string(command) != "query ")  // query says only that the table record is invalid
            EXPECT_NE((r.out + r.err).find("the field entries are not aligned"), std::string::npos)
                << command << r.out << r.err;
    }
    EXPECT_TRUE(readFile(path) == content);
}

// A table record whose stored name is empty: the check reports it and
// still checks every row of the table; the program's open refuses the file
// instead of making a new empty table of that kind in its place.
TEST(DbTool, ATableWithAnEmptyNameIsDamageAndItsRowsAreChecked) {
    std::string path = scratch("nameless.mem");
    payrollTables();
    size_t tableAt = 0, rowAt = 0;
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        Worker w;
        w.hkid = "C000001";
        w.name = "x";
        oid_t id = db.insertRecord(table("Worker"), &w);
        db.commit();
        db.beginTransaction(dbDatabase::dbSharedLock);
        const dbTable* t = db.getTable(table("Worker")->getId());
        // tableAt here is the first byte of the table's stored name, found through the name's
        // offs, not the table record itself; zeroing it makes the name read as empty.
        tableAt = reinterpret_cast<const char*>(t) + t->name.offs - db.getBase();
        rowAt = reinterpret_cast<char*>(db.getRow(id)) - db.getBase();
        db.commit();
        db.close();
    }
    std::string content = readFile(path);
    content[tableAt] = '\0';  // "Worker" reads as ""
    // and the row's name runs out of the row
    const size_t nameField = rowAt + table("Worker")->findField("name")->dbsOffs + offsetof(dbVarying, offs);
    int32_t far = 1 << 20;
    memcpy(&content[nameField], &far, sizeof far);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    ToolRun r = tool("check " + path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("has an empty name"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text name lies outside the row"), std::string::npos) << r.out;
    {
        // The program's open runs in a child, so a crash ends only the child; exit 1 means open
        // refused the file.
        ChildProcess program([&](int) {
            freopen("/dev/null", "w", stderr);
            dbDatabase db;
            return db.open("Brakmoor", path.c_str()) ? 0 : 1;
        });
        int status = program.wait(60000);
        // -1 from wait means the child did not end within the limit; a signal is also a failure
        // here.
        ASSERT_TRUE(status != -1 && WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    // Neither the check nor the refused open may write to the file.
    EXPECT_TRUE(readFile(path) == content);
}

// Dates print whole: the time of day where the value holds one, any year;
// only the windows' empty date (0) prints empty.
TEST(DbTool, DumpPrintsDatesWhole) {
    std::string path = scratch("dates.mem");
    payrollTables();
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", path.c_str()));
        Worker w;
        w.hkid = "D000001";
        w.birthDate = dbDateTime(1962, 7, 1, 0, 0, 0);       // before 1970
        w.birthTDate = queltTDateTime(1958, 2, 3, 14, 30, 0);  // with a time
        w.enterDate = dbDateTime(0);                          // no date
        w.leaveDate = dbDateTime(2024, 3, 1, 8, 15, 5);
        db.insertRecord(table("Worker"), &w);
        db.commit();
        db.close();
    }
    ToolRun r = tool("dump " + path + " Worker");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string head, row;
    std::getline(lines, head);
    std::getline(lines, row);
    // Maps a header name to the value in the same column; gives "(missing)" when the column is
    // absent or the row has fewer fields, as when an empty last field is dropped by getline.
    auto cell = [&](const std::string& name) {
        std::vector<std::string> names, values;
        std::istringstream h(head), v(row);
        for (std::string c; std::getline(h, c, ',');) names.push_back(c);
        for (std::string c; std::getline(v, c, ',');) values.push_back(c);
        for (size_t i = 0; i < names.size() && i < values.size(); i++)
            if (names[i] == name) return values[i];
        return std::string("(missing)");
    };
    EXPECT_EQ(cell("birthDate"), "1962-07-01 00:00:00") << r.out;
    EXPECT_EQ(cell("birthTDate"), "1958-02-03 14:30:00") << r.out;
    // enterDate was stored as 0, the only value that prints as an empty field.
    EXPECT_EQ(cell("enterDate"), "") << r.out;
    EXPECT_EQ(cell("leaveDate"), "2024-03-01 08:15:05") << r.out;
}

// An index outside a text in the condition is an error of the condition,
// not of the file.
TEST(DbTool, QueryIndexOutOfRangeIsAnErrorInTheCondition) {
    std::string path = populated();
    // Both indexes fall past the end of their text: 40 in a short hkid, and 3 in the
    // three-character 'abc', whose last index is 2.
    for (const char* condition : {"hkid[40] = 65", "'abc'[3] = 99"}) {
        ToolRun r = tool("query " + path + " Worker \"" + condition + "\"");
        EXPECT_EQ(r.code, 1) << condition;
        EXPECT_NE(r.err.find("error in the condition: Index"), std::string::npos) << condition << r.err;
        // The error must not be reported as a consistency failure or damage of the file.
        EXPECT_EQ(r.err.find("consistency"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    }
}

// A dirty database whose empty pages are holes, on a disk that is full:
// reading it (the holes too) must not end the tool with SIGBUS, as mapping
// such a file on a full tmpfs did, and must not change it.
TEST(DbTool, ReadsASparseFileOnAFullDisk) {
    // An 8 MiB disk; when it cannot be mounted the test is skipped with the reason SmallDisk
    // gives.
    SmallDisk disk(8 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string path = (disk.path() / "Brakmoor.mem").string();
    // The copy keeps the file's holes, and filling the disk afterwards leaves no blocks that
    // reading through a hole could be given.
    SmallDisk::copySparse(populated(), path);
    disk.fill();
    // Reading the whole file here also reads the holes, before any tool command has run.
    const std::string before = readFile(path);
    for (const char* args : {"check ", "stat ", "dump "}) {
        ToolRun r = tool(args + path + (args[0] == 'd' ? " Worker" : ""));
        EXPECT_EQ(r.code, 0) << args << r.err;  // -1: a signal
    }
    EXPECT_EQ(tool("check " + path).out, "ok\n");
    EXPECT_TRUE(readFile(path) == before);
}

// A program holding the database in a write transaction: the tool waits a
// bounded time, says what it waits for, then says the database is in use.
TEST(DbTool, ADatabaseHeldByAnotherProgramIsReportedInUseAfterABoundedWait) {
    std::string path = scratch("held.mem");
    ASSERT_EQ(tool("init " + path).code, 0);
    // The holder inserts without committing, so its write transaction and lock stay held, reports
    // 1 through fd, and then pauses until it is killed.
    ChildProcess holder([&](int fd) {
        payrollTables();
        dbDatabase db;
        if (!db.open("Brakmoor", path.c_str())) return 1;
        Config config;
        db.insertRecord(table("Config"), &config);  // the exclusive lock, kept
        ChildProcess::report(fd, 1);
        for (;;) pause();
    });
    uint32_t ready = 0;
    // Blocks until the holder has reported; without this the tool could run before the lock exists
    // and pass.
    ASSERT_TRUE(holder.next(ready));
    for (const char* cmd : {"check", "stat", "dump", "query"}) {
        std::string args = std::string(cmd) + " " + path;
        if (cmd[0] == 'd') args += " Config";
        if (cmd[0] == 'q') args += " Config \"version > 0\"";
        // The setting cuts the tool's wait to 200 ms; every command must then give up with exit
        // code 3 and both messages.
        ToolRun r = tool(args, "BRAKMOOR_DB_TOOL_WAIT_MS=200");
        EXPECT_EQ(r.code, 3) << cmd << r.err;
        EXPECT_NE(r.err.find("waiting for the database: another program is using it"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("database is in use"), std::string::npos) << r.err;
    }
    holder.kill();
    // Once the holder is killed its lock is gone, and check must open the file and pass again.
    EXPECT_EQ(tool("check " + path).code, 0);  // free again once the holder is gone
}

}  // namespace
