/*
 * Gathers the figures of the summary reports (sites, workers, subcontract workers and pay records)
 * and formats them as ReportTables. Each figures function selects its master table and indexes it
 * by id. It then sums the related records into vectors by the master record's position, and walks
 * the master cursor again to give one entry per record. An empty ReportSpan means every record
 * whatever its date. The table functions format money and add a totals row when there are rows.
 * summaryReport picks the span and the pair of functions by report kind, and figureColumns names
 * each kind's money columns.
 */
#include "reportRules.h"

#include <cmath>

#include "Big5Text.h"
#include "exception.h"
#include "placeQuery.h"
#include "queltCursor.h"
#include "settingsRules.h"
#include "sourceWorkerQuery.h"
#include "workerRemoval.h"

#include "numberText.h"

namespace {

// A null Big5 text gives an empty QString.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

// The selection of `span` on transDate, followed by `rest` (a text of the
// program's own). The period's variables are bound by address: `span` must
// outlive the select.
void spanQuery(dbQuery& q, const ReportSpan& span, const char* rest)
{
    // With a span and "settle=true" the text reads the date test, " and ", then settle=true; with
    // no span only rest is written; with both empty the query stays empty.
    q = "";
    if (span) {
        q, dbDateTime::between("transDate", span->from, span->to);
        if (*rest) {
            q.addText(" and ");
            q.addText(rest);
        }
    } else if (*rest) {
        q.addText(rest);
    }
}

// Visits every record of `cursor` selected by `q` (all when `q` is null).
template <class T, class Visit>
void forEach(queltCursor<T>& cursor, dbQuery* q, Visit visit)
{
    // The visitor never runs when nothing is selected; do/while is used because select leaves the
    // cursor on the first record.
    const int n = q ? cursor.select(*q) : cursor.select();
    if (n <= 0)
        return;
    do
        visit(*cursor.get());
    while (cursor.next());
}

// Adds the paid attendance of `span` (a record's amount stays 0 until its
// share is paid) to the slot `slotOf` gives each record, -1 skipping it.
// The amount is tested here rather than in the query, which then tests
// only the stored date.
template <class SlotOf>
void addPaidWork(dbDatabase& db, const ReportSpan& span, SlotOf slotOf, std::vector<double>& days,
                 std::vector<double>& pay)
{
    dbQuery q;
    spanQuery(q, span, "");
    queltCursor<Work> work(&db);
    // Without a span the built query is ignored and every record is read.
    forEach(work, span ? &q : nullptr, [&](const Work& w) {
        if (w.amount == 0)
            return;
        const int i = slotOf(w);
        if (i < 0)
            return;
        // countedDays takes the absolute period, so a period of -0.5 counts as half a day.
        days[i] += countedDays(w.period);
        pay[i] += w.amount;
    });
}

QString money(double v) { return formatNumber(v); }
QString idText(oid_t id) { return QString::number(id); }

}  // namespace

double countedDays(double period)
{
    return std::fabs(period);
}

std::vector<SiteFigures> siteFigures(dbDatabase& db, const ReportSpan& span)
{
    std::vector<SiteFigures> rows;
    queltCursor<Place> places(&db);
    // Rows come out in company order; no places means no rows, before the setting record is even
    // checked.
    if (places.select("order by company") <= 0)
        return rows;
    // indexOfId gives each place's position, which indexes days and pay; an unknown place gives -1
    // and its records are dropped.
    places.buildIdIndex();
    const int count = places.getNumberOfRecords();
    std::vector<double> days(count, 0.0), pay(count, 0.0);

    // Start-up keeps one Setting record; without it the report fails as the
    // typed cursor does, naming what is missing.
    queltCursor<Setting> settings(&db);
    if (settings.select() <= 0)
        throw dbException(0, "沒有設定記錄.");
    const double sourceAmount = settings->sourceAmount;

    // A query is compiled for one table: each table gets its own.
    addPaidWork(db, span, [&](const Work& w) { return places.indexOfId(w.place); }, days, pay);
    {
        dbQuery q;
        spanQuery(q, span, "");
        queltCursor<OutSourceDone> jobs(&db);
        forEach(jobs, span ? &q : nullptr, [&](const OutSourceDone& d) {
            if (d.amount == 0)
                return;
            const int i = places.indexOfId(d.place);
            if (i < 0)
                return;
            // Example: a paid amount of 1,200 with a daily amount of 600 adds 2 days.
            pay[i] += d.amount;
            // Without a daily amount the jobs' days are unknown: none.
            if (sourceAmount != 0)
                days[i] += d.amount / sourceAmount;
        });
    }

    const CompanyDirectory companies(db);
    places.first();
    do {
        const Place& p = *places.get();
        // The current record's own position, so its sums are read from the vectors filled above.
        const int i = places.indexOfId(places.currentId());
        SiteFigures f;
        f.id = places.currentId().getOid();
        f.name = stored(p.name);
        f.startDate = p.startDate;
        f.type = p.type;
        f.company = companies.nameOf(p.company);
        // Income lists 1 to 3 fill income[0..2]; incomeTotal gets no span, so these figures are
        // not limited to the period.
        for (int list = 0; list < 3; ++list)
            f.income[list] = incomeTotal(db, p, list + 1);
        f.days = days[i];
        f.pay = pay[i];
        rows.push_back(std::move(f));
    } while (places.next());
    return rows;
}

std::vector<WorkerFigures> workerFigures(dbDatabase& db, const ReportSpan& span)
{
    std::vector<WorkerFigures> rows;
    queltCursor<Worker> workers(&db);
    if (workers.select() <= 0)
        return rows;
    workers.buildIdIndex();
    const int count = workers.getNumberOfRecords();
    std::vector<double> days(count, 0.0), pay(count, 0.0), advances(count, 0.0), charges(count, 0.0);

    addPaidWork(db, span, [&](const Work& w) { return workers.indexOfId(w.worker); }, days, pay);
    {
        dbQuery q;
        // Advances count only when settled, and this query always runs, because even without a
        // span it holds the settle test.
        spanQuery(q, span, "settle=true");
        queltCursor<PrePayment> paid(&db);
        forEach(paid, &q, [&](const PrePayment& a) {
            const int i = workers.indexOfId(a.worker);
            if (i >= 0)
                advances[i] += a.amount;
        });
    }
    {
        const ChargeTypeBook types(db);
        dbQuery q;
        spanQuery(q, span, "settle=true");
        queltCursor<Punish> made(&db);
        forEach(made, &q, [&](const Punish& c) {
            const int i = workers.indexOfId(c.worker);
            if (i >= 0)
                charges[i] += types.amount(c.punishment);
        });
    }

    workers.first();
    do {
        const Worker& w = *workers.get();
        const int i = workers.indexOfId(workers.currentId());
        // One row per worker in table order, including workers with nothing in the period.
        rows.push_back({workers.currentId().getOid(), stored(w.hkid), stored(w.name), w.category, days[i], pay[i],
                        advances[i], charges[i]});
    } while (workers.next());
    return rows;
}

std::vector<SourceFigures> sourceFigures(dbDatabase& db, const ReportSpan& span)
{
    std::vector<SourceFigures> rows;
    queltCursor<SourceWorker> workers(&db);
    if (workers.select() <= 0)
        return rows;
    workers.buildIdIndex();
    const int count = workers.getNumberOfRecords();
    std::vector<SourceFigures> by(count);

    {
        dbQuery q;
        spanQuery(q, span, "");
        queltCursor<OutSource> jobs(&db);
        forEach(jobs, span ? &q : nullptr, [&](const OutSource& j) {
            const int i = workers.indexOfId(j.worker);
            if (i >= 0)
                by[i].contracted += double(j.unitCost) * j.total;
        });
    }
    {
        dbQuery q;
        spanQuery(q, span, "");
        queltCursor<OutSourceDone> done(&db);
        forEach(done, span ? &q : nullptr, [&](const OutSourceDone& d) {
            const int i = workers.indexOfId(d.worker);
            if (i < 0)
                return;
            // A job with no paid amount is valued at unit cost times quantity as unpaid; otherwise
            // its paid amount counts as paid.
            if (amountsEqual(d.amount, 0))
                by[i].unpaid += double(d.unitCost) * d.total;
            else
                by[i].paid += d.amount;
        });
    }
    {
        dbQuery q;
        spanQuery(q, span, "settle=true");
        queltCursor<SourcePrePayment> paid(&db);
        forEach(paid, &q, [&](const SourcePrePayment& a) {
            const int i = workers.indexOfId(a.worker);
            if (i >= 0)
                by[i].advances += a.amount;
        });
    }
    {
        const ChargeTypeBook types(db);
        dbQuery q;
        spanQuery(q, span, "settle=true");
        queltCursor<SourcePunish> made(&db);
        forEach(made, &q, [&](const SourcePunish& c) {
            const int i = workers.indexOfId(c.worker);
            if (i >= 0)
                by[i].charges += types.amount(c.punishment);
        });
    }

    workers.first();
    do {
        const SourceWorker& w = *workers.get();
        // Starts from the sums gathered for this worker's position, then adds his identity fields.
        SourceFigures f = by[workers.indexOfId(workers.currentId())];
        f.id = workers.currentId().getOid();
        f.hkid = stored(w.hkid);
        f.name = stored(w.name);
        rows.push_back(std::move(f));
    } while (workers.next());
    return rows;
}

std::vector<PayRecordFigures> payRecordFigures(dbDatabase& db, const ReportPeriod& period)
{
    std::vector<PayRecordFigures> rows;
    dbQuery q;
    q = "";
    // Pay records are always limited by the period on salaryDate and ordered by worker; the
    // directories resolve worker and company names.
    q, dbDateTime::between("salaryDate", period.from, period.to);
    q.addText(" order by worker");
    queltCursor<WorkSalary> pays(&db);
    if (pays.select(q) <= 0)
        return rows;
    const WorkerDirectory workers(db);
    const CompanyDirectory companies(db);
    do {
        const WorkSalary& p = *pays.get();
        rows.push_back({pays.currentId().getOid(), p.salaryDate, workers.nameOf(p.worker), p.amount, p.mpf,
                        companies.nameOf(p.company), p.transDate, stored(p.chequeNo), stored(p.remark)});
    } while (pays.next());
    return rows;
}

// ---- Presentation ----

QString periodTitle(const ReportPeriod& period, const QString& name)
{
    // The title reads "由" from-date "至" to-date, then the report's name.
    return QStringLiteral("由") + reportDateText(period.from) + QStringLiteral("至") + reportDateText(period.to) +
           name;
}

QString reportDateText(const dbDateTime& date)
{
    // dateText() shows today for an empty date, which a report would print
    // as if it were the record's own.
    if (date.isEmpty())
        return QString();
    const std::string text = date.dateText();  // digits and slashes
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString payMonthText(const dbDateTime& salaryDate)
{
    // A report writes the same few months on every row: the texts are kept
    // (shared, not copied) instead of built again.
    struct Kept {
        int month = -1;
        QString text;
    };
    static thread_local Kept kept[32];
    // Months are numbered year times 12 plus month less one, so consecutive months take
    // consecutive slots and any 32 consecutive months never displace each other.
    const int month = salaryDate.year() * 12 + salaryDate.month() - 1;
    // The unsigned cast keeps the slot in range even for a negative month number.
    Kept& k = kept[static_cast<unsigned>(month) % 32];
    if (k.month != month) {
        k.month = month;
        k.text = QString::number(salaryDate.year()) + QStringLiteral("年 ") + QString::number(salaryDate.month()) +
                 QStringLiteral("月");
    }
    return k.text;
}

QString categoryText(int category)
{
    static const char* const names[] = {"自僱人士", "非自僱人士", "學徒1類", "學徒1A類", "學徒1B類", "學徒2類"};
    // A category outside 0 to 5 shows as empty.
    return category >= 0 && category < 6 ? QString::fromUtf8(names[category]) : QString();
}

namespace {

ReportTable tableOf(int kind, const QString& title, std::initializer_list<ReportColumn> columns)
{
    ReportTable t;
    t.kind = kind;
    t.title = title;
    t.columns = columns;
    return t;
}

QString titleFor(const ReportSpan& span, const QString& name)
{
    return span ? periodTitle(*span, name) : name;
}

const QString total = QStringLiteral("總數");

}  // namespace

ReportTable siteTable(const std::vector<SiteFigures>& sites, const ReportSpan& span)
{
    ReportTable t = tableOf(span ? sitePeriodKind : siteKind, titleFor(span, QStringLiteral("地盤報表")),
                            {{QStringLiteral("地盤名稱"), 100}, {QStringLiteral("開工日期"), 80},
                             {QStringLiteral("工種"), 80}, {QStringLiteral("承接公司"), 100},
                             {QStringLiteral("正糧"), 70}, {QStringLiteral("後加工程"), 70},
                             {QStringLiteral("保固金"), 70}, {QStringLiteral("工數"), 60},
                             {QStringLiteral("出糧"), 60}, {QStringLiteral("ID"), 0}});
    // Totals are summed from the unformatted figures, not from the texts.
    double sums[5] = {0, 0, 0, 0, 0};
    for (const SiteFigures& s : sites) {
        const double figures[5] = {s.income[0], s.income[1], s.income[2], s.days, s.pay};
        QStringList row{s.name, reportDateText(s.startDate),
                        s.type == 0 ? QStringLiteral("室內油漆") : QStringLiteral("室外噴漆"), s.company};
        for (int i = 0; i < 5; ++i) {
            row << money(figures[i]);
            sums[i] += figures[i];
        }
        row << idText(s.id);
        t.rows.push_back(row);
    }
    if (!sites.empty()) {
        QStringList row{total, QString(), QString(), QString()};
        for (double s : sums)
            row << money(s);
        // The totals row's hidden ID is "0", standing for no site.
        row << QStringLiteral("0");
        t.rows.push_back(row);
        t.totals = true;
    }
    return t;
}

ReportTable workerTable(const std::vector<WorkerFigures>& workers, const ReportSpan& span)
{
    ReportTable t = tableOf(span ? workerPeriodKind : workerKind, titleFor(span, QStringLiteral("工人出糧報表")),
                            {{QStringLiteral("ID"), 1}, {QStringLiteral("身份證"), 100},
                             {QStringLiteral("名稱"), 200}, {QStringLiteral("工數"), 50},
                             {QStringLiteral("總糧金"), 70}, {QStringLiteral("預付"), 50},
                             {QStringLiteral("雜費"), 50}, {QStringLiteral("類別"), 80}});
    double sums[4] = {0, 0, 0, 0};
    for (const WorkerFigures& w : workers) {
        const double figures[4] = {w.days, w.pay, w.advances, w.charges};
        QStringList row{idText(w.id), w.hkid, w.name};
        for (int i = 0; i < 4; ++i) {
            row << money(figures[i]);
            sums[i] += figures[i];
        }
        row << categoryText(w.category);
        t.rows.push_back(row);
    }
    if (!workers.empty()) {
        // The totals row's hidden ID is "0" and its label sits in the identity-card column.
        QStringList row{QStringLiteral("0"), total, QString()};
        for (double s : sums)
            row << money(s);
        row << QString();
        t.rows.push_back(row);
        t.totals = true;
    }
    return t;
}

ReportTable sourceTable(const std::vector<SourceFigures>& workers, const ReportSpan& span)
{
    ReportTable t = tableOf(span ? sourcePeriodKind : sourceKind, titleFor(span, QStringLiteral("判工出糧報表")),
                            {{QStringLiteral("ID"), 1}, {QStringLiteral("身份證"), 100},
                             {QStringLiteral("名稱"), 260}, {QStringLiteral("承判金額"), 70},
                             {QStringLiteral("未付糧金"), 70}, {QStringLiteral("己付糧金"), 70},
                             {QStringLiteral("預付"), 50}, {QStringLiteral("雜費"), 50}});
    double sums[5] = {0, 0, 0, 0, 0};
    for (const SourceFigures& w : workers) {
        const double figures[5] = {w.contracted, w.unpaid, w.paid, w.advances, w.charges};
        QStringList row{idText(w.id), w.hkid, w.name};
        for (int i = 0; i < 5; ++i) {
            row << money(figures[i]);
            sums[i] += figures[i];
        }
        t.rows.push_back(row);
    }
    if (!workers.empty()) {
        QStringList row{QStringLiteral("0"), total, QString()};
        for (double s : sums)
            row << money(s);
        t.rows.push_back(row);
        t.totals = true;
    }
    return t;
}

ReportTable payRecordTable(const std::vector<PayRecordFigures>& records, const ReportPeriod& period)
{
    ReportTable t = tableOf(payRecordKind, periodTitle(period, QStringLiteral("工人出糧記錄報表")),
                            {{QStringLiteral("ID"), 1}, {QStringLiteral("出糧月份"), 70},
                             {QStringLiteral("員工名稱"), 140}, {QStringLiteral("金額"), 60},
                             {QStringLiteral("強積金"), 60}, {QStringLiteral("公司"), 100},
                             {QStringLiteral("支票日期"), 70}, {QStringLiteral("支票編號"), 60},
                             {QStringLiteral("備註"), 140}});
    // Pay records have no totals row, so exactly one row per record is reserved.
    t.rows.reserve(records.size());
    for (const PayRecordFigures& r : records)
        t.rows.push_back({idText(r.id), payMonthText(r.salaryDate), r.worker, money(r.amount), money(r.mpf), r.company,
                          reportDateText(r.chequeDate), r.chequeNo, r.remark});
    return t;
}

ReportTable summaryReport(dbDatabase& db, int kind, const ReportPeriod& period)
{
    // The all-time kinds get an empty span and ignore the period; the period kinds and the pay
    // records use it. An unknown kind gives an empty table.
    const bool all = kind == siteKind || kind == workerKind || kind == sourceKind;
    const ReportSpan span = all ? ReportSpan() : ReportSpan(period);
    switch (kind) {
    case siteKind:
    case sitePeriodKind:
        return siteTable(siteFigures(db, span), span);
    case workerKind:
    case workerPeriodKind:
        return workerTable(workerFigures(db, span), span);
    case sourceKind:
    case sourcePeriodKind:
        return sourceTable(sourceFigures(db, span), span);
    case payRecordKind:
        return payRecordTable(payRecordFigures(db, period), period);
    default:
        return {};
    }
}

std::vector<int> figureColumns(int kind)
{
    // Indexes of the money columns: site 4 to 8 from 正糧 to 出糧, worker 3 to 6, subcontract 3 to 7,
    // pay records 3 and 4 for amount and 強積金.
    switch (kind) {
    case siteKind:
    case sitePeriodKind:
        return {4, 5, 6, 7, 8};
    case workerKind:
    case workerPeriodKind:
        return {3, 4, 5, 6};
    case sourceKind:
    case sourcePeriodKind:
        return {3, 4, 5, 6, 7};
    case payRecordKind:
        return {3, 4};
    default:
        return {};
    }
}
