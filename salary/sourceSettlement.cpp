/*
 * Works out and pays the monthly subcontract settlement, and lists the records behind one worker's
 * row. The file-local helpers build the shared query conditions: unpaid jobs are those with amount
 * 0 dated inside the month, and open advances and charges are those with settle false dated up to
 * its end. calculateSettlement and the detail functions only read through those conditions.
 * paySettlement writes the same records those conditions select, so a paid worker no longer
 * matches them.
 */
#include "sourceSettlement.h"

#include <map>
#include <unordered_map>

#include "Big5Text.h"
#include "exception.h"
#include "placeQuery.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "TransactionGuard.h"

#include <QDate>

#include "numberText.h"

namespace {

// A null Big5 pointer gives an empty QString instead of being converted.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

// Rounds a value to what its cell shows by formatting it and parsing the text back; text that does
// not parse counts as 0.
double shown(double money) { return parseNumber(formatNumber(money)).value_or(0); }

// The worker's unpaid completed jobs of the month.
void selectDone(dbQuery& q, const SettlementMonth& m, const dbReference<SourceWorker>& worker, bool ordered)
{
    // Clears any earlier condition, so the query can be reused.
    q = "";
    q, dbDateTime::between("transDate", m.start, m.end);
    q.addText(" and amount=0 and worker=");
    q, worker;
    // Only the detail needs date order; the payment updates every match whatever the order.
    if (ordered) {
        q.addText(" order by ");
        q, dbDateTime::field("transDate");
    }
}

// The worker's open advances or charges dated up to the month's end.
void selectOpen(dbQuery& q, const SettlementMonth& m, const dbReference<SourceWorker>& worker)
{
    q = "";
    q, dbDateTime::notAfter("transDate", m.end);
    q.addText(" and settle=false and worker=");
    q, worker;
}

// The description is written only when a pointer is passed, and a missing type gets the
// placeholder text.
double chargeAmount(dbDatabase& db, dbReference<Punishment> type, QString* description = nullptr)
{
    queltCursor<Punishment> types(&db);
    const Punishment* p = types.find(type);
    if (description)
        *description = p ? stored(p->description) : QStringLiteral("(已刪除雜項)");
    // A charge whose type has gone counts nothing.
    return p ? p->amount : 0;
}

}  // namespace

SettlementMonth settlementMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // The day before the next month's first, so month 2 of a leap year ends on the 29th.
    const QDate last = first.addMonths(1).addDays(-1);
    return {dbDateTime(year, month, 1), dbDateTime(last.year(), last.month(), last.day(), 23, 59, 59)};
}

QString sourceSalaryText::blacklisted(const QString& hkid)
{
    return QStringLiteral("黑名單身份證 '") + hkid + QStringLiteral("' 不能出糧.");
}

QString sourceSalaryText::nothingToPay(const QString& hkid)
{
    return QStringLiteral("判工 '") + hkid + QStringLiteral("' 的應付糧金不足 0.01, 不能出糧.");
}

QString sourceSalaryText::payQuestion(const SettlementMonth& m)
{
    return QStringLiteral("出糧給表格內的外判(至") + QString::fromStdString(m.end.dateText()) + QStringLiteral(")嗎?");
}

QStringList SettlementRow::texts() const
{
    return {hkid, name, formatNumber(work), formatNumber(advances), formatNumber(charges), formatNumber(net)};
}

SettlementRow Settlement::totals() const
{
    SettlementRow t;
    t.name = QStringLiteral("總數: ");
    // Sums the rounded cell values, so the totals row agrees with the rows shown above it.
    for (const SettlementRow& r : rows) {
        t.work += r.work;
        t.advances += r.advances;
        t.charges += r.charges;
        t.net += r.net;
    }
    return t;
}

Settlement calculateSettlement(dbDatabase& db, const SettlementMonth& m)
{
    Settlement s;
    // Work values by worker, in the order of "order by worker".
    std::map<oid_t, double> work;
    {
        queltCursor<OutSourceDone> done(&db);
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", m.start, m.end);
        q.addText(" and amount=0");
        if (done.select(q) > 0) {
            do
                work[done->worker.getOid()] += double(done->total) * double(done->unitCost);
            while (done.next());
        }
    }
    // The job cursor above is closed by now, before any per-worker cursors open.
    for (const auto& [oid, value] : work) {
        const dbReference<SourceWorker> ref{oid};
        SettlementRow row;
        row.worker = ref;
        bool bad = false;
        {
            queltCursor<SourceWorker> workers(&db);
            const SourceWorker* w = workers.find(ref);
            // Jobs of a subcontract worker who has gone: nobody to pay.
            if (!w)
                continue;
            row.hkid = stored(w->hkid);
            row.name = stored(w->name);
            bad = w->bad;
        }
        // A blacklisted worker is refused before his work is checked, so he gets a refusal even
        // when his jobs are worth nothing.
        if (bad) {
            s.refusals << sourceSalaryText::blacklisted(row.hkid);
            continue;
        }
        row.work = shown(value);
        // Jobs worth nothing (a quantity or unit amount of 0 or below, kept
        // from before such jobs were refused) pay nobody.
        if (row.work < 0.01)
            continue;
        for (const AdvanceRow& a : openAdvanceRows(db, ref, m))
            row.advances += a.amount;
        for (const ChargeRow& c : openChargeRows(db, ref, m))
            row.charges += c.amount;
        // Each sum is rounded after adding, so net is built from the same two-decimal figures the
        // cells show; for example, work 100.00 plus advances 20.00 minus charges 130.00 gives
        // -10.00, which is refused.
        row.advances = shown(row.advances);
        row.charges = shown(row.charges);
        // Advances are paid out with the work, not taken off it.
        row.net = row.work + row.advances - row.charges;
        if (row.net < 0.01) {
            // A payment of nothing or less would settle his charges and
            // jobs without paying him: they wait for a later month.
            s.refusals << sourceSalaryText::nothingToPay(row.hkid);
            continue;
        }
        s.rows.push_back(row);
    }
    // True when the grid has a row or there is a refusal to show; it stays false only when every
    // worker was skipped silently.
    s.anyDone = !s.rows.empty() || !s.refusals.isEmpty();
    return s;
}

QString paySettlement(queltDatabase& db, const SettlementMonth& m, const std::vector<dbReference<SourceWorker>>& workers,
                      const std::function<void(int)>& afterWorker)
{
    return runInTransaction(db, [&]() -> QString {
        for (std::size_t i = 0; i < workers.size(); ++i) {
            const dbReference<SourceWorker> w = workers[i];
            {
                // A worker who has gone is skipped without error, and none of his records are
                // touched.
                queltCursor<SourceWorker> c(&db, dbCursorForUpdate);
                if (!c.find(w))
                    continue;
                c->salaryDate = m.end;
                c.update();
            }
            dbQuery q;
            // The one open-records query serves both the charges and the advances cursors, since
            // they share the same conditions.
            selectOpen(q, m, w);
            {
                queltCursor<SourcePunish> charges(&db, dbCursorForUpdate);
                if (charges.select(q) > 0) {
                    do {
                        charges->settle = true;
                        charges.update();
                    } while (charges.next());
                }
            }
            {
                queltCursor<SourcePrePayment> advances(&db, dbCursorForUpdate);
                if (advances.select(q) > 0) {
                    do {
                        advances->settle = true;
                        advances.update();
                    } while (advances.next());
                }
            }
            {
                dbQuery dq;
                selectDone(dq, m, w, false);
                queltCursor<OutSourceDone> done(&db, dbCursorForUpdate);
                if (done.select(dq) > 0) {
                    do {
                        // The stored amount is the raw product, not the rounded figure that
                        // calculateSettlement showed.
                        done->amount = done->total * done->unitCost;
                        done.update();
                    } while (done.next());
                }
            }
            // Runs inside the transaction, so a throw here rolls back this worker and every worker
            // before him.
            if (afterWorker)
                afterWorker(int(i));
        }
        return QString();
    });
}

std::vector<DoneRow> unpaidDoneJobs(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m)
{
    std::vector<DoneRow> rows;
    // Place names are loaded once for all rows.
    const PlaceDirectory places(db);
    queltCursor<OutSourceDone> done(&db);
    dbQuery q;
    selectDone(q, m, worker, true);
    if (done.select(q) > 0) {
        do {
            DoneRow r;
            r.ref = done.currentId();
            r.day = done->transDate.day();
            r.placeName = places.nameOf(done->place);
            r.description = stored(done->description);
            r.unitCost = done->unitCost;
            r.total = done->total;
            rows.push_back(r);
        } while (done.next());
    }
    return rows;
}

std::vector<AdvanceRow> openAdvanceRows(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m)
{
    std::vector<AdvanceRow> rows;
    const PlaceDirectory places(db);
    queltCursor<SourcePrePayment> advances(&db);
    dbQuery q;
    selectOpen(q, m, worker);
    if (advances.select(q) > 0) {
        do
            rows.push_back({advances.currentId(), places.nameOf(advances->place), stored(advances->description),
                            advances->amount});
        while (advances.next());
    }
    return rows;
}

std::vector<ChargeRow> openChargeRows(dbDatabase& db, dbReference<SourceWorker> worker, const SettlementMonth& m)
{
    std::vector<ChargeRow> rows;
    queltCursor<SourcePunish> charges(&db);
    dbQuery q;
    selectOpen(q, m, worker);
    if (charges.select(q) > 0) {
        // The types are looked up only after the selection has been read through, so the
        // Punishment cursor in chargeAmount is never open while this cursor is still walking.
        std::vector<std::pair<dbReference<SourcePunish>, dbReference<Punishment>>> found;
        do
            found.emplace_back(charges.currentId(), charges->punishment);
        while (charges.next());
        for (const auto& [ref, type] : found) {
            ChargeRow r;
            r.ref = ref;
            // A charge whose type has gone gets amount 0 and the placeholder description.
            r.amount = chargeAmount(db, type, &r.description);
            rows.push_back(r);
        }
    }
    return rows;
}
