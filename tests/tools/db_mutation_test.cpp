// Damaged database files against the administrator's tool. Two small
// databases are built through the store; seeded mutants of them (1 to 8
// changed bytes, aimed at the header, the object index and the objects)
// are run through every reading command of the tool, each as a child
// process with a bounded time. No mutant may kill the tool with a signal,
// hang it or change the file, and a command that fails must say that the
// file is damaged (or, for dump and query, name the table or layout it
// cannot find). Whatever any command finds damaged, `check` finds too.
// The program's own open (full access, so recovery and schema loading may
// write) must likewise open the file or refuse it, never crash or hang.
//
//   BRAKMOOR_MUTANTS       number of mutants (default 1000)
//   BRAKMOOR_MUTANT_SEED   seed of the run (default fixed); mutant i of a
//                          seed is the same on every machine
//
// Prints one summary line that begins with the number of mutants.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Big5Text.h"
#include "Schema.h"
#include "child_process.h"
#include "database.h"

// A table of the test's own with a hashed and ordered key and an array of
// numbers, so that mutants also meet hash tables.
struct Tally {
    const char* code = nullptr;
    int32_t count = 0;
    dbArray<int32_t> marks;

    TYPE_DESCRIPTOR((KEY(code, HASHED | INDEXED), KEY(count, INDEXED), FIELD(marks)));
};
REGISTER(Tally);

namespace {

std::string tmpDir() {
    const char* base = getenv("BRAKMOOR_TEST_TMP");
    std::string dir = base ? base : "/tmp";
    mkdir(dir.c_str(), 0777);
    return dir;
}

std::string scratch(const std::string& name) {
    std::string p = tmpDir() + "/mutation-" + std::to_string(getpid()) + "-" + name;
    remove(p.c_str());
    return p;
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

dbTableDescriptor* table(const char* name) {
    for (dbTableDescriptor* t = dbTableDescriptor::chain; t; t = t->next)
        if (strcmp(t->getName(), name) == 0) return t;
    return nullptr;
}

// A database with rows in several tables, strings, reference arrays, an
// ordered index (hkid), hash tables (Tally.code), removed and changed rows
// (freed ids and space). `clean`: closed as a tool would; otherwise left
// dirty with a transaction in progress, as a killed program leaves it.
std::string buildBase(const std::string& name, int workers, bool clean) {
    std::string path = scratch(name);
    payrollTables();
    dbDatabase db;
    EXPECT_TRUE(db.open("Brakmoor", path.c_str()));
    std::vector<oid_t> workerIds, placeIds, tallyIds;
    for (int i = 0; i < workers; i++) {
        Worker w;
        char hkid[16];
        snprintf(hkid, sizeof hkid, "A%07d", i);
        std::string n = *toBig5("陳大文" + std::to_string(i));
        w.hkid = hkid;
        w.name = n.c_str();
        w.salary = 800.25f + i;
        w.enterDate = dbDateTime(2024, 1 + i % 12, 1 + i % 28);
        workerIds.push_back(db.insertRecord(table("Worker"), &w));
    }
    for (int i = 0; i < 4; i++) {
        Place p;
        std::string n = *toBig5("沙田地盤" + std::to_string(i));
        p.name = n.c_str();
        p.amount = 1000.5f * i;
        placeIds.push_back(db.insertRecord(table("Place"), &p));
    }
    db.commit();
    for (int i = 0; i < workers * 2; i++) {
        Work work;
        work.worker = dbReference<Worker>(workerIds[i % (workerIds.size() - 1)]);
        work.place = dbReference<Place>(placeIds[i % placeIds.size()]);
        work.period = i % 3 ? 1.0f : 0.5f;
        work.transDate = dbDateTime(2024, 3, 1 + i % 28);
        db.insertRecord(table("Work"), &work);
    }
    for (int i = 0; i < 9; i++) {
        Income1 in;
        in.place = dbReference<Place>(placeIds[i % placeIds.size()]);
        in.amount = 50.0f * i;
        db.insertRecord(table("Income1"), &in);
    }
    for (int i = 0; i < 12; i++) {
        Tally t;
        std::string code = "K" + std::to_string(i);
        t.code = code.c_str();
        t.count = i * 7;
        for (int k = 0; k < i % 4; k++) t.marks.append(i + k);
        tallyIds.push_back(db.insertRecord(table("Tally"), &t));
    }
    db.commit();
    // Freed ids and space, a moved row.
    db.removeRecord(table("Worker"), workerIds.back());  // one without work
    db.removeRecord(table("Tally"), tallyIds[5]);
    {
        Tally t;
        t.code = "K-renamed";
        t.count = 99;
        t.marks.append(1);
        t.marks.append(2);
        db.updateRecord(tallyIds[2], table("Tally"), &t);
    }
    db.commit();
    if (clean) {
        db.close();
    } else {
        Worker w;
        w.hkid = "Z9999999";
        db.insertRecord(table("Worker"), &w);  // never committed
        db.detach(dbDatabase::DESTROY_CONTEXT);
    }
    return path;
}

// One changed file: 1 to 8 bytes, aimed where the file has something to
// damage. Positions are drawn from the header, the live entries of either
// object index and the bytes of objects; changes flip a bit, write a byte,
// write 0 or 0xFF, or copy a word found elsewhere in the file (a plausible
// offset or id).
std::string mutate(const std::string& base, std::mt19937_64& rng) {
    std::string m = base;
    const auto* h = reinterpret_cast<const dbHeader*>(base.data());
    std::vector<size_t> objectBytes;  // non-zero bytes past both indexes
    size_t dataStart = std::max(h->root[0].index + 4 * size_t(h->root[0].indexSize),
                                h->root[1].index + 4 * size_t(h->root[1].indexSize));
    for (size_t i = dataStart; i < base.size(); i++)
        if (base[i] != 0) objectBytes.push_back(i);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto position = [&]() -> size_t {
        size_t r = pick(100);
        if (r < 15) return pick(sizeof(dbHeader));
        if (r < 50) {
            const dbRoot& root = h->root[pick(2)];
            return root.index + pick(4 * size_t(root.indexUsed));
        }
        size_t at = objectBytes[pick(objectBytes.size())] + pick(17) - 8;
        return at < m.size() ? at : m.size() - 1;
    };
    int budget = 1 + static_cast<int>(pick(8));
    while (budget > 0) {
        size_t at = position();
        size_t op = pick(100);
        if (op < 40) {
            m[at] = static_cast<char>(m[at] ^ (1 << pick(8)));
            budget--;
        } else if (op < 65) {
            m[at] = static_cast<char>(pick(256));
            budget--;
        } else if (op < 75) {
            m[at] = pick(2) ? '\0' : '\xff';
            budget--;
        } else {
            at &= ~size_t(3);
            if (at + 4 > m.size() || budget < 4) continue;
            size_t from = position() & ~size_t(3);
            if (from + 4 > m.size()) continue;
            memcpy(&m[at], base.data() + from, 4);
            budget -= 4;
        }
    }
    return m;
}

struct Outcome {
    bool signaled = false, hung = false;
    int signal = 0, code = -1;
    std::string out, err;
};

// Runs the tool with `args`, its output and errors into files; kills it
// after `limitMs`.
Outcome runTool(const std::vector<std::string>& args, int limitMs) {
    static const std::string outFile = scratch("out.txt"), errFile = scratch("err.txt");
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(BRAKMOOR_DB_TOOL)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(BRAKMOOR_DB_TOOL, argv.data());
        _exit(127);
    }
    Outcome r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!r.hung) {
        if (WIFSIGNALED(status)) {
            r.signaled = true;
            r.signal = WTERMSIG(status);
        } else {
            r.code = WEXITSTATUS(status);
        }
    }
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

const char* const kDamaged = "the file is damaged";

// The tables dump reads and the conditions query runs: an ordered-index
// lookup, string matching, a path through a reference, an array length.
struct QueryCase {
    const char* table;
    const char* condition;
};
const QueryCase kQueries[] = {
    {"Worker", "hkid = 'A0000007'"},
    {"Worker", "name like '%1%' and salary > 0"},
    {"Work", "worker.hkid like 'A%' and period > 0"},
    {"Place", "length(income1s) > 1"},
    {"Income1", "place.name like '%'"},
};
const char* const kDumps[] = {"Worker", "Place", "Work", "Tally", "Income1"};

unsigned long envNumber(const char* name, unsigned long fallback) {
    const char* v = getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

TEST(DbToolMutation, DamagedFilesAreRefusedNeverCrashHangOrChange) {
    const unsigned long mutants = envNumber("BRAKMOOR_MUTANTS", 1000);
    const unsigned long seed = envNumber("BRAKMOOR_MUTANT_SEED", 20261213);
    const int limitMs = static_cast<int>(envNumber("BRAKMOOR_MUTANT_LIMIT_MS", 20000));
    const std::string bases[2] = {readFile(buildBase("clean.mem", 24, true)),
                                  readFile(buildBase("dirty.mem", 40, false))};
    const std::string file = scratch("mutant.mem");
    // The unchanged bases pass every command.
    for (const std::string& b : bases) {
        writeFile(file, b);
        Outcome r = runTool({"check", file}, limitMs);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        for (const QueryCase& q : kQueries) {
            r = runTool({"query", file, q.table, q.condition}, limitMs);
            ASSERT_EQ(r.code, 0) << q.condition << r.err;
        }
    }

    unsigned long crashes = 0, hangs = 0, changed = 0, refused = 0, failures = 0;
    for (unsigned long i = 0; i < mutants; i++) {
        std::mt19937_64 rng(seed * 1000003ull + i);
        const std::string& base = bases[i % 2];
        const std::string m = mutate(base, rng);
        const QueryCase& q = kQueries[(i / 2) % std::size(kQueries)];
        const char* dumpTable = kDumps[(i / 2) % std::size(kDumps)];
        struct Run {
            const char* name;
            std::vector<std::string> args;
        } runs[] = {
            {"check", {"check", file}},
            {"stat", {"stat", file}},
            {"dump", {"dump", file, dumpTable}},
            {"query", {"query", file, q.table, q.condition}},
        };
        bool damaged = false, checkFound = false, bad = false;
        std::string report;
        for (const Run& run : runs) {
            writeFile(file, m);
            Outcome r = runTool(run.args, limitMs);
            std::string what;
            if (r.signaled) {
                crashes++;
                what = "died of signal " + std::to_string(r.signal);
            } else if (r.hung) {
                hangs++;
                what = "did not end";
            } else if (readFile(file) != m) {
                changed++;
                what = "changed the file";
            } else if (r.code == 1) {
                bool saysDamaged = r.err.find(kDamaged) != std::string::npos;
                // Sound files that dump or query still cannot serve: a table
                // or layout that is not the program's, a reference into
                // another table or to a removed row.
                bool namesTable = std::string(run.name) != "check" && std::string(run.name) != "stat" &&
                                  (r.err.find("no table") != std::string::npos ||
                                   r.err.find("does not match") != std::string::npos ||
                                   r.err.find("the query cannot follow it") != std::string::npos ||
                                   r.err.find("a reference to a removed row") != std::string::npos);
                if (saysDamaged) damaged = true;
                if (saysDamaged && std::string(run.name) == "check") checkFound = true;
                if (!saysDamaged && !namesTable) what = "failed without saying the file is damaged";
            } else if (r.code != 0) {
                what = "exit code " + std::to_string(r.code);
            }
            if (!what.empty()) {
                bad = true;
                report += std::string("\n  ") + run.name + " " + what + "\n" + r.err.substr(0, 400);
            }
        }
        // The program's open, in a child of this process.
        {
            const std::string copy = file + ".program";
            writeFile(copy, m);
            ChildProcess program([&](int) {
                freopen("/dev/null", "w", stderr);
                dbDatabase db;
                if (!db.open("Brakmoor", copy.c_str())) return 1;
                db.close();
                return 0;
            });
            int status = program.wait(limitMs);
            std::string what;
            if (status == -1) {
                hangs++;
                what = "did not end";
            } else if (WIFSIGNALED(status)) {
                crashes++;
                what = "died of signal " + std::to_string(WTERMSIG(status));
            } else if (WEXITSTATUS(status) > 1) {
                what = "exit code " + std::to_string(WEXITSTATUS(status));
            }
            if (!what.empty()) {
                bad = true;
                report += "\n  the program's open " + what;
            }
            remove(copy.c_str());
        }
        if (damaged) refused++;
        if (damaged && !checkFound) {
            bad = true;
            report += "\n  another command found damage that check missed";
        }
        if (bad && failures++ < 20) {
            std::string keep = tmpDir() + "/mutant-" + std::to_string(seed) + "-" + std::to_string(i) + ".mem";
            writeFile(keep, m);
            ADD_FAILURE() << "mutant " << i << " of seed " << seed << " (kept as " << keep << "):" << report;
        }
    }
    remove(file.c_str());
    printf("%lu mutants: %lu crashes, %lu hangs, %lu changed files, %lu refused as damaged\n", mutants, crashes,
           hangs, changed, refused);
    EXPECT_EQ(failures, 0u);
}

}  // namespace
