// checkDatabase: the consistency check of a database file. It tests the
// numbered invariants of file_format.h on the committed state and returns
// one line per fault found (empty when the file is sound). It also checks
// the indexes: every index object is reached from one table's field entry
// and every hash table and ordered index holds its invariants; that part
// needs the caller to have no uncommitted changes and is skipped otherwise.
//
// REQUIRES: the database is open; the calling thread may hold no lock or a
// lock of its own (the check takes the shared lock if it holds none and
// then ends the transaction it started). Changes that are not committed are
// not looked at.
#pragma once

#include <string>
#include <vector>

class dbDatabase;

std::vector<std::string> checkDatabase(dbDatabase& db);
