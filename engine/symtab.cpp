/*
 * Interns names in 1009 bucket lists. add hashes the name, then searches that bucket under the
 * table's lock; it either returns the stored pointer and tag or pushes a new entry onto the
 * bucket's head.
 */
#include "symtab.h"

#include <cstring>

dbSymbolTable::HashTableItem* dbSymbolTable::buckets[dbSymbolTable::hashTableSize];

dbMutex& dbSymbolTable::mutex() {
    // Built on first use: descriptors intern their names while static
    // objects of other translation units are being constructed.
    static dbMutex m;
    return m;
}

unsigned dbSymbolTable::hash(const char* name) {
    unsigned h = 0;
    // Example: "ab" gives 97 * 31 + 98 = 3105, and 3105 % 1009 = 78.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = h * 31 + *p;
    return h % hashTableSize;
}

int dbSymbolTable::add(const char*& name, int tag, bool allocate) {
    unsigned h = hash(name);
    dbCriticalSection cs(mutex());
    for (HashTableItem* ip = buckets[h]; ip; ip = ip->next) {
        if (ip->hash == h && std::strcmp(ip->str, name) == 0) {
            name = ip->str;
            return ip->tag;
        }
    }
    HashTableItem* ip = new HashTableItem;
    // Without allocate, the caller's pointer is kept as the interned text.
    if (allocate) {
        size_t n = std::strlen(name) + 1;
        char* copy = new char[n];
        std::memcpy(copy, name, n);
        ip->str = copy;
    } else {
        ip->str = name;
    }
    ip->hash = h;
    ip->tag = tag;
    ip->allocated = allocate;
    ip->next = buckets[h];
    buckets[h] = ip;
    name = ip->str;
    return tag;
}
