// checkDatabase: the consistency check of a database file. It tests the
// numbered invariants of file_format.h on the committed state and returns
// one line per fault found (empty when the file is sound). It also checks
// the indexes: every index object is reached from one table's field entry
// and every hash table and ordered index holds its invariants; that part
// needs the caller to have no uncommitted changes and is skipped otherwise.
//
// Every read is bounds-checked and every chain walked with a step limit:
// the check is what a user runs on a damaged file, so no bytes may crash it
// or make it loop.
//
// REQUIRES: the database is open; the calling thread may hold no lock or a
// lock of its own (the check takes the shared lock if it holds none and
// then ends the transaction it started). Changes that are not committed are
// not looked at.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "file_format.h"

class dbDatabase;

std::vector<std::string> checkDatabase(dbDatabase& db);

// What is wrong with a stored table record (its name and field entries
// inside it, every text zero-terminated inside it), or "" when it is whole.
// REQUIRES: `size` bytes at `t` are readable; `size` is the record's size.
std::string dbTableRecordFault(const dbTable* t, size_t size);

// The layout of a table's rows as its stored field entries describe it,
// for reading rows of a file that may be damaged.
class dbStoredLayout {
public:
    // REQUIRES: dbTableRecordFault(t) is "".
    explicit dbStoredLayout(const dbTable* t);
    // Why the field entries make no layout ("" when they do).
    const std::string& fault() const { return fault_; }
    // What is wrong with a row of this table (the fixed part, every string
    // and array with its elements inside the row, strings terminated), or
    // "" when it is whole. REQUIRES: fault() is "" and `size` bytes at
    // `row` are readable, `size` being the row's size.
    std::string rowFault(const byte* row, size_t size) const;
    // Calls `f(referencedTableName, id)` for every reference the row holds,
    // at any depth. REQUIRES: rowFault(row) is "".
    void forEachReference(const byte* row, const std::function<void(const char*, oid_t)>& f) const;

private:
    struct Node {
        const dbField* entry;
        std::vector<Node> children;  // components of a structure; the element of an array
        bool varying = false;        // holds strings or arrays
    };
    std::vector<Node> parseChildren(size_t& i, const std::string& parent);
    Node parseNode(size_t& i);
    std::string nodeFault(const Node& n, const byte* row, uint64_t size, uint64_t holder) const;
    void nodeReferences(const Node& n, const byte* row, uint64_t holder,
                        const std::function<void(const char*, oid_t)>& f) const;

    const dbTable* table_;
    std::vector<Node> top_;
    std::string fault_;
};
