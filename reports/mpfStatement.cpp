#include "mpfStatement.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "Big5Text.h"
#include "queltCursor.h"

#include "numberText.h"

namespace {

QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

struct Paid {
    double shares = 0;
    bool firstHalf = false, secondHalf = false;
};

}  // namespace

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
    const QDate last = first.addMonths(1).addDays(-1);
    const dbDateTime monthStart(year, month, 1);
    const dbDateTime monthEnd(last.year(), last.month(), last.day(), 23, 59, 59);

    // The month's pay records by worker; a worker is listed when paid.
    std::map<oid_t, double> deducted;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("salaryDate", monthStart);
        queltCursor<WorkSalary> pays(&db);
        if (pays.select(q) > 0) {
            do
                deducted[pays->worker.getOid()] += pays->mpf;
            while (pays.next());
        }
    }
    if (deducted.empty())
        return out;

    std::unordered_map<oid_t, Paid> paid;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", monthStart, monthEnd);
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do {
                if (work->amount == 0)
                    continue;
                Paid& p = paid[work->worker.getOid()];
                p.shares += work->amount;
                (work->transDate.day() <= 15 ? p.firstHalf : p.secondHalf) = true;
            } while (work.next());
        }
    }

    // Workers are read by a scan, never through a reference that may point
    // at a removed record.
    std::unordered_map<oid_t, Worker> workers;
    std::unordered_map<oid_t, std::pair<QString, QString>> names;
    {
        queltCursor<Worker> all(&db);
        if (all.select() > 0) {
            do {
                if (!deducted.count(all.getOid()))
                    continue;
                workers[all.getOid()] = *all.get();
                names[all.getOid()] = {stored(all->hkid), stored(all->name)};
            } while (all.next());
        }
    }

    for (const auto& [id, mpf] : deducted) {
        MpfStatementRow r;
        r.worker = id;
        const auto w = workers.find(id);
        const int category = w == workers.end() ? 1 : w->second.category;
        if (w != workers.end()) {
            r.hkid = names[id].first;
            r.name = names[id].second;
        } else {
            r.name = QStringLiteral("(已刪除的工人)");
        }
        const Paid p = paid.count(id) ? paid[id] : Paid{};
        r.from = first;
        r.to = last;
        if (category < 2 && p.firstHalf != p.secondHalf)
            (p.firstHalf ? r.to : r.from) = QDate(year, month, p.firstHalf ? 15 : 16);
        r.income = shownMoney(p.shares);
        r.employee = shownMoney(mpf);
        r.employer = employerContribution(r.income, category);
        out.rows.push_back(r);
    }
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const MpfStatementRow& a, const MpfStatementRow& b) { return a.hkid < b.hkid; });
    for (const MpfStatementRow& r : out.rows) {
        out.income += r.income;
        out.employee += r.employee;
        out.employer += r.employer;
    }
    out.income = shownMoney(out.income);
    out.employee = shownMoney(out.employee);
    out.employer = shownMoney(out.employer);
    return out;
}

const QStringList& mpfStatementTitles()
{
    static const QStringList titles{QStringLiteral("ID"),       QStringLiteral("身份證號碼"), QStringLiteral("姓名"),
                                    QStringLiteral("期間"),     QStringLiteral("有關入息"),   QStringLiteral("僱員供款"),
                                    QStringLiteral("僱主供款")};
    return titles;
}

std::vector<QStringList> mpfStatementCells(const MpfStatement& s)
{
    std::vector<QStringList> rows;
    const QString format = QStringLiteral("dd/MM/yyyy");
    for (const MpfStatementRow& r : s.rows)
        rows.push_back({QString::number(static_cast<qint64>(r.worker)), r.hkid, r.name,
                        r.from.toString(format) + QStringLiteral(" - ") + r.to.toString(format), formatNumber(r.income),
                        formatNumber(r.employee), formatNumber(r.employer)});
    if (!rows.empty())
        rows.push_back({QString(), QString(), QString(), QStringLiteral("總數: "), formatNumber(s.income),
                        formatNumber(s.employee), formatNumber(s.employer)});
    return rows;
}
