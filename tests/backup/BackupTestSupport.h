// Shared by the backup tests: scratch folders, a database in one of them
// filled with records, its rows as text for record-by-record comparison,
// and zip files written by hand.
#pragma once

#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace backup_test {

namespace fs = std::filesystem;

inline fs::path scratch(const std::string& name)
{
    const char* base = std::getenv("BRAKMOOR_TEST_TMP");
    static int serial = 0;
    fs::path p = fs::path(base ? base : "/tmp") /
                 ("backup-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

struct InDirectory {
    fs::path old = fs::current_path();
    explicit InDirectory(const fs::path& p) { fs::current_path(p); }
    ~InDirectory() { fs::current_path(old); }
};

inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every file under `dir`, as paths relative to it.
inline std::set<std::string> listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// Opens "Brakmoor" in `dir` (the database directory) with the payroll tables.
inline bool openIn(queltDatabase& db, const fs::path& dir)
{
    payrollTables();
    InDirectory in(dir);
    return db.open("Brakmoor");
}

// Adds `n` companies whose names differ in content and length, so that
// the file does not compress to nothing; committed.
inline void addCompanies(queltDatabase& db, int n, const std::string& prefix = "co")
{
    queltCursor<Company> c(&db, dbCursorForUpdate);
    for (int i = 0; i < n; ++i) {
        std::string name = prefix + std::to_string(i * 7919 % 100003) + std::string(size_t(i % 37), char('a' + i % 26));
        Company rec;
        rec.name = name.c_str();
        c.insert(rec);
    }
    db.commit();
}

// The company names in row order: the records, one by one.
inline std::vector<std::string> companies(dbDatabase& db)
{
    std::vector<std::string> names;
    queltCursor<Company> c(&db);
    if (c.select() > 0) do
            names.push_back(c->name ? c->name : "");
        while (c.next());
    db.commit();
    return names;
}

// A zip of the given entries, written by hand (names as given, unchecked).
inline void writeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
                     bool stored = false)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (stored) archive_write_set_options(a, "zip:compression=store");
    ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
    for (const auto& [name, data] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, la_int64_t(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

}  // namespace backup_test
