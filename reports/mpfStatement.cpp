/*
 * Builds the MPF statement of one salary month from three scans, each feeding the next. The
 * month's pay records, stamped with the month's first day, decide who is listed and what each
 * worker had deducted. The month's paid attendance is then split day by day by the scheme in
 * force: regular shares with the halves of the month they fall in, and casual shares by date. A
 * full worker scan adds identity, name, staff number and category for listed workers only. Each
 * worker then gives a regular row, a casual row or both, which are stable-sorted and summed into
 * rounded totals.
 */
#include "mpfStatement.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "Big5Text.h"
#include "queltCursor.h"

#include "numberText.h"

namespace {

// A null Big5 text gives an empty QString rather than a conversion of nothing.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

// Holds one worker's paid attendance for the month; casualDays is ordered by date, so its first
// and last keys are the casual period's bounds.
struct Paid {
    double shares = 0;  // regular days
    bool firstHalf = false, secondHalf = false;
    std::map<QDate, double> casualDays;  // casual days' shares by date
};

// The membership a row files under: his latest entry of that scheme in
// force by the row's last day (a worker who changed scheme has one of each).
WorkerScheme membership(const std::vector<WorkerScheme>& history, MpfScheme scheme, const QDate& by)
{
    // Only entries of the asked scheme are passed on, so a later entry of the other scheme cannot
    // be chosen.
    std::vector<WorkerScheme> of;
    for (const WorkerScheme& s : history)
        if (s.scheme == scheme)
            of.push_back(s);
    return schemeOn(of, by);
}

QString schemeText(MpfScheme s)
{
    // Any value other than casual gets the regular label.
    return s == MpfScheme::casual ? QStringLiteral("臨時僱員") : QStringLiteral("一般僱員");
}

}  // namespace

// Example: income 20,000 gives 1,000; income 40,000 gives 2,000, capped to 1,500; category 0 or an
// income of zero or less gives 0.
double employerContribution(double income, int category)
{
    if (category == 0 || income <= 0)
        return 0;
    return shownMoney(std::min(income * 5 / 100, 1500.0));
}

MpfStatement mpfStatement(dbDatabase& db, int year, int month)
{
    MpfStatement out;
    const QDate first(year, month, 1);
    // Next month's first day less one day, so month lengths and leap years need no table.
    const QDate last = first.addMonths(1).addDays(-1);
    const dbDateTime monthStart(year, month, 1);
    // The end is stamped 23:59:59 so a between-test takes in the whole last day.
    const dbDateTime monthEnd(last.year(), last.month(), last.day(), 23, 59, 59);

    // The month's pay records by worker; a worker is listed when paid.
    std::map<oid_t, double> deducted;
    {
        dbQuery q;
        q = "";
        // Only pay records stamped exactly with the month's first day count; a month paid in two
        // records adds both deductions.
        q, dbDateTime::equalTo("salaryDate", monthStart);
        queltCursor<WorkSalary> pays(&db);
        if (pays.select(q) > 0) {
            do
                deducted[pays->worker.getOid()] += pays->mpf;
            while (pays.next());
        }
    }
    // Without pay records nobody is listed, so the other tables are not read and all totals stay
    // zero.
    if (deducted.empty())
        return out;

    const std::map<oid_t, std::vector<WorkerScheme>> schemes = workerSchemes(db);
    const std::vector<CasualBandTable> bandTables = casualBandTables(db);
    // Returns a copy; a worker with no scheme entries gets an empty history.
    const auto historyOf = [&](oid_t id) {
        const auto it = schemes.find(id);
        return it == schemes.end() ? std::vector<WorkerScheme>{} : it->second;
    };
    std::unordered_map<oid_t, Paid> paid;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", monthStart, monthEnd);
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do {
                // An amount of zero marks attendance whose share is not yet paid.
                if (work->amount == 0)
                    continue;
                Paid& p = paid[work->worker.getOid()];
                const QDate day(work->transDate.year(), work->transDate.month(), work->transDate.day());
                // Each day is classed by the scheme in force on that date, so a worker who changed
                // scheme mid-month fills both parts.
                if (schemeOn(historyOf(work->worker.getOid()), day).scheme == MpfScheme::casual) {
                    p.casualDays[day] += work->amount;
                    continue;
                }
                // Days 1 to 15 set firstHalf, later days secondHalf; the flags later narrow the
                // regular period.
                p.shares += work->amount;
                (work->transDate.day() <= 15 ? p.firstHalf : p.secondHalf) = true;
            } while (work.next());
        }
    }

    // Workers are read by a scan, never through a reference that may point
    // at a removed record.
    std::unordered_map<oid_t, Worker> workers;
    std::unordered_map<oid_t, std::array<QString, 3>> names;  // identity card, name, staff number
    {
        queltCursor<Worker> all(&db);
        if (all.select() > 0) {
            do {
                // Workers without a pay record this month are skipped; a paid worker missing from
                // the table stays absent and gets the placeholder row below.
                if (!deducted.count(all.getOid()))
                    continue;
                workers[all.getOid()] = *all.get();
                names[all.getOid()] = {stored(all->hkid), stored(all->name), stored(all->empNo)};
            } while (all.next());
        }
    }

    for (const auto& [id, mpf] : deducted) {
        MpfStatementRow r;
        r.worker = id;
        const auto w = workers.find(id);
        // A worker no longer on file is taken as category 1, so the employer's part is still
        // computed for him.
        const int category = w == workers.end() ? 1 : w->second.category;
        r.category = category;
        if (w != workers.end()) {
            r.hkid = names[id][0];
            r.name = names[id][1];
            r.empNo = names[id][2];
        } else {
            r.name = QStringLiteral("(已刪除的工人)");
        }
        // A worker with a pay record but no paid attendance gets an empty Paid, hence a regular
        // row with zero income.
        const Paid p = paid.count(id) ? paid[id] : Paid{};
        const std::vector<WorkerScheme> history = historyOf(id);

        // The casual row starts as a copy so both rows carry the same identity fields.
        MpfStatementRow c = r;
        double casualEmployee = 0;
        if (!p.casualDays.empty()) {
            c.scheme = MpfScheme::casual;
            c.from = p.casualDays.begin()->first;
            c.to = p.casualDays.rbegin()->first;
            double income = 0;
            for (const auto& [day, shares] : p.casualDays) {
                // Each day is rounded before being summed and before the band lookup; only days
                // with positive income count in days.
                const double dayIncome = shownMoney(shares);
                income += dayIncome;
                if (dayIncome > 0)
                    ++c.days;
                const CasualBandTable* bands = casualBandsOn(bandTables, day);
                // A self-employed worker, or a day with no band table, adds income but no
                // contribution.
                if (category == 0 || !bands)
                    continue;
                const CasualPart part = casualDayContribution(dayIncome, *bands);
                c.employee += part.employee;
                c.employer += part.employer;
            }
            // Kept so the regular row's employee part can exclude it.
            casualEmployee = c.employee;
            c.income = shownMoney(income);
            const WorkerScheme at = membership(history, MpfScheme::casual, c.to);
            c.account = at.account;
            c.schemeName = at.schemeName;
        }
        // A regular row when regular days were paid, or when nothing else
        // stands for the pay record.
        if (p.shares != 0 || p.casualDays.empty()) {
            r.from = first;
            r.to = last;
            // Only for categories below 2 with exactly one half paid: first half only sets to the
            // 15th, second half only sets from the 16th; otherwise the whole month stands.
            if (category < 2 && p.firstHalf != p.secondHalf)
                (p.firstHalf ? r.to : r.from) = QDate(year, month, p.firstHalf ? 15 : 16);
            r.income = shownMoney(p.shares);
            // Example: 800 deducted and 300 in casual employee parts leaves 500 for the regular
            // row.
            r.employee = shownMoney(mpf - casualEmployee);
            r.employer = employerContribution(r.income, category);
            const WorkerScheme at = membership(history, MpfScheme::regular, r.to);
            r.account = at.account;
            r.schemeName = at.schemeName;
            out.rows.push_back(r);
        }
        // The casual row is pushed after the regular one, so within one worker a regular row comes
        // first before the sort.
        if (!p.casualDays.empty())
            out.rows.push_back(c);
    }
    // Being stable, the sort keeps worker-id order among rows with equal scheme and identity card,
    // such as several removed workers with an empty card.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const MpfStatementRow& a, const MpfStatementRow& b) {
                         return a.scheme != b.scheme ? a.scheme < b.scheme : a.hkid < b.hkid;
                     });
    for (const MpfStatementRow& r : out.rows) {
        out.income += r.income;
        out.employee += r.employee;
        out.employer += r.employer;
    }
    // The totals are summed from already rounded rows and then rounded again to drop
    // floating-point drift.
    out.income = shownMoney(out.income);
    out.employee = shownMoney(out.employee);
    out.employer = shownMoney(out.employer);
    return out;
}

const QStringList& mpfStatementTitles()
{
    // Built once; the returned reference stays valid for the program's life.
    static const QStringList titles{QStringLiteral("ID"),       QStringLiteral("身份證號碼"), QStringLiteral("姓名"),
                                    QStringLiteral("期間"),     QStringLiteral("有關入息"),   QStringLiteral("僱員供款"),
                                    QStringLiteral("僱主供款"), QStringLiteral("計劃")};
    return titles;
}

std::vector<QStringList> mpfStatementCells(const MpfStatement& s)
{
    std::vector<QStringList> rows;
    const QString format = QStringLiteral("dd/MM/yyyy");
    for (const MpfStatementRow& r : s.rows)
        rows.push_back({QString::number(static_cast<qint64>(r.worker)), r.hkid, r.name,
                        r.from.toString(format) + QStringLiteral(" - ") + r.to.toString(format), formatNumber(r.income),
                        formatNumber(r.employee), formatNumber(r.employer), schemeText(r.scheme)});
    // The totals row is added only under data rows, its label placed in the period column.
    if (!rows.empty())
        rows.push_back({QString(), QString(), QString(), QStringLiteral("總數: "), formatNumber(s.income),
                        formatNumber(s.employee), formatNumber(s.employer), QString()});
    return rows;
}
