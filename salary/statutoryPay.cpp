// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "sheetTables.h"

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

std::vector<StatutoryDay> statutoryDays(dbDatabase& db, dbReference<Worker> worker, const PayPeriod& period,
                                        const dbReference<Place>& place, Cents dailyRate)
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
    const QDate start = dateOf(period.start);
    std::vector<StatutoryDay> open;
    const auto inPlace = [&](const dbReference<Place>& p) { return place.isNull() || p == place; };
    std::map<QDate, oid_t> sickBefore;  // open sick records before the period, by day
    {
        const dbDateTime a = startOf(start.addDays(-130));
        dbQuery q;
        q.addText("worker=");
        q, worker;
        q.addText(" and ");
        q, dbDateTime::between("transDate", a, period.end);
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do {
                if (work->amount != 0 || !inPlace(work->place))
                    continue;
                const float p = work->period;
                if (p > 0 || std::fabs(p + 0.8f) < 1e-4f)
                    continue;
                StatutoryDay s;
                s.day = dateOf(work->transDate);
                s.record = work.getOid();
                if (work->transDate.stamp < period.start.stamp) {
                    if (p == 0)
                        sickBefore[s.day] = s.record;
                    continue;
                }
                s.kind = p == 0 ? StatutoryKind::sick : StatutoryKind::leave;
                s.days = p == 0 ? 1 : -static_cast<double>(p);
                open.push_back(s);
            } while (work.next());
        }
    }
    const QDate end = dateOf(period.end);
    // A spell reaching past the period's end counts with the days entered.
    const QDate last = end.addDays(31);
    // Leave and holidays need the 12 months before the period (the average)
    // and the weeks of the present continuity, which a year shows; only a
    // sick day needs the whole service, for the sick days already taken.
    // Reading the year alone keeps a ten-year office's payroll to the
    // records of its last year.
    // An uncertified sick day is never paid and stays open, so the sick days
    // that ask for the whole service are the certified ones.
    bool certifiedSickOpen = false;
    {
        std::set<QDate> sick;
        for (const StatutoryDay& s : open)
            if (s.kind == StatutoryKind::sick)
                sick.insert(s.day);
        for (const auto& [d, id] : sickBefore)
            sick.insert(d);
        if (!sick.empty()) {
            const dbDateTime a = startOf(*sick.begin()), b = startOf(*sick.rbegin());
            const int32_t kind = markCertificate;
            dbQuery q;
            q.addText("worker=");
            q, worker;
            q.addText(" and kind=");
            q, kind;
            q.addText(" and ");
            q, dbDateTime::between("day", a, b);
            queltCursor<SheetMark> marks(&db);
            if (marks.select(q) > 0) {
                do
                    certifiedSickOpen = certifiedSickOpen || sick.count(dateOf(marks->day)) > 0;
                while (!certifiedSickOpen && marks.next());
            }
        }
    }
    QDate from = hire.isValid() && hire < end ? hire : end.addYears(-6);
    if (!certifiedSickOpen)
        from = std::max(from, start.addMonths(-13));
    std::vector<WorkDay> history = workDays(db, worker, from, last);

    {
        std::map<QDate, WorkDay> extra;  // holidays on days without records
        std::map<QDate, WorkDay*> byDay;
        for (WorkDay& d : history)
            byDay[d.day] = &d;
        // The query binds its variables by address: they outlive it here.
        const dbDateTime a = startOf(from), b = startOf(last);
        dbQuery q;
        q.addText("worker=");
        q, worker;
        q.addText(" and ");
        q, dbDateTime::between("day", a, b);
        queltCursor<SheetMark> marks(&db);
        if (marks.select(q) > 0) {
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
    if (firstSick.isValid()) {
        for (QDate d = firstSick.addDays(-1); sickBefore.count(d); d = d.addDays(-1)) {
            StatutoryDay s;
            s.kind = StatutoryKind::sick;
            s.day = d;
            s.record = sickBefore[d];
            open.push_back(s);
        }
    }
    priceDays(open, history, hire, dailyRate);
    return open;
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
