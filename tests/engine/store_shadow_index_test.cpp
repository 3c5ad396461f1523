// The object index the next commit builds on: a file whose other (shadow)
// copy of the index is damaged, while the committed copy is sound, is
// either refused by the check or takes the next transaction soundly. The
// next commit keeps every entry it did not change from that copy, so a
// damaged entry left there would become part of the committed index.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "check.h"
#include "child_process.h"
#include "database.h"
#include "store_fixture.h"
#include "test_util.h"

namespace {

constexpr uint32_t kRows = 2000;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// A sound, cleanly closed file: one table of kRows rows valued 1..kRows,
// some of them changed and some removed and added again, so that the index
// holds reused ids and objects moved by copy on write.
std::string makeSoundFile() {
    std::string path = testPath("shadow-base.mem");
    dbDatabase db;
    EXPECT_TRUE(db.open("shadow", path.c_str()));
    oid_t table = makeBareTable(db);
    std::vector<oid_t> rows;
    for (uint32_t i = 1; i <= kRows; i++) rows.push_back(addRow(db, table, i, 24 + (i * 13) % 90));
    db.commit();
    for (uint32_t i = 0; i < kRows; i += 7) setRowValue(db, rows[i], 1, 4);
    for (uint32_t i = 0; i < 50; i++) db.freeRow(table, rows[kRows - 1 - i]);
    db.commit();
    for (uint32_t i = 50; i > 0; i--) addRow(db, table, kRows - i + 1, 40);
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    db.close();
    std::string bytes = readFile(path);
    removeDatabaseFile(path);
    return bytes;
}

uint32_t word(const std::string& f, size_t at) {
    uint32_t v;
    memcpy(&v, f.data() + at, 4);
    return v;
}

struct Damage {
    const char* name;
    // The new entry for `id`, given the committed entry and a random word.
    offs_t (*entry)(offs_t committed, offs_t otherEntry, uint32_t random, size_t fileSize);
};

const Damage kDamages[] = {
    {"a bit flipped", [](offs_t e, offs_t, uint32_t r, size_t) { return e ^ (1u << (r % 32)); }},
    {"zero", [](offs_t, offs_t, uint32_t, size_t) { return offs_t(0); }},
    {"not in use", [](offs_t, offs_t, uint32_t, size_t) { return dbFreeHandle; }},
    {"a free-list entry", [](offs_t, offs_t, uint32_t r, size_t) { return dbFreeHandleMarker | (r % 12000); }},
    {"another object's place", [](offs_t, offs_t other, uint32_t, size_t) { return other; }},
    {"a place past the file",
     [](offs_t, offs_t, uint32_t r, size_t size) { return offs_t((size + 8 * (r % 4096)) & ~size_t(7)); }},
    {"a random word", [](offs_t, offs_t, uint32_t r, size_t) { return offs_t(r); }},
};

// Damages `count` entries of the shadow index at random ids: half anywhere
// below the used count (the metatable, the bitmap pages, rows), half among
// the table's rows. Returns the damaged file.
std::string damageShadow(const std::string& sound, const Damage& d, int count, std::mt19937& rng) {
    std::string f = sound;
    const auto* h = reinterpret_cast<const dbHeader*>(sound.data());
    const dbRoot& rc = h->root[h->curr];
    const oid_t used = rc.indexUsed;
    for (int k = 0; k < count; k++) {
        oid_t id = k % 2 ? 1 + rng() % (used - 1) : dbFirstUserId + rng() % (used - dbFirstUserId);
        oid_t other = dbFirstUserId + rng() % (used - dbFirstUserId);
        offs_t committed = word(sound, rc.index + 4 * size_t(id));
        offs_t e = d.entry(committed, word(sound, rc.index + 4 * size_t(other)), static_cast<uint32_t>(rng()),
                           sound.size());
        memcpy(&f[rc.shadowIndex + 4 * size_t(id)], &e, 4);
    }
    return f;
}

// The rows of the file's one table, in order, with their values.
std::vector<uint32_t> rowValues(dbDatabase& db) {
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t table = db.getTable(dbMetaTableId)->firstRow;
    std::vector<uint32_t> values;
    for (oid_t id : rowsOf(db, table)) values.push_back(rowValue(db, id));
    return values;
}

// A payment's kind of transaction: rows changed in place (copy on write),
// one removed, some added. Returns the values the table must then hold.
std::vector<uint32_t> nextTransaction(dbDatabase& db, std::vector<uint32_t> values, std::mt19937& rng) {
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t table = db.getTable(dbMetaTableId)->firstRow;
    std::vector<oid_t> rows = rowsOf(db, table);
    for (int i = 0; i < 40; i++) {
        size_t at = rng() % rows.size();
        values[at] += 100000;
        setRowValue(db, rows[at], values[at]);
    }
    size_t gone = rng() % rows.size();
    db.freeRow(table, rows[gone]);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(gone));
    for (uint32_t i = 0; i < 30; i++) {
        values.push_back(900000 + i);
        addRow(db, table, values.back(), 48);
    }
    db.commit();
    return values;
}

enum class Opener { Program, ReaderFirst };

// The file with a damaged shadow index, clean or dirty, opened by the
// program (or first by a reader that stays, then by the program beside
// it): the check refuses it, or the next commit leaves it sound with
// every row where it belongs. Returns true when the check refused it.
bool refusedOrHarmless(const std::string& file, Opener opener, std::mt19937& rng, const std::string& where) {
    std::string path = testPath("shadow.mem");
    writeFile(path, file);
    std::unique_ptr<ChildProcess> reader;
    if (opener == Opener::ReaderFirst) {
        reader = std::make_unique<ChildProcess>([&](int fd) {
            auto* db = new dbDatabase(dbDatabase::dbReadOnly);  // stays open until killed
            db->setRecoverPrivately(true);
            if (!db->open("shadow", path.c_str())) return 3;
            db->beginTransaction(dbDatabase::dbSharedLock);
            db->endTransaction();
            ChildProcess::report(fd, 1);
            pause();
            return 0;
        });
        uint32_t v = 0;
        EXPECT_TRUE(reader->next(v) && v == 1) << where << ": the reader did not open the file";
    }
    bool refused = false;
    {
        dbDatabase db;
        EXPECT_TRUE(db.open("shadow", path.c_str())) << where;
        if (!db.isOpen()) return false;
        std::vector<std::string> faults = checkDatabase(db);
        if (!faults.empty()) {
            refused = true;
        } else try {
            std::vector<uint32_t> before = rowValues(db);
            db.commit();
            std::vector<uint32_t> expected = nextTransaction(db, before, rng);
            EXPECT_EQ(checkDatabase(db), std::vector<std::string>{}) << where << ": after the next commit";
            EXPECT_EQ(rowValues(db), expected) << where;
            db.commit();
            expected = nextTransaction(db, expected, rng);
            EXPECT_EQ(rowValues(db), expected) << where << ": after a second commit";
            db.commit();
            db.close();
            if (reader) reader->kill();
            dbDatabase again;
            EXPECT_TRUE(again.open("shadow", path.c_str())) << where;
            EXPECT_EQ(checkDatabase(again), std::vector<std::string>{}) << where << ": reopened";
            EXPECT_EQ(rowValues(again), expected) << where << ": reopened";
            again.commit();
            again.close();
        } catch (const dbException& e) {
            ADD_FAILURE() << where << ": " << e.what();
        }
        if (db.isOpen()) db.close();
    }
    if (reader) reader->kill();
    removeDatabaseFile(path);
    return refused;
}

TEST(StoreShadowIndex, DamagedShadowIsRefusedOrHarmless) {
    const std::string sound = makeSoundFile();
    const auto* h = reinterpret_cast<const dbHeader*>(sound.data());
    ASSERT_EQ(h->dirty, 0);
    std::string dirtySound = sound;
    const uint32_t one = 1;
    memcpy(&dirtySound[offsetof(dbHeader, dirty)], &one, 4);

    // BRAKMOOR_SHADOW_DAMAGE raises the number of damaged files per case.
    const char* env = getenv("BRAKMOOR_SHADOW_DAMAGE");
    const int perCase = env ? atoi(env) : 4;
    std::mt19937 rng(20261213);
    int files = 0, refused = 0;
    for (const Damage& d : kDamages) {
        for (bool dirty : {false, true}) {
            for (Opener opener : {Opener::Program, Opener::ReaderFirst}) {
                for (int n = 0; n < perCase; n++) {
                    const int count = 1 + static_cast<int>(rng() % 8);
                    std::string where = std::string(d.name) + (dirty ? ", dirty" : ", clean") +
                                        (opener == Opener::ReaderFirst ? ", a reader first" : "") + ", " +
                                        std::to_string(count) + " ids, file " + std::to_string(n);
                    std::string file = damageShadow(dirty ? dirtySound : sound, d, count, rng);
                    if (refusedOrHarmless(file, opener, rng, where)) refused++;
                    files++;
                    if (HasFailure()) return;
                }
            }
        }
    }
    printf("%d files with a damaged shadow index: %d refused by the check, %d took the next commits soundly\n",
           files, refused, files - refused);
}

}  // namespace
