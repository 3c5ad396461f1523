/*
 * Builds the site list's search as a parameterised query and keeps directories of the companies
 * and sites that exist, so that dangling references show a placeholder. It also gives the site
 * rows, the contractor names, the income totals, the company removal check and the site removal.
 */
#include "placeQuery.h"

#include "Big5Text.h"
#include "queltCursor.h"
#include "removalPlan.h"
#include "storeRemoval.h"
#include "workerQuery.h"
#include "workerRemoval.h"

const QStringList& placeTypeNames()
{
    static const QStringList names = {QStringLiteral("室內油漆"), QStringLiteral("室外噴漆")};
    return names;
}

QString PlaceSearch::build(const PlaceCriteria& c)
{
    // Resetting first lets one object build again; clearing name_ makes matches accept every row
    // unless this search has a name.
    query.reset();
    name_ = QString();
    std::string name, company;
    // Both typed texts are converted before any clause is added, so a refusal returns with the
    // query still empty.
    for (auto [typed, out] : {std::pair{&c.name, &name}, std::pair{&c.company, &company}}) {
        if (typed->trimmed().isEmpty())
            continue;
        std::string bad;
        const auto b = toBig5(typed->toStdString(), &bad);
        if (!b)
            return QString::fromStdString(big5RefusalMessage(bad));
        *out = *b;
    }

    bool any = false;
    // Puts " and " before every clause but the first, joining name, type and company conditions.
    auto next = [&] {
        if (any)
            query.addText(" and ");
        any = true;
    };
    if (!name.empty()) {
        next();
        query.addText("name like ");
        query.addValue(dbLikeContains(name).value.c_str());
        query.addText(" escape '\\'");
        // The typed text, not its Big5 form, is kept: matches rechecks each found row by whole
        // characters.
        name_ = c.name;
    }
    static const char* const typeTexts[] = {"type=0", "type=1"};
    // Criteria type 1 and 2 select stored types 0 and 1; 0 (all) and out-of-range values add no
    // clause.
    if (c.type >= 1 && c.type <= 2) {
        next();
        query.addText(typeTexts[c.type - 1]);
    }
    if (!company.empty()) {
        next();
        query.addText("company.name=");
        query.addValue(company.c_str());
    }
    static const char* const orders[] = {" order by name", " order by type", " order by company"};
    query.addText(orders[c.sortBy >= 0 && c.sortBy <= 2 ? c.sortBy : 0]);
    return QString();
}

bool PlaceSearch::matches(const Place& p) const
{
    return name_.isEmpty() || storedText(p.name).contains(name_);
}

CompanyDirectory::CompanyDirectory(dbDatabase& db)
{
    queltCursor<Company> companies(&db);
    if (companies.select() == 0)
        return;
    do {
        refs_.push_back(companies.currentId());
        // refs_ keeps store order for names and indexOf; names_ gives nameOf a lookup by id.
        names_.emplace(companies.getOid(), storedText(companies->name));
    } while (companies.next());
}

QStringList CompanyDirectory::names() const
{
    QStringList out;
    for (const auto& r : refs_)
        out << names_.at(r.getOid());
    return out;
}

QString CompanyDirectory::nameOf(dbReference<Company> ref) const
{
    const auto it = names_.find(ref.getOid());
    return it == names_.end() ? removedCompany : it->second;
}

int CompanyDirectory::indexOf(dbReference<Company> ref) const
{
    for (size_t i = 0; i < refs_.size(); ++i)
        if (refs_[i].getOid() == ref.getOid())
            return int(i);
    return -1;
}

PlaceDirectory::PlaceDirectory(dbDatabase& db)
{
    queltCursor<Place> places(&db);
    if (places.select() == 0)
        return;
    do names_.emplace(places.getOid(), storedText(places->name));
    while (places.next());
}

QString PlaceDirectory::nameOf(dbReference<Place> ref) const
{
    const auto it = names_.find(ref.getOid());
    return it == names_.end() ? removedPlace : it->second;
}

QStringList placeRowTexts(const Place& p, const CompanyDirectory& companies)
{
    const QStringList& types = placeTypeNames();
    return {
        storedText(p.name),
        p.type >= 0 && p.type < types.size() ? types[p.type] : QString(),
        companies.nameOf(p.company),
    };
}

QStringList builderNames(dbDatabase& db)
{
    QStringList out;
    dbQuery q;
    q.addText("order by builder");
    queltCursor<Place> places(&db);
    if (places.select(q) == 0)
        return out;
    QString previous;
    bool first = true;
    do {
        const QString b = storedText(places->builder);
        // Rows come sorted by builder, so repeats are adjacent and comparing with the previous row
        // drops them; first keeps the first name.
        if (first || b != previous)
            out << b;
        previous = b;
        first = false;
    } while (places.next());
    return out;
}

namespace {

template <class T>
double sumOf(dbDatabase& db, const dbArray<dbReference<T>>& list)
{
    double total = 0;
    queltCursor<T> records(&db);
    // find yields null for a listed reference whose record is gone, which adds nothing.
    for (size_t i = 0; i < list.length(); ++i)
        if (const T* r = records.find(list[i]))
            total += r->amount;
    return total;
}

}  // namespace

double incomeTotal(dbDatabase& db, const Place& p, int list)
{
    switch (list) {
    case 1:
        return sumOf(db, p.income1s);
    case 2:
        return sumOf(db, p.income2s);
    case 3:
        return sumOf(db, p.income3s);
    }
    return 0;
}

QString companyInUse(dbDatabase& db, dbReference<Company> company)
{
    // Sites are checked first, so a company used by both reports the site message.
    if (anyRecordWith<Place>(db, "company=", company))
        return QStringLiteral("還有地盤使用這公司.");
    if (anyRecordWith<WorkSalary>(db, "company=", company))
        return QStringLiteral("還有出糧記錄使用這公司.");
    return QString();
}

bool removePlaceRecords(dbDatabase& db, dbReference<Place> place)
{
    // A site with paid history is left whole; the plan decides that before anything is removed.
    if (placeRemovalPlan(db, place).paid)
        return false;
    // Its income records go with it: the site owns them.
    return removeWithOwned(db, place, [&] {
        dbQuery attendance;
        attendance = "place=", place;
        // Comes before the site's Work records are removed, while the place condition can still
        // find them.
        giveBackLeave(db, attendance);
        removeRecordsWith<Work>(db, "place=", place);
        removeRecordsWith<PrePayment>(db, "place=", place);
        removeRecordsWith<SourcePrePayment>(db, "place=", place);
        removeRecordsWith<OutSource>(db, "place=", place);
        removeRecordsWith<OutSourceDone>(db, "place=", place);
    });
}
