// Helpers for tests that work on the store below the level of tables:
// a bare table record and rows carrying a number.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "database.h"

// A table record with no fields, enough to chain rows.
inline oid_t makeBareTable(dbDatabase& db) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t id = db.allocateId();
    // A name of its own, as every table has, and rows of any size from 12.
    const std::string name = "bare" + std::to_string(id);
    dbRecord* r = db.allocateRow(dbMetaTableId, id, sizeof(dbTable) + name.size() + 1);
    auto* t = reinterpret_cast<dbTable*>(r);
    t->name = {static_cast<offs_t>(name.size() + 1), sizeof(dbTable)};
    memcpy(reinterpret_cast<char*>(t) + sizeof(dbTable), name.c_str(), name.size() + 1);
    t->fields = {0, sizeof(dbTable)};
    t->fixedSize = sizeof(dbRecord);
    t->nRows = 0;
    t->nColumns = 0;
    t->firstRow = t->lastRow = 0;
    return id;
}

// A row of `size` bytes whose body holds `value`.
inline oid_t addRow(dbDatabase& db, oid_t table, uint32_t value, size_t size = 32) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    oid_t id = db.allocateId();
    dbRecord* r = db.allocateRow(table, id, size);
    memset(reinterpret_cast<char*>(r) + sizeof(dbRecord), 0, size - sizeof(dbRecord));
    memcpy(reinterpret_cast<char*>(r) + sizeof(dbRecord), &value, 4);
    return id;
}

inline uint32_t rowValue(dbDatabase& db, oid_t id, size_t at = 0) {
    uint32_t v;
    memcpy(&v, reinterpret_cast<char*>(db.getRow(id)) + sizeof(dbRecord) + at, 4);
    return v;
}

inline void setRowValue(dbDatabase& db, oid_t id, uint32_t v, size_t at = 0) {
    db.beginTransaction(dbDatabase::dbExclusiveLock);
    memcpy(reinterpret_cast<char*>(db.putRow(id)) + sizeof(dbRecord) + at, &v, 4);
}

inline std::vector<oid_t> rowsOf(dbDatabase& db, oid_t table) {
    std::vector<oid_t> rows;
    db.beginTransaction(dbDatabase::dbSharedLock);
    oid_t last = db.getTable(table)->lastRow;
    for (oid_t id = db.getTable(table)->firstRow; id != 0; id = id == last ? 0 : db.getRow(id)->next)
        rows.push_back(id);
    return rows;
}
