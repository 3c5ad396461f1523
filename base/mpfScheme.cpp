/*
 * Reads and writes each worker's scheme history, the Industry Scheme band tables and the
 * employer's numbers, and computes a casual day's contribution from a band table. Readers first
 * check that their table is registered and otherwise fall back to empty results or the built-in
 * band table. Writers validate their input and store nothing when they refuse it. casualBandTables
 * returns the tables sorted by date, each with its bands sorted by start, which is the order
 * casualBandsOn and casualDayContribution rely on.
 */
#include "mpfScheme.h"

#include <algorithm>
#include <cmath>

#include "Big5Text.h"
#include "queltCursor.h"

#include <QRegularExpression>

namespace {

// Incomes and band starts are compared in whole cents, rounded to nearest, so 279.999 and 280 fall
// in the same band.
qint64 cents(double v) { return std::llround(v * 100); }

QDate dateOf(const dbDateTime& d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }
dbDateTime stamp(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day()); }

QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

// True only when the database is open and T's table is registered, so a database opened with the
// payroll tables only reads defaults instead of failing.
template <class T>
bool bound(dbDatabase& db)
{
    return db.isOpen() && dbFindTable(&db, &dbDescribeTable<T>) != nullptr;
}

}  // namespace

CasualBandTable todaysCasualBands()
{
    CasualBandTable t;
    t.effective = QDate(2014, 11, 1);
    t.bands = {{0, 10, 0},    {280, 15, 15}, {350, 20, 20}, {450, 25, 25}, {550, 30, 30},
               {650, 35, 35}, {750, 40, 40}, {850, 45, 45}, {950, 50, 50}};
    return t;
}

QString casualBandsFault(const CasualBandTable& t)
{
    // The checks run in order and the first fault found is returned, with bands numbered from 1.
    if (!t.effective.isValid())
        return QStringLiteral("生效日期錯誤.");
    if (t.bands.empty() || cents(t.bands.front().from) != 0)
        return QStringLiteral("入息級別的第一級須由 0 開始.");
    for (size_t i = 0; i < t.bands.size(); ++i) {
        const CasualBand& b = t.bands[i];
        if (!std::isfinite(b.from) || !std::isfinite(b.employer) || !std::isfinite(b.employee) || b.employer < 0 ||
            b.employee < 0 || b.employer > 10000 || b.employee > 10000 || b.from > 100000)
            return QStringLiteral("第 %1 級的數字錯誤.").arg(i + 1);
        // Starts must rise strictly in cents, so bands starting at 280 and 280.004 count as the
        // same start and are refused.
        if (i > 0 && cents(b.from) <= cents(t.bands[i - 1].from))
            return QStringLiteral("第 %1 級的入息須高於上一級.").arg(i + 1);
    }
    return QString();
}

CasualPart casualDayContribution(double income, const CasualBandTable& t)
{
    const qint64 c = cents(income);
    // Zero or negative income, after rounding to cents, contributes nothing.
    if (c <= 0)
        return {};
    const CasualBand* in = nullptr;
    // Keeps the last band whose start is at or below the income, which in an ascending table is
    // the highest band reached. For example, an income of 300 passes 0 and 280 and stops before
    // 350, giving 15 for the employer and 15 for the employee.
    for (const CasualBand& b : t.bands)
        if (c >= cents(b.from))
            in = &b;
    return in ? CasualPart{in->employer, in->employee} : CasualPart{};
}

const CasualBandTable* casualBandsOn(const std::vector<CasualBandTable>& tables, const QDate& day)
{
    const CasualBandTable* found = nullptr;
    // When two tables share an effective date, the first one met is kept; a day before every table
    // gives null.
    for (const CasualBandTable& t : tables)
        if (t.effective <= day && (!found || t.effective > found->effective))
            found = &t;
    return found;
}

WorkerScheme schemeOn(const std::vector<WorkerScheme>& history, const QDate& day)
{
    const WorkerScheme* found = nullptr;
    // Entries without a valid date never apply, and a day before every entry gives the default:
    // the regular scheme with no account.
    for (const WorkerScheme& s : history)
        if (s.effective.isValid() && s.effective <= day && (!found || s.effective > found->effective))
            found = &s;
    return found ? *found : WorkerScheme{};
}

std::vector<dbTableDescriptor*> mpfSchemeTables()
{
    return {new dbTableDescriptor("MpfMember", nullptr, sizeof(MpfMember), &dbDescribeTable<MpfMember>),
            new dbTableDescriptor("MpfCasualBand", nullptr, sizeof(MpfCasualBand), &dbDescribeTable<MpfCasualBand>),
            new dbTableDescriptor("MpfEmployer", nullptr, sizeof(MpfEmployer), &dbDescribeTable<MpfEmployer>)};
}

std::map<oid_t, std::vector<WorkerScheme>> workerSchemes(dbDatabase& db)
{
    std::map<oid_t, std::vector<WorkerScheme>> out;
    if (!bound<MpfMember>(db))
        return out;
    queltCursor<MpfMember> members(&db);
    if (members.select() > 0) {
        // Entries are grouped by worker in the order the cursor returns them; schemeOn does not
        // need them sorted.
        do
            out[members->worker.getOid()].push_back(
                {dateOf(members->effective), members->casual ? MpfScheme::casual : MpfScheme::regular,
                 stored(members->account), stored(members->scheme)});
        while (members.next());
    }
    return out;
}

std::vector<WorkerScheme> workerSchemeHistory(dbDatabase& db, dbReference<Worker> worker)
{
    auto all = workerSchemes(db);
    auto it = all.find(worker.getOid());
    std::vector<WorkerScheme> out = it == all.end() ? std::vector<WorkerScheme>{} : it->second;
    // Sorted by effective date. std::sort is not stable, so entries that share a date come back in
    // no set order.
    std::sort(out.begin(), out.end(),
              [](const WorkerScheme& a, const WorkerScheme& b) { return a.effective < b.effective; });
    return out;
}

QString mpfNumberFault(const QString& what, const QString& number)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9-]{0,30}$"));
    if (!allowed.match(number).hasMatch())
        return what + QStringLiteral("只可有英文字母, 數字及 '-', 最多 30 個字.");
    return QString();
}

QString setWorkerScheme(dbDatabase& db, dbReference<Worker> worker, const WorkerScheme& s)
{
    if (!s.effective.isValid())
        return QStringLiteral("生效日期錯誤.");
    if (QString why = mpfNumberFault(QStringLiteral("強積金成員帳戶號碼"), s.account.trimmed()); !why.isEmpty())
        return why;
    std::string bad;
    // Both texts must convert to Big5; `bad` is passed to big5RefusalMessage to word the refusal.
    const std::optional<std::string> account = toBig5(s.account.trimmed().toStdString(), &bad);
    const std::optional<std::string> scheme = toBig5(s.schemeName.trimmed().toStdString(), &bad);
    if (!account || !scheme)
        return QString::fromStdString(big5RefusalMessage(bad));
    const dbDateTime when = stamp(s.effective);
    queltCursor<MpfMember> members(&db, dbCursorForUpdate);
    dbQuery q;
    q = "";
    q.addText("worker=");
    q, worker;
    // An entry of the worker's dated on the same day is rewritten in place, so this function never
    // adds a second entry for one date.
    if (members.select(q) > 0) {
        do
            if (dateOf(members->effective) == s.effective) {
                members->casual = s.scheme == MpfScheme::casual ? 1 : 0;
                members->account = account->c_str();
                members->scheme = scheme->c_str();
                members.update();
                return QString();
            }
        while (members.next());
    }
    MpfMember m;
    m.worker = worker;
    m.effective = when;
    m.casual = s.scheme == MpfScheme::casual ? 1 : 0;
    m.account = account->c_str();
    m.scheme = scheme->c_str();
    members.insert(m);
    return QString();
}

std::vector<CasualBandTable> casualBandTables(dbDatabase& db)
{
    // Today's table stands from its date unless a stored one of the same
    // date replaced it, so a later table never leaves earlier days without
    // one.
    std::map<QDate, CasualBandTable> by;
    // Bands are grouped by their stored effective date; each record is one band of that date's
    // table.
    std::map<QDate, CasualBandTable> storedTables;
    if (bound<MpfCasualBand>(db)) {
        queltCursor<MpfCasualBand> bands(&db);
        if (bands.select() > 0) {
            do {
                CasualBandTable& t = storedTables[dateOf(bands->effective)];
                t.effective = dateOf(bands->effective);
                t.bands.push_back({bands->from, bands->employer, bands->employee});
            } while (bands.next());
        }
    }
    const CasualBandTable today = todaysCasualBands();
    by[today.effective] = today;
    // A stored table overwrites the built-in table only on the built-in table's own date. A stored
    // table of a later date is added after it, and the built-in table still covers the days in
    // between.
    for (auto& [date, t] : storedTables)
        by[date] = t;
    std::vector<CasualBandTable> out;
    // The map already orders the tables by date; bands are sorted by start here because stored
    // records come in no guaranteed order.
    for (auto& [date, t] : by) {
        std::sort(t.bands.begin(), t.bands.end(),
                  [](const CasualBand& a, const CasualBand& b) { return a.from < b.from; });
        out.push_back(t);
    }
    return out;
}

QString setCasualBandTable(dbDatabase& db, const CasualBandTable& t)
{
    if (QString why = casualBandsFault(t); !why.isEmpty())
        return why;
    const dbDateTime when = stamp(t.effective);
    queltCursor<MpfCasualBand> bands(&db, dbCursorForUpdate);
    dbQuery q;
    q = "";
    q, dbDateTime::equalTo("effective", when);
    // Every stored band of the same effective date is removed before the new bands are inserted,
    // so the table is replaced as a whole.
    if (bands.select(q) > 0)
        bands.removeAllSelected();
    for (const CasualBand& b : t.bands) {
        MpfCasualBand r;
        r.effective = when;
        // The bands are stored as float, so figures finer than float precision are rounded.
        r.from = static_cast<float>(b.from);
        r.employer = static_cast<float>(b.employer);
        r.employee = static_cast<float>(b.employee);
        bands.insert(r);
    }
    return QString();
}

MpfEmployerNumbers mpfEmployerNumbers(dbDatabase& db)
{
    MpfEmployerNumbers n;
    if (!bound<MpfEmployer>(db))
        return n;
    queltCursor<MpfEmployer> e(&db);
    // Only the first MpfEmployer record is read; without one, the numbers stay empty.
    if (e.select() > 0) {
        n.schemeNo = stored(e->schemeNo);
        n.employerAccount = stored(e->employerAccount);
        n.payrollGroup = stored(e->payrollGroup);
    }
    return n;
}

QString setMpfEmployerNumbers(dbDatabase& db, const MpfEmployerNumbers& n)
{
    const std::pair<QString, QString> checks[] = {{QStringLiteral("計劃註冊編號"), n.schemeNo.trimmed()},
                                                  {QStringLiteral("僱主帳戶號碼"), n.employerAccount.trimmed()},
                                                  {QStringLiteral("薪金組別"), n.payrollGroup.trimmed()}};
    // All three numbers are checked before anything is written, so a refusal leaves the record
    // unchanged.
    for (const auto& [what, number] : checks)
        if (QString why = mpfNumberFault(what, number); !why.isEmpty())
            return why;
    // Only letters, digits and '-' pass the check, so the text is stored without a Big5
    // conversion.
    const std::string scheme = n.schemeNo.trimmed().toStdString();
    const std::string account = n.employerAccount.trimmed().toStdString();
    const std::string group = n.payrollGroup.trimmed().toStdString();
    queltCursor<MpfEmployer> e(&db, dbCursorForUpdate);
    // The record is inserted the first time; after that, the first record is overwritten.
    if (e.select() == 0) {
        MpfEmployer r;
        r.schemeNo = scheme.c_str();
        r.employerAccount = account.c_str();
        r.payrollGroup = group.c_str();
        e.insert(r);
        return QString();
    }
    e->schemeNo = scheme.c_str();
    e->employerAccount = account.c_str();
    e->payrollGroup = group.c_str();
    e.update();
    return QString();
}
