// The subcontract worker register's queries and rules, apart from the
// windows: the search of the list, the identity-card test against the
// contractor's own workers, and the removal of a subcontract worker with his
// jobs, advances and charges.
//
// What the user typed reaches the store as bound parameters, LIKE wildcards
// escaped. GUI thread only (the store's thread).
#pragma once

#include <unordered_map>

#include "Schema.h"
#include "query.h"

#include <QString>
#include <QStringList>

class dbDatabase;

struct SourceWorkerCriteria {
    QString hkid, name;
    int sortBy = 0;  // 0 by identity card, 1 by name
};

// One search. Not copyable: the query binds this object's members.
class SourceWorkerSearch {
public:
    SourceWorkerSearch() = default;
    SourceWorkerSearch(const SourceWorkerSearch&) = delete;
    SourceWorkerSearch& operator=(const SourceWorkerSearch&) = delete;

    // Returns the refusal of a character no stored text can hold; the query
    // is then empty.
    QString build(const SourceWorkerCriteria& criteria);

    dbQuery query;
    std::string text() const { return query.dump(); }

    // Whether the record holds the typed texts as whole characters.
    bool matches(const SourceWorker& w) const;

private:
    QString hkid_, name_;
};

// Whether one of the contractor's own workers holds the identity card
// `typed` (compared as typed). Reads only.
bool ownWorkerHasHkid(dbDatabase& db, const QString& typed);

// Removes the subcontract worker with his open and completed jobs, his
// advances and his charges. Commits nothing. False, with nothing removed,
// when he no longer exists or has paid history (removalPlan.h).
bool removeSourceWorkerRecords(dbDatabase& db, dbReference<SourceWorker> worker);

// The subcontract workers that exist, with their names: what a list of
// records kept against one shows.
class SourceWorkerDirectory {
public:
    explicit SourceWorkerDirectory(dbDatabase& db);

    static inline const QString removedSourceWorker = QStringLiteral("(已刪除判工)");

    bool exists(dbReference<SourceWorker> ref) const { return names_.count(ref.getOid()) != 0; }
    QString nameOf(dbReference<SourceWorker> ref) const;

private:
    std::unordered_map<oid_t, QString> names_;
};
