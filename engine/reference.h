// dbReference<T>: a stored reference to a record of table T.
//
// It holds one object id, 0 for none, and is what record classes declare
// for a reference field; the store packs it as the 4-byte id. Any code may
// copy and compare references; only the store turns one into a record.
#pragma once

#include "file_format.h"

class dbAnyReference {
public:
    dbAnyReference() = default;
    explicit dbAnyReference(oid_t id) : oid(id) {}

    oid_t getOid() const { return oid; }
    bool isNull() const { return oid == 0; }
    void unlink() { oid = 0; }

    friend bool operator==(const dbAnyReference& a, const dbAnyReference& b) { return a.oid == b.oid; }

protected:
    oid_t oid = 0;
};
static_assert(sizeof(dbAnyReference) == 4);

template <class T>
class dbReference : public dbAnyReference {
public:
    dbReference() = default;
    explicit dbReference(oid_t id) : dbAnyReference(id) {}
    dbReference& operator=(oid_t id) {
        oid = id;
        return *this;
    }
};
