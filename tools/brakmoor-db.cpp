// brakmoor-db: the administrator's tool over the program's database.
//
//   brakmoor-db init  [FILE]                  a new database with the payroll schema
//   brakmoor-db check [FILE]                  the store's consistency check
//   brakmoor-db stat  [FILE]                  header, roots, space, tables and rows
//   brakmoor-db dump  [FILE] TABLE            the table's rows as CSV
//   brakmoor-db query [FILE] TABLE CONDITION  the rows a condition selects, as CSV
//
// FILE defaults to Brakmoor.mem in the current directory. Output is UTF-8,
// errors go to standard error with a non-zero exit. Only `init` writes; the
// reading commands open the file read-only and, when it was left dirty by a
// running or crashed program, recover its committed state in memory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Big5Text.h"
#include "Schema.h"
#include "check.h"
#include "cursor.h"
#include "database.h"
#include "query.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: brakmoor-db init [FILE]\n"
            "       brakmoor-db check [FILE]\n"
            "       brakmoor-db stat [FILE]\n"
            "       brakmoor-db dump [FILE] TABLE\n"
            "       brakmoor-db query [FILE] TABLE CONDITION\n");
    return 2;
}

// The tool's messages go to standard error; the store's own lines too.
class ToolDatabase : public dbDatabase {
public:
    explicit ToolDatabase(dbAccessType type) : dbDatabase(type) { setRecoverPrivately(true); }
};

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

bool openForReading(ToolDatabase& db, const std::string& file) {
    if (!fileExists(file)) {
        fprintf(stderr, "brakmoor-db: %s does not exist\n", file.c_str());
        return false;
    }
    if (!db.open("Brakmoor", file.c_str())) {
        fprintf(stderr, "brakmoor-db: %s cannot be opened (see the message above)\n", file.c_str());
        return false;
    }
    return true;
}

int cmdCheck(const std::string& file) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (!openForReading(db, file)) return 1;
    std::vector<std::string> faults;
    try {
        faults = checkDatabase(db);
    } catch (const dbException& e) {
        faults.push_back(std::string("the check stopped: ") + e.what());
    }
    db.close();
    if (faults.empty()) {
        printf("ok\n");
        return 0;
    }
    for (const std::string& f : faults) printf("%s\n", f.c_str());
    return 1;
}

// Rows of the metatable: the stored table records.
std::vector<oid_t> tableIds(dbDatabase& db) {
    std::vector<oid_t> ids;
    for (oid_t id = db.getTable(dbMetaTableId)->firstRow; id != 0; id = db.getRow(id)->next) ids.push_back(id);
    return ids;
}

int cmdStat(const std::string& file) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (!openForReading(db, file)) return 1;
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
        fprintf(stderr, "brakmoor-db: the file is damaged: %s\n", e.what());
        rc = 1;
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

std::string localTime(time_t t, bool withTime) {
    struct tm lt {};
    localtime_r(&t, &lt);
    char buf[32];
    strftime(buf, sizeof buf, withTime ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d", &lt);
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
        case 5: { float v; memcpy(&v, p, 4); char b[64]; snprintf(b, sizeof b, "%.2f", v); return b; }
        case 6: { double v; memcpy(&v, p, 8); char b[64]; snprintf(b, sizeof b, "%.6g", v); return b; }
        case 7: {
            dbVarying v; memcpy(&v, p, sizeof v);
            if (v.offs + v.size > reinterpret_cast<const dbRecord*>(row)->size) throw dbException(0);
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
                if (stamp.type == 3) {
                    int32_t s; memcpy(&s, row + stamp.offset, 4);
                    return s <= 0 ? "" : localTime(s, true);
                }
                if (stamp.type == 6) {
                    double d; memcpy(&d, row + stamp.offset, 8);
                    if (d < 0) return "";
                    time_t t = static_cast<time_t>((d - 25569.0) * 86400.0);
                    struct tm g {}; gmtime_r(&t, &g);
                    char b[16]; strftime(b, sizeof b, "%Y-%m-%d", &g); return b;
                }
            }
            return "";
        }
        default:
            return "";
    }
}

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
        for (oid_t id : *only) printRow(id);
    } else {
        for (oid_t id = table->firstRow; id != 0; id = db.getRow(id)->next) printRow(id);
    }
    (void)tableId;
    return 0;
}

int cmdDump(const std::string& file, const std::string& table) {
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (!openForReading(db, file)) return 1;
    int rc;
    try {
        db.beginTransaction(dbDatabase::dbSharedLock);
        rc = dumpRows(db, table, nullptr);
        db.commit();
    } catch (const dbException& e) {
        fprintf(stderr, "brakmoor-db: the file is damaged: %s\n", e.what());
        rc = 1;
    }
    db.close();
    return rc;
}

}  // namespace

int cmdQuery(const std::string& file, const std::string& table, const std::string& condition);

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
        if (cmd == "check" && args.size() <= 1) return cmdCheck(fileArg(0));
        if (cmd == "stat" && args.size() <= 1) return cmdStat(fileArg(0));
        if (cmd == "dump" && (args.size() == 1 || args.size() == 2)) return cmdDump(fileArg(1), rest(1, 0));
        if (cmd == "query" && (args.size() == 2 || args.size() == 3))
            return cmdQuery(fileArg(2), rest(2, 0), rest(2, 1));
    } catch (const dbException& e) {
        fprintf(stderr, "brakmoor-db: %s\n", e.what());
        return 1;
    }
    return usage();
}

int cmdQuery(const std::string& file, const std::string& tableName, const std::string& condition) {
    payrollTables();  // queries need the program's descriptions of the tables
    ToolDatabase db(dbDatabase::dbReadOnly);
    if (!openForReading(db, file)) return 1;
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
                std::vector<std::max_align_t> buffer(table->appSize / sizeof(std::max_align_t) + 1);
                dbAnyCursor cursor(table, dbCursorViewOnly, reinterpret_cast<byte*>(buffer.data()), &db);
                cursor.setPrefetchMode(false);
                dbQuery q(text->c_str());
                if (!q.prepare(table, &db)) {
                    fprintf(stderr, "brakmoor-db: the condition does not compile (see the message above)\n");
                } else {
                    cursor.select(q, dbCursorViewOnly);
                    std::vector<oid_t> ids;
                    if (cursor.hasCurrent()) do ids.push_back(cursor.getOid());
                        while (cursor.next());
                    rc = dumpRows(db, tableName, &ids);
                }
            }
        }
        db.commit();
    } catch (const dbException& e) {
        fprintf(stderr, "brakmoor-db: %s\n", e.what());
        rc = 1;
    }
    db.close();
    return rc;
}
