// dbSymbolTable: the process-wide table of interned names.
//
// Names of tables and fields, and the keywords of the query language, are
// interned here once so that the store compares them by pointer. Adding a
// name that is already present returns the tag it was first stored with and
// replaces the caller's pointer by the interned copy. Any thread may call
// add(); the table is guarded by its own dbMutex. Interned names live until
// the process ends.
#pragma once

#include "sync.h"

class dbSymbolTable {
public:
    static constexpr unsigned hashTableSize = 1009;

    // Interns `name` (replacing the pointer by the interned copy) and returns
    // the tag stored with it. A new name is stored with `tag`; with
    // `allocate` false the caller's text must outlive the process and is
    // kept without copying.
    // REQUIRES: name != nullptr.
    static int add(const char*& name, int tag, bool allocate = true);

    // h = h * 31 + byte over the name's bytes, unsigned, modulo 1009.
    static unsigned hash(const char* name);

private:
    struct HashTableItem {
        HashTableItem* next;
        const char* str;
        unsigned hash;
        int tag;
        bool allocated;
    };
    static HashTableItem* buckets[hashTableSize];
    static dbMutex& mutex();
};
