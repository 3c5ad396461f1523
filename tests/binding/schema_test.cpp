// The payroll schema as stored: every table, its field order, types and
// offsets, which are the file format.
#include <gtest/gtest.h>

#include <map>

#include "Schema.h"
#include "check.h"
#include "database.h"

namespace {

// Fresh per-process file path with any old file removed, as in the other binding tests.
std::string scratch(const char* name) {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string p = std::string(base ? base : "/tmp") + "/schema-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

// One stored field: its name, the stored type code and its byte offset within the record.
struct Column {
    const char* name;
    int type;
    unsigned offset;
};
// One table: its name, its fixed record size and its top-level columns. Every table listed starts
// its first column at offset 12, and sizes are not rounded up: Place is 81 because its one-byte
// type sits at 80, and Config is 24 with one-byte fields at 22 and 23.
struct Expected {
    const char* table;
    unsigned fixedSize;
    std::vector<Column> columns;  // top-level fields in stored order
};

// Worked out by hand from the layout rules: scalars aligned to their size,
// texts, arrays and references to 4, dates to their stamp.
const std::vector<Expected> kTables = {
    {"Config", 24, {{"version", 2, 12}, {"lastBackupDate", 19, 16}, {"everytime", 0, 20}, {"everyday", 0, 21},
                    {"lastBackup", 1, 22}, {"totalBackup", 1, 23}}},
    {"Worker", 180, {{"hkid", 7, 12},       {"name", 7, 20},       {"address", 7, 28},     {"birthDate", 19, 36},
                     {"enterDate", 19, 40}, {"sex", 0, 44},        {"bad", 0, 45},         {"category", 1, 46},
                     {"tel", 7, 48},        {"mobile", 7, 56},     {"bank", 7, 64},        {"salary", 5, 72},
                     {"green", 7, 76},      {"greenDate", 19, 84}, {"silver", 7, 88},      {"silverDate", 19, 96},
                     {"artCert", 0, 100},   {"safeCert", 0, 101},  {"art2Cert", 0, 102},   {"shipCert", 0, 103},
                     {"shipDate", 19, 104}, {"otherCert", 7, 108}, {"salaryDate", 19, 116}, {"married", 0, 120},
                     {"remark", 7, 124},    {"empNo", 7, 132},     {"studentNo", 7, 140},  {"birthTDate", 19, 152},
                     {"leaveDate", 19, 160}, {"adjustDate", 19, 164}, {"employDate", 19, 168}, {"holiday", 5, 172},
                     {"holidayDate", 19, 176}}},
    {"Company", 20, {{"name", 7, 12}}},
    {"Income1", 24, {{"transDate", 19, 12}, {"amount", 5, 16}, {"place", 8, 20}}},
    {"Income2", 24, {{"transDate", 19, 12}, {"amount", 5, 16}, {"place", 8, 20}}},
    {"Income3", 24, {{"transDate", 19, 12}, {"amount", 5, 16}, {"place", 8, 20}}},
    {"Place", 81, {{"name", 7, 12}, {"builder", 7, 20}, {"worker", 7, 28}, {"manager", 7, 36}, {"amount", 5, 44},
                   {"startDate", 19, 48}, {"company", 8, 52}, {"income1s", 9, 56}, {"income2s", 9, 64},
                   {"income3s", 9, 72}, {"type", 1, 80}}},
    {"SourceWorker", 76, {{"hkid", 7, 12}, {"name", 7, 20}, {"address", 7, 28}, {"bad", 0, 36}, {"tel", 7, 40},
                          {"mobile", 7, 48}, {"employee", 7, 56}, {"salaryDate", 19, 64}, {"remark", 7, 68}}},
    {"Work", 32, {{"transDate", 19, 12}, {"period", 5, 16}, {"place", 8, 20}, {"worker", 8, 24}, {"amount", 5, 28}}},
    {"PrePayment", 37, {{"transDate", 19, 12}, {"description", 7, 16}, {"amount", 5, 24}, {"place", 8, 28},
                        {"worker", 8, 32}, {"settle", 0, 36}}},
    {"Setting", 62, {{"belowAmount", 5, 12}, {"belowPercent", 5, 16}, {"betweenAmount", 5, 20},
                     {"betweenPercent", 5, 24}, {"moreAmount", 5, 28}, {"moreValue", 5, 32},
                     {"firstTypeSalary", 5, 36}, {"secondTypeSalary", 5, 40}, {"sourceAmount", 5, 44},
                     {"thirdTypeSalary", 5, 48}, {"year1", 1, 52}, {"year2", 1, 53}, {"year3", 1, 54},
                     {"year4", 1, 55}, {"year5", 1, 56}, {"year6", 1, 57}, {"year7", 1, 58}, {"year8", 1, 59},
                     {"year9", 1, 60}, {"year10", 1, 61}}},
    {"Punishment", 24, {{"description", 7, 12}, {"amount", 5, 20}}},
    {"Punish", 25, {{"transDate", 19, 12}, {"worker", 8, 16}, {"punishment", 8, 20}, {"settle", 0, 24}}},
    {"SourcePunish", 25, {{"transDate", 19, 12}, {"worker", 8, 16}, {"punishment", 8, 20}, {"settle", 0, 24}}},
    {"OutSource", 40, {{"transDate", 19, 12}, {"place", 8, 16}, {"worker", 8, 20}, {"description", 7, 24},
                       {"unitCost", 5, 32}, {"total", 5, 36}}},
    {"OutSourceDone", 44, {{"transDate", 19, 12}, {"place", 8, 16}, {"worker", 8, 20}, {"description", 7, 24},
                           {"unitCost", 5, 32}, {"total", 5, 36}, {"amount", 5, 40}}},
    {"SourcePrePayment", 37, {{"transDate", 19, 12}, {"description", 7, 16}, {"amount", 5, 24}, {"place", 8, 28},
                              {"worker", 8, 32}, {"settle", 0, 36}}},
    {"WorkSalary", 52, {{"salaryDate", 19, 12}, {"transDate", 19, 16}, {"worker", 8, 20}, {"company", 8, 24},
                        {"amount", 5, 28}, {"remark", 7, 32}, {"chequeNo", 7, 40}, {"mpf", 5, 48}}},
    {"Hurt", 40, {{"worker", 8, 12}, {"fromDate", 19, 16}, {"toDate", 19, 20}, {"companyAmount", 5, 24},
                  {"insuranceAmount", 5, 28}, {"description", 7, 32}}},
    {"Adjust", 24, {{"worker", 8, 12}, {"adjustDate", 19, 16}, {"salary", 5, 20}}},
    {"BackupRecord", 41, {{"lastBackupDate", 19, 12}, {"everytime", 0, 16}, {"everyday", 0, 17},
                          {"lastBackup", 1, 18}, {"totalBackup", 1, 19}, {"path", 7, 20}, {"path2", 7, 28},
                          {"backupPath", 0, 36}, {"backupPath2", 0, 37}, {"everyhour", 0, 38}, {"hour", 1, 39},
                          {"isEveryTime", 0, 40}}},
    {"PrintPreviewSetup", 32, {{"pageSize", 1, 12}, {"pageHeight", 6, 16}, {"pageWidth", 6, 24}}},
    {"QueltException", 36, {{"transDate", 19, 12}, {"command", 3, 16}, {"errBuf", 9, 20}, {"errMsg", 7, 28}}},
};

// The table records as stored, by name.
std::map<std::string, const dbTable*> storedTables(dbDatabase& db) {
    // Walks the meta table's row chain from firstRow through each row's next until 0; each row id
    // is itself the id of a table descriptor, filed under that table's name.
    std::map<std::string, const dbTable*> out;
    for (oid_t id = db.getTable(dbMetaTableId)->firstRow; id != 0; id = db.getRow(id)->next) {
        const dbTable* t = db.getTable(id);
        out[t->nameText()] = t;
    }
    return out;
}

// Reads under a shared lock and compares every stored table with kTables: record size, column
// count, then each top-level field's name, type and offset in stored order.
void expectStoredSchema(dbDatabase& db) {
    db.beginTransaction(dbDatabase::dbSharedLock);
    auto stored = storedTables(db);
    // Exactly the 23 tables of kTables are stored, so an extra table also fails.
    EXPECT_EQ(stored.size(), 23u);
    for (const Expected& e : kTables) {
        SCOPED_TRACE(e.table);
        ASSERT_TRUE(stored.count(e.table));
        const dbTable* t = stored[e.table];
        EXPECT_EQ(t->fixedSize, e.fixedSize);
        // nColumns counts top-level columns only, while fields.size also counts sub-field entries.
        EXPECT_EQ(static_cast<size_t>(t->nColumns), e.columns.size());
        std::vector<Column> top;
        const dbField* f = t->fieldEntries();
        for (unsigned i = 0; i < t->fields.size; i++) {
            std::string name = f[i].nameText();
            // Sub-field entries such as transDate.stamp have a '.' or '[' in their names and are
            // skipped, leaving only the columns listed in kTables.
            if (name.find('.') == std::string::npos && name.find('[') == std::string::npos)
                top.push_back({f[i].nameText(), f[i].type, f[i].offset});
        }
        ASSERT_EQ(top.size(), e.columns.size());
        for (size_t i = 0; i < top.size(); i++) {
            EXPECT_STREQ(top[i].name, e.columns[i].name);
            EXPECT_EQ(top[i].type, e.columns[i].type) << e.columns[i].name;
            EXPECT_EQ(top[i].offset, e.columns[i].offset) << e.columns[i].name;
        }
    }
    // The entry list starts at the first declared column, so Worker's first entry is hkid.
    const dbField* hkid = stored["Worker"]->fieldEntries();
    EXPECT_STREQ(hkid->nameText(), "hkid");
    const dbTable* income = stored["Income1"];
    // Index 3 counts the transDate.stamp sub-field; in Income1 the reference column records its
    // target table and the name of the inverse array on that table.
    const dbField* place = income->fieldEntries() + 3;  // transDate, transDate.stamp, amount, place
    EXPECT_STREQ(place->nameText(), "place");
    EXPECT_STREQ(place->tableNameText(), "Place");
    EXPECT_STREQ(place->inverseText(), "income1s");
    db.commit();
}

// Creates the schema in a new file and checks it, plus an empty checkDatabase report; then reopens
// the same file and checks again, so the stored tables read back unchanged on a second open.
TEST(PayrollSchema, StoredTablesMatchTheRecordLayouts) {
    payrollTables();
    std::string path = scratch("schema.mem");
    {
        dbDatabase db;
        ASSERT_TRUE(db.open("schema", path.c_str()));
        expectStoredSchema(db);
        EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
        db.close();
    }
    dbDatabase db;
    ASSERT_TRUE(db.open("schema", path.c_str()));  // reopened: the same tables, nothing converted
    expectStoredSchema(db);
    db.close();
}

}  // namespace
