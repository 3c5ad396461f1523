// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "sheetTables.h"
#include "workerSpan.h"

#include "statutoryPay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "numberText.h"

namespace {

const QString noCertificate = QStringLiteral("沒有醫生證明");

QDate dateOf(const dbDateTime& d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }
dbDateTime startOf(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day()); }
dbDateTime endOf(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day(), 23, 59, 59); }

bool certifiedSick(const std::map<QDate, const WorkDay*>& byDay, const QDate& d)
{
    const auto it = byDay.find(d);
    return it != byDay.end() && it->second->sick && it->second->certified;
}

}  // namespace

void priceDays(std::vector<StatutoryDay>& open, const std::vector<WorkDay>& history, const QDate& hire,
               Cents dailyRate)
{
    std::map<QDate, const WorkDay*> byDay;
    for (const WorkDay& d : history)
        byDay[d.day] = &d;
    const auto averageBefore = [&](StatutoryDay& s, const QDate& day) {
        const AverageDailyWage a = averageDailyWage(history, day, hire);
        s.noAverage = a.days == 0;
        s.average = s.noAverage ? dailyRate : a.average;
    };
    const auto continuousBefore = [&](const QDate& day) {
        return continuousContract(history, hire, day.addDays(-1));
    };
    std::sort(open.begin(), open.end(), [](const StatutoryDay& a, const StatutoryDay& b) { return a.day < b.day; });
    int sickPaidHere = 0;
    for (StatutoryDay& s : open) {
        s.pay = 0;
        s.why.clear();
        switch (s.kind) {
        case StatutoryKind::leave:
            averageBefore(s, s.day);
            s.pay = leavePay(s.average, s.days);
            break;
        case StatutoryKind::holiday: {
            // Three months counted from the start of the contract's
            // present continuity, not from the hire.
            const ContinuousContract c = continuousBefore(s.day);
            if (!c.continuous || !holidayPayDue(c.since, s.day, true)) {
                s.why = QStringLiteral("未有3個月連續性合約");
                break;
            }
            averageBefore(s, s.day);
            s.pay = leavePay(s.average, 1);
            break;
        }
        case StatutoryKind::sick: {
            if (!certifiedSick(byDay, s.day)) {
                s.why = noCertificate;
                break;
            }
            QDate first = s.day, last = s.day;
            while (certifiedSick(byDay, first.addDays(-1)))
                first = first.addDays(-1);
            while (certifiedSick(byDay, last.addDays(1)))
                last = last.addDays(1);
            if (first.daysTo(last) + 1 < 4) {
                s.why = QStringLiteral("連續病假少於4日");
                break;
            }
            if (!continuousBefore(first).continuous) {
                s.why = QStringLiteral("沒有連續性合約");
                break;
            }
            int taken = sickPaidHere;
            for (const WorkDay& d : history)
                if (d.day < s.day && d.sick && d.paid && d.wage > 0)
                    ++taken;
            if (sickDaysEarned(hire, s.day, taken) < 1 - 1e-9) {
                s.why = QStringLiteral("有薪病假日數已用完");
                break;
            }
            averageBefore(s, first);
            s.pay = mulDivRound(s.average, 4, 5);
            ++sickPaidHere;
            break;
        }
        }
    }
}

namespace {

// The first day statutoryDays reads for a period's year: 13 months before it.
QDate yearBefore(const PayPeriod& period) { return dateOf(period.start).addMonths(-13); }
// The last: a spell reaching past the period's end counts with the days entered.
QDate monthAfter(const PayPeriod& period) { return dateOf(period.end).addDays(31); }
// How far before the period open sick days are read: a spell reaching into
// it, or a certificate brought late.
dbDateTime openSickFrom(const PayPeriod& period) { return startOf(dateOf(period.start).addDays(-130)); }

}  // namespace

AttendanceBook::AttendanceBook(dbDatabase& db, const PayPeriod& period) : first_(startOf(yearBefore(period)))
{
    const dbDateTime till = endOf(monthAfter(period));
    dbQuery q;
    q = "";
    q, dbDateTime::between("transDate", first_, till);
    queltCursor<Work> work(&db);
    if (work.select(q) > 0) {
        do
            byWorker_[work->worker.getOid()].push_back({work.getOid(), *work.get()});
        while (work.next());
    }
}

const std::vector<AttendanceBook::Entry>& AttendanceBook::of(oid_t worker) const
{
    static const std::vector<Entry> none;
    const auto it = byWorker_.find(worker);
    return it == byWorker_.end() ? none : it->second;
}

std::vector<StatutoryDay> statutoryDays(dbDatabase& db, dbReference<Worker> worker, const PayPeriod& period,
                                        const dbReference<Place>& place, Cents dailyRate, const AttendanceBook* book)
{
    QDate hire;
    {
        queltCursor<Worker> workers(&db);
        const Worker* w = workers.find(worker);
        if (!w)
            return {};
        hire = dateOf(w->employDate);
        if (!hire.isValid())
            hire = dateOf(w->enterDate);
    }
    const QDate end = dateOf(period.end);
    // A spell reaching past the period's end counts with the days entered.
    const QDate last = monthAfter(period);
    // Leave and holidays need the 12 months before the period (the average)
    // and the weeks of the present continuity, which a year shows; only a
    // certified sick day needs the whole service, for the sick days already
    // taken. Reading the year alone keeps a ten-year office's payroll to the
    // records of its last year. (An uncertified sick day is never paid and
    // stays open, so that a certificate marked later still pays it.)
    QDate from = hire.isValid() && hire < end ? hire : end.addYears(-6);
    const QDate recent = std::max(from, yearBefore(period));
    // Open sick days from before the period may begin its spell.
    const dbDateTime openFrom = openSickFrom(period);
    const dbDateTime recentFrom = startOf(recent);
    std::vector<StatutoryDay> open;
    const auto inPlace = [&](const dbReference<Place>& p) { return place.isNull() || p == place; };
    std::map<QDate, oid_t> sickBefore;  // open sick records before the period, by day
    WorkDayTally tally;
    const dbDateTime readFrom = openFrom.stamp < recentFrom.stamp ? openFrom : recentFrom;
    const auto consider = [&](oid_t id, const Work& work) {
        const int32_t stamp = work.transDate.stamp;
        if (stamp >= recentFrom.stamp)
            tally.add(work);
        if (stamp < openFrom.stamp || stamp > period.end.stamp)
            return;
        if (work.amount != 0 || !inPlace(work.place))
            return;
        const float p = work.period;
        if (p > 0 || std::fabs(p + 0.8f) < 1e-4f)
            return;
        StatutoryDay s;
        s.day = dateOf(work.transDate);
        s.record = id;
        if (stamp < period.start.stamp) {
            if (p == 0)
                sickBefore[s.day] = s.record;
            return;
        }
        s.kind = p == 0 ? StatutoryKind::sick : StatutoryKind::leave;
        s.days = p == 0 ? 1 : -static_cast<double>(p);
        open.push_back(s);
    };
    if (book && book->covers(readFrom)) {
        for (const AttendanceBook::Entry& e : book->of(worker.getOid()))
            if (e.record.transDate.stamp >= readFrom.stamp)
                consider(e.id, e.record);
    } else {
        // One read serves the open days and the year's history.
        WorkerSpan span(worker, "transDate", readFrom, endOf(last));
        queltCursor<Work> work(&db);
        if (work.select(span.query) > 0) {
            do
                consider(work.getOid(), *work.get());
            while (work.next());
        }
    }
    bool certifiedSickOpen = false;
    {
        std::set<QDate> sick;
        for (const StatutoryDay& s : open)
            if (s.kind == StatutoryKind::sick)
                sick.insert(s.day);
        for (const auto& [d, id] : sickBefore)
            sick.insert(d);
        if (!sick.empty()) {
            const int32_t kind = markCertificate;
            WorkerSpan span(worker, "day", startOf(*sick.begin()), startOf(*sick.rbegin()));
            span.query.addText(" and kind=");
            span.query, kind;
            queltCursor<SheetMark> marks(&db);
            if (marks.select(span.query) > 0) {
                do
                    certifiedSickOpen = certifiedSickOpen || sick.count(dateOf(marks->day)) > 0;
                while (!certifiedSickOpen && marks.next());
            }
        }
    }
    if (certifiedSickOpen && from < recent) {
        // The rest of the service, for the sick days taken before.
        WorkerSpan span(worker, "transDate", startOf(from), recentFrom);
        queltCursor<Work> work(&db);
        if (work.select(span.query) > 0) {
            do
                if (work->transDate.stamp < recentFrom.stamp)
                    tally.add(*work.get());
            while (work.next());
        }
    } else {
        from = recent;
    }
    std::vector<WorkDay> history = tally.days();

    {
        std::map<QDate, WorkDay> extra;  // holidays on days without records
        std::map<QDate, WorkDay*> byDay;
        for (WorkDay& d : history)
            byDay[d.day] = &d;
        WorkerSpan span(worker, "day", startOf(from), startOf(last));
        queltCursor<SheetMark> marks(&db);
        if (marks.select(span.query) > 0) {
            do {
                const QDate d = dateOf(marks->day);
                WorkDay* w = byDay.count(d) ? byDay[d] : &extra[d];
                w->day = d;
                if (marks->kind == markCertificate) {
                    w->certified = true;
                    continue;
                }
                if (marks->kind != markHoliday)
                    continue;
                w->holiday = true;
                if (marks->cents != 0) {
                    w->wage += marks->cents;
                    w->paid = true;
                } else if (marks->day.stamp >= period.start.stamp && marks->day.stamp <= period.end.stamp && inPlace(marks->place)) {
                    StatutoryDay s;
                    s.kind = StatutoryKind::holiday;
                    s.day = d;
                    s.record = marks.getOid();
                    open.push_back(s);
                }
            } while (marks.next());
        }
        for (auto& [d, w] : extra)
            history.push_back(w);
        std::sort(history.begin(), history.end(), [](const WorkDay& a, const WorkDay& b) { return a.day < b.day; });
    }
    // The open sick days just before the period, back to the spell's start.
    QDate firstSick;
    for (const StatutoryDay& s : open)
        if (s.kind == StatutoryKind::sick && (!firstSick.isValid() || s.day < firstSick))
            firstSick = s.day;
    const auto addSickBefore = [&](const QDate& d) {
        StatutoryDay s;
        s.kind = StatutoryKind::sick;
        s.day = d;
        s.record = sickBefore[d];
        open.push_back(s);
        sickBefore.erase(d);
    };
    if (firstSick.isValid()) {
        for (QDate d = firstSick.addDays(-1); sickBefore.count(d); d = d.addDays(-1))
            addSickBefore(d);
    }
    // A certificate brought after its days' half was paid: the allowance is
    // still owed, so the days are paid with this half.
    std::set<QDate> certified;
    for (const WorkDay& d : history)
        if (d.sick && d.certified)
            certified.insert(d.day);
    std::set<oid_t> late;
    for (const QDate& d : certified)
        if (sickBefore.count(d)) {
            late.insert(sickBefore[d]);
            addSickBefore(d);
        }
    priceDays(open, history, hire, dailyRate);
    // A late-certified day the law still does not pay (a spell too short,
    // the paid days used up) was settled so in its own half.
    std::erase_if(open, [&](const StatutoryDay& s) { return s.pay == 0 && late.count(s.record); });
    return open;
}

std::set<oid_t> lateCertifiedWorkers(dbDatabase& db, const PayPeriod& period, const dbReference<Place>& place)
{
    std::set<oid_t> out;
    const int32_t kind = markCertificate;
    // The query binds the bounds' addresses: they live as long as it.
    const dbDateTime from = openSickFrom(period);
    const dbDateTime before(period.start.stamp - 1);
    dbQuery q;
    q = "";
    q, dbDateTime::between("day", from, before);
    q.addText(" and kind=");
    q, kind;
    queltCursor<SheetMark> marks(&db);
    if (marks.select(q) <= 0)
        return out;
    queltCursor<Work> work(&db);
    do {
        const dbReference<Worker> worker = marks->worker;
        if (out.count(worker.getOid()))
            continue;
        const dbDateTime day = marks->day;
        dbQuery wq;
        wq = "";
        wq, dbDateTime::equalTo("transDate", day);
        wq.addText(" and worker=");
        wq, worker;
        if (work.select(wq) > 0) {
            do
                if (work->amount == 0 && work->period == 0 && (place.isNull() || work->place == place)) {
                    out.insert(worker.getOid());
                    break;
                }
            while (work.next());
        }
    } while (marks.next());
    return out;
}

Cents statutoryTotal(const std::vector<StatutoryDay>& days)
{
    Cents sum = 0;
    for (const StatutoryDay& d : days)
        sum += d.pay;
    return sum;
}

double statutoryLeaveDays(const std::vector<StatutoryDay>& days)
{
    double sum = 0;
    for (const StatutoryDay& d : days)
        if (d.kind != StatutoryKind::sick)
            sum += d.days;
    return sum;
}

QString statutoryText(const StatutoryDay& d)
{
    QString what;
    switch (d.kind) {
    case StatutoryKind::leave:
        what = amountsEqual(d.days, 0.5) ? QStringLiteral("半日有薪假 ") : QStringLiteral("一日有薪假 ");
        break;
    case StatutoryKind::holiday:
        what = QStringLiteral("法定假日 ");
        break;
    case StatutoryKind::sick:
        what = QStringLiteral("病假 ");
        break;
    }
    // A sick day without a certificate claims nothing: shown as it always was.
    if (d.kind == StatutoryKind::sick && d.why == noCertificate)
        return QStringLiteral("病假");
    if (!d.why.isEmpty())
        return what + QStringLiteral("0.00 (") + d.why + QLatin1Char(')');
    const QString basis = d.noAverage ? QStringLiteral("日薪 ") : QStringLiteral("平均日薪 ");
    return what + centsText(d.pay) + QStringLiteral(" (") +
           (d.kind == StatutoryKind::sick ? QStringLiteral("4/5 ") : QString()) + basis + centsText(d.average) +
           QLatin1Char(')');
}
