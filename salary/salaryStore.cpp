#include "salaryStore.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <algorithm>
#include <unordered_map>

#include "Big5Text.h"
#include "TransactionGuard.h"
#include "exception.h"
#include "queltCursor.h"
#include "typedTexts.h"
#include "placeQuery.h"
#include "numberText.h"
#include "sheetTables.h"
#include "statutoryPay.h"

std::function<void(const char* step)> paymentStepHook;

namespace {

QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

void step(const char* name)
{
    if (paymentStepHook)
        paymentStepHook(name);
}

// The attendance of the period (and site), of one worker when `worker` is
// given, else of all ordered by worker; the bound variables live in the
// caller's frame. The callers keep the open records (amount 0) themselves:
// with integer and reference conditions only, the store tests the rows on
// their stored bytes, several times faster than a condition on a real.
void attendanceQuery(dbQuery& q, const PayPeriod& p, const dbReference<Place>& place,
                     const dbReference<Worker>* worker, const char* order)
{
    q = "";
    q, dbDateTime::between("transDate", p.start, p.end);
    if (!place.isNull()) {
        q.addText(" and place=");
        q, place;
    }
    if (worker) {
        q.addText(" and worker=");
        q, *worker;
    }
    if (order)
        q.addText(order);
}

void openQuery(dbQuery& q, const dbDateTime& cutoff, const dbReference<Worker>& worker)
{
    q = "";
    q, dbDateTime::notAfter("transDate", cutoff);
    q.addText(" and settle=false and worker=");
    q, worker;
}

class ChargeValues {
public:
    explicit ChargeValues(dbDatabase& db) : db_(db) {}
    double of(dbReference<Punishment> ref)
    {
        auto it = known_.find(ref.getOid());
        if (it != known_.end())
            return it->second;
        queltCursor<Punishment> types(&db_);
        const Punishment* p = types.find(ref);
        // A charge whose type has gone counts nothing.
        const double amount = p ? p->amount : 0;
        known_.emplace(ref.getOid(), amount);
        return amount;
    }

private:
    dbDatabase& db_;
    std::unordered_map<oid_t, double> known_;
};

Brackets readBrackets(dbDatabase& db)
{
    Brackets b;
    queltCursor<Setting> settings(&db);
    if (settings.select() > 0) {
        b.belowAmount = settings->belowAmount;
        b.belowPercent = settings->belowPercent;
        b.betweenAmount = settings->betweenAmount;
        b.betweenPercent = settings->betweenPercent;
        b.moreValue = settings->moreValue;
    }
    return b;
}

// The open advances and charges up to the cut-off, the wage shares already
// paid for the month and the month's contributions, summed by worker: one
// pass over each table rather than one per worker of the grid.
struct SideFigures {
    double advances = 0, charges = 0, paidWages = 0, paidMpf = 0;
    std::vector<CasualRecord> casualPaid;
};

// The workers' schemes and the band tables, read once per calculation.
struct SchemeBook {
    std::map<oid_t, std::vector<WorkerScheme>> schemes;
    std::vector<CasualBandTable> bands;

    explicit SchemeBook(dbDatabase& db) : schemes(workerSchemes(db)), bands(casualBandTables(db)) {}
    // The casual record of `w` on `date`, or none when the day is regular.
    std::optional<CasualRecord> casual(oid_t w, const dbDateTime& when) const
    {
        const auto it = schemes.find(w);
        if (it == schemes.end())
            return std::nullopt;
        const QDate date(when.year(), when.month(), when.day());
        if (schemeOn(it->second, date).scheme != MpfScheme::casual)
            return std::nullopt;
        CasualRecord r;
        r.date = date;
        r.bands = casualBandsOn(bands, date);
        return r;
    }
};

std::unordered_map<oid_t, SideFigures> sideFigures(dbDatabase& db, const PayPeriod& p, const SchemeBook& book)
{
    std::unordered_map<oid_t, SideFigures> by;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::notAfter("transDate", p.cutoff);
        q.addText(" and settle=false");
        queltCursor<PrePayment> advances(&db);
        if (advances.select(q) > 0) {
            do
                by[advances->worker.getOid()].advances += advances->amount;
            while (advances.next());
        }
    }
    {
        dbQuery q;
        q = "";
        q, dbDateTime::notAfter("transDate", p.cutoff);
        q.addText(" and settle=false");
        queltCursor<Punish> charges(&db);
        ChargeValues values(db);
        if (charges.select(q) > 0) {
            do
                by[charges->worker.getOid()].charges += values.of(charges->punishment);
            while (charges.next());
        }
    }
    {
        // The contribution's income is the month's wages: a pay record's
        // amount is a net, with advances added and charges and the
        // contribution taken off, so it cannot stand for them.
        const PayPeriod month = payPeriod(p.monthStart.year(), p.monthStart.month(), PayPart::wholeMonth);
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", month.start, month.end);
        queltCursor<Work> paid(&db);
        if (paid.select(q) > 0) {
            do
                if (paid->amount != 0) {
                    SideFigures& f = by[paid->worker.getOid()];
                    f.paidWages += paid->amount;
                    if (auto c = book.casual(paid->worker.getOid(), paid->transDate)) {
                        c->amount = paid->amount;
                        f.casualPaid.push_back(*c);
                    }
                }
            while (paid.next());
        }
    }
    {
        // A paid statutory holiday is wages of its month, kept on its mark.
        const PayPeriod month = payPeriod(p.monthStart.year(), p.monthStart.month(), PayPart::wholeMonth);
        const int32_t kind = markHoliday;
        dbQuery q;
        q = "";
        q, dbDateTime::between("day", month.start, month.end);
        q.addText(" and kind=");
        q, kind;
        queltCursor<SheetMark> marks(&db);
        if (marks.select(q) > 0) {
            do
                if (marks->cents != 0)
                    by[marks->worker.getOid()].paidWages += static_cast<double>(marks->cents) / 100;
            while (marks.next());
        }
    }
    {
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("salaryDate", p.monthStart);
        queltCursor<WorkSalary> pays(&db);
        if (pays.select(q) > 0) {
            do
                by[pays->worker.getOid()].paidMpf += pays->mpf;
            while (pays.next());
        }
    }
    return by;
}

}  // namespace

namespace {

// The open holidays marked in the period (and site), by worker.
std::set<oid_t> holidayWorkers(dbDatabase& db, const PayPeriod& p, const dbReference<Place>& place)
{
    std::set<oid_t> out;
    const int32_t kind = markHoliday;
    dbQuery q;
    q = "";
    q, dbDateTime::between("day", p.start, p.end);
    q.addText(" and kind=");
    q, kind;
    queltCursor<SheetMark> marks(&db);
    if (marks.select(q) > 0) {
        do
            if (marks->cents == 0 && (place.isNull() || marks->place == place))
                out.insert(marks->worker.getOid());
        while (marks.next());
    }
    return out;
}

qint64 dailyRateCents(const WorkerSalaryInput& in, int divisor)
{
    return std::llround(shownMoney(in.category < 2 ? in.salary : in.salary / divisor) * 100);
}

}  // namespace

SalaryResult calculateSalary(dbDatabase& db, const SalaryRequest& request)
{
    SalaryResult result;
    const PayPeriod p = payPeriod(request.year, request.month, request.part);
    const dbReference<Place> place = request.place;
    dbQuery q;
    attendanceQuery(q, p, place, nullptr, " order by worker");
    queltCursor<Work> work(&db);
    std::vector<WorkerSalaryInput> inputs;
    bool found = false;
    // Outlives the rows: their casual days point into its band tables.
    const SchemeBook book(db);
    const std::set<oid_t> allHolidays = holidayWorkers(db, p, place);
    std::set<oid_t> priced = lateCertifiedWorkers(db, p, place);  // workers with days the employment rules price
    // Workers paid without an open record in the period: a holiday, or
    // sick days a late certificate covers.
    std::set<oid_t> holidays = allHolidays;
    holidays.insert(priced.begin(), priced.end());
    queltCursor<Worker> workers(&db);
    std::unordered_map<oid_t, SideFigures> side;
    bool sideRead = false;
    WorkerSalaryInput in;
    // Fills `in` for the worker; false when he is not paid in this period.
    const auto begin = [&](const dbReference<Worker>& ref) {
        const Worker* w = workers.find(ref);
        // Records of a worker that no longer exists are nobody's pay.
        if (!w || (p.dailyPaidOnly && w->category >= 2))
            return false;
        found = true;
        if (w->bad) {
            result.refusals << salaryText::blacklisted(stored(w->hkid));
            return false;
        }
        in = WorkerSalaryInput{};
        in.id = static_cast<qint64>(ref.getOid());
        in.hkid = stored(w->hkid);
        in.name = stored(w->name);
        in.empNo = stored(w->empNo);
        in.studentNo = stored(w->studentNo);
        in.category = w->category;
        in.salary = w->salary;
        if (!sideRead) {
            side = sideFigures(db, p, book);
            sideRead = true;
        }
        const auto f = side.find(ref.getOid());
        if (f != side.end()) {
            in.advances = f->second.advances;
            in.charges = f->second.charges;
            in.paidWages = f->second.paidWages;
            in.paidMpf = f->second.paidMpf;
            in.casualPaid = f->second.casualPaid;
        }
        return true;
    };
    if (work.select(q) > 0) {
        oid_t current = 0;
        bool counted = false;  // the current group's worker is paid in this period
        const auto close = [&] {
            if (counted)
                inputs.push_back(in);
        };
        do {
            if (work->amount != 0)
                continue;
            const dbReference<Worker> ref = work->worker;
            if (ref.getOid() != current || current == 0) {
                if (current != 0)
                    close();
                current = ref.getOid();
                counted = begin(ref);
                holidays.erase(current);
            }
            if (counted) {
                const float period = work->period;
                in.days += std::fabs(static_cast<double>(period));
                if (period <= 0 && std::fabs(period + 0.8f) > 1e-4f)
                    priced.insert(current);
                if (auto c = book.casual(ref.getOid(), work->transDate)) {
                    c->period = work->period;
                    in.casualOpen.push_back(*c);
                }
            }
        } while (work.next());
        close();
    }
    // Workers whose only open day is a statutory holiday or late-certified sick days.
    std::set<oid_t> lateOnly;  // dropped again when those days pay nothing
    for (oid_t id : holidays)
        if (begin(dbReference<Worker>(id))) {
            inputs.push_back(in);
            if (!allHolidays.count(id))
                lateOnly.insert(id);
        }
    std::sort(inputs.begin(), inputs.end(),
              [](const WorkerSalaryInput& a, const WorkerSalaryInput& b) { return a.id < b.id; });
    // Each worker priced reads his year; past a few dozen of them one read
    // of everybody's year costs less, and does not grow with the years kept.
    std::optional<AttendanceBook> year;
    {
        size_t toPrice = 0;
        for (const WorkerSalaryInput& i : inputs)
            toPrice += priced.count(static_cast<oid_t>(i.id)) || allHolidays.count(static_cast<oid_t>(i.id));
        if (toPrice >= 30)
            year.emplace(db, p);
    }
    for (WorkerSalaryInput& i : inputs) {
        const oid_t id = static_cast<oid_t>(i.id);
        if (!priced.count(id) && !allHolidays.count(id))
            continue;
        const std::vector<StatutoryDay> days = statutoryDays(db, dbReference<Worker>(id), p, place,
                                                             dailyRateCents(i, request.divisor), year ? &*year : nullptr);
        i.statutoryCents = statutoryTotal(days);
        i.statutoryDays = statutoryLeaveDays(days);
        for (const StatutoryDay& d : days) {
            if (d.kind == StatutoryKind::holiday) {
                i.days += d.days;
                continue;
            }
            // An Industry Scheme day counts by what it is paid.
            for (CasualRecord& c : i.casualOpen)
                if (c.date == d.day && c.period <= 0 && !c.priced) {
                    c.priced = true;
                    c.amount = static_cast<double>(d.pay) / 100;
                    break;
                }
        }
    }
    std::erase_if(inputs, [&](const WorkerSalaryInput& i) {
        return lateOnly.count(static_cast<oid_t>(i.id)) && i.statutoryCents == 0;
    });
    if (!found) {
        result.noData = true;
        return result;
    }
    result.rows = salaryRows(inputs, readBrackets(db), request.divisor);
    // Open records that leave nothing to pay (a sick day kept open by an
    // earlier payment) list no row.
    result.noData = result.rows.empty() && result.refusals.isEmpty();
    return result;
}

QString payWorker(dbDatabase& db, const SalaryRequest& request, const QStringList& row,
                  const PayRecordInput& record)
{
    if (row.size() < salaryColumns || row[colId].isEmpty())
        return salaryText::selectWorker;
    bool idOk = false;
    const qint64 id = row[colId].toLongLong(&idOk);
    if (!idOk || id <= 0)
        return salaryText::selectWorker;
    const std::optional<double> amount = parseNumber(row[colNet]);
    const std::optional<double> mpf = parseNumber(row[colMpf]);
    const std::optional<double> wage = parseNumber(row[colWage]);
    if (!amount || *amount < 0.01 || !mpf || !wage)
        return salaryText::badAmount;
    if (record.company.isNull())
        return salaryText::noCompany;
    QString why;
    const std::optional<std::string> remark = typedBig5(record.remark, &why);
    if (!remark)
        return why;
    const std::optional<std::string> chequeNo = typedBig5(record.chequeNo, &why);
    if (!chequeNo)
        return why;

    const PayPeriod p = payPeriod(request.year, request.month, request.part);
    const dbReference<Place> place = request.place;
    dbReference<Worker> worker;
    worker = dbReference<Worker>(static_cast<oid_t>(id));
    return runInTransaction(db, [&]() -> QString {
        WorkerSalaryInput rate;
        {
            queltCursor<Worker> workers(&db);
            const Worker* w = workers.find(worker);
            if (!w)
                return salaryText::selectWorker;
            rate.category = w->category;
            rate.salary = w->salary;
        }
        // The days the employment rules price are paid their figures; the
        // rest of the wage is shared over the other records.
        const std::vector<StatutoryDay> law =
            statutoryDays(db, worker, p, place, dailyRateCents(rate, request.divisor));
        const qint64 lawCents = statutoryTotal(law);
        std::set<oid_t> lawRecords;
        for (const StatutoryDay& d : law)
            if (d.kind != StatutoryKind::holiday)
                lawRecords.insert(d.record);
        // The shares divide by the days of the records paid, unrounded, so
        // that they add up to the wage paid.
        double days = 0;
        {
            dbQuery q;
            attendanceQuery(q, p, place, &worker, nullptr);
            queltCursor<Work> work(&db);
            if (work.select(q) > 0) {
                do
                    if (work->amount == 0 && !lawRecords.count(work.getOid()))
                        days += std::fabs(static_cast<double>(work->period));
                while (work.next());
            }
        }
        if (lawCents == 0 && (days < 0.0005 || parseNumber(row[colDays]).value_or(0) < 0.005))
            return salaryText::noDays;
        const double rated = static_cast<double>(std::llround(*wage * 100) - lawCents) / 100;
        if (rated < 0 || (days < 0.0005 && rated > 0.005))
            return salaryText::badAmount;

        WorkSalary pay;
        pay.salaryDate = p.monthStart;
        pay.transDate = dbDateTime(record.chequeDate.date().year(), record.chequeDate.date().month(),
                                   record.chequeDate.date().day(), record.chequeDate.time().hour(),
                                   record.chequeDate.time().minute(), record.chequeDate.time().second());
        pay.worker = worker;
        pay.company = record.company;
        pay.amount = static_cast<float>(*amount);
        pay.mpf = static_cast<float>(*mpf);
        pay.remark = remark->c_str();
        pay.chequeNo = chequeNo->c_str();
        queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(pay);
        step("record");

        {
            queltCursor<Worker> workers(&db, dbCursorForUpdate);
            workers.find(worker);
            workers->salaryDate = p.end;
            workers.update();
        }
        step("worker");

        {
            dbQuery q;
            openQuery(q, p.cutoff, worker);
            queltCursor<Punish> charges(&db, dbCursorForUpdate);
            if (charges.select(q) > 0) {
                do {
                    charges->settle = true;
                    charges.update();
                    step("charge");
                } while (charges.next());
            }
        }
        {
            dbQuery q;
            openQuery(q, p.cutoff, worker);
            queltCursor<PrePayment> advances(&db, dbCursorForUpdate);
            if (advances.select(q) > 0) {
                do {
                    advances->settle = true;
                    advances.update();
                    step("advance");
                } while (advances.next());
            }
        }
        {
            dbQuery q;
            attendanceQuery(q, p, place, &worker, nullptr);
            queltCursor<Work> work(&db, dbCursorForUpdate);
            if (work.select(q) > 0) {
                do {
                    if (work->amount != 0 || lawRecords.count(work.getOid()) || days < 0.0005)
                        continue;
                    // A sick day's share is 0: it stays open.
                    work->amount = static_cast<float>(wageShare(work->period, rated, days));
                    work.update();
                    step("share");
                } while (work.next());
            }
        }
        // A sick day without allowance stays open, as before.
        for (const StatutoryDay& d : law) {
            if (d.pay == 0)
                continue;
            if (d.kind == StatutoryKind::holiday) {
                queltCursor<SheetMark> marks(&db, dbCursorForUpdate);
                if (marks.find(dbReference<SheetMark>(d.record))) {
                    marks->cents = static_cast<int32_t>(d.pay);
                    marks.update();
                }
            } else {
                queltCursor<Work> work(&db, dbCursorForUpdate);
                if (work.find(dbReference<Work>(d.record))) {
                    work->amount = static_cast<float>(static_cast<double>(d.pay) / 100);
                    work.update();
                }
            }
            step("statutory");
        }
        return QString();
    });
}

QString detailDaysText(double period)
{
    if (period > 0)
        return formatNumber(period, 3);
    if (amountsEqual(period, -1))
        return QStringLiteral("一日有薪假");
    if (amountsEqual(period, -0.5))
        return QStringLiteral("半日有薪假");
    if (amountsEqual(period, -0.8))
        return QStringLiteral("一日工傷假");
    return QStringLiteral("病假");
}

WorkerDetailRows workerDetailRows(dbDatabase& db, const SalaryRequest& request, dbReference<Worker> worker)
{
    WorkerDetailRows rows;
    const PayPeriod p = payPeriod(request.year, request.month, request.part);
    const dbReference<Place> place = request.place;
    const dbReference<Worker> w = worker;
    const PlaceDirectory places(db);
    // The days the employment rules price show their figure and its basis.
    std::map<oid_t, const StatutoryDay*> priced;
    WorkerSalaryInput rate;
    {
        queltCursor<Worker> workers(&db);
        if (const Worker* found = workers.find(w)) {
            rate.category = found->category;
            rate.salary = found->salary;
        }
    }
    const std::vector<StatutoryDay> law = statutoryDays(db, w, p, place, dailyRateCents(rate, request.divisor));
    for (const StatutoryDay& d : law)
        if (d.kind != StatutoryKind::holiday)
            priced[d.record] = &d;
    {
        dbQuery q;
        attendanceQuery(q, p, place, &w, nullptr);
        q.addText(" order by ");
        q, dbDateTime::field("transDate");
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do
                if (work->amount == 0) {
                    const auto it = priced.find(work.getOid());
                    rows.work.push_back({QString::number(static_cast<qint64>(work.getOid())),
                                         QString::number(work->transDate.day()), places.nameOf(work->place),
                                         it != priced.end() ? statutoryText(*it->second)
                                                            : detailDaysText(work->period)});
                    if (it != priced.end())
                        priced.erase(it);
                }
            while (work.next());
        }
    }
    // Holidays, and sick days of a spell begun in an earlier half. A
    // holiday's row has no id: it is no Work record the detail may remove
    // (休息 on the sheet clears it).
    for (const StatutoryDay& d : law)
        if (d.kind == StatutoryKind::holiday || priced.count(d.record))
            rows.work.push_back({d.kind == StatutoryKind::holiday ? QString()
                                                                  : QString::number(static_cast<qint64>(d.record)),
                                 d.day.month() == request.month ? QString::number(d.day.day())
                                                                : d.day.toString(QStringLiteral("d/M")),
                                 QString(), statutoryText(d)});
    {
        dbQuery q;
        openQuery(q, p.cutoff, w);
        queltCursor<PrePayment> advances(&db);
        if (advances.select(q) > 0) {
            do
                rows.advances.push_back({QString::number(static_cast<qint64>(advances.getOid())),
                                         places.nameOf(advances->place), stored(advances->description),
                                         formatNumber(advances->amount)});
            while (advances.next());
        }
    }
    {
        dbQuery q;
        openQuery(q, p.cutoff, w);
        queltCursor<Punish> charges(&db);
        if (charges.select(q) > 0) {
            queltCursor<Punishment> types(&db);
            do {
                const Punishment* t = types.find(charges->punishment);
                rows.charges.push_back({QString::number(static_cast<qint64>(charges.getOid())),
                                        t ? stored(t->description) : QStringLiteral("(已刪除的雜費)"),
                                        t ? plainNumber(t->amount) : QStringLiteral("0")});
            } while (charges.next());
        }
    }
    return rows;
}

std::vector<CompanyChoice> companyChoices(dbDatabase& db)
{
    std::vector<CompanyChoice> out;
    queltCursor<Company> companies(&db);
    if (companies.select() > 0) {
        do
            out.push_back({dbReference<Company>(companies.getOid()), stored(companies->name)});
        while (companies.next());
    }
    return out;
}
