// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "workerQuery.h"
#include "workerRemoval.h"

#include "staffRules.h"

#include <cmath>
#include <unordered_map>

#include "numberText.h"
#include "officeDate.h"

namespace {

// The hkid and name of the workers that exist; a reference to no worker
// shows an empty hkid and the removed worker's placeholder.
class WorkerNames {
public:
    // Reads every Worker once, so each record's worker is found by a map search rather than a
    // store read per row.
    explicit WorkerNames(dbDatabase& db)
    {
        queltCursor<Worker> workers(&db);
        // With no workers the map stays empty and every lookup falls to the empty hkid and the
        // placeholder. Returning here also keeps the do-while from reading a cursor that has no
        // current record.
        if (workers.select() == 0)
            return;
        do names_.emplace(workers.getOid(), std::make_pair(storedText(workers->hkid), storedText(workers->name)));
        while (workers.next());
    }
    QString hkidOf(dbReference<Worker> ref) const
    {
        const auto it = names_.find(ref.getOid());
        return it == names_.end() ? QString() : it->second.first;
    }
    QString nameOf(dbReference<Worker> ref) const
    {
        const auto it = names_.find(ref.getOid());
        return it == names_.end() ? WorkerDirectory::removedWorker : it->second.second;
    }

private:
    // Keyed by the worker's oid. `first` is the hkid and `second` the name, both already converted
    // by storedText.
    std::unordered_map<oid_t, std::pair<QString, QString>> names_;
};

// The cast to qint64 gives QString::number one unambiguous overload, whatever the width of oid_t.
QString idText(oid_t id) { return QString::number(static_cast<qint64>(id)); }

// Titles are UTF-8 literals, so fromUtf8 keeps the Chinese text intact. Widths pass through
// unchanged, with 1 marking the hidden ID column.
std::vector<ReportColumn> columnsOf(std::initializer_list<std::pair<const char*, int>> columns)
{
    std::vector<ReportColumn> out;
    for (const auto& [title, width] : columns)
        out.push_back({QString::fromUtf8(title), width});
    return out;
}

// Workers selected by a date field before `limit`, employed, oldest first.
std::vector<WorkerDateRow> workersBefore(dbDatabase& db, const char* field, const dbDateTime& limit,
                                         dbDateTime Worker::*date, double (*figure)(const Worker&))
{
    std::vector<WorkerDateRow> rows;
    dbQuery q;
    // lessThan on the stored date makes the first condition. The added text keeps only workers
    // with no leaving date (stamp 0) and orders them by the same field's stamp, ascending.
    q = dbDateTime::lessThan(field, limit);
    q.addText((std::string(" and leaveDate.stamp=0 order by ") + field + ".stamp").c_str());
    queltCursor<Worker> workers(&db);
    if (workers.select(q) == 0)
        return rows;
    // The member pointer `date` and the callback `figure` let holidayRows and noAdjustRows share
    // this scan while reading different fields.
    do rows.push_back({workers.currentId(), storedText(workers->hkid), storedText(workers->name),
                       (*workers.get()).*date, figure(*workers.get())});
    while (workers.next());
    return rows;
}

const std::vector<ReportColumn>& holidayColumns()
{
    // Built on the first call and kept for the program's life; callers copy it into their table.
    static const std::vector<ReportColumn> columns =
        columnsOf({{"ID", 1}, {"身份證", 100}, {"名稱", 200}, {"假期到期", 80}, {"剩餘日數", 80}});
    return columns;
}

// The adjustment report and the not-adjusted report share their columns.
const std::vector<ReportColumn>& adjustColumns()
{
    static const std::vector<ReportColumn> columns =
        columnsOf({{"ID", 1}, {"身份證", 100}, {"名稱", 200}, {"調整日期", 80}, {"薪金", 80}});
    return columns;
}

ReportTable workerDateTable(int kind, const QString& title, const std::vector<ReportColumn>& columns,
                            const std::vector<WorkerDateRow>& rows)
{
    ReportTable t;
    t.kind = kind;
    t.title = title;
    t.columns = columns;
    // Each row holds the hidden id, the hkid, the name, the date through dateTextOf and the figure
    // through formatNumber.
    for (const WorkerDateRow& r : rows)
        t.rows.push_back({idText(r.worker.getOid()), r.hkid, r.name, dateTextOf(r.date), formatNumber(r.figure)});
    return t;
}

std::vector<AdjustRow> readAdjustments(dbDatabase& db, dbQuery& q)
{
    std::vector<AdjustRow> rows;
    // Names are loaded before the cursor opens, and all rows of this call share them.
    const WorkerNames names(db);
    queltCursor<Adjust> adjustments(&db);
    if (adjustments.select(q) == 0)
        return rows;
    do rows.push_back({adjustments.currentId(), adjustments->worker, names.hkidOf(adjustments->worker),
                       names.nameOf(adjustments->worker), adjustments->adjustDate, adjustments->salary});
    while (adjustments.next());
    return rows;
}

std::vector<HurtRow> readInjuries(dbDatabase& db, dbQuery& q)
{
    std::vector<HurtRow> rows;
    const WorkerNames names(db);
    queltCursor<Hurt> injuries(&db);
    if (injuries.select(q) == 0)
        return rows;
    do rows.push_back({injuries.currentId(), injuries->worker, names.hkidOf(injuries->worker),
                       names.nameOf(injuries->worker), injuries->fromDate, injuries->toDate, injuries->companyAmount,
                       injuries->insuranceAmount, storedText(injuries->description)});
    while (injuries.next());
    return rows;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dates.

dbDateTime dayStart(const QDate& day) { return dbDateTime(day.year(), day.month(), day.day(), 0, 0, 0); }

// Ending at 23:59:59 lets a between condition on this day include records stamped at any time of
// that day.
dbDateTime dayEnd(const QDate& day) { return dbDateTime(day.year(), day.month(), day.day(), 23, 59, 59); }

QDate readAskedDate(const QString& text, const QDate& today)
{
    // Example: a text read as a day in 2040 lies past 2037, so the caller's `today` comes back
    // instead.
    const std::optional<QDate> d = readOfficeDate(text);
    // A stored date is a 32-bit count of seconds from 1970: a year it cannot
    // hold would wrap to another date, so it is read no better than a text
    // that is not a date.
    if (!d || d->year() < 1902 || d->year() > 2037)
        return today;
    return *d;
}

QString dateTextOf(const dbDateTime& d) { return QString::fromStdString(d.dateText()); }

QString periodTitle(const dbDateTime& from, const dbDateTime& to, const QString& name)
{
    return QStringLiteral("由") + dateTextOf(from) + QStringLiteral("至") + dateTextOf(to) + name;
}

// ---------------------------------------------------------------------------
// Continuity.

double workHours(float period)
{
    // Example: 0.5 gives 4 hours, 0 (sick leave) gives 8, −0.8 (injury leave) gives 6.4 and −1
    // gives 8.
    if (period > 0)
        return double(period) * 8;
    if (period == 0)
        return 8;
    return -double(period) * 8;
}

dbDateTime discontinueDefaultDate(const dbDateTime& now)
{
    // Example: a `now` in June gives 1 April, and one second before that is 31 March 23:59:59. The
    // loop walks back from there to a Saturday (dayOfWeek 7).
    const QDate monthStart = QDate(now.year(), now.month(), 1).addMonths(-2);
    dbDateTime d(dayStart(monthStart).stamp - 1);
    // Steps of 23½ hours: the first stays on the month's last day, every
    // later one lands on the day before, so no Saturday is skipped.
    while (d.dayOfWeek() != 7)
        d.stamp -= 84600;
    return d;
}

ContinuityBreak continuityBreak(const std::vector<WorkHours>& newestFirst, int32_t employStamp, int32_t queryStamp)
{
    // With Q a Saturday at 23:59:59, Q − 604800 + 1 is the Sunday 00:00:00 that opens Q's week.
    int32_t week = queryStamp - secondsPerWeek + 1;
    int hours = 0;
    for (const WorkHours& r : newestFirst) {
        if (r.stamp >= week) {
            // The running total is truncated to int after each record. Two injury-leave days count
            // 6, then 12, not 12.8.
            hours = static_cast<int>(hours + workHours(r.period));
            continue;
        }
        // Example: a week with two worked days (16 hours) stops here, with `week` at that week's
        // Sunday. A week with three days (24 hours) moves on.
        if (hours < 18)
            break;  // this week breaks continuity
        // The record starts the week before, however much older it is.
        hours = static_cast<int>(workHours(r.period));
        week -= secondsPerWeek;
    }
    // With no records the loop never runs, so the break is Q's own week at 0 hours. It is listed
    // only when the employ stamp lies strictly before that Sunday.
    return {week, hours, employStamp < week};
}

std::vector<DiscontinueRow> discontinueRows(dbDatabase& db, const dbDateTime& query)
{
    std::vector<DiscontinueRow> rows;
    queltCursor<Worker> workers(&db);
    // Only employed workers (no leaving stamp) of a category above 0 are read.
    if (workers.select("leaveDate.stamp=0 and category>0") == 0)
        return rows;
    // One Work cursor serves every worker, and each worker's query is run once.
    queltCursor<Work> work(&db);
    do {
        const dbReference<Worker> worker = workers.currentId();
        const dbDateTime employ = workers->employDate;
        dbQuery q;
        q.addText("worker=");
        q, worker;
        q.addText(" and ");
        // Only records from the start of continuous employment to Q are read, newest first as
        // continuityBreak needs them.
        q, dbDateTime::between("transDate", employ, query);
        q.addText(" order by transDate.stamp desc");
        std::vector<WorkHours> records;
        if (work.select(q) > 0) {
            do records.push_back({work->transDate.stamp, work->period});
            while (work.next());
        }
        const ContinuityBreak b = continuityBreak(records, employ.stamp, query.stamp);
        if (b.listed)
            rows.push_back({worker, storedText(workers->hkid), storedText(workers->name), employ, b.weekStart, b.hours});
    } while (workers.next());
    return rows;
}

ReportTable discontinueTable(const std::vector<DiscontinueRow>& rows)
{
    ReportTable t;
    // The kind values here and below (11, 9, 8, 8, 10) are the centre's reportKind numbers for its
    // staff reports.
    t.kind = 11;
    t.columns = columnsOf({{"ID", 1},
                           {"身份證", 80},
                           {"名稱", 160},
                           {"連續性開始日期", 100},
                           {"非連續性日期", 200},
                           {"工作小時", 100}});
    for (const DiscontinueRow& r : rows)
        t.rows.push_back({idText(r.worker.getOid()), r.hkid, r.name, dateTextOf(r.employDate),
                          dateTextOf(dbDateTime(r.weekStart)) + QStringLiteral(" 至 ") +
                              dateTextOf(dbDateTime(r.weekStart + secondsPerWeek - 1)),
                          QString::number(r.hours)});
    return t;
}

// ---------------------------------------------------------------------------
// Holiday expiry and the not-adjusted workers.

std::vector<WorkerDateRow> holidayRows(dbDatabase& db, const dbDateTime& limit)
{
    // The holiday days left are widened to double for the shared figure column.
    return workersBefore(db, "holidayDate", limit, &Worker::holidayDate,
                         [](const Worker& w) { return double(w.holiday); });
}

ReportTable holidayTable(const std::vector<WorkerDateRow>& rows, const QString& enteredText)
{
    return workerDateTable(9, enteredText + QStringLiteral("假期到期報表"), holidayColumns(),
                           rows);
}

std::vector<WorkerDateRow> noAdjustRows(dbDatabase& db, const dbDateTime& limit)
{
    return workersBefore(db, "adjustDate", limit, &Worker::adjustDate,
                         [](const Worker& w) { return double(w.salary); });
}

ReportTable noAdjustTable(const std::vector<WorkerDateRow>& rows, const QString& enteredText)
{
    return workerDateTable(8, enteredText + QStringLiteral("前未調整薪金報表"), adjustColumns(),
                           rows);
}

// ---------------------------------------------------------------------------
// Adjustments and injuries.

std::vector<AdjustRow> adjustRows(dbDatabase& db, const dbDateTime& from, const dbDateTime& to)
{
    dbQuery q;
    // Both ends of the period are included, as with the other between conditions.
    q = dbDateTime::between("adjustDate", from, to);
    q.addText(" order by adjustDate.stamp");
    return readAdjustments(db, q);
}

std::vector<AdjustRow> workerAdjustRows(dbDatabase& db, dbReference<Worker> worker)
{
    dbQuery q;
    q.addText("worker=");
    // The comma operator binds the worker reference as the query's operand after "worker=".
    q, worker;
    q.addText(" order by adjustDate.stamp");
    return readAdjustments(db, q);
}

ReportTable adjustTable(const std::vector<AdjustRow>& rows, const dbDateTime& from, const dbDateTime& to)
{
    ReportTable t;
    t.kind = 8;
    t.title = periodTitle(from, to, QStringLiteral("調整薪金報表"));
    t.columns = adjustColumns();
    for (const AdjustRow& r : rows)
        t.rows.push_back(
            {idText(r.ref.getOid()), r.hkid, r.name, dateTextOf(r.adjustDate), formatNumber(r.salary)});
    return t;
}

std::vector<HurtRow> hurtRows(dbDatabase& db, const dbDateTime& from, const dbDateTime& to)
{
    dbQuery q;
    q = dbDateTime::between("fromDate", from, to);
    q.addText(" order by fromDate.stamp");
    return readInjuries(db, q);
}

std::vector<HurtRow> workerHurtRows(dbDatabase& db, dbReference<Worker> worker)
{
    dbQuery q;
    q.addText("worker=");
    q, worker;
    q.addText(" order by fromDate.stamp");
    return readInjuries(db, q);
}

ReportTable hurtTable(const std::vector<HurtRow>& rows, const dbDateTime& from, const dbDateTime& to)
{
    ReportTable t;
    t.kind = 10;
    t.title = periodTitle(from, to, QStringLiteral("工傷報表"));
    t.columns = columnsOf({{"ID", 1},
                           {"身份證", 80},
                           {"名稱", 160},
                           {"日期由", 70},
                           {"至日期", 70},
                           {"公司賠償", 70},
                           {"保險賠償", 70},
                           {"摘要", 180}});
    for (const HurtRow& r : rows)
        t.rows.push_back({idText(r.ref.getOid()), r.hkid, r.name, dateTextOf(r.fromDate), dateTextOf(r.toDate),
                          formatNumber(r.companyAmount), formatNumber(r.insuranceAmount), r.description});
    return t;
}

// ---------------------------------------------------------------------------
// Leave and long service.

QString leaveKindText(float period)
{
    // Periods are compared by amountsEqual, not by ==. A stored float −0.8 is not exactly the
    // double −0.8, so exact equality would miss injury leave. A period such as −0.3 matches no
    // kind and yields an empty text.
    const struct {
        double period;
        const char* text;
    } kinds[] = {{0, "一日病假"}, {-0.5, "半日有薪假"}, {-0.8, "工傷假"}, {-1, "一日有薪假"}};
    for (const auto& k : kinds)
        if (amountsEqual(period, k.period))
            return QString::fromUtf8(k.text);
    return QString();
}

std::vector<LeaveRow> leaveRows(dbDatabase& db, dbReference<Worker> worker, const dbDateTime& from,
                                const dbDateTime& to)
{
    std::vector<LeaveRow> rows;
    dbQuery q;
    q.addText("worker=");
    q, worker;
    // period<=0 keeps only leave days; worked days have a positive period.
    q.addText(" and period<=0 and ");
    q, dbDateTime::between("transDate", from, to);
    q.addText(" order by transDate.stamp");
    queltCursor<Work> work(&db);
    if (work.select(q) == 0)
        return rows;
    do rows.push_back({work.currentId(), work->transDate, leaveKindText(work->period)});
    while (work.next());
    return rows;
}

LongServiceWindow longServiceWindow(const dbDateTime& leaving)
{
    // 29 February maps to the 28th so that a date one year earlier exists. Example: leaving on
    // 29/02/2008 starts the window at 01/03/2007. Leaving on 15/06/2010 starts it at 16/06/2009,
    // with monthStart 01/06/2010.
    const int day = leaving.month() == 2 && leaving.day() == 29 ? 28 : leaving.day();
    const dbDateTime yearBefore(leaving.year() - 1, leaving.month(), day, 0, 0, 0);
    return {dbDateTime(yearBefore.stamp + secondsPerDay), dbDateTime(leaving.year(), leaving.month(), 1, 0, 0, 0)};
}

LongService longServicePayment(const dbDateTime& employ, const dbDateTime& leaving, double lastMonth, double lastYear)
{
    LongService s;
    s.employDate = employ;
    s.leaving = leaving;
    // The difference is taken in double so two 32-bit stamps cannot overflow, and trunc drops a
    // part day. Example: 1826 days give 5 years and 1824 days give 4.
    const auto days = static_cast<int64_t>(std::trunc((double(leaving.stamp) - double(employ.stamp)) / secondsPerDay));
    s.years = static_cast<int>(days / 365);
    s.lastMonth = lastMonth;
    s.lastYear = lastYear;
    s.average = static_cast<long double>(lastYear) * (1.0L / 12);
    // Under five years the payment stays 0, and longServiceRows then shows "0".
    s.due = s.years >= 5;
    if (s.due) {
        // Example: lastYear 120000 gives an average of 10000. With lastMonth 9000 the base is
        // 10000, so six years pay 6 × 10000 × 2/3 = 40000.
        const long double base = s.average > lastMonth ? s.average : static_cast<long double>(lastMonth);
        s.payment = s.years * base * 2 * (1.0L / 3);
    }
    return s;
}

LongService longService(dbDatabase& db, dbReference<Worker> worker, const dbDateTime& employ,
                        const dbDateTime& leaving)
{
    const LongServiceWindow window = longServiceWindow(leaving);
    dbQuery q;
    // transDate runs from the window start to D, both included. Every amount goes into lastYear,
    // and those from the first of D's month on also go into lastMonth.
    q = dbDateTime::between("transDate", window.start, leaving);
    q.addText(" and worker=");
    q, worker;
    double lastYear = 0, lastMonth = 0;
    queltCursor<Work> work(&db);
    if (work.select(q) > 0) {
        do {
            lastYear += work->amount;
            if (work->transDate.stamp >= window.monthStart.stamp)
                lastMonth += work->amount;
        } while (work.next());
    }
    return longServicePayment(employ, leaving, lastMonth, lastYear);
}

std::vector<QStringList> longServiceRows(const LongService& s)
{
    // Each row pairs a label in the first cell with its value in the second.
    return {
        {QStringLiteral("連續性開始日期:"), dateTextOf(s.employDate)},
        {QStringLiteral("離職日期:"), dateTextOf(s.leaving)},
        {QStringLiteral("工作年期:"), QString::number(s.years)},
        {QStringLiteral("過去一個月薪金:"), formatNumber(s.lastMonth)},
        {QStringLiteral("過去十二個月平均薪金:"), formatNumber(double(s.average))},
        {QStringLiteral("長期服務金金額:"), s.due ? formatNumber(double(s.payment)) : QStringLiteral("0")},
    };
}
