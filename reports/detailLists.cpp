// The store's headers before Qt's (their METHOD macro).
#include "detailLists.h"

#include <cmath>

#include "paidRecords.h"
#include "placeQuery.h"
#include "queltCursor.h"
#include "settingsRules.h"
#include "sourceWorkerQuery.h"
#include "workerQuery.h"
#include "workerRemoval.h"

#include "TransactionGuard.h"
#include "numberText.h"

namespace {

// Only the period versions of the site, worker and subcontract reports get the transDate condition
// and the dates in the title; kinds 1, 3 and 5 cover all time.
bool isPeriodKind(int kind) { return kind == 2 || kind == 4 || kind == 6; }

QString dateText(const dbDateTime& d) { return QString::fromStdString(d.dateText()); }

QString idText(oid_t id) { return QString::number(static_cast<qulonglong>(id)); }

QString money(double value) { return formatNumber(value); }

// The days a Work record counts, as the salary calculation counts them.
double countedDays(float period) { return std::fabs(double(period)); }

// The selection of the common rules: the period condition on transDate in
// front for the period kinds, then `condition` with the clicked row's record
// bound to it, then `tail` (further conditions and the order).
template <class Ref>
void selectFor(dbQuery& q, const DetailRequest& r, const char* condition, const Ref& ref, const char* tail)
{
    // The query is emptied first, so a dbQuery can be built again from nothing.
    q = "";
    if (isPeriodKind(r.reportKind)) {
        // The range comes first, then " and " joins it to the caller's condition.
        q, dbDateTime::between("transDate", r.from, r.to);
        q.addText(" and ");
    }
    q.addText(condition);
    // The reference is bound as the value of `condition`, so each condition ends with its
    // comparison, as "place=". The tail is appended straight after it, so it must begin with its
    // own space.
    q, ref;
    q.addText(tail);
}

// Appends the default order, newest first.
void newestFirst(dbQuery& q)
{
    // Appended after selectFor, so the tail passed to it must not hold an order of its own.
    q.addText(" order by ");
    q, dbDateTime::field("transDate");
    q.addText(" desc");
}

std::vector<ReportColumn> columns(std::initializer_list<std::pair<const char*, int>> list)
{
    std::vector<ReportColumn> out;
    for (const auto& [title, width] : list)
        out.push_back({QString::fromUtf8(title), width});
    return out;
}

QString categoryText(int category)
{
    const QStringList& names = workerCategoryNames();
    // A category outside the name list gives an empty text.
    return category >= 0 && category < names.size() ? names[category] : QString();
}

// A worker's identity card, name and category; the placeholder name (and
// nothing else) for a worker who has been removed.
struct PersonTexts {
    QString hkid, name, category;
};

PersonTexts workerTexts(dbDatabase& db, const WorkerDirectory& workers, dbReference<Worker> ref)
{
    // exists is asked first, so find is only reached for a worker still in the register.
    if (!workers.exists(ref))
        return {QString(), WorkerDirectory::removedWorker, QString()};
    queltCursor<Worker> c(&db);
    const Worker* w = c.find(ref);
    return {storedText(w->hkid), storedText(w->name), categoryText(w->category)};
}

PersonTexts sourceWorkerTexts(dbDatabase& db, const SourceWorkerDirectory& workers, dbReference<SourceWorker> ref)
{
    if (!workers.exists(ref))
        return {QString(), SourceWorkerDirectory::removedSourceWorker, QString()};
    queltCursor<SourceWorker> c(&db);
    const SourceWorker* w = c.find(ref);
    // Every subcontract worker gets the category "外判".
    return {storedText(w->hkid), storedText(w->name), QStringLiteral("外判")};
}

double settingSourceAmount(dbDatabase& db)
{
    queltCursor<Setting> settings(&db);
    // The start-up housekeeping keeps one; without it there is no day rate.
    return settings.select() > 0 ? double(settings->sourceAmount) : 0;
}

// ---- Site lists (kinds 1, 2) ----

template <class Income>
void incomeRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    // recordId is the oid of the clicked site.
    const dbReference<Place> place(r.recordId);
    dbQuery q;
    selectFor(q, r, "place=", place, "");
    newestFirst(q);
    queltCursor<Income> c(&db);
    if (c.select(q) == 0)
        return;
    do list.rows.push_back({idText(c.getOid()), dateText(c->transDate), money(c->amount)});
    while (c.next());
}

// Pay per person at the site: one row per worker from the paid attendance,
// then one per subcontract worker from the paid completed jobs. Records come
// ordered by person; consecutive records of one person are summed.
void payPerPersonRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    const dbReference<Place> place(r.recordId);
    {
        const WorkerDirectory workers(db);
        dbQuery q;
        // The worker order puts each person's records next to each other, and the summing relies
        // on that: records of A, A, B give a row for A holding the sum of two records, then a row
        // for B.
        selectFor(q, r, "amount!=0 and place=", place, " order by worker");
        queltCursor<Work> c(&db);
        // Started from the first record read, so that a site without paid
        // attendance has no worker row (and reads no record that is not there).
        std::optional<dbReference<Worker>> current;
        double days = 0, pay = 0;
        auto flush = [&] {
            const PersonTexts t = workerTexts(db, workers, *current);
            list.rows.push_back({t.hkid, t.name, t.category, money(days), money(pay)});
        };
        if (c.select(q) > 0) {
            do {
                // A person's row is written when the worker changes; `current` is empty on the
                // first record, so nothing is written before it.
                if (current && c->worker != *current) {
                    flush();
                    days = pay = 0;
                }
                current = c->worker;
                days += countedDays(c->period);
                pay += c->amount;
            } while (c.next());
            // Writes the last person's row; it sits inside the branch, so a site without paid
            // attendance gets no worker row.
            flush();
        }
    }
    const SourceWorkerDirectory sourceWorkers(db);
    // The day rate is read once for all the subcontract rows.
    const double sourceAmount = settingSourceAmount(db);
    dbQuery q;
    selectFor(q, r, "amount!=0 and place=", place, " order by worker");
    queltCursor<OutSourceDone> c(&db);
    std::optional<dbReference<SourceWorker>> current;
    double pay = 0;
    auto flush = [&] {
        const PersonTexts t = sourceWorkerTexts(db, sourceWorkers, *current);
        // The days are derived from the pay: 1200 paid at a day rate of 600 gives 2 days.
        list.rows.push_back({t.hkid, t.name, t.category, money(sourceDays(pay, sourceAmount)), money(pay)});
    };
    // With no paid completed jobs the list ends after the worker rows.
    if (c.select(q) == 0)
        return;
    do {
        if (current && c->worker != *current) {
            flush();
            pay = 0;
        }
        current = c->worker;
        pay += c->amount;
    } while (c.next());
    flush();
}

// ---- Worker lists (kinds 3, 4) ----

// All time: one row per site, consecutive records of one site summed.
void payPerSiteRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    const dbReference<Worker> worker(r.recordId);
    const PlaceDirectory places(db);
    dbQuery q;
    selectFor(q, r, "amount!=0 and worker=", worker, " order by place");
    queltCursor<Work> c(&db);
    if (c.select(q) == 0)
        return;
    // `current` starts as the first record's site, so the first comparison never writes a row.
    dbReference<Place> current = c->place;
    double days = 0, pay = 0;
    do {
        if (c->place != current) {
            list.rows.push_back({places.nameOf(current), money(days), money(pay)});
            current = c->place;
            days = pay = 0;
        }
        days += countedDays(c->period);
        pay += c->amount;
    } while (c.next());
    // Writes the last site's row, which the loop leaves unwritten.
    list.rows.push_back({places.nameOf(current), money(days), money(pay)});
}

// A period: one row per paid record, oldest first.
void paidWorkRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    const dbReference<Worker> worker(r.recordId);
    const PlaceDirectory places(db);
    dbQuery q;
    // The tail ends with " order by " and the field is appended after it, with no "desc", so the
    // records come oldest first.
    selectFor(q, r, "amount!=0 and worker=", worker, " order by ");
    q, dbDateTime::field("transDate");
    queltCursor<Work> c(&db);
    if (c.select(q) == 0)
        return;
    do
        list.rows.push_back({idText(c.getOid()), places.nameOf(c->place), dateText(c->transDate),
                             money(countedDays(c->period)), money(c->amount)});
    while (c.next());
}

// Settled advances of a worker or a subcontract worker.
template <class Advance, class Person>
void advanceRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    const dbReference<Person> person(r.recordId);
    const PlaceDirectory places(db);
    dbQuery q;
    // Only advances marked settled are listed.
    selectFor(q, r, "settle=true and worker=", person, "");
    newestFirst(q);
    queltCursor<Advance> c(&db);
    if (c.select(q) == 0)
        return;
    do
        list.rows.push_back({idText(c.getOid()), dateText(c->transDate), places.nameOf(c->place),
                             storedText(c->description), money(c->amount)});
    while (c.next());
}

// Settled charges, valued through their charge type.
template <class Charge, class Person>
void chargeRows(dbDatabase& db, const DetailRequest& r, DetailList& list)
{
    const dbReference<Person> person(r.recordId);
    const ChargeTypeBook types(db);
    dbQuery q;
    selectFor(q, r, "settle=true and worker=", person, "");
    newestFirst(q);
    queltCursor<Charge> c(&db);
    if (c.select(q) == 0)
        return;
    do
        list.rows.push_back({idText(c.getOid()), dateText(c->transDate), types.description(c->punishment),
                             money(types.amount(c->punishment))});
    while (c.next());
}

// ---- Subcontract lists (kinds 5, 6) ----

// Outsourced jobs (`done` false) or completed jobs selected by `amountTest`;
// the last column is unitCost × total, or the paid amount when `paidAmount`.
template <class Job>
void jobRows(dbDatabase& db, const DetailRequest& r, const char* amountTest, bool paidAmount, DetailList& list)
{
    const dbReference<SourceWorker> worker(r.recordId);
    const PlaceDirectory places(db);
    dbQuery q;
    selectFor(q, r, "worker=", worker, amountTest);
    newestFirst(q);
    queltCursor<Job> c(&db);
    if (c.select(q) == 0)
        return;
    do {
        const Job& j = *c.get();
        // The last figure is unitCost × total, as 12 × 50 = 600. For completed jobs listed as
        // paid, the paid amount replaces it; the if constexpr keeps the amount read out of the
        // OutSource instantiation.
        double last = double(j.unitCost) * double(j.total);
        if constexpr (std::is_same_v<Job, OutSourceDone>)
            if (paidAmount)
                last = j.amount;
        list.rows.push_back({idText(c.getOid()), dateText(j.transDate), places.nameOf(j.place),
                             storedText(j.description), money(j.total), money(j.unitCost), money(last)});
    } while (c.next());
}

const std::vector<ReportColumn>& jobColumns()
{
    // The three figures take 80 pixels: at 50 an amount of thousands is cut
    // off on screen and on paper.
    static const std::vector<ReportColumn> c = columns(
        {{"ID", 1}, {"日期", 100}, {"地盤", 200}, {"工作", 250}, {"數量", 80}, {"單額", 80}, {"總額", 80}});
    return c;
}

const std::vector<ReportColumn>& advanceColumns()
{
    static const std::vector<ReportColumn> c =
        columns({{"ID", 1}, {"日期", 100}, {"地盤", 200}, {"形容", 300}, {"金額", 100}});
    return c;
}

const std::vector<ReportColumn>& chargeColumns()
{
    static const std::vector<ReportColumn> c = columns({{"ID", 1}, {"日期", 100}, {"形容", 400}, {"金額", 100}});
    return c;
}

template <class T>
DetailRemoval removeRecord(dbDatabase& db, oid_t id)
{
    // An update cursor, so that the record it finds can be removed through it.
    queltCursor<T> records(&db, dbCursorForUpdate);
    const T* r = records.find(dbReference<T>(id));
    if (!r)
        return DetailRemoval::gone;
    // A pay record was made from it: the reports must keep showing it.
    if (isPaidRecord(*r))
        return DetailRemoval::paid;
    // Reached only when the record exists and isPaidRecord answers no.
    records.remove();
    return DetailRemoval::removed;
}

// An open leave day removed goes back to the worker's balance; a paid day stays.
DetailRemoval removeWorkRecord(dbDatabase& db, oid_t id)
{
    {
        // The paid check uses a read cursor whose scope ends before removeAttendanceRecord runs; a
        // false result from that call is reported as gone.
        queltCursor<Work> records(&db);
        const Work* r = records.find(dbReference<Work>(id));
        if (!r)
            return DetailRemoval::gone;
        if (isPaidRecord(*r))
            return DetailRemoval::paid;
    }
    return removeAttendanceRecord(db, dbReference<Work>(id)) ? DetailRemoval::removed : DetailRemoval::gone;
}

}  // namespace

double sourceDays(double amount, double sourceAmount)
{
    // A day rate of 0 gives 0 days, not a division by zero.
    return sourceAmount == 0 ? 0 : amount / sourceAmount;
}

// Kind 1, identity "A", column title "X" gives "A--X報表". A period kind puts "由", the from date,
// "至" and the to date after "A--", kinds 5 and 6 add "判工", and a pay list ends in "出糧報表".
QString detailTitle(const DetailRequest& r, bool payList)
{
    QString title = r.identity + QStringLiteral("--");
    if (isPeriodKind(r.reportKind))
        title = r.identity + QStringLiteral("-- 由") + dateText(r.from) + QStringLiteral("至") + dateText(r.to);
    if (r.reportKind == 5 || r.reportKind == 6)
        title += QStringLiteral("判工");
    return title + (payList ? QStringLiteral("出糧報表") : r.columnTitle + QStringLiteral("報表"));
}

// Chooses the list from the report kind and the clicked column, sets the title, the columns and
// the DetailKind that removeDetailRecord later uses to find the table, then fills the rows. A
// column with no list behind it, or a kind not handled here, gives nullopt.
std::optional<DetailList> buildDetailList(dbDatabase& db, const DetailRequest& r)
{
    DetailList list;
    const auto titled = [&](bool payList, std::vector<ReportColumn> cols, DetailKind kind) {
        list.title = detailTitle(r, payList);
        list.columns = std::move(cols);
        list.kind = kind;
    };
    switch (r.reportKind) {
    case 1:
    case 2: {
        const auto incomeColumns = columns({{"ID", 1}, {"日期", 100}, {"金額", 100}});
        // Columns 4 to 6 are the three income tables; 7 and 8 both open the pay per person.
        switch (r.column) {
        case 4:
            titled(false, incomeColumns, DetailKind::income1);
            incomeRows<Income1>(db, r, list);
            return list;
        case 5:
            titled(false, incomeColumns, DetailKind::income2);
            incomeRows<Income2>(db, r, list);
            return list;
        case 6:
            titled(false, incomeColumns, DetailKind::income3);
            incomeRows<Income3>(db, r, list);
            return list;
        case 7:
        case 8:
            // DetailKind::none: these rows are sums with no ID, so nothing in them can be removed.
            titled(true,
                   columns({{"身份證", 100}, {"姓名", 100}, {"類別", 100}, {"工作日數", 100}, {"出糧金額", 100}}),
                   DetailKind::none);
            payPerPersonRows(db, r, list);
            return list;
        }
        return std::nullopt;
    }
    case 3:
    case 4:
        switch (r.column) {
        case 3:
        case 4:
            // All time gives sums per site with no ID; a period gives one row per Work record with
            // its ID, which can be removed.
            if (r.reportKind == 3) {
                titled(true, columns({{"地盤", 300}, {"工作日數", 100}, {"出糧金額", 100}}), DetailKind::none);
                payPerSiteRows(db, r, list);
            } else {
                titled(true,
                       columns({{"ID", 1}, {"地盤", 300}, {"日期", 80}, {"工作日數", 100}, {"出糧金額", 100}}),
                       DetailKind::work);
                paidWorkRows(db, r, list);
            }
            return list;
        case 5:
            titled(false, advanceColumns(), DetailKind::prePayment);
            advanceRows<PrePayment, Worker>(db, r, list);
            return list;
        case 6:
            titled(false, chargeColumns(), DetailKind::punish);
            chargeRows<Punish, Worker>(db, r, list);
            return list;
        }
        return std::nullopt;
    case 5:
    case 6:
        switch (r.column) {
        case 3:
            titled(false, jobColumns(), DetailKind::outSource);
            jobRows<OutSource>(db, r, "", false, list);
            return list;
        // Column 4 lists the completed jobs not yet paid (amount=0), column 5 the paid ones, which
        // show their paid amount.
        case 4:
            titled(false, jobColumns(), DetailKind::outSourceDone);
            jobRows<OutSourceDone>(db, r, " and amount=0", false, list);
            return list;
        case 5:
            titled(false, jobColumns(), DetailKind::outSourceDone);
            jobRows<OutSourceDone>(db, r, " and amount!=0", true, list);
            return list;
        case 6:
            titled(false, advanceColumns(), DetailKind::sourcePrePayment);
            advanceRows<SourcePrePayment, SourceWorker>(db, r, list);
            return list;
        case 7:
            titled(false, chargeColumns(), DetailKind::sourcePunish);
            chargeRows<SourcePunish, SourceWorker>(db, r, list);
            return list;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

DetailRemoval removeFromTable(dbDatabase& db, DetailKind kind, oid_t id)
{
    // An ID of 0 is reported as gone without a read.
    if (id == 0)
        return DetailRemoval::gone;
    switch (kind) {
    case DetailKind::none: return DetailRemoval::gone;
    case DetailKind::income1: return removeRecord<Income1>(db, id);
    case DetailKind::income2: return removeRecord<Income2>(db, id);
    case DetailKind::income3: return removeRecord<Income3>(db, id);
    case DetailKind::work: return removeWorkRecord(db, id);
    case DetailKind::prePayment: return removeRecord<PrePayment>(db, id);
    case DetailKind::punish: return removeRecord<Punish>(db, id);
    case DetailKind::outSource: return removeRecord<OutSource>(db, id);
    case DetailKind::outSourceDone: return removeRecord<OutSourceDone>(db, id);
    case DetailKind::sourcePrePayment: return removeRecord<SourcePrePayment>(db, id);
    case DetailKind::sourcePunish: return removeRecord<SourcePunish>(db, id);
    }
    return DetailRemoval::gone;
}

}  // namespace

DetailRemoval removeDetailRecord(dbDatabase& db, DetailKind kind, oid_t id, QString* failure)
{
    DetailRemoval outcome = DetailRemoval::gone;
    // The removal runs in a transaction; an empty text from runInTransaction means it went
    // through.
    const QString why = runInTransaction(db, [&] {
        outcome = removeFromTable(db, kind, id);
        return QString();
    });
    if (why.isEmpty())
        return outcome;
    // On a store error the reason goes to `failure` when one is given, and the result is gone,
    // whatever removeFromTable returned.
    if (failure)
        *failure = why;
    return DetailRemoval::gone;
}
