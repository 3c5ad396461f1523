// The store against SQLite on the payroll schema's tables: 300 workers, 50
// sites and, for each year of history, 100,000 Work records, 2,000 advances,
// 1,000 charges, two pay records a month per worker, an income record of
// each kind per site and 2,000 completed subcontract jobs, generated
// deterministically, at each size asked for (--years 1,3,10).
// Every measurement runs in a child process of its own (so peak memory is
// that workload's), several times; the medians and the ratio SQLite / store
// are printed (above 1: the store is faster). SQLite has the indexes a
// careful developer would add for the read workloads (kReadIndexes) and,
// for the writes, the store's own indexes on Work. Each child also returns
// the figures of its result; the parent compares the two sides' figures in
// every run and fails (exit 1) when they differ.
//
//   brakmoor-bench [--years 1,3,10] [--short] [--reps N] [--dir DIR] [--only KEY] [--lookups N] [--markdown]
//                  [--in-process N]
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Big5Text.h"
#include "Schema.h"
#include "OwnerCompany.h"
#include "cursor.h"
#include "database.h"
#include "query.h"
#include "reportRules.h"
#include "salaryStore.h"
#include "sheetStore.h"
#include "pageCache.h"

namespace fs = std::filesystem;

namespace {

// The office's history ends on 1 January 2025 and reaches back `years`;
// the counts grow with it, a year's worth of each every year, so that a
// year's queries find the same records at every size and only the history
// behind them grows.
struct Config {
    int years = 10;
    int works = 1000000;
    int workers = 300;
    int places = 50;
    int smallTx = 1000;
    int lookups = 20000;
    int profile = 0;  // --profile N: the store side only, N times in this process
    // --in-process N: a read workload runs once, then N times more in the
    // same child, and the median of those N is its time: what a program
    // that keeps running pays, as against a fresh process's first touch.
    int inProcess = 0;
    int bigWorkers = 1000000;
    int advances = 20000;
    int charges = 10000;
    int payMonths = 120;
    int incomesPerSite = 10;
    int doneJobs = 20000;
    int32_t firstDay = 0;  // 00:00 of the first day, +08:00
    int days = 0;
    int reps = 5;
    bool shortRun = false;
    bool markdown = false;  // also print the table for the README
    std::string dir = "/tmp/brakmoor-bench";
    std::string sharedDir;
    std::string only;
} cfg;

const int kLastYear = 2024;  // the last whole year: the year the reports and the salary read

void sizeFor(int years) {
    const double f = cfg.shortRun ? 0.02 : 1.0;  // --short: a fiftieth, to prove the harness
    cfg.years = years;
    cfg.works = static_cast<int>(100000 * years * f);
    cfg.advances = static_cast<int>(2000 * years * f);
    cfg.charges = static_cast<int>(1000 * years * f);
    cfg.doneJobs = static_cast<int>(2000 * years * f);
    cfg.payMonths = 12 * years;
    cfg.incomesPerSite = years;
    cfg.firstDay = dbDateTime(kLastYear + 1 - years, 1, 1).stamp;
    cfg.days = (dbDateTime(kLastYear + 1, 1, 1).stamp - cfg.firstDay) / 86400;
}

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What a workload measured in its child: seconds, and the figures of its
// result that the parent compares between the two sides (unused ones NAN on
// both). Counts must be equal, sums within half a cent: summing the same
// float amounts in another order moves a ten-year sum by far less.
struct Outcome {
    double seconds = NAN;
    double check[5] = {NAN, NAN, NAN, NAN, NAN};
};

Outcome outcome(double seconds, std::initializer_list<double> figures) {
    Outcome o;
    o.seconds = seconds;
    int i = 0;
    for (double f : figures) o.check[i++] = f;
    return o;
}

// A small deterministic generator, the same for both sides.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 2654435761u + 1) {}
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

struct WorkRow {
    int32_t transDate;
    float period;
    int place;   // 0-based
    int worker;  // 0-based
    float amount;
};

// Worked days, overtime and injury days. Paid leave (-1, -0.5) and sick days
// (0) are left out: their pay is priced by the employment rules from the
// worker's history since hire, which the SQLite side does not reproduce, so
// the two salaries would differ. The clerk timings run on the demo office,
// which has every kind of day.
const float kPeriods[] = {1, 1, 1, 1, 0.5f, 1, 0.5f, 1, -0.8f, 0.25f, 1.5f};

WorkRow workRow(Rng& r) {
    WorkRow w;
    w.transDate = cfg.firstDay + static_cast<int32_t>(r.below(cfg.days)) * 86400;
    w.period = kPeriods[r.below(sizeof kPeriods / sizeof kPeriods[0])];
    w.place = static_cast<int>(r.below(cfg.places));
    w.worker = static_cast<int>(r.below(cfg.workers));
    w.amount = r.below(2) ? 0.0f : static_cast<float>(r.below(120000)) / 100.0f;
    return w;
}

// The Work rows of the prepared databases, in the order an office writes
// them: month by month, each worker's month together in date order, as the
// work sheet is filled in (and as the demo office is written). Both sides
// insert the same rows in the same order, so ids follow it on both.
std::vector<WorkRow> workRows(int n) {
    std::vector<int> monthOf(static_cast<size_t>(cfg.days));
    for (int d = 0; d < cfg.days; d++) {
        const dbDateTime day(cfg.firstDay + d * 86400);
        monthOf[static_cast<size_t>(d)] = day.year() * 12 + day.month();
    }
    Rng r(42);
    std::vector<WorkRow> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) rows.push_back(workRow(r));
    const auto month = [&](const WorkRow& w) { return monthOf[static_cast<size_t>((w.transDate - cfg.firstDay) / 86400)]; };
    std::stable_sort(rows.begin(), rows.end(), [&](const WorkRow& a, const WorkRow& b) {
        const int ma = month(a), mb = month(b);
        if (ma != mb) return ma < mb;
        if (a.worker != b.worker) return a.worker < b.worker;
        return a.transDate < b.transDate;
    });
    return rows;
}

const int kChargeTypes = 8;

// An advance or a charge: a moment of a day, a worker, a site or a type.
struct ExtraRow {
    int32_t transDate;
    int worker;  // 0-based
    int other;   // site (advance) or charge type (charge), 0-based
    float amount;
    bool settle;
};

ExtraRow extraRow(Rng& r, int others) {
    ExtraRow e;
    e.transDate = cfg.firstDay + static_cast<int32_t>(r.below(cfg.days)) * 86400 + static_cast<int32_t>(r.below(86400));
    e.worker = static_cast<int>(r.below(cfg.workers));
    e.other = static_cast<int>(r.below(others));
    e.amount = static_cast<float>(100 + r.below(2000));
    // The payroll settles a worker's advances and charges when it pays him:
    // the office has paid everybody up to the end of May of the last year
    // (the salary workload calculates June), so the later ones are open.
    e.settle = e.transDate < dbDateTime(kLastYear, 6, 1).stamp;
    return e;
}

std::string hkidOf(int i) {
    char buf[32];
    snprintf(buf, sizeof buf, "%c%06d(%d)", 'A' + i % 26, i, i % 10);
    return buf;
}

// ---- The store ---------------------------------------------------------------

dbTableDescriptor* tableOf(dbDatabase& db, const char* name) {
    for (dbTableDescriptor* t : payrollTables())
        if (strcmp(t->getName(), name) == 0) return db.findTable(t);
    return nullptr;
}

struct Store {
    dbDatabase db;
    explicit Store(const std::string& path) {
        // The program's tables, its own ones included: the sheet reads its
        // day marks from one of them.
        frameTables();
        if (!db.open("bench", path.c_str())) {
            fprintf(stderr, "cannot open %s\n", path.c_str());
            exit(1);
        }
    }
    ~Store() { db.close(); }
};

Outcome storeWorkFigures(Store& s, double seconds) {
    double n = 0, period = 0, amount = 0;
    dbCursor<Work> c(&s.db);
    if (c.select() > 0) do {
            n++;
            period += c->period;
            amount += c->amount;
        } while (c.next());
    s.db.commit();
    return outcome(seconds, {n, period, amount});
}

void storeMasterData(Store& s, int workers, std::vector<oid_t>& workerIds, std::vector<oid_t>& placeIds) {
    dbTableDescriptor* worker = tableOf(s.db, "Worker");
    dbTableDescriptor* place = tableOf(s.db, "Place");
    for (int i = 0; i < workers; i++) {
        Worker w;
        std::string hkid = hkidOf(i);
        w.hkid = hkid.c_str();
        w.name = "\xb3\xaf\xa4\x6a\xa4\xe5";  // a Big5 name
        w.salary = 800;
        w.leaveDate = dbDateTime(0);
        workerIds.push_back(s.db.insertRecord(worker, &w));
    }
    for (int i = 0; i < cfg.places; i++) {
        Place p;
        p.name = "site";
        placeIds.push_back(s.db.insertRecord(place, &p));
    }
}

void storeBulk(Store& s, int n, const std::vector<oid_t>& workerIds, const std::vector<oid_t>& placeIds) {
    dbTableDescriptor* work = tableOf(s.db, "Work");
    Work w;
    for (const WorkRow& row : workRows(n)) {
        w.transDate = dbDateTime(row.transDate);
        w.period = row.period;
        w.place = dbReference<Place>(placeIds[row.place]);
        w.worker = dbReference<Worker>(workerIds[row.worker]);
        w.amount = row.amount;
        s.db.insertRecord(work, &w);
    }
    s.db.commit();
}

void storeAdvancesAndCharges(Store& s, const std::vector<oid_t>& workerIds, const std::vector<oid_t>& placeIds) {
    dbTableDescriptor* advance = tableOf(s.db, "PrePayment");
    dbTableDescriptor* type = tableOf(s.db, "Punishment");
    dbTableDescriptor* charge = tableOf(s.db, "Punish");
    std::vector<oid_t> types;
    for (int i = 0; i < kChargeTypes; i++) {
        Punishment p;
        p.description = "fee";
        p.amount = 10.0f * (i + 1);
        types.push_back(s.db.insertRecord(type, &p));
    }
    Rng r(99);
    for (int i = 0; i < cfg.advances; i++) {
        ExtraRow e = extraRow(r, cfg.places);
        PrePayment a;
        a.transDate = dbDateTime(e.transDate);
        a.description = "";
        a.amount = e.amount;
        a.worker = dbReference<Worker>(workerIds[e.worker]);
        a.place = dbReference<Place>(placeIds[e.other]);
        a.settle = e.settle;
        s.db.insertRecord(advance, &a);
    }
    for (int i = 0; i < cfg.charges; i++) {
        ExtraRow e = extraRow(r, kChargeTypes);
        Punish c;
        c.transDate = dbDateTime(e.transDate);
        c.worker = dbReference<Worker>(workerIds[e.worker]);
        c.punishment = dbReference<Punishment>(types[e.other]);
        c.settle = e.settle;
        s.db.insertRecord(charge, &c);
    }
    s.db.commit();
}

// ---- SQLite --------------------------------------------------------------------

struct Lite {
    sqlite3* db = nullptr;
    explicit Lite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
            exit(1);
        }
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
    }
    ~Lite() { sqlite3_close(db); }
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            fprintf(stderr, "sqlite: %s: %s\n", sql, err);
            exit(1);
        }
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
            exit(1);
        }
        return st;
    }
};

void liteSchema(Lite& l) {
    l.exec("CREATE TABLE IF NOT EXISTS Worker(id INTEGER PRIMARY KEY, hkid TEXT, name TEXT, salary REAL, "
           "leaveDate INTEGER)");
    l.exec("CREATE INDEX IF NOT EXISTS WorkerHkid ON Worker(hkid)");
    l.exec("CREATE TABLE IF NOT EXISTS Place(id INTEGER PRIMARY KEY, name TEXT)");
    l.exec("CREATE TABLE IF NOT EXISTS Work(id INTEGER PRIMARY KEY, transDate INTEGER, period REAL, "
           "place INTEGER, worker INTEGER, amount REAL)");
    l.exec("CREATE TABLE IF NOT EXISTS PrePayment(id INTEGER PRIMARY KEY, transDate INTEGER, description TEXT, "
           "amount REAL, place INTEGER, worker INTEGER, settle INTEGER)");
    l.exec("CREATE TABLE IF NOT EXISTS Punishment(id INTEGER PRIMARY KEY, description TEXT, amount REAL)");
    l.exec("CREATE TABLE IF NOT EXISTS Punish(id INTEGER PRIMARY KEY, transDate INTEGER, worker INTEGER, "
           "punishment INTEGER, settle INTEGER)");
}

// The indexes the store's schema keeps on Work, made on SQLite's Work too:
// writes then maintain the same indexes on both sides. A field of the store
// is one column here (a date is its stamp).
std::vector<std::string> storeWorkIndexes() {
    std::vector<std::string> columns;
    for (dbTableDescriptor* t : payrollTables()) {
        if (strcmp(t->getName(), "Work") != 0) continue;
        for (dbFieldDescriptor* f = t->getFirstField(); f; f = f->nextField) {
            if (!(f->indexType & (HASHED | INDEXED))) continue;
            std::string column = f->longName.substr(0, f->longName.find('.'));
            if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
        }
    }
    return columns;
}

void liteStoreIndexes(Lite& l) {
    for (const std::string& column : storeWorkIndexes()) {
        const std::string sql = "CREATE INDEX IF NOT EXISTS StoreWork_" + column + " ON Work(" + column + ")";
        l.exec(sql.c_str());
    }
}

// Rows of Work, their periods and their amounts: what a write workload
// leaves, counted after its clock.
Outcome liteWorkFigures(Lite& l, double seconds) {
    sqlite3_stmt* st = l.prepare("SELECT count(*), total(period), total(amount) FROM Work");
    sqlite3_step(st);
    Outcome o = outcome(seconds, {sqlite3_column_double(st, 0), sqlite3_column_double(st, 1),
                                  sqlite3_column_double(st, 2)});
    sqlite3_finalize(st);
    return o;
}

void liteMasterData(Lite& l, int workers) {
    l.exec("BEGIN");
    sqlite3_stmt* w = l.prepare("INSERT INTO Worker(id, hkid, name, salary, leaveDate) VALUES(?,?,?,800,0)");
    for (int i = 0; i < workers; i++) {
        std::string hkid = hkidOf(i);
        sqlite3_bind_int(w, 1, i + 1);
        sqlite3_bind_text(w, 2, hkid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(w, 3, "\xb3\xaf\xa4\x6a\xa4\xe5", -1, SQLITE_STATIC);
        sqlite3_step(w);
        sqlite3_reset(w);
    }
    sqlite3_finalize(w);
    sqlite3_stmt* p = l.prepare("INSERT INTO Place(id, name) VALUES(?, 'site')");
    for (int i = 0; i < cfg.places; i++) {
        sqlite3_bind_int(p, 1, i + 1);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    l.exec("COMMIT");
}

void liteBulk(Lite& l, int n) {
    l.exec("BEGIN");
    sqlite3_stmt* st =
        l.prepare("INSERT INTO Work(transDate, period, place, worker, amount) VALUES(?,?,?,?,?)");
    for (const WorkRow& row : workRows(n)) {
        sqlite3_bind_int(st, 1, row.transDate);
        sqlite3_bind_double(st, 2, row.period);
        sqlite3_bind_int(st, 3, row.place + 1);
        sqlite3_bind_int(st, 4, row.worker + 1);
        sqlite3_bind_double(st, 5, row.amount);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    l.exec("COMMIT");
}

void liteAdvancesAndCharges(Lite& l) {
    l.exec("BEGIN");
    sqlite3_stmt* t = l.prepare("INSERT INTO Punishment(id, description, amount) VALUES(?, 'fee', ?)");
    for (int i = 0; i < kChargeTypes; i++) {
        sqlite3_bind_int(t, 1, i + 1);
        sqlite3_bind_double(t, 2, 10.0 * (i + 1));
        sqlite3_step(t);
        sqlite3_reset(t);
    }
    sqlite3_finalize(t);
    Rng r(99);
    sqlite3_stmt* a = l.prepare(
        "INSERT INTO PrePayment(transDate, description, amount, place, worker, settle) VALUES(?, '', ?, ?, ?, ?)");
    for (int i = 0; i < cfg.advances; i++) {
        ExtraRow e = extraRow(r, cfg.places);
        sqlite3_bind_int(a, 1, e.transDate);
        sqlite3_bind_double(a, 2, e.amount);
        sqlite3_bind_int(a, 3, e.other + 1);
        sqlite3_bind_int(a, 4, e.worker + 1);
        sqlite3_bind_int(a, 5, e.settle);
        sqlite3_step(a);
        sqlite3_reset(a);
    }
    sqlite3_finalize(a);
    sqlite3_stmt* c = l.prepare("INSERT INTO Punish(transDate, worker, punishment, settle) VALUES(?, ?, ?, ?)");
    for (int i = 0; i < cfg.charges; i++) {
        ExtraRow e = extraRow(r, kChargeTypes);
        sqlite3_bind_int(c, 1, e.transDate);
        sqlite3_bind_int(c, 2, e.worker + 1);
        sqlite3_bind_int(c, 3, e.other + 1);
        sqlite3_bind_int(c, 4, e.settle);
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(c);
    l.exec("COMMIT");
}

// ---- Prepared databases (built once, untimed) ------------------------------------

std::string path(const std::string& name) { return (fs::path(cfg.dir) / name).string(); }
// The 1,000,000 workers of workload 3b, the same at every size.
std::string sharedPath(const std::string& name) { return (fs::path(cfg.sharedDir) / name).string(); }

void removeDb(const std::string& p) {
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(p + ext);
}

void prepareBase() {
    if (!fs::exists(path("base.mem"))) {
        Store s(path("base.mem.tmp"));
        std::vector<oid_t> workers, places;
        storeMasterData(s, cfg.workers, workers, places);
        storeBulk(s, cfg.works, workers, places);
        storeAdvancesAndCharges(s, workers, places);
        s.db.close();
        fs::rename(path("base.mem.tmp"), path("base.mem"));
    }
    if (!fs::exists(path("base.sqlite"))) {
        removeDb(path("base.sqlite.tmp"));
        {
            Lite l(path("base.sqlite.tmp"));
            liteSchema(l);
            liteStoreIndexes(l);
            liteMasterData(l, cfg.workers);
            liteBulk(l, cfg.works);
            liteAdvancesAndCharges(l);
            l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        fs::rename(path("base.sqlite.tmp"), path("base.sqlite"));
        fs::remove(path("base.sqlite.tmp-wal"));
        fs::remove(path("base.sqlite.tmp-shm"));
    }
}

void prepareBigWorkers() {
    if (!fs::exists(sharedPath("workers.mem"))) {
        Store s(sharedPath("workers.mem.tmp"));
        std::vector<oid_t> workers, places;
        storeMasterData(s, cfg.bigWorkers, workers, places);
        s.db.commit();
        s.db.close();
        fs::rename(sharedPath("workers.mem.tmp"), sharedPath("workers.mem"));
    }
    if (!fs::exists(sharedPath("workers.sqlite"))) {
        removeDb(sharedPath("workers.sqlite.tmp"));
        {
            Lite l(sharedPath("workers.sqlite.tmp"));
            liteSchema(l);
            liteMasterData(l, cfg.bigWorkers);
            l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        fs::rename(sharedPath("workers.sqlite.tmp"), sharedPath("workers.sqlite"));
    }
}

void copyDb(const std::string& from, const std::string& to) {
    removeDb(to);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// ---- Workloads: each returns seconds (or another figure) measured in the child ----

using Workload = std::function<Outcome()>;

Outcome storeBulkInsert() {
    removeDb(path("bulk.mem"));
    Store s(path("bulk.mem"));
    std::vector<oid_t> workers, places;
    storeMasterData(s, cfg.workers, workers, places);
    s.db.commit();
    double t0 = now();
    storeBulk(s, cfg.works, workers, places);
    double t = now() - t0;
    return storeWorkFigures(s, t);
}

Outcome liteBulkInsert() {
    removeDb(path("bulk.sqlite"));
    Lite l(path("bulk.sqlite"));
    liteSchema(l);
    liteStoreIndexes(l);
    liteMasterData(l, cfg.workers);
    double t0 = now();
    liteBulk(l, cfg.works);
    return liteWorkFigures(l, now() - t0);
}

Outcome storeSmallTx() {
    copyDb(path("base.mem"), path("small.mem"));
    Store s(path("small.mem"));
    dbTableDescriptor* work = tableOf(s.db, "Work");
    dbCursor<Worker> wc(&s.db);
    wc.select();
    dbReference<Worker> worker = wc.currentId();
    dbCursor<Place> pc(&s.db);
    pc.select();
    dbReference<Place> place = pc.currentId();
    s.db.commit();
    Rng r(7);
    double t0 = now();
    for (int i = 0; i < cfg.smallTx; i++) {
        Work w;
        WorkRow row = workRow(r);
        w.transDate = dbDateTime(row.transDate);
        w.period = row.period;
        w.worker = worker;
        w.place = place;
        s.db.insertRecord(work, &w);
        s.db.commit();
    }
    return storeWorkFigures(s, now() - t0);
}

Outcome liteSmallTx() {
    copyDb(path("base.sqlite"), path("small.sqlite"));
    Lite l(path("small.sqlite"));
    sqlite3_stmt* st =
        l.prepare("INSERT INTO Work(transDate, period, place, worker, amount) VALUES(?,?,1,1,0)");
    Rng r(7);
    double t0 = now();
    for (int i = 0; i < cfg.smallTx; i++) {
        WorkRow row = workRow(r);
        l.exec("BEGIN");
        sqlite3_bind_int(st, 1, row.transDate);
        sqlite3_bind_double(st, 2, row.period);
        sqlite3_step(st);
        sqlite3_reset(st);
        l.exec("COMMIT");
    }
    double t = now() - t0;
    sqlite3_finalize(st);
    return liteWorkFigures(l, t);
}

// The keys both sides look up, made before the clock starts.
std::vector<std::string> lookupKeys(int population) {
    Rng r(11);
    std::vector<std::string> keys(cfg.lookups);
    for (std::string& k : keys) k = hkidOf(static_cast<int>(r.below(population)));
    return keys;
}

// Seconds per lookup (the open outside the clock on both sides: it is
// measured by the other workloads); the lookups found and their wages.
Outcome storeLookup(const std::string& file, int population) {
    Store s(file);
    dbCursor<Worker> c(&s.db);
    std::vector<std::string> keys = lookupKeys(population);
    const char* keyPtr = nullptr;  // a string variable, read when the query runs
    dbQuery q;
    q = "hkid=", &keyPtr;
    int found = 0;
    double wages = 0;
    double t0 = now();
    for (const std::string& key : keys) {
        keyPtr = key.c_str();
        if (c.select(q) > 0) do {
                found++;
                wages += c->salary;
            } while (c.next());
    }
    double t = now() - t0;
    s.db.commit();
    return outcome(t / cfg.lookups, {double(found), wages});
}

Outcome liteLookup(const std::string& file, int population) {
    Lite l(file);
    sqlite3_stmt* st = l.prepare("SELECT id, hkid, name, salary FROM Worker WHERE hkid=?");
    std::vector<std::string> keys = lookupKeys(population);
    int found = 0;
    double wages = 0;
    // One read transaction over all lookups, as the store holds its shared
    // lock over them: without it each statement would take and drop
    // SQLite's file locks, which is not what is being compared.
    l.exec("BEGIN");
    double t0 = now();
    for (const std::string& key : keys) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            found++;
            wages += sqlite3_column_double(st, 3);
        }
        sqlite3_reset(st);
    }
    l.exec("COMMIT");
    double t = now() - t0;
    sqlite3_finalize(st);
    return outcome(t / cfg.lookups, {double(found), wages});
}

// From here on each read workload opens its file inside the clock, on
// both sides: the store's open maps the file and faults it in, SQLite's
// open reads little and its queries read the pages they need, so an open
// outside the clock would hide the store's share of the reading.
//
// The 18th worker: the store's, found outside the clock.
dbReference<Worker> eighteenth(Store& s) {
    dbCursor<Worker> wc(&s.db);
    wc.select();
    for (int i = 0; i < 17; i++) wc.next();
    return wc.currentId();
}

Outcome storeScan() {
    double t0 = now();
    Store s(path("reports.mem"));
    double opened = now() - t0;
    dbReference<Worker> worker = eighteenth(s);
    dbDateTime from(kLastYear, 1, 1), till(kLastYear, 12, 31, 23, 59, 59);
    double t1 = now();
    dbQuery q;
    q = "worker=", worker, "and transDate.stamp between", from.stamp, "and", till.stamp;
    dbCursor<Work> c(&s.db);
    double sum = 0, n = 0;
    if (c.select(q) > 0) do {
            sum += std::fabs(c->period);
            n++;
        } while (c.next());
    double t = opened + now() - t1;
    s.db.commit();
    return outcome(t, {n, sum});
}

Outcome liteScan() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    sqlite3_stmt* st = l.prepare(
        "SELECT count(*), total(abs(period)) FROM Work WHERE worker=? AND transDate BETWEEN ? AND ?");
    sqlite3_bind_int(st, 1, 18);
    sqlite3_bind_int(st, 2, dbDateTime(kLastYear, 1, 1).stamp);
    sqlite3_bind_int(st, 3, dbDateTime(kLastYear, 12, 31, 23, 59, 59).stamp);
    double sum = 0, n = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        n = sqlite3_column_double(st, 0);
        sum = sqlite3_column_double(st, 1);
    }
    double t = now() - t0;
    sqlite3_finalize(st);
    return outcome(t, {n, sum});
}

// Every Work record in worker order: the count, the amounts and whether
// the order held (1) or not (0).
Outcome storeOrdered() {
    double t0 = now();
    Store s(path("reports.mem"));
    dbCursor<Work> c(&s.db);
    dbQuery q("order by worker");
    double n = 0, sum = 0, sorted = 1;
    oid_t last = 0;
    if (c.select(q) > 0) do {
            n++;
            sum += c->amount;
            const oid_t w = c->worker.getOid();
            if (w < last) sorted = 0;
            last = w;
        } while (c.next());
    double t = now() - t0;
    s.db.commit();
    return outcome(t, {n, sum, sorted});
}

Outcome liteOrdered() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    sqlite3_stmt* st = l.prepare("SELECT id, transDate, period, place, worker, amount FROM Work ORDER BY worker");
    double n = 0, sum = 0, sorted = 1;
    int last = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        n++;
        sum += sqlite3_column_double(st, 5);
        const int w = sqlite3_column_int(st, 4);
        if (w < last) sorted = 0;
        last = w;
    }
    double t = now() - t0;
    sqlite3_finalize(st);
    return outcome(t, {n, sum, sorted});
}

// The work sheet of one worker-month (June of the last year, the 18th worker), as the
// window reads it: the site list, then the month (attendance, open advances
// and charges up to the last day's 00:00), then a click on the first day
// with records (that day's records with their sites) and the month read
// again. Nothing is written.
int firstWorkedDay(const SheetMonth& m) {
    for (int d = 1; d <= 31; d++)
        if (!m.dayValue[d].isEmpty()) return d;
    return 1;
}

Outcome storeSheet() {
    double t0 = now();
    Store s(path("reports.mem"));
    double opened = now() - t0;
    dbReference<Worker> worker = eighteenth(s);
    double t1 = now();
    int sites = 0;
    {
        dbCursor<Place> places(&s.db);
        if (places.select() > 0) do sites += places->name != nullptr;
            while (places.next());
    }
    SheetMonth m = readSheetMonth(s.db, worker, kLastYear, 6);
    std::vector<DayRecord> day = dayRecords(s.db, worker, QDate(kLastYear, 6, firstWorkedDay(m)));
    m = readSheetMonth(s.db, worker, kLastYear, 6);
    double t = opened + now() - t1;
    s.db.commit();
    return outcome(t, {m.totals.first + m.totals.second, m.advances, m.charges, double(day.size()), double(sites)});
}

Outcome liteSheet() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    const int worker = 18;
    const int32_t start = dbDateTime(kLastYear, 6, 1).stamp;
    const int32_t end = start + 29 * 86400;     // 30 June 00:00
    sqlite3_stmt* places = l.prepare("SELECT id, name FROM Place");
    sqlite3_stmt* advances =
        l.prepare("SELECT sum(amount) FROM PrePayment WHERE transDate<=? AND settle=0 AND worker=?");
    sqlite3_stmt* charges = l.prepare(
        "SELECT sum(t.amount) FROM Punish c JOIN Punishment t ON t.id=c.punishment "
        "WHERE c.transDate<=? AND c.settle=0 AND c.worker=?");
    sqlite3_stmt* work =
        l.prepare("SELECT transDate, period FROM Work WHERE transDate BETWEEN ? AND ? AND worker=? ORDER BY transDate");
    sqlite3_stmt* day = l.prepare(
        "SELECT w.period, w.amount, p.name FROM Work w LEFT JOIN Place p ON p.id=w.place "
        "WHERE w.transDate=? AND w.worker=?");
    auto sumOf = [&](sqlite3_stmt* st) {
        sqlite3_bind_int(st, 1, end);
        sqlite3_bind_int(st, 2, worker);
        double v = 0;
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_double(st, 0);
        sqlite3_reset(st);
        return v;
    };
    // The same day values and totals as the store side makes.
    auto month = [&](SheetMonth& m) {
        m = SheetMonth();
        m.advances = sumOf(advances);
        m.charges = sumOf(charges);
        sqlite3_bind_int(work, 1, start);
        sqlite3_bind_int(work, 2, end);
        sqlite3_bind_int(work, 3, worker);
        while (sqlite3_step(work) == SQLITE_ROW) {
            const int d = (sqlite3_column_int(work, 0) - start) / 86400 + 1;
            const double period = static_cast<float>(sqlite3_column_double(work, 1));
            m.totals.add(d, period);
            m.dayValue[d] = addToDayValue(m.dayValue[d], period);
        }
        sqlite3_reset(work);
    };
    l.exec("BEGIN");
    int sites = 0;
    while (sqlite3_step(places) == SQLITE_ROW) sites += sqlite3_column_text(places, 1) != nullptr;
    SheetMonth m;
    month(m);
    std::vector<DayRecord> records;
    sqlite3_bind_int(day, 1, start + (firstWorkedDay(m) - 1) * 86400);
    sqlite3_bind_int(day, 2, worker);
    while (sqlite3_step(day) == SQLITE_ROW)
        records.push_back({sqlite3_column_double(day, 0), sqlite3_column_double(day, 1),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(day, 2)))});
    month(m);
    l.exec("COMMIT");
    double t = now() - t0;
    for (sqlite3_stmt* st : {places, advances, charges, work, day}) sqlite3_finalize(st);
    return outcome(t, {m.totals.first + m.totals.second, m.advances, m.charges, double(records.size()),
                       double(sites)});
}

// ---- Salary: a month's calculation for every worker ------------------------------

// Ten years of pay records: each worker paid the first and the second half
// of every month. Added to copies of the base databases, with the Setting
// record.
const Brackets kBrackets{7100, 0, 30000, 5, 1500};

void prepareSalary() {
    if (!fs::exists(path("salary.mem"))) {
        copyDb(path("base.mem"), path("salary.mem.tmp"));
        {
            Store s(path("salary.mem.tmp"));
            std::vector<oid_t> workers;
            dbCursor<Worker> wc(&s.db);
            if (wc.select() > 0) do workers.push_back(wc.currentId().getOid());
                while (wc.next());
            Setting setting;
            setting.belowAmount = kBrackets.belowAmount;
            setting.belowPercent = kBrackets.belowPercent;
            setting.betweenAmount = kBrackets.betweenAmount;
            setting.betweenPercent = kBrackets.betweenPercent;
            setting.moreValue = kBrackets.moreValue;
            s.db.insertRecord(tableOf(s.db, "Setting"), &setting);
            dbTableDescriptor* pays = tableOf(s.db, "WorkSalary");
            Rng r(7);
            for (int m = 0; m < cfg.payMonths; m++)
                for (size_t w = 0; w < workers.size(); w++)
                    for (int half = 0; half < 2; half++) {
                        WorkSalary p;
                        p.salaryDate = dbDateTime(kLastYear + 1 - cfg.years + m / 12, m % 12 + 1, 1);
                        p.transDate = dbDateTime(kLastYear + 1 - cfg.years + m / 12, m % 12 + 1, half ? 28 : 16);
                        p.worker = dbReference<Worker>(workers[w]);
                        p.amount = static_cast<float>(3000 + r.below(3000));
                        p.mpf = 150;
                        p.remark = p.chequeNo = "";
                        s.db.insertRecord(pays, &p);
                    }
            s.db.commit();
        }
        fs::rename(path("salary.mem.tmp"), path("salary.mem"));
    }
    if (!fs::exists(path("salary.sqlite"))) {
        copyDb(path("base.sqlite"), path("salary.sqlite.tmp"));
        {
            Lite l(path("salary.sqlite.tmp"));
            l.exec("CREATE TABLE WorkSalary(id INTEGER PRIMARY KEY, salaryDate INTEGER, transDate INTEGER, "
                   "worker INTEGER, company INTEGER, amount REAL, mpf REAL, remark TEXT, chequeNo TEXT)");
            l.exec("CREATE TABLE Setting(belowAmount REAL, belowPercent REAL, betweenAmount REAL, "
                   "betweenPercent REAL, moreValue REAL)");
            l.exec("ALTER TABLE Worker ADD COLUMN category INTEGER DEFAULT 0");
            l.exec("ALTER TABLE Worker ADD COLUMN bad INTEGER DEFAULT 0");
            l.exec("BEGIN");
            sqlite3_stmt* st = l.prepare("INSERT INTO Setting VALUES(?,?,?,?,?)");
            sqlite3_bind_double(st, 1, kBrackets.belowAmount);
            sqlite3_bind_double(st, 2, kBrackets.belowPercent);
            sqlite3_bind_double(st, 3, kBrackets.betweenAmount);
            sqlite3_bind_double(st, 4, kBrackets.betweenPercent);
            sqlite3_bind_double(st, 5, kBrackets.moreValue);
            sqlite3_step(st);
            sqlite3_finalize(st);
            st = l.prepare("INSERT INTO WorkSalary(salaryDate, transDate, worker, company, amount, mpf, remark, "
                           "chequeNo) VALUES(?,?,?,0,?,150,'','')");
            Rng r(7);
            for (int m = 0; m < cfg.payMonths; m++)
                for (int w = 0; w < cfg.workers; w++)
                    for (int half = 0; half < 2; half++) {
                        sqlite3_bind_int(st, 1, dbDateTime(kLastYear + 1 - cfg.years + m / 12, m % 12 + 1, 1).stamp);
                        sqlite3_bind_int(st, 2, dbDateTime(kLastYear + 1 - cfg.years + m / 12, m % 12 + 1, half ? 28 : 16).stamp);
                        sqlite3_bind_int(st, 3, w + 1);
                        sqlite3_bind_double(st, 4, static_cast<float>(3000 + r.below(3000)));
                        sqlite3_step(st);
                        sqlite3_reset(st);
                    }
            sqlite3_finalize(st);
            l.exec("COMMIT");
            l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        fs::rename(path("salary.sqlite.tmp"), path("salary.sqlite"));
        removeDb(path("salary.sqlite.tmp"));
    }
}

// A cell's number as the grid shows it ("1,234.50"); 0 for text.
double cellNumber(const QString& cell) {
    bool ok = false;
    const double v = QString(cell).remove(QLatin1Char(',')).toDouble(&ok);
    return ok ? v : 0;
}

// What both sides must agree on: the rows, and the days, wages, advances,
// charges, contributions and net pay of every row added up.
Outcome salaryOutcome(double seconds, const std::vector<QStringList>& rows) {
    double days = 0, wage = 0, deductions = 0, mpf = 0, net = 0;
    for (const QStringList& row : rows) {
        days += cellNumber(row[colDays]);
        wage += cellNumber(row[colWage]);
        deductions += cellNumber(row[colAdvances]) + cellNumber(row[colCharges]);
        mpf += cellNumber(row[colMpf]);
        net += cellNumber(row[colNet]);
    }
    return outcome(seconds, {double(rows.size()), days, wage, deductions + mpf, net});
}

Outcome storeSalary() {
    double t0 = now();
    Store s(path("reports.mem"));
    const SalaryResult r = calculateSalary(s.db, {kLastYear, 6, PayPart::wholeMonth, 26, {}});
    double t = now() - t0;
    s.db.commit();
    return salaryOutcome(t, r.rows);
}

Outcome liteSalary() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    const PayPeriod p = payPeriod(kLastYear, 6, PayPart::wholeMonth);
    sqlite3_stmt* work = l.prepare(
        // Without INDEXED BY the planner takes a skip-scan of WorkPlace on
        // amount=0 (half the rows), ten times slower: a careful developer
        // pins the plan.
        "SELECT w.worker, w.period FROM Work w INDEXED BY WorkDateWorker "
        "WHERE w.transDate BETWEEN ? AND ? AND w.amount=0 ORDER BY w.worker");
    sqlite3_stmt* worker = l.prepare("SELECT hkid, name, salary, category, bad FROM Worker WHERE id=?");
    sqlite3_stmt* advances =
        l.prepare("SELECT sum(amount) FROM PrePayment WHERE worker=? AND settle=0 AND transDate<=?");
    sqlite3_stmt* charges = l.prepare(
        "SELECT sum(t.amount) FROM Punish c JOIN Punishment t ON t.id=c.punishment "
        "WHERE c.worker=? AND c.settle=0 AND c.transDate<=?");
    sqlite3_stmt* pays = l.prepare(
        "SELECT (SELECT sum(amount) FROM Work WHERE worker=?1 AND transDate BETWEEN ?3 AND ?4 AND amount!=0), "
        "(SELECT sum(mpf) FROM WorkSalary WHERE worker=?1 AND salaryDate=?2)");
    const PayPeriod wholeMonth = payPeriod(p.monthStart.year(), p.monthStart.month(), PayPart::wholeMonth);
    sqlite3_stmt* setting = l.prepare("SELECT * FROM Setting LIMIT 1");
    l.exec("BEGIN");
    Brackets b;
    if (sqlite3_step(setting) == SQLITE_ROW)
        b = {sqlite3_column_double(setting, 0), sqlite3_column_double(setting, 1), sqlite3_column_double(setting, 2),
             sqlite3_column_double(setting, 3), sqlite3_column_double(setting, 4)};
    std::vector<WorkerSalaryInput> inputs;
    sqlite3_bind_int(work, 1, p.start.stamp);
    sqlite3_bind_int(work, 2, p.end.stamp);
    int current = 0;
    bool counted = false;
    WorkerSalaryInput in;
    auto close = [&] { if (counted) inputs.push_back(in); };
    while (sqlite3_step(work) == SQLITE_ROW) {
        const int w = sqlite3_column_int(work, 0);
        if (w != current) {
            close();
            current = w;
            counted = false;
            sqlite3_bind_int(worker, 1, w);
            if (sqlite3_step(worker) == SQLITE_ROW && !sqlite3_column_int(worker, 4)) {
                counted = true;
                in = WorkerSalaryInput{};
                in.id = w;
                in.hkid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(worker, 0)));
                in.name = QString::fromStdString(fromBig5(reinterpret_cast<const char*>(sqlite3_column_text(worker, 1))));
                in.salary = static_cast<float>(sqlite3_column_double(worker, 2));
                in.category = sqlite3_column_int(worker, 3);
                for (sqlite3_stmt* st : {advances, charges}) {
                    sqlite3_bind_int(st, 1, w);
                    sqlite3_bind_int(st, 2, p.cutoff.stamp);
                    sqlite3_step(st);
                    (st == advances ? in.advances : in.charges) = sqlite3_column_double(st, 0);
                    sqlite3_reset(st);
                }
                sqlite3_bind_int(pays, 1, w);
                sqlite3_bind_int(pays, 2, p.monthStart.stamp);
                sqlite3_bind_int(pays, 3, wholeMonth.start.stamp);
                sqlite3_bind_int(pays, 4, wholeMonth.end.stamp);
                sqlite3_step(pays);
                in.paidWages = sqlite3_column_double(pays, 0);
                in.paidMpf = sqlite3_column_double(pays, 1);
                sqlite3_reset(pays);
            }
            sqlite3_reset(worker);
        }
        if (counted) in.days += std::fabs(static_cast<float>(sqlite3_column_double(work, 1)));
    }
    close();
    const std::vector<QStringList> rows = salaryRows(inputs, b, 26);
    l.exec("COMMIT");
    double t = now() - t0;
    for (sqlite3_stmt* st : {work, worker, advances, charges, pays, setting}) sqlite3_finalize(st);
    return salaryOutcome(t, rows);
}

// ---- Reports: the report centre's summaries over ten years --------------------

// The salary databases plus what the site report reads besides attendance:
// five companies owning the sites, an income record of each kind per site
// and year, 2,000 completed subcontract jobs a year (half of them paid) and a
// daily amount of 400 for their days. Every read workload runs on these.
//
// The SQLite copy gets the indexes a careful developer would add for the
// read workloads' queries, covering ones where a query reads few columns of
// many rows (the planner chooses among them after ANALYZE):
struct LiteIndex {
    const char* sql;
};
const LiteIndex kReadIndexes[] = {
    // 4 one worker's year, 7 the work sheet's month and day, 8 the paid
    // wages of a worker's month, 5 worker order from the index
    {"CREATE INDEX WorkWorkerDate ON Work(worker, transDate, period, amount, place)"},
    // 8 the month's attendance, 10 the year's work by worker
    {"CREATE INDEX WorkDateWorker ON Work(transDate, worker, amount, period)"},
    // 9 the site report's days and pay by site
    {"CREATE INDEX WorkPlace ON Work(place, amount, period)"},
    // 7, 8 a worker's open advances and charges
    {"CREATE INDEX PrePaymentOpen ON PrePayment(worker, settle, transDate, amount)"},
    {"CREATE INDEX PunishOpen ON Punish(worker, settle, transDate, punishment)"},
    // 10 the year's settled advances and charges
    {"CREATE INDEX PrePaymentSettled ON PrePayment(settle, transDate, worker, amount)"},
    {"CREATE INDEX PunishSettled ON Punish(settle, transDate, worker, punishment)"},
    // 8 the month's contributions already paid
    {"CREATE INDEX WorkSalaryMonth ON WorkSalary(worker, salaryDate, mpf)"},
    // 11 the year's pay records
    {"CREATE INDEX WorkSalaryDate ON WorkSalary(salaryDate)"},
    // 9 income and completed jobs by site
    {"CREATE INDEX Income1Place ON Income1(place, amount)"},
    {"CREATE INDEX Income2Place ON Income2(place, amount)"},
    {"CREATE INDEX Income3Place ON Income3(place, amount)"},
    {"CREATE INDEX OutSourceDonePlace ON OutSourceDone(place, amount)"},
};
const int kCompanies = 5;
const int kSourceWorkers = 50;

struct DoneRow {
    int32_t transDate;
    int place, worker;  // 0-based
    float unitCost, total, amount;
};

DoneRow doneRow(Rng& r) {
    DoneRow d;
    d.transDate = cfg.firstDay + static_cast<int32_t>(r.below(cfg.days)) * 86400;
    d.place = static_cast<int>(r.below(cfg.places));
    d.worker = static_cast<int>(r.below(kSourceWorkers));
    d.unitCost = static_cast<float>(20 + r.below(200));
    d.total = static_cast<float>(1 + r.below(20));
    d.amount = r.below(2) ? 0.0f : d.unitCost * d.total;
    return d;
}

void prepareReports() {
    if (!fs::exists(path("reports.mem"))) {
        copyDb(path("salary.mem"), path("reports.mem.tmp"));
        {
            Store s(path("reports.mem.tmp"));
            std::vector<oid_t> companies, places, sourceWorkers;
            for (int i = 0; i < kCompanies; i++) {
                Company c;
                c.name = "company";
                companies.push_back(s.db.insertRecord(tableOf(s.db, "Company"), &c));
            }
            {
                dbCursor<Setting> setting(&s.db, dbCursorForUpdate);
                if (setting.select() > 0) {
                    setting->sourceAmount = 400;
                    setting.update();
                }
            }
            {
                dbCursor<Place> pc(&s.db, dbCursorForUpdate);
                if (pc.select() > 0) do {
                        const int i = static_cast<int>(places.size());
                        pc->company = dbReference<Company>(companies[i % kCompanies]);
                        pc->type = static_cast<int8_t>(i % 2);
                        pc->startDate = dbDateTime(cfg.firstDay + i * 86400);
                        pc.update();
                        places.push_back(pc.currentId().getOid());
                    } while (pc.next());
            }
            Rng r(11);
            for (oid_t place : places)
                for (int k = 0; k < cfg.incomesPerSite; k++) {
                    const int32_t day = cfg.firstDay + static_cast<int32_t>(r.below(cfg.days)) * 86400;
                    const float amount = static_cast<float>(1000 + r.below(100000));
                    Income1 a; a.transDate = dbDateTime(day); a.amount = amount; a.place = dbReference<Place>(place);
                    s.db.insertRecord(tableOf(s.db, "Income1"), &a);
                    Income2 b; b.transDate = dbDateTime(day); b.amount = amount / 4; b.place = dbReference<Place>(place);
                    s.db.insertRecord(tableOf(s.db, "Income2"), &b);
                    Income3 c; c.transDate = dbDateTime(day); c.amount = amount / 10; c.place = dbReference<Place>(place);
                    s.db.insertRecord(tableOf(s.db, "Income3"), &c);
                }
            for (int i = 0; i < kSourceWorkers; i++) {
                SourceWorker w;
                std::string hkid = hkidOf(i);
                w.hkid = hkid.c_str();
                w.name = "\xb3\xaf\xa4\x6a\xa4\xe5";
                sourceWorkers.push_back(s.db.insertRecord(tableOf(s.db, "SourceWorker"), &w));
            }
            Rng d(13);
            for (int i = 0; i < cfg.doneJobs; i++) {
                const DoneRow row = doneRow(d);
                OutSourceDone job;
                job.transDate = dbDateTime(row.transDate);
                job.place = dbReference<Place>(places[row.place]);
                job.worker = dbReference<SourceWorker>(sourceWorkers[row.worker]);
                job.description = "";
                job.unitCost = row.unitCost;
                job.total = row.total;
                job.amount = row.amount;
                s.db.insertRecord(tableOf(s.db, "OutSourceDone"), &job);
            }
            s.db.commit();
        }
        fs::rename(path("reports.mem.tmp"), path("reports.mem"));
    }
    if (!fs::exists(path("reports.sqlite"))) {
        copyDb(path("salary.sqlite"), path("reports.sqlite.tmp"));
        {
            Lite l(path("reports.sqlite.tmp"));
            l.exec("CREATE TABLE Company(id INTEGER PRIMARY KEY, name TEXT)");
            for (const char* t : {"Income1", "Income2", "Income3"}) {
                const std::string sql = std::string("CREATE TABLE ") + t +
                                        "(id INTEGER PRIMARY KEY, transDate INTEGER, amount REAL, place INTEGER)";
                l.exec(sql.c_str());
            }
            l.exec("CREATE TABLE OutSourceDone(id INTEGER PRIMARY KEY, transDate INTEGER, place INTEGER, "
                   "worker INTEGER, description TEXT, unitCost REAL, total REAL, amount REAL)");
            l.exec("ALTER TABLE Place ADD COLUMN company INTEGER");
            l.exec("ALTER TABLE Place ADD COLUMN type INTEGER DEFAULT 0");
            l.exec("ALTER TABLE Place ADD COLUMN startDate INTEGER DEFAULT 0");
            l.exec("ALTER TABLE Setting ADD COLUMN sourceAmount REAL DEFAULT 400");
            l.exec("BEGIN");
            for (int i = 0; i < kCompanies; i++) {
                const std::string sql = "INSERT INTO Company(id, name) VALUES(" + std::to_string(i + 1) + ", 'company')";
                l.exec(sql.c_str());
            }
            sqlite3_stmt* p = l.prepare("UPDATE Place SET company=?, type=?, startDate=? WHERE id=?");
            for (int i = 0; i < cfg.places; i++) {
                sqlite3_bind_int(p, 1, i % kCompanies + 1);
                sqlite3_bind_int(p, 2, i % 2);
                sqlite3_bind_int(p, 3, cfg.firstDay + i * 86400);
                sqlite3_bind_int(p, 4, i + 1);
                sqlite3_step(p);
                sqlite3_reset(p);
            }
            sqlite3_finalize(p);
            sqlite3_stmt* inc[3] = {l.prepare("INSERT INTO Income1(transDate, amount, place) VALUES(?,?,?)"),
                                    l.prepare("INSERT INTO Income2(transDate, amount, place) VALUES(?,?,?)"),
                                    l.prepare("INSERT INTO Income3(transDate, amount, place) VALUES(?,?,?)")};
            Rng r(11);
            for (int place = 0; place < cfg.places; place++)
                for (int k = 0; k < cfg.incomesPerSite; k++) {
                    const int32_t day = cfg.firstDay + static_cast<int32_t>(r.below(cfg.days)) * 86400;
                    const float amount = static_cast<float>(1000 + r.below(100000));
                    const float amounts[3] = {amount, amount / 4, amount / 10};
                    for (int t = 0; t < 3; t++) {
                        sqlite3_bind_int(inc[t], 1, day);
                        sqlite3_bind_double(inc[t], 2, amounts[t]);
                        sqlite3_bind_int(inc[t], 3, place + 1);
                        sqlite3_step(inc[t]);
                        sqlite3_reset(inc[t]);
                    }
                }
            for (sqlite3_stmt* st : inc) sqlite3_finalize(st);
            sqlite3_stmt* job = l.prepare("INSERT INTO OutSourceDone(transDate, place, worker, description, unitCost, "
                                          "total, amount) VALUES(?,?,?,'',?,?,?)");
            Rng d(13);
            for (int i = 0; i < cfg.doneJobs; i++) {
                const DoneRow row = doneRow(d);
                sqlite3_bind_int(job, 1, row.transDate);
                sqlite3_bind_int(job, 2, row.place + 1);
                sqlite3_bind_int(job, 3, row.worker + 1);
                sqlite3_bind_double(job, 4, row.unitCost);
                sqlite3_bind_double(job, 5, row.total);
                sqlite3_bind_double(job, 6, row.amount);
                sqlite3_step(job);
                sqlite3_reset(job);
            }
            sqlite3_finalize(job);
            l.exec("COMMIT");
            for (const LiteIndex& index : kReadIndexes) l.exec(index.sql);
            l.exec("ANALYZE");
            l.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        fs::rename(path("reports.sqlite.tmp"), path("reports.sqlite"));
        removeDb(path("reports.sqlite.tmp"));
    }
}

QString liteText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? QString::fromStdString(fromBig5(reinterpret_cast<const char*>(t))) : QString();
}

const ReportPeriod kYear{dbDateTime(kLastYear, 1, 1), dbDateTime(kLastYear, 12, 31, 23, 59, 59)};

// What both sides' reports must agree on: the rows and their figures added
// up, computed from the figures the tables are written from.
Outcome siteOutcome(double seconds, const std::vector<SiteFigures>& sites) {
    double days = 0, pay = 0, income = 0;
    for (const SiteFigures& f : sites) {
        days += f.days;
        pay += f.pay;
        income += f.income[0] + f.income[1] + f.income[2];
    }
    return outcome(seconds, {double(sites.size()), days, pay, income});
}

Outcome workerOutcome(double seconds, const std::vector<WorkerFigures>& workers) {
    double days = 0, pay = 0, advances = 0, charges = 0;
    for (const WorkerFigures& f : workers) {
        days += f.days;
        pay += f.pay;
        advances += f.advances;
        charges += f.charges;
    }
    return outcome(seconds, {double(workers.size()), days, pay, advances, charges});
}

Outcome payOutcome(double seconds, const std::vector<PayRecordFigures>& records) {
    double amount = 0, mpf = 0;
    for (const PayRecordFigures& f : records) {
        amount += f.amount;
        mpf += f.mpf;
    }
    return outcome(seconds, {double(records.size()), amount, mpf});
}

// 9: the all-time site report, shown: the figures and the table the
// centre's grid is written from.
Outcome storeSiteReport() {
    double t0 = now();
    Store s(path("reports.mem"));
    const std::vector<SiteFigures> sites = siteFigures(s.db, ReportSpan());
    s.db.commit();
    const ReportTable table = siteTable(sites, ReportSpan());
    double t = now() - t0;
    return siteOutcome(t, sites);
}

Outcome liteSiteReport() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    sqlite3_stmt* setting = l.prepare("SELECT sourceAmount FROM Setting LIMIT 1");
    sqlite3_stmt* places = l.prepare(
        "SELECT p.id, p.name, p.startDate, p.type, c.name, "
        "(SELECT sum(amount) FROM Income1 WHERE place=p.id), (SELECT sum(amount) FROM Income2 WHERE place=p.id), "
        "(SELECT sum(amount) FROM Income3 WHERE place=p.id) "
        "FROM Place p LEFT JOIN Company c ON c.id=p.company ORDER BY p.company");
    sqlite3_stmt* work =
        l.prepare("SELECT place, sum(abs(period)), sum(amount) FROM Work WHERE amount!=0 GROUP BY place");
    sqlite3_stmt* done = l.prepare("SELECT place, sum(amount) FROM OutSourceDone WHERE amount!=0 GROUP BY place");
    l.exec("BEGIN");
    double sourceAmount = 0;
    if (sqlite3_step(setting) == SQLITE_ROW) sourceAmount = sqlite3_column_double(setting, 0);
    std::vector<SiteFigures> sites;
    std::vector<int> slot(cfg.places + 1, -1);
    while (sqlite3_step(places) == SQLITE_ROW) {
        SiteFigures f;
        f.id = static_cast<oid_t>(sqlite3_column_int(places, 0));
        f.name = liteText(places, 1);
        f.startDate = dbDateTime(sqlite3_column_int(places, 2));
        f.type = sqlite3_column_int(places, 3);
        f.company = sqlite3_column_type(places, 4) == SQLITE_NULL ? QStringLiteral("(已刪除公司)")
                                                                  : liteText(places, 4);
        for (int k = 0; k < 3; k++) f.income[k] = sqlite3_column_double(places, 5 + k);
        slot[f.id] = static_cast<int>(sites.size());
        sites.push_back(f);
    }
    while (sqlite3_step(work) == SQLITE_ROW) {
        const int i = slot[sqlite3_column_int(work, 0)];
        sites[i].days += sqlite3_column_double(work, 1);
        sites[i].pay += sqlite3_column_double(work, 2);
    }
    while (sqlite3_step(done) == SQLITE_ROW) {
        const int i = slot[sqlite3_column_int(done, 0)];
        const double amount = sqlite3_column_double(done, 1);
        sites[i].pay += amount;
        if (sourceAmount != 0) sites[i].days += amount / sourceAmount;
    }
    l.exec("COMMIT");
    const ReportTable table = siteTable(sites, ReportSpan());
    double t = now() - t0;
    for (sqlite3_stmt* st : {setting, places, work, done}) sqlite3_finalize(st);
    return siteOutcome(t, sites);
}

// 10: the worker report for the last year.
Outcome storeWorkerReport() {
    double t0 = now();
    Store s(path("reports.mem"));
    const std::vector<WorkerFigures> workers = workerFigures(s.db, ReportSpan(kYear));
    s.db.commit();
    const ReportTable table = workerTable(workers, ReportSpan(kYear));
    double t = now() - t0;
    return workerOutcome(t, workers);
}

Outcome liteWorkerReport() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    sqlite3_stmt* workers = l.prepare("SELECT id, hkid, name, category FROM Worker ORDER BY id");
    sqlite3_stmt* work = l.prepare(
        "SELECT worker, sum(abs(period)), sum(amount) FROM Work WHERE transDate BETWEEN ? AND ? AND amount!=0 "
        "GROUP BY worker");
    sqlite3_stmt* advances = l.prepare(
        "SELECT worker, sum(amount) FROM PrePayment WHERE transDate BETWEEN ? AND ? AND settle=1 GROUP BY worker");
    sqlite3_stmt* charges = l.prepare(
        "SELECT c.worker, sum(t.amount) FROM Punish c JOIN Punishment t ON t.id=c.punishment "
        "WHERE c.transDate BETWEEN ? AND ? AND c.settle=1 GROUP BY c.worker");
    l.exec("BEGIN");
    std::vector<WorkerFigures> rows;
    std::vector<int> slot(cfg.workers + 1, -1);
    while (sqlite3_step(workers) == SQLITE_ROW) {
        WorkerFigures f;
        f.id = static_cast<oid_t>(sqlite3_column_int(workers, 0));
        f.hkid = liteText(workers, 1);
        f.name = liteText(workers, 2);
        f.category = sqlite3_column_int(workers, 3);
        slot[f.id] = static_cast<int>(rows.size());
        rows.push_back(f);
    }
    for (sqlite3_stmt* st : {work, advances, charges}) {
        sqlite3_bind_int(st, 1, kYear.from.stamp);
        sqlite3_bind_int(st, 2, kYear.to.stamp);
        while (sqlite3_step(st) == SQLITE_ROW) {
            WorkerFigures& f = rows[slot[sqlite3_column_int(st, 0)]];
            if (st == work) {
                f.days += sqlite3_column_double(st, 1);
                f.pay += sqlite3_column_double(st, 2);
            } else {
                (st == advances ? f.advances : f.charges) += sqlite3_column_double(st, 1);
            }
        }
    }
    l.exec("COMMIT");
    const ReportTable table = workerTable(rows, ReportSpan(kYear));
    double t = now() - t0;
    for (sqlite3_stmt* st : {workers, work, advances, charges}) sqlite3_finalize(st);
    return workerOutcome(t, rows);
}

// 11: the pay-record report for the last year (7,200 records).
Outcome storePayReport() {
    double t0 = now();
    Store s(path("reports.mem"));
    const std::vector<PayRecordFigures> records = payRecordFigures(s.db, kYear);
    s.db.commit();
    const ReportTable table = payRecordTable(records, kYear);
    double t = now() - t0;
    return payOutcome(t, records);
}

Outcome litePayReport() {
    double t0 = now();
    Lite l(path("reports.sqlite"));
    sqlite3_stmt* pays = l.prepare(
        "SELECT s.id, s.salaryDate, w.name, s.amount, s.mpf, c.name, s.transDate, s.chequeNo, s.remark "
        "FROM WorkSalary s LEFT JOIN Worker w ON w.id=s.worker LEFT JOIN Company c ON c.id=s.company "
        "WHERE s.salaryDate BETWEEN ? AND ? ORDER BY s.worker");
    l.exec("BEGIN");
    std::vector<PayRecordFigures> records;
    sqlite3_bind_int(pays, 1, kYear.from.stamp);
    sqlite3_bind_int(pays, 2, kYear.to.stamp);
    while (sqlite3_step(pays) == SQLITE_ROW) {
        PayRecordFigures f;
        f.id = static_cast<oid_t>(sqlite3_column_int(pays, 0));
        f.salaryDate = dbDateTime(sqlite3_column_int(pays, 1));
        f.worker = sqlite3_column_type(pays, 2) == SQLITE_NULL ? QStringLiteral("(已刪除工人)") : liteText(pays, 2);
        f.amount = static_cast<float>(sqlite3_column_double(pays, 3));
        f.mpf = static_cast<float>(sqlite3_column_double(pays, 4));
        f.company = sqlite3_column_type(pays, 5) == SQLITE_NULL ? QStringLiteral("(已刪除公司)") : liteText(pays, 5);
        f.chequeDate = dbDateTime(sqlite3_column_int(pays, 6));
        f.chequeNo = liteText(pays, 7);
        f.remark = liteText(pays, 8);
        records.push_back(std::move(f));
    }
    l.exec("COMMIT");
    const ReportTable table = payRecordTable(records, kYear);
    double t = now() - t0;
    sqlite3_finalize(pays);
    return payOutcome(t, records);
}

// A writer is killed in the middle of a transaction; the time to open the
// file again (recovery) and read one record. Then, outside the clock, what
// the file holds: the committed Work records, none of the killed writer's.
Outcome storeRecovery() {
    copyDb(path("base.mem"), path("crash.mem"));
    pid_t pid = fork();
    if (pid == 0) {
        Store s(path("crash.mem"));
        dbTableDescriptor* work = tableOf(s.db, "Work");
        Work w;
        for (int i = 0; i < 10000; i++) s.db.insertRecord(work, &w);
        kill(getpid(), SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    double t0 = now();
    Store s(path("crash.mem"));
    dbCursor<Worker> c(&s.db);
    c.select();
    double t = now() - t0;
    s.db.commit();
    return storeWorkFigures(s, t);
}

Outcome liteRecovery() {
    copyDb(path("base.sqlite"), path("crash.sqlite"));
    pid_t pid = fork();
    if (pid == 0) {
        Lite l(path("crash.sqlite"));
        l.exec("BEGIN");
        sqlite3_stmt* st = l.prepare("INSERT INTO Work(transDate, period, place, worker, amount) VALUES(0,1,1,1,0)");
        for (int i = 0; i < 10000; i++) {
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        kill(getpid(), SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    double t0 = now();
    Lite l(path("crash.sqlite"));
    sqlite3_stmt* st = l.prepare("SELECT * FROM Worker LIMIT 1");
    sqlite3_step(st);
    sqlite3_finalize(st);
    return liteWorkFigures(l, now() - t0);
}

// ---- Running -----------------------------------------------------------------------

struct Measure {
    Outcome outcome;
    long maxRssKb;
};

// Runs `w` in a child; returns its outcome and the child's peak memory.
Measure inChild(const Workload& w) {
    int fds[2];
    if (pipe(fds) != 0) exit(1);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o = w();
        if (write(fds[1], &o, sizeof o) != sizeof o) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    if (read(fds[0], &o, sizeof o) != sizeof o) o = Outcome();
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    return {o, ru.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

std::string human(double seconds) {
    char buf[32];
    if (std::isnan(seconds))
        snprintf(buf, sizeof buf, "-");
    else if (seconds < 1e-3)
        snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
    else if (seconds < 1)
        snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
    else
        snprintf(buf, sizeof buf, "%.2f s", seconds);
    return buf;
}

// Do the two sides' results agree? Counts exactly, sums within half a cent.
// Returns the first figure that differs, or -1.
int differs(const Outcome& a, const Outcome& b) {
    for (int i = 0; i < 5; i++) {
        const bool na = std::isnan(a.check[i]), nb = std::isnan(b.check[i]);
        if (na != nb) return i;
        if (!na && std::fabs(a.check[i] - b.check[i]) > 0.005) return i;
    }
    return -1;
}

std::string figures(const Outcome& o) {
    std::string text;
    for (double f : o.check) {
        if (std::isnan(f)) continue;
        char buf[40];
        snprintf(buf, sizeof buf, "%s%.4f", text.empty() ? "" : " ", f);
        text += buf;
    }
    return text;
}

struct Row {
    std::string key;   // the workload's number, for --only and the summary
    std::string name;
    Workload store, lite;
    std::string indexes;  // what SQLite's plans use (EXPLAIN QUERY PLAN), for the table
    // The data a read workload opens, without the extension: each side's
    // file is read through once before each of its runs (outside the clock).
    std::string data;
};

struct Result {
    std::string key, name, indexes;
    double store = NAN, lite = NAN;
    long storeMem = 0, liteMem = 0;
};

std::vector<Row> workloads() {
    std::string own;
    for (const std::string& c : storeWorkIndexes()) own += (own.empty() ? "`Work(" : ", `Work(") + c + ")`";
    own = "the store's own on Work: " + (own.empty() ? std::string("none") : own);
    const std::string reports = path("reports");
    return {
        // The writes (1, 2, 6) read no prepared file through: no `data`.
        {"1", "bulk insert of every Work record, one transaction", storeBulkInsert, liteBulkInsert, own, ""},
        {"2", "durable commits, " + std::to_string(cfg.smallTx) + " x one record", storeSmallTx, liteSmallTx,
         own + ", `Worker(hkid)`", ""},
        {"3a", "hkid lookup, " + std::to_string(cfg.workers) + " workers (per lookup)",
         [] { return storeLookup(path("base.mem"), cfg.workers); },
         [] { return liteLookup(path("base.sqlite"), cfg.workers); }, "`Worker(hkid)`", path("base")},
        {"3b", "hkid lookup, " + std::to_string(cfg.bigWorkers) + " workers (per lookup)",
         [] { return storeLookup(sharedPath("workers.mem"), cfg.bigWorkers); },
         [] { return liteLookup(sharedPath("workers.sqlite"), cfg.bigWorkers); }, "`Worker(hkid)`",
         sharedPath("workers")},
        {"4", "one worker's year, sum of days", storeScan, liteScan, "WorkWorkerDate (covering)", reports},
        {"5", "all Work ordered by worker, visited", storeOrdered, liteOrdered,
         "WorkWorkerDate (covering: no sort)", reports},
        {"6", "reopen after a killed writer", storeRecovery, liteRecovery, "-", ""},
        {"7", "work sheet: open and refresh one worker-month", storeSheet, liteSheet,
         "WorkWorkerDate, PrePaymentOpen, PunishOpen (covering)", reports},
        {"8", "salary: a month's calculation, every worker", storeSalary, liteSalary,
         "WorkDateWorker, WorkWorkerDate, PrePaymentOpen, PunishOpen, WorkSalaryMonth (covering)", reports},
        {"9", "site report, all time", storeSiteReport, liteSiteReport,
         "WorkPlace, Income1-3Place, OutSourceDonePlace (covering)", reports},
        {"10", "worker report, one year", storeWorkerReport, liteWorkerReport,
         "WorkWorkerDate (skip-scan), PrePaymentSettled, PunishSettled (covering)", reports},
        {"11", "pay-record report, one year", storePayReport, litePayReport, "WorkSalaryDate", reports},
    };
}

bool selected(const Row& row) {
    if (cfg.only.empty()) return true;
    return row.key == cfg.only || (row.key + " " + row.name).find(cfg.only) != std::string::npos;
}

// Every workload at the current size: the medians, and false when a side
// failed or the two sides' results differ in any run.
bool runSize(std::vector<Result>& results) {
    printf("\n%d years: %d Work records, %d workers, %d sites (data in %s)\n", cfg.years, cfg.works, cfg.workers,
           cfg.places, cfg.dir.c_str());
    if (cfg.inProcess > 0)
        printf("read workloads: the median of %d runs in one process, after its first\n", cfg.inProcess);
    printf("%-4s %-52s %12s %12s %8s %12s %12s\n", "", "workload", "store", "sqlite", "ratio", "store peak",
           "sqlite peak");
    bool ok = true;
    for (const Row& row : workloads()) {
        if (!selected(row)) continue;
        if (cfg.profile > 0) {
            // For a profiler: no child, no SQLite, nothing compared.
            double sum = 0;
            for (int i = 0; i < cfg.profile; i++) sum += row.store().seconds;
            printf("%-4s %-52s %12s (store only, mean of %d in one process)\n", row.key.c_str(), row.name.c_str(),
                   human(sum / cfg.profile).c_str(), cfg.profile);
            continue;
        }
        std::vector<double> st, lt;
        Result r{row.key, row.name, row.indexes};
        // Only the read workloads repeat in one process: the others write,
        // or time their own lookups after the open.
        auto repeated = [&](const Workload& w) -> Workload {
            if (cfg.inProcess <= 0 || row.data.empty()) return w;
            return [&w] {
                Outcome o = w();
                std::vector<double> times;
                for (int i = 0; i < cfg.inProcess && !std::isnan(o.seconds); i++) {
                    o = w();
                    times.push_back(o.seconds);
                }
                if (!std::isnan(o.seconds)) o.seconds = median(times);
                return o;
            };
        };
        const Workload store = repeated(row.store), lite = repeated(row.lite);
        for (int rep = 0; rep < cfg.reps; rep++) {
            if (!row.data.empty()) readThrough(row.data + ".mem");
            Measure a = inChild(store);
            if (!row.data.empty()) readThrough(row.data + ".sqlite");
            Measure b = inChild(lite);
            st.push_back(a.outcome.seconds);
            lt.push_back(b.outcome.seconds);
            r.storeMem = std::max(r.storeMem, a.maxRssKb);
            r.liteMem = std::max(r.liteMem, b.maxRssKb);
            // BENCH_FAULT=KEY spoils SQLite's first figure of that workload:
            // the smoke test's proof that a difference fails the run.
            if (const char* fault = getenv("BENCH_FAULT"); fault && row.key == fault) b.outcome.check[0] += 1;
            if (std::isnan(a.outcome.seconds) || std::isnan(b.outcome.seconds)) {
                fprintf(stderr, "FAILED: workload %s at %d years: a side did not finish (store %s, sqlite %s)\n",
                        row.key.c_str(), cfg.years, human(a.outcome.seconds).c_str(),
                        human(b.outcome.seconds).c_str());
                ok = false;
            } else if (int i = differs(a.outcome, b.outcome); i >= 0) {
                fprintf(stderr,
                        "FAILED: workload %s at %d years: the results differ (figure %d)\n"
                        "  store:  %s\n  sqlite: %s\n",
                        row.key.c_str(), cfg.years, i + 1, figures(a.outcome).c_str(), figures(b.outcome).c_str());
                ok = false;
            } else if (getenv("BENCH_VERBOSE")) {
                fprintf(stderr, "workload %s: both sides %s\n", row.key.c_str(), figures(a.outcome).c_str());
            }
        }
        r.store = median(st);
        r.lite = median(lt);
        printf("%-4s %-52s %12s %12s %8.2f %9ld KB %9ld KB\n", row.key.c_str(), row.name.c_str(),
               human(r.store).c_str(), human(r.lite).c_str(), r.lite / r.store, r.storeMem, r.liteMem);
        fflush(stdout);
        results.push_back(r);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {10};
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--short") {
            cfg.shortRun = true;
            cfg.smallTx = 50;
            cfg.lookups = 500;
            cfg.bigWorkers = 20000;
            cfg.reps = 1;
        } else if (a == "--reps" && i + 1 < argc) {
            cfg.reps = atoi(argv[++i]);
        } else if (a == "--dir" && i + 1 < argc) {
            cfg.dir = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            cfg.only = argv[++i];
        } else if (a == "--profile" && i + 1 < argc) {
            cfg.profile = atoi(argv[++i]);
        } else if (a == "--in-process" && i + 1 < argc) {
            cfg.inProcess = std::clamp(atoi(argv[++i]), 1, 10000);
        } else if (a == "--markdown") {
            cfg.markdown = true;
        } else if (a == "--lookups" && i + 1 < argc) {
            cfg.lookups = atoi(argv[++i]);  // more lookups make a steadier profile
        } else if (a == "--years" && i + 1 < argc) {
            sizes.clear();
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const long y = strtol(p, &end, 10);
                if (end == p || y < 1 || y > 50) {
                    sizes.clear();
                    break;
                }
                sizes.push_back(static_cast<int>(y));
                p = *end == ',' ? end + 1 : end;
                if (*end && *end != ',') {
                    sizes.clear();
                    break;
                }
            }
            if (sizes.empty()) {
                fprintf(stderr, "--years needs a list of years from 1 to 50, as 1,3,10\n");
                return 2;
            }
        } else {
            fprintf(stderr,
                    "usage: brakmoor-bench [--years 1,3,10] [--short] [--reps N] [--dir DIR] [--only KEY] "
                    "[--lookups N] [--markdown] [--profile N] [--in-process N]\n");
            return 2;
        }
    }
    if (cfg.reps < 1) cfg.reps = 1;
    setenv("TZ", "Asia/Hong_Kong", 0);
    tzset();
    {
        std::string indexed;
        for (const std::string& c : storeWorkIndexes()) indexed += " " + c;
        printf("the store's indexes on Work:%s\n", indexed.empty() ? " none" : indexed.c_str());
    }
    // Databases of a different size or kind from an earlier run are not
    // reused: the store's indexes are part of the name, and so is the
    // version of the data (3: Work rows in the order an office writes them,
    // advances and charges open only after the last payroll).
    std::string kind = cfg.shortRun ? "short-d3" : "full-d3";
    for (const std::string& c : storeWorkIndexes()) kind += "-" + c;
    const std::string root = cfg.dir + "/" + kind;
    cfg.sharedDir = root + "/shared";
    fs::create_directories(cfg.sharedDir);
    inChild([] { prepareBigWorkers(); return Outcome(); });

    std::vector<std::vector<Result>> all;
    bool ok = true;
    for (int years : sizes) {
        sizeFor(years);
        cfg.dir = root + "/y" + std::to_string(years);
        fs::create_directories(cfg.dir);
        printf("\npreparing %d years in %s ...\n", years, cfg.dir.c_str());
        fflush(stdout);
        inChild([] { prepareBase(); prepareSalary(); prepareReports(); return Outcome(); });
        all.emplace_back();
        ok = runSize(all.back()) && ok;
    }
    if (cfg.profile > 0) return 0;
    if (sizes.size() > 1 && !all[0].empty()) {
        // Growth: each side's time at the largest size over its time at the
        // smallest, and the ratio SQLite / store at every size.
        printf("\n%-4s %-40s", "", "workload");
        for (int y : sizes) printf(" %10s%-3s", "store ", (std::to_string(y) + "y").c_str());
        printf(" %8s %8s", "growth", "sqlite");
        for (int y : sizes) printf(" %6s%-3s", "ratio ", (std::to_string(y) + "y").c_str());
        printf("\n");
        for (size_t w = 0; w < all[0].size(); w++) {
            const Result& first = all[0][w];
            printf("%-4s %-40.40s", first.key.c_str(), first.name.c_str());
            for (const auto& size : all) printf(" %13s", human(size[w].store).c_str());
            printf(" %7.1fx %7.1fx", all.back()[w].store / first.store, all.back()[w].lite / first.lite);
            for (const auto& size : all) printf(" %9.2f", size[w].lite / size[w].store);
            printf("\n");
        }
    }
    if (cfg.markdown && !all.empty() && !all[0].empty()) {
        // The README's table: times at each size, each side's growth from
        // the smallest to the largest, the ratio at each size.
        std::string sizesText;
        for (int y : sizes) sizesText += (sizesText.empty() ? "" : " / ") + std::to_string(y);
        printf("\n| Workload | SQLite's indexes | Store, %s years | growth | SQLite, %s years | growth | "
               "SQLite / store |\n|---|---|---|---|---|---|---|\n",
               sizesText.c_str(), sizesText.c_str());
        for (size_t w = 0; w < all[0].size(); w++) {
            std::string store, lite, ratio;
            for (const auto& size : all) {
                store += (store.empty() ? "" : " / ") + human(size[w].store);
                lite += (lite.empty() ? "" : " / ") + human(size[w].lite);
                char buf[16];
                snprintf(buf, sizeof buf, "%.2f", size[w].lite / size[w].store);
                ratio += (ratio.empty() ? "" : " / ") + std::string(buf);
            }
            printf("| %s %s | %s | %s | %.1f× | %s | %.1f× | %s |\n", all[0][w].key.c_str(), all[0][w].name.c_str(),
                   all[0][w].indexes.c_str(), store.c_str(), all.back()[w].store / all[0][w].store, lite.c_str(),
                   all.back()[w].lite / all[0][w].lite, ratio.c_str());
        }
    }
    if (!ok) {
        fprintf(stderr, "FAILED: see the lines above\n");
        return 1;
    }
    printf("\nboth sides' results agree in every run\n");
    return 0;
}
