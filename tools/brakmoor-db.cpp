// brakmoor-db: the administrator's tool over the program's database.
//
//   brakmoor-db init  [FILE]                  a new database with the payroll schema
//   brakmoor-db demo  [FILE] [--years N]      a new database filled with a demo contractor
//                                             (three months; with --years, N years of an office)
//   brakmoor-db check [FILE]                  the store's consistency check
//   brakmoor-db stat  [FILE]                  header, roots, space, tables and rows
//   brakmoor-db dump  [FILE] TABLE            the table's rows as CSV
//   brakmoor-db query [FILE] TABLE CONDITION  the rows a condition selects, as CSV
//
// FILE defaults to Brakmoor.mem in the current directory. Output is UTF-8,
// errors go to standard error. Only `init` and `demo` write; the reading commands open
// the file read-only and, when it was left dirty by a running or crashed
// program, recover its committed state in memory.
//
// Exit codes: 0 done; 1 failed, or the file is damaged ("the file is
// damaged: ..."); 2 usage; 3 the database is in use by another program that
// kept it locked for longer than the tool waits (BRAKMOOR_DB_TOOL_WAIT_MS,
// default 10000).
//
// A damaged file must never crash the tool or make it loop: every table
// record and row is checked before it is read (dbStoredLayout), row chains
// stop at the table's last row and after "nRows" steps, and `query` runs the
// consistency check before it lets the query engine read anything.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Big5Text.h"
#include "DateTime.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "check.h"
#include "cursor.h"
#include "database.h"
#include "demoData.h"
#include "queltDatabase.h"
#include "query.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: brakmoor-db init [FILE]\n"
            "       brakmoor-db demo [FILE] [--years N]\n"
            "       brakmoor-db check [FILE]\n"
            "       brakmoor-db stat [FILE]\n"
            "       brakmoor-db dump [FILE] TABLE\n"
            "       brakmoor-db query [FILE] TABLE CONDITION\n");
    return 2;
}

constexpr int kFailed = 1;
constexpr int kInUse = 3;

// The tool's messages go to standard error; the store's own lines too. The
// last open error is kept to tell a damaged file from a busy one.
class ToolDatabase : public dbDatabase {
public:
    explicit ToolDatabase(dbAccessType type) : dbDatabase(type) { setRecoverPrivately(true); }
    void handleError(dbErrorClass error, const char* msg, int arg) override {
        if (error == DatabaseOpenError && msg) lastOpenError = msg;
        dbDatabase::handleError(error, msg, arg);
    }
    std::string lastOpenError;
};

int damaged(const std::string& detail) {
    fprintf(stderr, "brakmoor-db: the file is damaged: %s\n", detail.c_str());
    return kFailed;
}

int inUse() {
    fprintf(stderr, "brakmoor-db: database is in use\n");
    return kInUse;
}

// What a store exception met while reading means for the administrator.
int readFailure(const dbException& e) {
    if (e.getErrCode() == dbDatabase::LockTimedOut) return inUse();
    return damaged(e.what());
}

int lockWaitMillis() {
    const char* v = getenv("BRAKMOOR_DB_TOOL_WAIT_MS");
    if (v && *v) return atoi(v);
    return 10000;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int cmdInit(const std::string& file) {
    if (fileExists(file)) {
        fprintf(stderr, "brakmoor-db: %s already exists; init makes only new databases\n", file.c_str());
        return 1;
    }
    payrollTables();
    dbDatabase db;
    if (!db.open("Brakmoor", file.c_str())) {
        fprintf(stderr, "brakmoor-db: cannot create %s\n", file.c_str());
        return 1;
    }
    db.commit();
    db.close();
    printf("created %s\n", file.c_str());
    return 0;
}

// Copies `from` into the new file `to` and flushes it; an empty text when
// done, else what failed.
std::string copyNewFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    if (!in) return strerror(errno);
    FILE* out = fopen(to.c_str(), "wbx");
    if (!out) {
        std::string e = strerror(errno);
        fclose(in);
        return e;
    }
    std::vector<char> buffer(1 << 20);
    std::string failed;
    size_t n;
    while (failed.empty() && (n = fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (fwrite(buffer.data(), 1, n, out) != n) failed = strerror(errno);
    if (failed.empty() && ferror(in)) failed = "reading the written demo failed";
    if (failed.empty() && (fflush(out) != 0 || fsync(fileno(out)) != 0)) failed = strerror(errno);
    fclose(in);
    if (fclose(out) != 0 && failed.empty()) failed = strerror(errno);
    return failed;
}

// The demo's file in /dev/shm while it is written: a stop with Ctrl-C or
// kill must not leave it in memory until the next reboot.
char demoWorkFile[256];

void dropDemoWorkFile(int sig) {
    if (demoWorkFile[0]) ::unlink(demoWorkFile);
    signal(sig, SIG_DFL);
    raise(sig);
}

// A new database holding the demo contractor (demoData.h). It fills only a
// file that does not exist or is empty: an office's database is never
// overwritten.
int cmdDemo(const std::string& file, int years) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (st.st_size > 0) {
            fprintf(stderr, "brakmoor-db: %s already exists and is not empty; demo fills only a new database\n",
                    file.c_str());
            return 1;
        }
        // An empty file holds nothing; the store makes its own.
        if (::unlink(file.c_str()) != 0) {
            fprintf(stderr, "brakmoor-db: cannot replace the empty file %s: %s\n", file.c_str(), strerror(errno));
            return 1;
        }
    }
    // Years of payments commit one by one, as the program's do, each with
    // its flushes: on a disk that takes ten minutes for ten years, in memory
    // one. So years are written in a file in /dev/shm (when there is one)
    // and copied into place with one flush at the end.
    std::string work = file;
    struct stat shm {};
    if (years > 0 && ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0)
        work = "/dev/shm/brakmoor-demo-" + std::to_string(getpid()) + ".mem";
    const auto dropWork = [&] {
        if (work != file) ::unlink(work.c_str());
        demoWorkFile[0] = 0;
    };
    if (work != file && work.size() < sizeof demoWorkFile) {
        memcpy(demoWorkFile, work.c_str(), work.size() + 1);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, dropDemoWorkFile);
    }
    frameTables();  // the program's tables, with its owner company name
    queltDatabase db;
    if (!db.open("Brakmoor", work.c_str())) {
        fprintf(stderr, "brakmoor-db: cannot create %s\n", work.c_str());
        dropWork();
        return 1;
    }
    DemoSummary summary;
    const time_t started = time(nullptr);
    try {
        // Years take minutes: say how far it is, a line a year.
        summary = fillDemoData(db, years, [&](int done, int months) {
            if (years > 0 && done % 12 == 0) {
                fprintf(stderr, "brakmoor-db: %d of %d years written (%lds)\n", done / 12, months / 12,
                        long(time(nullptr) - started));
            }
        });
    } catch (const std::exception& e) {
        db.rollback();
        db.close();
        ::unlink(work.c_str());  // half a demo is no demo
        fprintf(stderr, "brakmoor-db: the demo could not be written: %s\n", e.what());
        return 1;
    }
    db.close();
    if (work != file) {
        std::string failed = copyNewFile(work, file);
        dropWork();
        if (!failed.empty()) {
            ::unlink(file.c_str());
            fprintf(stderr, "brakmoor-db: cannot write %s: %s\n", file.c_str(), failed.c_str());
            return 1;
        }
    }
    printf("created %s with a demo contractor:\n%s", file.c_str(), demoSummaryText(summary).c_str());
    if (years > 0) printf("written in %ld s\n", long(time(nullptr) - started));
    return 0;
}

// Opens FILE for reading; 0, or the exit code to stop with.
int openForReading(ToolDatabase& db, const std::string& file) {
    if (!fileExists(file)) {
        fprintf(stderr, "brakmoor-db: %s does not exist\n", file.c_str());
        return kFailed;
    }
    if (access(file.c_str(), R_OK) != 0) {
        fprintf(stderr, "brakmoor-db: %s cannot be read: %s\n", file.c_str(), strerror(errno));
        return kFailed;
    }
    // A program holding the database in a transaction keeps the tool
    // waiting: say so once, and give up after a while.
    db.setLockWaitNotice([] { fprintf(stderr, "brakmoor-db: waiting for the database: another program is using it\n"); });
    bool ok = false;
    try {
        ok = db.open("Brakmoor", file.c_str(), lockWaitMillis());
    } catch (const dbException& e) {
        return readFailure(e);
    }
    if (ok) return 0;
    if (db.lockTimedOut()) return inUse();
    if (db.openProblem() == dbDatabase::dbOpenNewerVersion)
        return damaged("its store version is newer than this tool knows: it was made by a newer program (or its "
                       "header is damaged); use the newer program's tool");
    const std::string& why = db.lastOpenError;
    if (why == "Incompatible class definition in application" ||
        why == "New table definition can not be added to read only database") {
        fprintf(stderr, "brakmoor-db: %s does not match this program's tables: %s\n", file.c_str(), why.c_str());
        return kFailed;
    }
    if (why == "Failed to start database initialization" || why == "Failed to open database monitor") {
        fprintf(stderr, "brakmoor-db: %s cannot be opened: %s\n", file.c_str(), why.c_str());
        return kFailed;
    }
    return damaged(why.empty() ? "it cannot be opened" : why);
}

int cmdCheck(const std::string& file) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (int rc = openForReading(db, file)) return rc;
    std::vector<std::string> faults;
    int rc = 0;
    try {
        faults = checkDatabase(db);
    } catch (const dbException& e) {
        if (e.getErrCode() == dbDatabase::LockTimedOut) rc = inUse();
        else faults.push_back(std::string("the check stopped: ") + e.what());
    } catch (const std::bad_alloc&) {
        faults.push_back("the check stopped: a count in the file is too large to be true");
    }
    db.close();
    if (rc) return rc;
    if (faults.empty()) {
        printf("ok\n");
        return 0;
    }
    for (const std::string& f : faults) printf("%s\n", f.c_str());
    fflush(stdout);
    return damaged(std::to_string(faults.size()) + (faults.size() == 1 ? " fault" : " faults") + " (listed above)");
}

// The rows of a table from its first to its last row. Damage (a row that
// is not whole, a chain that breaks, loops or runs past "nRows" rows)
// throws with what is wrong. `layout`, when given, checks every row;
// `visit`, when given, is called with each row as soon as it is known whole.
// REQUIRES: a lock.
std::vector<oid_t> chainOf(dbDatabase& db, oid_t tableId, const dbStoredLayout* layout = nullptr,
                           const std::function<void(oid_t)>& visit = nullptr) {
    const dbTable* t = db.getTable(tableId);
    const oid_t last = t->lastRow;
    const int64_t nRows = t->nRows;
    const offs_t fixedSize = t->fixedSize;
    std::vector<oid_t> rows;
    for (oid_t id = t->firstRow; id != 0;) {
        if (static_cast<int64_t>(rows.size()) >= nRows)
            throw dbException(0, ("the row chain of table " + std::to_string(tableId) + " runs past its " +
                                  std::to_string(nRows) + " rows")
                                     .c_str());
        const dbRecord* r;
        try {
            r = db.getRow(id);
        } catch (const dbException&) {
            throw dbException(0, ("the row chain of table " + std::to_string(tableId) + " is broken at " +
                                  std::to_string(id))
                                     .c_str());
        }
        if (layout) {
            std::string bad = r->size < fixedSize ? "is shorter than the table's fixed part"
                                                  : layout->rowFault(reinterpret_cast<const byte*>(r), r->size);
            if (!bad.empty()) throw dbException(0, ("row " + std::to_string(id) + " " + bad).c_str());
        }
        rows.push_back(id);
        if (visit) visit(id);
        if (id == last) return rows;
        id = r->next;
    }
    if (!rows.empty() || last != 0)
        throw dbException(0, ("the row chain of table " + std::to_string(tableId) + " ends before its last row " +
                              std::to_string(last))
                                 .c_str());
    return rows;
}

// Rows of the metatable: the stored table records, each checked whole.
std::vector<oid_t> tableIds(dbDatabase& db) {
    std::vector<oid_t> ids = chainOf(db, dbMetaTableId);
    for (oid_t id : ids) {
        const dbTable* t = db.getTable(id);
        std::string bad = dbTableRecordFault(t, t->size);
        if (!bad.empty()) throw dbException(0, ("table " + std::to_string(id) + ": " + bad).c_str());
    }
    return ids;
}

int cmdStat(const std::string& file) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (int rc = openForReading(db, file)) return rc;
    int rc = 0;
    try {
        db.beginTransaction(dbDatabase::dbSharedLock);
        const dbHeader* h = db.getHeader();
        printf("file            %s\n", file.c_str());
        printf("size            %u bytes\n", h->size);
        printf("curr            %d\n", h->curr);
        printf("dirty           %d\n", h->dirty);
        printf("initialized     %d\n", h->initialized);
        printf("version         %d.%d\n", h->versionMajor, h->versionMinor);
        for (int r = 0; r < 2; r++) {
            const dbRoot& root = h->root[r];
            printf("root %d%s         index %u (%u entries), shadow %u (%u), used ids %u, free list %u\n", r,
                   r == h->curr ? "*" : " ", root.index, root.indexSize, root.shadowIndex, root.shadowIndexSize,
                   root.indexUsed, root.freeList);
        }
        uint64_t usedBytes = 0;
        int pages = 0;
        for (oid_t p = dbBitmapId; p < dbFirstUserId && !dbIsFreeEntry(db.getPos(p)); p++, pages++) {
            if (dbEntryKind(db.getPos(p)) != dbPageObject)
                throw dbException(0, ("bitmap page " + std::to_string(p) + " is not a page").c_str());
            const byte* bm = db.getObject(p);
            for (size_t i = 0; i < dbPageSize; i++) usedBytes += __builtin_popcount(bm[i]) * dbAllocationQuantum;
        }
        printf("allocated       %llu bytes in %d bitmap pages\n", static_cast<unsigned long long>(usedBytes), pages);
        printf("tables:\n");
        for (oid_t id : tableIds(db)) {
            const dbTable* t = db.getTable(id);
            printf("  %-20s %8d rows  %3u fields  fixed size %u\n", fromBig5(t->nameText()).c_str(), t->nRows,
                   t->fields.size, t->fixedSize);
        }
        db.commit();
    } catch (const dbException& e) {
        fflush(stdout);
        rc = readFailure(e);
    }
    db.close();
    return rc;
}

std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The shortest text that reads back as the same stored value: 0.375, not
// 0.38.
template <class Real>
std::string realText(Real v) {
    char b[64];
    auto [end, ec] = std::to_chars(b, b + sizeof b, v);
    return ec == std::errc() ? std::string(b, end) : std::string("?");
}

std::string localTime(time_t t) {
    struct tm lt {};
    localtime_r(&t, &lt);
    char buf[48];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
             lt.tm_hour, lt.tm_min, lt.tm_sec);
    return buf;
}

// A day count since 1899-12-30 with the time of day as its fraction: the
// date, and the time where the value holds one.
std::string dayCountText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return realText(days);  // no calendar date
    const queltTDateTime d(days);
    char buf[48];
    if (d.hour() == 0 && d.minute() == 0 && d.second() == 0)
        snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    else
        snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(),
                 d.minute(), d.second());
    return buf;
}

// One stored value of a top-level field, as text. `fields` are the table's
// field entries; `i` indexes the field, whose components follow it.
std::string valueText(const dbTable* table, const byte* row, unsigned i, unsigned& next) {
    const dbField* f = table->fieldEntries();
    const dbField& fd = f[i];
    const byte* p = row + fd.offset;
    next = i + 1;
    // A structure's components follow it, their names starting with its own.
    std::string prefix = std::string(fd.nameText());
    auto skipComponents = [&] {
        while (next < table->fields.size && strncmp(f[next].nameText(), (prefix + ".").c_str(), prefix.size() + 1) == 0)
            next++;
        while (next < table->fields.size && strncmp(f[next].nameText(), (prefix + "[]").c_str(), prefix.size() + 2) == 0)
            next++;
    };
    switch (fd.type) {
        case 0: return *p ? "true" : "false";
        case 1: return std::to_string(static_cast<int8_t>(*p));
        case 2: { int16_t v; memcpy(&v, p, 2); return std::to_string(v); }
        case 3: { int32_t v; memcpy(&v, p, 4); return std::to_string(v); }
        case 4: { int64_t v; memcpy(&v, p, 8); return std::to_string(v); }
        case 5: { float v; memcpy(&v, p, 4); return realText(v); }
        case 6: { double v; memcpy(&v, p, 8); return realText(v); }
        case 7: {
            dbVarying v; memcpy(&v, p, sizeof v);
            return csvField(fromBig5(reinterpret_cast<const char*>(row) + v.offs));
        }
        case 8: { oid_t v; memcpy(&v, p, 4); return std::to_string(v); }
        case 9: {
            dbVarying v; memcpy(&v, p, sizeof v);
            skipComponents();
            const dbField& elem = f[i + 1];
            std::string out;
            for (unsigned k = 0; k < v.size; k++) {
                const byte* e = row + v.offs + k * elem.size;
                if (!out.empty()) out += ";";
                if (elem.type == 8) { oid_t id; memcpy(&id, e, 4); out += std::to_string(id); }
                else if (elem.type == 1) out += std::to_string(static_cast<int8_t>(*e));
                else out += "?";
            }
            return out;
        }
        case 19: {
            skipComponents();
            // The two date types: a structure of one `stamp`.
            if (next > i + 1 && std::string(f[i + 1].nameText()) == prefix + ".stamp") {
                const dbField& stamp = f[i + 1];
                // The whole stored value, any year: 0 is the windows' "no
                // date" and prints empty.
                if (stamp.type == 3) {
                    int32_t s; memcpy(&s, row + stamp.offset, 4);
                    return s == 0 ? "" : localTime(s);
                }
                if (stamp.type == 6) {
                    double d; memcpy(&d, row + stamp.offset, 8);
                    return dayCountText(d);
                }
            }
            return "";
        }
        default:
            return "";
    }
}

// Prints the rows (all, or the ids in `only`) of the table named
// `tableName` as CSV; every row is checked whole before it is read.
int dumpRows(dbDatabase& db, const std::string& tableName, const std::vector<oid_t>* only) {
    const dbTable* table = nullptr;
    oid_t tableId = 0;
    for (oid_t id : tableIds(db)) {
        if (fromBig5(db.getTable(id)->nameText()) == tableName) {
            tableId = id;
            table = db.getTable(id);
        }
    }
    if (!table) {
        fprintf(stderr, "brakmoor-db: no table %s\n", tableName.c_str());
        return 1;
    }
    dbStoredLayout layout(table);
    if (!layout.fault().empty()) throw dbException(0, ("table " + tableName + ": " + layout.fault()).c_str());
    // Header: the top-level fields (those without "." or "[]").
    std::string head = "id";
    std::vector<unsigned> top;
    const dbField* f = table->fieldEntries();
    for (unsigned i = 0; i < table->fields.size; i++) {
        std::string n = f[i].nameText();
        if (n.find('.') == std::string::npos && n.find('[') == std::string::npos) {
            top.push_back(i);
            head += "," + n;
        }
    }
    printf("%s\n", head.c_str());
    auto printRow = [&](oid_t id) {
        const byte* row = reinterpret_cast<const byte*>(db.getRow(id));
        std::string line = std::to_string(id);
        for (unsigned i : top) {
            unsigned next;
            line += "," + valueText(table, row, i, next);
        }
        printf("%s\n", line.c_str());
    };
    if (only) {
        std::vector<oid_t> rows = chainOf(db, tableId, &layout);
        std::set<oid_t> mine(rows.begin(), rows.end());
        for (oid_t id : *only)
            if (mine.count(id)) printRow(id);
    } else {
        // Row by row, so that what can be read of a damaged table is
        // printed before the damage is reported.
        chainOf(db, tableId, &layout, printRow);
    }
    return 0;
}

int cmdDump(const std::string& file, const std::string& table) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (int rc = openForReading(db, file)) return rc;
    int rc;
    try {
        db.beginTransaction(dbDatabase::dbSharedLock);
        rc = dumpRows(db, table, nullptr);
        db.commit();
    } catch (const dbException& e) {
        fflush(stdout);
        rc = readFailure(e);
    }
    db.close();
    return rc;
}

// The query engine follows references without knowing the table of the
// row it lands on. Before it runs, every reference of the tables it could
// reach from `tableId` must be 0, lead to a removed row (the engine
// refuses those) or to a row of the table it names. Returns "" or why not.
std::string referencesFault(dbDatabase& db, oid_t tableId) {
    std::map<std::string, oid_t> byName;
    for (oid_t id : tableIds(db)) byName[db.getTable(id)->nameText()] = id;
    std::map<oid_t, std::vector<oid_t>> rowsOf;
    std::map<oid_t, oid_t> tableOfRow;
    auto rows = [&](oid_t t) -> const std::vector<oid_t>& {
        auto it = rowsOf.find(t);
        if (it != rowsOf.end()) return it->second;
        std::vector<oid_t>& r = rowsOf[t];
        r = chainOf(db, t);
        for (oid_t id : r) tableOfRow[id] = t;
        return r;
    };
    for (auto& [name, id] : byName) rows(id);
    std::vector<oid_t> todo{tableId};
    std::set<oid_t> seen{tableId};
    std::string fault;
    while (!todo.empty() && fault.empty()) {
        oid_t t = todo.back();
        todo.pop_back();
        const dbTable* table = db.getTable(t);
        dbStoredLayout layout(table);
        if (!layout.fault().empty()) return layout.fault();
        std::string tableName = table->nameText();
        for (oid_t row : rows(t)) {
            layout.forEachReference(reinterpret_cast<const byte*>(db.getRow(row)), [&](const char* refName, oid_t id) {
                auto target = byName.find(refName);
                if (target == byName.end() || !fault.empty()) return;
                if (seen.insert(target->second).second) todo.push_back(target->second);
                if (id == 0 || !db.isValidId(id)) return;
                auto at = tableOfRow.find(id);
                if (at == tableOfRow.end() || at->second != target->second)
                    fault = "row " + std::to_string(row) + " of " + fromBig5(tableName) + " refers to " +
                            std::to_string(id) + ", which is not a row of " + refName;
            });
            if (!fault.empty()) break;
        }
    }
    return fault;
}

}  // namespace

int cmdQuery(const std::string& file, const std::string& table, const std::string& condition);
int runQuery(dbDatabase& db, dbTableDescriptor* table, const std::string& tableName, const std::string& text);

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    auto fileArg = [&](size_t needed) -> std::string {
        // FILE is optional: present when there is one argument more than needed.
        return args.size() > needed ? args[0] : "Brakmoor.mem";
    };
    auto rest = [&](size_t needed, size_t k) { return args[args.size() - needed + k]; };
    try {
        if (cmd == "init" && args.size() <= 1) return cmdInit(fileArg(0));
        if (cmd == "demo") {
            // --years N may stand before or after FILE.
            int years = 0;
            for (size_t i = 0; i < args.size(); i++) {
                if (args[i] != "--years") continue;
                const std::string n = i + 1 < args.size() ? args[i + 1] : "";
                const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), years);
                if (ec != std::errc() || end != n.data() + n.size() || years < 1 || years > demoMaxYears) {
                    fprintf(stderr, "brakmoor-db: --years needs a whole number of years from 1 to %d\n",
                            demoMaxYears);
                    return 2;
                }
                args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
                break;
            }
            if (args.size() <= 1) return cmdDemo(fileArg(0), years);
        }
        if (cmd == "check" && args.size() <= 1) return cmdCheck(fileArg(0));
        if (cmd == "stat" && args.size() <= 1) return cmdStat(fileArg(0));
        if (cmd == "dump" && (args.size() == 1 || args.size() == 2)) return cmdDump(fileArg(1), rest(1, 0));
        if (cmd == "query" && (args.size() == 2 || args.size() == 3))
            return cmdQuery(fileArg(2), rest(2, 0), rest(2, 1));
    } catch (const dbException& e) {
        return readFailure(e);
    } catch (const std::bad_alloc&) {
        return damaged("a count in the file is too large to be true");
    }
    return usage();
}

int cmdQuery(const std::string& file, const std::string& tableName, const std::string& condition) {
    payrollTables();  // queries need the program's descriptions of the tables
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (int rc = openForReading(db, file)) return rc;
    int rc = 1;
    try {
        dbTableDescriptor* table = nullptr;
        for (dbTableDescriptor* t : payrollTables())
            if (tableName == t->getName()) table = db.findTable(t);
        if (!table) {
            fprintf(stderr, "brakmoor-db: no table %s\n", tableName.c_str());
        } else {
            // Running the administrator's condition is this command's job.
            // Outside texts are Big5 in the file, so the condition is too.
            std::string bad;
            auto text = toBig5(condition, &bad);
            if (!text) {
                fprintf(stderr, "brakmoor-db: %s\n", big5RefusalMessage(bad).c_str());
            } else {
                // The query engine trusts the file: only a sound one is
                // given to it.
                db.beginTransaction(dbDatabase::dbSharedLock);
                std::vector<std::string> faults = checkDatabase(db);
                std::string refs = faults.empty() ? referencesFault(db, table->getId()) : "";
                if (!faults.empty()) {
                    rc = damaged(std::to_string(faults.size()) + (faults.size() == 1 ? " fault" : " faults") +
                                 " found by the check, the first: " + faults[0] + " (run brakmoor-db check)");
                } else if (!refs.empty()) {
                    fprintf(stderr, "brakmoor-db: %s; the query cannot follow it\n", refs.c_str());
                } else {
                    rc = runQuery(db, table, tableName, *text);
                }
            }
        }
        db.commit();
    } catch (const dbException& e) {
        fflush(stdout);
        if (e.getErrCode() == dbDatabase::LockTimedOut) {
            rc = inUse();
        } else if (e.getErrCode() == dbDatabase::IndexOutOfRangeError ||
                   e.getErrCode() == dbDatabase::ArithmeticError ||
                   e.getErrCode() == dbDatabase::NullReferenceError) {
            // The file passed the check: the condition itself failed on a row.
            fprintf(stderr, "brakmoor-db: error in the condition: %s\n", e.what());
            rc = 1;
        } else if (e.getErrCode() == 0) {
            // The file passed the check: what stops a query now is a
            // reference to a row that was removed.
            fprintf(stderr, "brakmoor-db: the query stopped: it met a reference to a removed row\n");
            rc = 1;
        } else {
            fprintf(stderr, "brakmoor-db: %s\n", e.what());
            rc = 1;
        }
    } catch (const std::bad_alloc&) {
        rc = damaged("a count in the file is too large to be true");
    }
    db.close();
    return rc;
}

int runQuery(dbDatabase& db, dbTableDescriptor* table, const std::string& tableName, const std::string& text) {
    std::vector<std::max_align_t> buffer(table->appSize / sizeof(std::max_align_t) + 1);
    dbAnyCursor cursor(table, dbCursorViewOnly, reinterpret_cast<byte*>(buffer.data()), &db);
    cursor.setPrefetchMode(false);
    dbQuery q(text.c_str());
    if (!q.prepare(table, &db)) {
        fprintf(stderr, "brakmoor-db: the condition does not compile (see the message above)\n");
        return 1;
    }
    cursor.select(q, dbCursorViewOnly);
    std::vector<oid_t> ids;
    if (cursor.hasCurrent()) do ids.push_back(cursor.getOid());
        while (cursor.next());
    return dumpRows(db, tableName, &ids);
}
