// The site register's queries and rules, apart from the windows: the search
// of the site list, the texts of a list row, the main contractors offered in
// the site window, the income totals, whether a company may be removed, and
// the removal of a site with everything recorded against it.
//
// What the user typed reaches the store as bound parameters (the name as a
// LIKE pattern with its wildcards escaped, the company's name as a value);
// query text holds only the program's own words.
//
// Records of other tables may point to a site or a company that no longer
// exists (the store reuses ids), so readers ask a directory, which knows
// only the records that exist, and show a placeholder for the others.
// GUI thread only (the store's thread).
#pragma once

#include <unordered_map>

#include "Schema.h"
#include "query.h"

#include <QString>
#include <QStringList>

class dbDatabase;

// The kinds of work, by Place::type (0, 1).
const QStringList& placeTypeNames();

// What the site list's search bar holds. Items by their index in its lists.
struct PlaceCriteria {
    QString name{};
    int type = 0;          // 0 "所有", i > 0 is type i - 1
    QString company{};     // the chosen company's name; empty for "所有"
    int sortBy = 0;        // 0 name, 1 type, 2 company
};

// One search, built from criteria. Not copyable: the query binds this
// object's members by address.
class PlaceSearch {
public:
    PlaceSearch() = default;
    PlaceSearch(const PlaceSearch&) = delete;
    PlaceSearch& operator=(const PlaceSearch&) = delete;

    // Builds the query. Returns the refusal to show when a typed text holds
    // a character that no stored text can hold; the query is then empty.
    QString build(const PlaceCriteria& criteria);

    dbQuery query;
    // The query text with each parameter as "?", for tests.
    std::string text() const { return query.dump(); }

    // Whether the site's name holds the typed text as whole characters
    // (LIKE matches Big5 bytes and could match across two characters).
    bool matches(const Place& p) const;

private:
    QString name_;
};

// The companies that exist, in store order, with their names.
class CompanyDirectory {
public:
    explicit CompanyDirectory(dbDatabase& db);

    static inline const QString removedCompany = QStringLiteral("(已刪除公司)");

    const std::vector<dbReference<Company>>& refs() const { return refs_; }
    QStringList names() const;
    // The company's name, or removedCompany for a reference to no company.
    QString nameOf(dbReference<Company> ref) const;
    // Its position in store order, or -1.
    int indexOf(dbReference<Company> ref) const;

private:
    std::vector<dbReference<Company>> refs_;
    std::unordered_map<oid_t, QString> names_;
};

// The sites that exist, with their names: what a list of records kept
// against a site shows.
class PlaceDirectory {
public:
    explicit PlaceDirectory(dbDatabase& db);

    static inline const QString removedPlace = QStringLiteral("(已刪除地盤)");

    bool exists(dbReference<Place> ref) const { return names_.count(ref.getOid()) != 0; }
    QString nameOf(dbReference<Place> ref) const;

private:
    std::unordered_map<oid_t, QString> names_;
};

// Columns 1 to 3 of the site list: name, kind of work, company.
QStringList placeRowTexts(const Place& p, const CompanyDirectory& companies);

// The distinct main contractors of all stored sites, in the order of
// "order by builder", each once.
QStringList builderNames(dbDatabase& db);

// The sum of the amounts of the site's income records of list 1, 2 or 3.
// A listed record that no longer exists counts nothing.
double incomeTotal(dbDatabase& db, const Place& p, int list);

// Why the company may not be removed: "還有地盤使用這公司." while a site
// uses it, "還有出糧記錄使用這公司." while a pay record does; empty when it
// may. Reads only: the caller's transaction, with whatever it has written,
// stays as it was.
QString companyInUse(dbDatabase& db, dbReference<Company> company);

// Removes the site with its attendance, advances (of workers and of
// subcontract workers), outsourced and completed jobs; its income records go
// with it. Workers, subcontract workers and companies stay; the open
// paid-leave days recorded at the site go back to their workers' balances.
// Commits nothing. False, with nothing removed, for a site that no longer
// exists or one with paid history (removalPlan.h).
bool removePlaceRecords(dbDatabase& db, dbReference<Place> place);
