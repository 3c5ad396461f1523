#include "Housekeeping.h"

#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "Big5Text.h"
#include "Schema.h"
#include "mpfFigures.h"
#include "defaultSetting.h"
#include "database.h"
#include "queltCursor.h"

namespace {

constexpr int32_t secondsPerDay = 86400;
constexpr int32_t daysPerServiceYear = 365;

// The standard charge types of a new database, in their order.
struct StandardCharge {
    const char* description;
    float amount;
};
constexpr StandardCharge standardCharges[] = {
    {"遺失支票，支票存放太久或不必要地需本司重開支票", 120},
    {"糧單寫字太了草，寫簡體字，引致本司開錯票，要重開支票", 120},
    {"糧單寫錯，引致本司多出糧金，要重開支票", 120},
    {"每年第二張薪金証明或類似信件(第一張免費)，每次收費", 200},
    {"代填各項表格及各式信件(如申請公屋表格，推薦信除外)", 150},
    {"要求本司於各項文件加簽及/或蓋印", 50},
    {"需本公司代收信件(如稅局之信件)，以每封計", 100},
    {"不繳交稅項而受稅務局指示需本公司於糧金上扣除", 200},
};

// The upgrade to version 7 writes the leave table a new database starts with.
constexpr const int8_t (&leaveTable)[10] = defaultLeaveDays;

int8_t* leaveDays(Setting& s, int years)
{
    int8_t* table[10] = {&s.year1, &s.year2, &s.year3, &s.year4, &s.year5,
                         &s.year6, &s.year7, &s.year8, &s.year9, &s.year10};
    return table[years - 1];
}

// The same date at 00:00 of its own day.
dbDateTime atMidnight(const dbDateTime& date)
{
    dbDateTime d = date;
    d.setTimeOfDay("00:00");
    return d;
}

void upgradeTo4(queltCursor<Config>& config, const dbDateTime& now)
{
    config->version = 4;
    config->lastBackupDate = now;
    config->everytime = false;
    config->everyday = true;
    config->lastBackup = 0;
    config->totalBackup = 7;
    config.update();
}

void upgradeTo5(dbDatabase& db, queltCursor<Config>& config)
{
    config->version = 5;
    config.update();
    queltCursor<Setting> setting(&db, dbCursorForUpdate);
    if (setting.select() > 0) {
        setting->thirdTypeSalary = 6500;
        setting.update();
    }
    // Category 4 was apprentice class 2 before class 1B took its place.
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    if (workers.select("category=4") > 0) {
        do {
            workers->category = 5;
            workers.update();
        } while (workers.next());
    }
}

void upgradeTo6(dbDatabase& db, queltCursor<Config>& config)
{
    config->version = 6;
    config.update();
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    if (workers.select() > 0) {
        do {
            workers->leaveDate = dbDateTime(0);
            workers.update();
        } while (workers.next());
    }
}

void upgradeTo7(dbDatabase& db, queltCursor<Config>& config, const dbDateTime& now)
{
    config->version = 7;
    config.update();
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    if (workers.select() > 0) {
        do {
            Worker* w = workers.get();
            w->adjustDate = atMidnight(w->enterDate);
            w->employDate = atMidnight(w->enterDate);
            w->holiday = 0;
            const int month = w->employDate.month();
            const int day = w->employDate.day();
            w->holidayDate = dbDateTime(now.year(), month, month == 2 && day == 29 ? 28 : day);
            // 29 February of a year without it becomes 1 March here.
            if (w->holidayDate.stamp < now.stamp)
                w->holidayDate = dbDateTime(now.year() + 1, month, day);
            const int years = yearsOfService(w->employDate, now);
            if (years > 8)
                w->holiday = 14;
            else if (years >= 1)
                w->holiday = leaveTable[years - 1];
            workers.update();
        } while (workers.next());
    }
    queltCursor<Setting> setting(&db, dbCursorForUpdate);
    if (setting.select() > 0) {
        for (int y = 1; y <= 10; y++)
            *leaveDays(*setting.get(), y) = leaveTable[y - 1];
        setting.update();
    }
}

// The indexes were built by the store as it opened the file (a version 7
// file has none of them): the step checks that they are there and records
// the version.
void upgradeTo8(dbDatabase& db, queltCursor<Config>& config)
{
    const std::vector<std::string> missing = missingIndexes(db);
    if (!missing.empty())
        throw std::logic_error("the database was opened without the index of " + missing.front());
    config->version = 8;
    config.update();
}

}  // namespace

int yearsOfService(const dbDateTime& employDate, const dbDateTime& at)
{
    // int64 so that far-apart stamps cannot overflow; / truncates toward 0.
    const int64_t seconds = int64_t(at.stamp) - int64_t(employDate.stamp);
    return int(seconds / secondsPerDay / daysPerServiceYear);
}

bool hasConfig(dbDatabase& db)
{
    queltCursor<Config> config(&db);
    return config.select() > 0;
}

int storedSchemaVersion(dbDatabase& db)
{
    queltCursor<Config> config(&db);
    config.select();
    return config->version;
}

void createFirstRecords(dbDatabase& db, const dbDateTime& now)
{
    queltCursor<Config> config(&db, dbCursorForUpdate);
    Config c;
    c.version = currentSchemaVersion;
    c.lastBackupDate = now;
    c.everytime = false;
    c.everyday = true;
    c.lastBackup = 0;
    c.totalBackup = 7;
    config.insert(c);

    // A database created at version 5 got the leave table only at its second
    // start, from the upgrade to 7, which also recomputed every worker's
    // leave and so overwrote what had been typed on the first day.
    queltCursor<Setting> setting(&db, dbCursorForUpdate);
    Setting s = defaultSetting();
    setting.insert(s);

    queltCursor<Punishment> punishments(&db, dbCursorForUpdate);
    for (const StandardCharge& charge : standardCharges) {
        const std::optional<std::string> big5 = toBig5(charge.description);
        // Our own fixed texts: a failure here is a broken build, not user input.
        if (!big5)
            throw std::logic_error("a standard charge description has no Big5 form");
        Punishment p;
        p.description = big5->c_str();
        p.amount = charge.amount;
        punishments.insert(p);
    }
}

std::vector<std::string> missingIndexes(dbDatabase& db)
{
    std::vector<std::string> missing;
    for (const dbTableDescriptor* declared : payrollTables()) {
        const dbTableDescriptor* t = db.findTable(declared);
        if (!t) {
            missing.push_back(std::string(declared->name) + ".*");
            continue;
        }
        // The stored table record, not the descriptor: what the file holds.
        const dbTable* stored = db.getTable(t->tableId);
        const dbField* entry = stored->fieldEntries();
        size_t i = 0;
        for (const dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField, ++i)
            if ((fd->indexType & INDEXED) && fd->type != dbTypeStructure &&
                (i >= stored->fields.size || entry[i].tTree == 0))
                missing.push_back(std::string(t->name) + "." + fd->longName);
    }
    return missing;
}

namespace {

template <class T>
int clearReferencesOutside(dbDatabase& db, const std::unordered_set<oid_t>& workers)
{
    // Read first: a start that finds nothing to empty takes no write lock.
    std::vector<dbReference<T>> kept;
    {
        queltCursor<T> records(&db);
        if (records.select() <= 0)
            return 0;
        do {
            const oid_t id = records->worker.getOid();
            if (id != 0 && !workers.count(id))
                kept.push_back(records.currentId());
        } while (records.next());
    }
    for (const dbReference<T>& ref : kept) {
        queltCursor<T> record(&db, dbCursorForUpdate);
        if (T* r = record.find(ref)) {
            r->worker = dbReference<Worker>();
            record.update();
        }
    }
    return static_cast<int>(kept.size());
}

}  // namespace

int clearRemovedWorkerReferences(dbDatabase& db)
{
    std::unordered_set<oid_t> workers;
    {
        queltCursor<Worker> all(&db);
        if (all.select() > 0) {
            do
                workers.insert(all.getOid());
            while (all.next());
        }
    }
    return clearReferencesOutside<WorkSalary>(db, workers) + clearReferencesOutside<Hurt>(db, workers) +
           clearReferencesOutside<Adjust>(db, workers);
}

int upgradeSchema(dbDatabase& db, const dbDateTime& now)
{
    queltCursor<Config> config(&db, dbCursorForUpdate);
    config.select();
    const int found = config->version;
    if (config->version < 4)
        upgradeTo4(config, now);
    if (config->version < 5)
        upgradeTo5(db, config);
    if (config->version < 6)
        upgradeTo6(db, config);
    if (config->version < 7)
        upgradeTo7(db, config, now);
    if (config->version < 8)
        upgradeTo8(db, config);
    return found;
}

namespace {

// Workers due for renewal; `today` is bound by address and must outlive the
// select.
int selectDueWorkers(queltCursor<Worker>& workers, const dbDateTime& today, dbCursorType type)
{
    dbQuery q;
    q = dbDateTime::lessThan("holidayDate", today), " and leaveDate.stamp=0";
    return workers.select(q, type);
}

}  // namespace

int workersDueForLeave(dbDatabase& db, const dbDateTime& today)
{
    queltCursor<Worker> workers(&db);
    return selectDueWorkers(workers, today, dbCursorViewOnly);
}

std::string leaveRenewalQuestion(int count)
{
    return std::to_string(count) + "個工人過了假期到期日, 自動加入假期嗎?";
}

int renewLeave(dbDatabase& db, const dbDateTime& today)
{
    queltCursor<Worker> workers(&db, dbCursorForUpdate);
    const int count = selectDueWorkers(workers, today, dbCursorForUpdate);
    if (count == 0)
        return 0;
    queltCursor<Setting> setting(&db);
    setting.select();
    Setting& table = *setting.get();
    do {
        Worker* w = workers.get();
        const int month = w->holidayDate.month();
        const int day = w->holidayDate.day();
        w->holidayDate = dbDateTime(today.year() + 1, month, month == 2 && day == 29 ? 28 : day);
        const int years = yearsOfService(w->employDate, today);
        if (years > 9)
            w->holiday = table.year10;
        else if (years >= 1)
            w->holiday = *leaveDays(table, years);
        workers.update();
    } while (workers.next());
    return count;
}
