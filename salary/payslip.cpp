// Store headers first: their METHOD macro must be defined before Qt's.
#include "payslip.h"
#include "sheetTables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

#include "Big5Text.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "settingsRules.h"

#include <QFont>

#include "PrintDocument.h"
#include "TPrintPreviewForm.h"
#include "commonDialogs.h"
#include "numberText.h"

std::function<void(TPrintPreviewForm&)> payslipPrintJob;

namespace {

QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

QDate dateOf(const dbDateTime& d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); }

// The ids of a table's records, read once for many slips: a reference kept
// in a record may point at a record removed since, whose id may now hold a
// record of another table, so an id is used only when it is one of these.
template <class T>
class KnownIds {
public:
    explicit KnownIds(dbDatabase& db)
    {
        queltCursor<T> all(&db);
        if (all.select() > 0) {
            do
                ids_.push_back(all.getOid());
            while (all.next());
        }
        std::sort(ids_.begin(), ids_.end());
    }
    bool has(oid_t id) const { return id != 0 && std::binary_search(ids_.begin(), ids_.end(), id); }

private:
    std::vector<oid_t> ids_;
};

// What the slips of one print or list share. The pay records are proved
// only when their ids came from elsewhere than a query of the pay records
// in the same transaction (a list shown a while ago, a caller's list).
struct SlipProofs {
    explicit SlipProofs(dbDatabase& db, bool provePays)
        : workers(db), companies(db)
    {
        if (provePays)
            pays.emplace(db);
    }
    KnownIds<Worker> workers;
    KnownIds<Company> companies;
    std::optional<KnownIds<WorkSalary>> pays;
};

// The order in which a worker's pay records were made: by salary month,
// then cheque date, then id.
struct PayOrder {
    int32_t payStamp = 0;
    oid_t id = 0;
    bool operator<(const PayOrder& o) const { return payStamp != o.payStamp ? payStamp < o.payStamp : id < o.id; }
};

// The half a pay record paid: where the month's paid attendance of the
// worker lies; with both halves paid and several pay records, the earliest
// was the first half.
PayPart partOf(dbDatabase& db, const dbReference<Worker>& worker, int category, const dbDateTime& monthStart,
               const PayOrder& pay)
{
    if (category >= 2)
        return PayPart::wholeMonth;
    int earlier = 0, siblings = 0;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("salaryDate", monthStart);
        q.addText(" and worker=");
        q, worker;
        queltCursor<WorkSalary> month(&db);
        if (month.select(q) > 0) {
            do {
                ++siblings;
                if (PayOrder{month->transDate.stamp, month.getOid()} < pay)
                    ++earlier;
            } while (month.next());
        }
    }
    const PayPeriod whole = payPeriod(monthStart.year(), monthStart.month(), PayPart::wholeMonth);
    bool firstPaid = false, secondPaid = false;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", whole.start, whole.end);
        q.addText(" and worker=");
        q, worker;
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do
                if (work->amount != 0)
                    (work->transDate.day() <= 15 ? firstPaid : secondPaid) = true;
            while (work.next());
        }
    }
    if (firstPaid && secondPaid)
        return siblings == 1 ? PayPart::wholeMonth : earlier == 0 ? PayPart::firstHalf : PayPart::secondHalf;
    if (secondPaid)
        return PayPart::secondHalf;
    if (firstPaid)
        return PayPart::firstHalf;
    return PayPart::wholeMonth;
}

// The cut-off of the worker's pay record before this one: the advances and
// charges settled after it and up to this period's cut-off are this
// payment's. With no earlier pay record, every settled one up to the
// cut-off is.
struct MonthOrder {
    int32_t month;
    PayOrder pay;
    bool operator<(const MonthOrder& o) const { return month != o.month ? month < o.month : pay < o.pay; }
};
dbDateTime previousCutoff(dbDatabase& db, const dbReference<Worker>& worker, int category, const MonthOrder& self)
{
    std::optional<MonthOrder> best;
    {
        dbQuery q;
        q = "";
        q.addText("worker=");
        q, worker;
        queltCursor<WorkSalary> pays(&db);
        if (pays.select(q) > 0) {
            do {
                const MonthOrder o{pays->salaryDate.stamp, {pays->transDate.stamp, pays.getOid()}};
                if (o < self && (!best || *best < o))
                    best = o;
            } while (pays.next());
        }
    }
    if (!best)
        return dbDateTime(std::numeric_limits<int32_t>::min());
    const dbDateTime month(best->month);
    const PayPart part = partOf(db, worker, category, month, best->pay);
    return payPeriod(month.year(), month.month(), part).cutoff;
}

bool isPeriod(double period, double value) { return std::fabs(period - value) < 0.0005; }

// ---- Which records a payment paid ----
//
// A payment pays the open attendance of its period, of one site or of all,
// and settles the open advances and charges up to the period's cut-off. The
// month's pay records of a worker are replayed in the order they were made,
// each given the period and site (its shape) that best explains its net
// pay: every paid record is claimed by exactly one payment, each payment
// claims at least one, and the shapes are chosen so that the nets differ
// least from advances + wage - charges - contribution. Ties go to the
// plainest shapes (every site; a half rather than the whole month).

struct MonthRecord {
    double period = 0;
    int day = 1;
    oid_t site = 0;
    double amount = 0;  // the wage share; 0 while open
    bool holiday = false;  // a statutory holiday's mark, its pay as the share
    // A paid sick day of an earlier month that no payment of its month
    // explains: one of this month's may have paid it, its certificate late.
    bool before = false;
};

struct SettledItem {
    bool advance = true;
    QString description;
    QDate date;
    int32_t stamp = 0;
    double amount = 0;
};

struct MonthPayment {
    oid_t id = 0;
    double net = 0, mpf = 0;
};

struct MonthFigures {
    std::vector<MonthRecord> records;   // paid and open, of the month
    std::vector<SettledItem> items;     // settled after the months before, up to the month's end
    std::vector<MonthPayment> payments; // in the order they were made
};

struct Shape {
    PayPart part = PayPart::wholeMonth;
    oid_t site = 0;  // 0: every site
    // A sick day may be paid after its half: when its certificate came
    // late, or with a spell that went on into the next half.
    enum Sick { plain, noSick, lateSick };
    Sick sick = plain;  // noSick: its half's paid sick days are a later payment's;
                        // lateSick: it also paid the still unclaimed ones of the
                        // first half (a second half) and of the months before
};

bool inPart(PayPart part, int day)
{
    return part == PayPart::wholeMonth || (part == PayPart::firstHalf) == (day <= 15);
}

bool inShape(const Shape& s, const MonthRecord& r)
{
    return !r.before && inPart(s.part, r.day) && (s.site == 0 || s.site == r.site);
}

bool isPaidSick(const MonthRecord& r) { return r.amount != 0 && !r.holiday && isPeriod(r.period, 0); }

// Whether a payment of `s` claims the paid record `r` (not yet claimed).
bool claims(const Shape& s, const MonthRecord& r)
{
    const bool sick = isPaidSick(r);
    if (inShape(s, r))
        return !(sick && s.sick == Shape::noSick);
    return sick && s.sick == Shape::lateSick && (r.before || inPart(PayPart::firstHalf, r.day)) &&
           (s.site == 0 || s.site == r.site);
}

MonthFigures monthFigures(dbDatabase& db, const dbReference<Worker>& worker, int category, const dbDateTime& monthStart)
{
    MonthFigures f;
    const PayPeriod whole = payPeriod(monthStart.year(), monthStart.month(), PayPart::wholeMonth);
    {
        dbQuery q;
        q = "";
        q, dbDateTime::between("transDate", whole.start, whole.end);
        q.addText(" and worker=");
        q, worker;
        queltCursor<Work> work(&db);
        if (work.select(q) > 0) {
            do
                f.records.push_back({work->period, work->transDate.day(), work->place.getOid(), work->amount});
            while (work.next());
        }
    }
    {
        // A paid statutory holiday is kept on its mark: a record of the
        // month like a wage share.
        const int32_t kind = markHoliday;
        dbQuery q;
        q = "";
        q, dbDateTime::between("day", whole.start, whole.end);
        q.addText(" and kind=");
        q, kind;
        q.addText(" and worker=");
        q, worker;
        queltCursor<SheetMark> marks(&db);
        if (marks.select(q) > 0) {
            do
                if (marks->cents != 0)
                    f.records.push_back({1, marks->day.day(), marks->place.getOid(),
                                         static_cast<double>(marks->cents) / 100, true});
            while (marks.next());
        }
    }
    std::vector<std::pair<PayOrder, MonthPayment>> pays;
    {
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("salaryDate", monthStart);
        q.addText(" and worker=");
        q, worker;
        queltCursor<WorkSalary> month(&db);
        if (month.select(q) > 0) {
            do
                pays.push_back({{month->transDate.stamp, month.getOid()},
                                {month.getOid(), shownMoney(month->amount), shownMoney(month->mpf)}});
            while (month.next());
        }
    }
    std::stable_sort(pays.begin(), pays.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : pays)
        f.payments.push_back(p.second);

    const dbDateTime after =
        previousCutoff(db, worker, category, {monthStart.stamp, {std::numeric_limits<int32_t>::min(), 0}});
    const auto settledQuery = [&](dbQuery& q) {
        q = "";
        q, dbDateTime::notAfter("transDate", whole.cutoff);
        q.addText(" and settle=true and worker=");
        q, worker;
    };
    {
        dbQuery q;
        settledQuery(q);
        queltCursor<PrePayment> advances(&db);
        if (advances.select(q) > 0) {
            do
                if (advances->transDate.stamp > after.stamp)
                    f.items.push_back({true, stored(advances->description), dateOf(advances->transDate),
                                       advances->transDate.stamp, shownMoney(advances->amount)});
            while (advances.next());
        }
    }
    {
        dbQuery q;
        settledQuery(q);
        queltCursor<Punish> charges(&db);
        const ChargeTypeBook types(db);
        if (charges.select(q) > 0) {
            do
                if (charges->transDate.stamp > after.stamp)
                    f.items.push_back({false, types.description(charges->punishment), dateOf(charges->transDate),
                                       charges->transDate.stamp, shownMoney(types.amount(charges->punishment))});
            while (charges.next());
        }
    }
    return f;
}

// What one payment claimed.
struct Share {
    Shape shape;
    std::set<size_t> records;  // indexes into MonthFigures::records
    std::vector<size_t> items; // indexes into MonthFigures::items
};

class Attribution {
public:
    Attribution(const MonthFigures& f, int category, int year, int month) : f_(f), year_(year), month_(month)
    {
        std::set<oid_t> sites;
        for (const MonthRecord& r : f.records)
            if (r.amount != 0) {
                sites.insert(r.site);
                ++paidCount_;
            }
        const std::vector<PayPart> parts = category >= 2 ? std::vector<PayPart>{PayPart::wholeMonth}
                                                         : std::vector<PayPart>{PayPart::firstHalf, PayPart::secondHalf,
                                                                                PayPart::wholeMonth};
        // The variants for sick days paid after their half only when the
        // month has paid sick days: they multiply the shapes to try.
        const bool sickPaid = std::any_of(f.records.begin(), f.records.end(), isPaidSick);
        const bool before = std::any_of(f.records.begin(), f.records.end(), [](const MonthRecord& r) { return r.before; });
        for (PayPart p : parts) {
            std::vector<Shape::Sick> kinds{Shape::plain};
            if (sickPaid) {
                if (category < 2)
                    kinds.push_back(Shape::noSick);
                if (before || (category < 2 && p == PayPart::secondHalf))
                    kinds.push_back(Shape::lateSick);
            }
            for (Shape::Sick k : kinds) {
                shapes_.push_back({p, 0, k});
                if (sites.size() > 1)
                    for (oid_t s : sites)
                        shapes_.push_back({p, s, k});
            }
        }
    }

    // The shapes of every payment, or nullopt when none explains the
    // records (or there are too many payments to try).
    std::optional<std::vector<Shape>> solve()
    {
        const auto combinations = [&] {
            double n = 1;
            for (size_t i = 0; i < f_.payments.size(); ++i)
                n *= static_cast<double>(shapes_.size());
            return n;
        };
        // Too many payments to try the sick-day variants too: the plain
        // shapes alone, as a month without paid sick days has.
        if (combinations() > 200000)
            std::erase_if(shapes_, [](const Shape& s) { return s.sick != Shape::plain; });
        if (f_.payments.empty() || paidCount_ == 0 || combinations() > 200000)
            return std::nullopt;
        best_.reset();
        std::vector<Shape> chosen;
        std::vector<char> claimed(f_.records.size(), 0), settled(f_.items.size(), 0);
        search(chosen, claimed, settled, 0);
        if (!best_)
            return std::nullopt;
        return best_->second;
    }

    // How far the best shapes are from explaining every net (0: exactly).
    double misfitOfBest() const { return best_ ? best_->first : HUGE_VAL; }

    // The paid sick days of the month that no payment of it claims under
    // `shapes`: a later month's payment paid them.
    std::vector<size_t> unclaimedSick(const std::vector<Shape>& shapes) const
    {
        std::vector<char> claimed(f_.records.size(), 0), settled(f_.items.size(), 0);
        for (const Shape& shape : shapes)
            claim(shape, claimed, settled);
        std::vector<size_t> out;
        for (size_t i = 0; i < f_.records.size(); ++i)
            if (!claimed[i] && !f_.records[i].before && isPaidSick(f_.records[i]))
                out.push_back(i);
        return out;
    }

    // Replays `shapes` up to payment `index` and returns what it claimed.
    Share replay(const std::vector<Shape>& shapes, size_t index) const
    {
        std::vector<char> claimed(f_.records.size(), 0), settled(f_.items.size(), 0);
        Share share;
        for (size_t k = 0; k <= index; ++k) {
            share = claim(shapes[k], claimed, settled);
        }
        return share;
    }

private:
    Share claim(const Shape& shape, std::vector<char>& claimed, std::vector<char>& settled) const
    {
        Share s;
        s.shape = shape;
        for (size_t i = 0; i < f_.records.size(); ++i)
            if (!claimed[i] && f_.records[i].amount != 0 && claims(shape, f_.records[i])) {
                claimed[i] = 1;
                s.records.insert(i);
            }
        const int32_t cutoff = payPeriod(year_, month_, shape.part).cutoff.stamp;
        for (size_t i = 0; i < f_.items.size(); ++i)
            if (!settled[i] && f_.items[i].stamp <= cutoff) {
                settled[i] = 1;
                s.items.push_back(i);
            }
        return s;
    }

    double misfit(const Share& s, const MonthPayment& p) const
    {
        double wage = 0, added = 0;
        for (size_t i : s.records)
            wage += f_.records[i].amount;
        for (size_t i : s.items)
            added += f_.items[i].advance ? f_.items[i].amount : -f_.items[i].amount;
        double m = std::fabs(p.net - (added + shownMoney(wage) - p.mpf));
        if (s.shape.site != 0)
            m += 0.001;
        if (s.shape.part == PayPart::wholeMonth)
            m += 0.0005;
        if (s.shape.sick != Shape::plain)
            m += 0.0002;
        return m;
    }

    void search(std::vector<Shape>& chosen, std::vector<char>& claimed, std::vector<char>& settled, double score)
    {
        if (best_ && score >= best_->first)
            return;
        const size_t k = chosen.size();
        if (k == f_.payments.size()) {
            // Every paid day is some payment's; a sick day may be a later
            // month's (its certificate late), at a small cost each.
            for (size_t i = 0; i < f_.records.size(); ++i)
                if (f_.records[i].amount != 0 && !claimed[i] && !f_.records[i].before) {
                    if (!isPaidSick(f_.records[i]))
                        return;
                    score += 0.001;
                }
            if (!best_ || score < best_->first)
                best_ = {score, chosen};
            return;
        }
        for (const Shape& shape : shapes_) {
            std::vector<char> c = claimed, t = settled;
            const Share s = claim(shape, c, t);
            if (s.records.empty())
                continue;  // a payment pays at least one day
            // Two payments of one half and site: the later one more likely
            // paid the next half, its sick days late.
            const bool again = std::any_of(chosen.begin(), chosen.end(), [&](const Shape& o) {
                return o.part == shape.part && o.site == shape.site;
            });
            chosen.push_back(shape);
            search(chosen, c, t, score + misfit(s, f_.payments[k]) + (again ? 0.0003 : 0));
            chosen.pop_back();
        }
    }

    const MonthFigures& f_;
    int year_, month_;
    int paidCount_ = 0;
    std::vector<Shape> shapes_;
    std::optional<std::pair<double, std::vector<Shape>>> best_;
};

// The paid sick days of the months before `monthStart` (as far back as the
// payroll looks for them) that no payment of their own month explains: a
// payment of this month may have paid them, their certificate brought late.
std::vector<MonthRecord> unexplainedSickBefore(dbDatabase& db, const dbReference<Worker>& worker, int category,
                                               const dbDateTime& monthStart)
{
    std::vector<MonthRecord> out;
    const QDate first = QDate(monthStart.year(), monthStart.month(), 1);
    for (QDate m = first.addDays(-130); m < first; m = m.addMonths(1)) {
        const dbDateTime start(m.year(), m.month(), 1);
        const MonthFigures f = monthFigures(db, worker, category, start);
        Attribution a(f, category, m.year(), m.month());
        const std::optional<std::vector<Shape>> shapes = a.solve();
        std::vector<size_t> left;
        if (shapes) {
            left = a.unclaimedSick(*shapes);
        } else if (f.payments.empty()) {
            for (size_t i = 0; i < f.records.size(); ++i)
                if (isPaidSick(f.records[i]))
                    left.push_back(i);
        }
        for (size_t i : left) {
            MonthRecord r = f.records[i];
            r.before = true;
            out.push_back(r);
        }
    }
    return out;
}

// The share of pay record `id`: by attribution when it explains the month,
// else its half by where the paid attendance lies (`simplePart`) with every
// settled item after the previous pay record's cut-off (`simpleAfter`).
// When the month's own days leave a net unexplained, `widen` adds to `f`
// the records of the months before that one of its payments may have paid
// (true when it added any), and the month is attributed again.
template <class PartFn, class AfterFn, class WidenFn>
Share shareOf(MonthFigures& f, int category, int year, int month, oid_t id, PartFn simplePart, AfterFn simpleAfter,
              WidenFn widen)
{
    size_t index = 0;
    while (index < f.payments.size() && f.payments[index].id != id)
        ++index;
    if (index < f.payments.size()) {
        Attribution own(f, category, year, month);
        const std::optional<std::vector<Shape>> shapes = own.solve();
        if ((!shapes || own.misfitOfBest() > 0.005) && widen(f)) {
            Attribution wider(f, category, year, month);
            if (const std::optional<std::vector<Shape>> more = wider.solve())
                return wider.replay(*more, index);
        } else if (shapes) {
            return own.replay(*shapes, index);
        }
    }
    Share s;
    s.shape = {simplePart(), 0};
    for (size_t i = 0; i < f.records.size(); ++i)
        if (f.records[i].amount != 0 && inShape(s.shape, f.records[i]))
            s.records.insert(i);
    const int32_t cutoff = payPeriod(year, month, s.shape.part).cutoff.stamp;
    const int32_t after = simpleAfter().stamp;
    for (size_t i = 0; i < f.items.size(); ++i)
        if (f.items[i].stamp <= cutoff && f.items[i].stamp > after)
            s.items.push_back(i);
    return s;
}

}  // namespace

QString maskedHkid(const QString& hkid)
{
    const QString kept = hkid.left(4);
    return kept + QString(std::max<qsizetype>(hkid.size() - kept.size(), 0), QLatin1Char('*'));
}

namespace {

std::optional<Payslip> slipOf(dbDatabase& db, oid_t payRecord, const SlipProofs& proofs)
{
    if (proofs.pays && !proofs.pays->has(payRecord))
        return std::nullopt;
    queltCursor<WorkSalary> pays(&db);
    const WorkSalary* pay = pays.find(dbReference<WorkSalary>(payRecord));
    if (!pay)
        return std::nullopt;
    Payslip slip;
    slip.payRecord = payRecord;
    slip.year = pay->salaryDate.year();
    slip.month = pay->salaryDate.month();
    slip.mpf = shownMoney(pay->mpf);
    slip.net = shownMoney(pay->amount);
    slip.paymentDate = dateOf(pay->transDate);
    slip.chequeNo = stored(pay->chequeNo);
    slip.remark = stored(pay->remark);
    const dbReference<Worker> workerRef = pay->worker;
    slip.worker = workerRef.getOid();
    const dbReference<Company> companyRef = pay->company;
    const dbDateTime monthStart = pay->salaryDate;
    const int32_t payStamp = pay->transDate.stamp;

    {
        queltCursor<Company> companies(&db);
        const Company* c = proofs.companies.has(companyRef.getOid()) ? companies.find(companyRef) : nullptr;
        slip.employer = c ? stored(c->name) : QStringLiteral("(已刪除的公司)");
    }
    {
        queltCursor<Worker> workers(&db);
        const Worker* w = proofs.workers.has(workerRef.getOid()) ? workers.find(workerRef) : nullptr;
        if (w) {
            slip.name = stored(w->name);
            slip.hkid = maskedHkid(stored(w->hkid));
            slip.category = w->category;
            slip.salary = w->salary;
        } else {
            slip.name = QStringLiteral("(已刪除的工人)");
        }
    }

    MonthFigures month = monthFigures(db, workerRef, slip.category, monthStart);
    const Share share = shareOf(month, slip.category, slip.year, slip.month, payRecord,
                                [&] { return partOf(db, workerRef, slip.category, monthStart, {payStamp, payRecord}); },
                                [&] {
                                    return previousCutoff(db, workerRef, slip.category,
                                                          {monthStart.stamp, {payStamp, payRecord}});
                                },
                                [&](MonthFigures& f) {
                                    const std::vector<MonthRecord> before =
                                        unexplainedSickBefore(db, workerRef, slip.category, monthStart);
                                    f.records.insert(f.records.end(), before.begin(), before.end());
                                    return !before.empty();
                                });
    slip.part = share.shape.part;
    const PayPeriod period = payPeriod(slip.year, slip.month, slip.part);
    // The second half opens at the 15th's first second: its first day is the 16th.
    slip.from = slip.part == PayPart::secondHalf ? QDate(slip.year, slip.month, 16) : dateOf(period.start);
    slip.to = dateOf(period.end);

    // Days by kind and the wage the payment shared out.
    double shares = 0;
    for (const MonthRecord& r : month.records) {
        const bool paidHere = share.records.count(&r - month.records.data()) > 0;
        if (!paidHere && !inShape(share.shape, r))
            continue;
        const double p = r.period;
        if (r.amount == 0) {
            // Sick days keep a share of 0 and stay open.
            if (isPeriod(p, 0))
                slip.sickDays += 1;
            continue;
        }
        if (!paidHere)
            continue;
        shares += r.amount;
        if (r.holiday) {
            ++slip.holidayDays;
            slip.holidayPay += r.amount;
        } else if (isPeriod(p, 0)) {
            ++slip.allowanceDays;
            slip.sicknessAllowance += r.amount;
        } else if (isPeriod(p, 1) || isPeriod(p, 0.5))
            slip.workDays += p;
        else if (isPeriod(p, -1) || isPeriod(p, -0.5)) {
            slip.paidLeaveDays -= p;
            slip.leavePay += r.amount;
        }
        else if (isPeriod(p, -0.8))
            ++slip.injuryDays;
        else
            slip.overtimeDays += std::fabs(p);
    }
    slip.wage = shownMoney(shares);
    // Shares are 4-byte reals: to the cent.
    slip.leavePay = shownMoney(slip.leavePay);
    slip.holidayPay = shownMoney(slip.holidayPay);
    slip.sicknessAllowance = shownMoney(slip.sicknessAllowance);

    // The advances and charges the payment settled.
    for (size_t i : share.items) {
        const SettledItem& item = month.items[i];
        (item.advance ? slip.advances : slip.charges).push_back({item.description, item.date, item.amount});
        (item.advance ? slip.advanceTotal : slip.chargeTotal) += item.amount;
    }
    const auto byDate = [](const PayslipItem& a, const PayslipItem& b) { return a.date < b.date; };
    std::stable_sort(slip.advances.begin(), slip.advances.end(), byDate);
    std::stable_sort(slip.charges.begin(), slip.charges.end(), byDate);
    slip.advanceTotal = shownMoney(slip.advanceTotal);
    slip.chargeTotal = shownMoney(slip.chargeTotal);

    const double difference = slip.net - (slip.advanceTotal + slip.wage - slip.chargeTotal - slip.mpf);
    slip.difference = std::fabs(difference) < 0.005 ? 0 : shownMoney(difference);
    return slip;
}

}  // namespace

std::optional<Payslip> gatherPayslip(dbDatabase& db, oid_t payRecord)
{
    return slipOf(db, payRecord, SlipProofs(db, true));
}

std::vector<oid_t> payRecordsOfWorker(dbDatabase& db, oid_t worker, const dbDateTime& from, const dbDateTime& to)
{
    const dbReference<Worker> who(worker);
    dbQuery q;
    q = "";
    q, dbDateTime::between("salaryDate", from, to), "and worker=", who, "order by";
    q, dbDateTime::field("salaryDate");
    std::vector<oid_t> ids;
    queltCursor<WorkSalary> pays(&db);
    if (pays.select(q) > 0) {
        do
            ids.push_back(pays.getOid());
        while (pays.next());
    }
    return ids;
}

std::vector<Payslip> payslipsOf(dbDatabase& db, int year, int month, PayPart part)
{
    std::vector<oid_t> ids;
    {
        dbQuery q;
        const dbDateTime monthStart(year, month, 1);
        q = "";
        q, dbDateTime::equalTo("salaryDate", monthStart);
        queltCursor<WorkSalary> pays(&db);
        if (pays.select(q) > 0) {
            do
                ids.push_back(pays.getOid());
            while (pays.next());
        }
    }
    // Ordered by the identity card in full, which the slips only show masked.
    std::unordered_map<oid_t, QString> hkids;
    {
        queltCursor<Worker> workers(&db);
        if (workers.select() > 0) {
            do
                hkids[workers.getOid()] = stored(workers->hkid);
            while (workers.next());
        }
    }
    // The ids were just selected from the pay records.
    const SlipProofs proofs(db, false);
    std::vector<std::pair<QString, Payslip>> found;
    for (oid_t id : ids) {
        std::optional<Payslip> slip = slipOf(db, id, proofs);
        if (slip && slip->part == part)
            found.emplace_back(hkids[slip->worker], std::move(*slip));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Payslip> out;
    out.reserve(found.size());
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

QString payslipPeriodText(const Payslip& slip)
{
    const QString part = slip.part == PayPart::firstHalf    ? QStringLiteral("上期")
                         : slip.part == PayPart::secondHalf ? QStringLiteral("下期")
                                                            : QStringLiteral("全期");
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("%1年%2月 %3 (%4 - %5)")
        .arg(slip.year)
        .arg(slip.month)
        .arg(part, slip.from.toString(format), slip.to.toString(format));
}

std::vector<PayslipLine> payslipLines(const Payslip& slip)
{
    const auto days = [](double d) { return formatNumber(d, 3); };
    std::vector<PayslipLine> lines;
    lines.push_back({QStringLiteral("上班日數"), days(slip.workDays)});
    lines.push_back({QStringLiteral("有薪假日數"), days(slip.paidLeaveDays)});
    lines.push_back({QStringLiteral("工傷假日數 (每日以 0.8 計)"),
                     QStringLiteral("%1 x 0.8 = %2").arg(slip.injuryDays).arg(days(slip.injuryDays * 0.8))});
    lines.push_back({QStringLiteral("病假日數"), days(slip.sickDays)});
    lines.push_back({QStringLiteral("加班日數"), days(slip.overtimeDays)});
    lines.push_back({slip.category >= 2 ? QStringLiteral("月薪") : QStringLiteral("日薪"), formatNumber(slip.salary)});
    // The pay the employment rules priced, where there is any: part of the
    // wage, shown so that the wage can be checked.
    if (slip.paidLeaveDays > 0)
        lines.push_back({QStringLiteral("其中有薪假薪酬 (平均日薪)"), formatNumber(slip.leavePay)});
    if (slip.holidayDays > 0)
        lines.push_back({QStringLiteral("其中法定假日薪酬 %1 日 (平均日薪)").arg(slip.holidayDays),
                         formatNumber(slip.holidayPay)});
    if (slip.allowanceDays > 0)
        lines.push_back({QStringLiteral("其中疾病津貼 %1 日 (平均日薪 4/5)").arg(slip.allowanceDays),
                         formatNumber(slip.sicknessAllowance)});
    lines.push_back({QStringLiteral("總糧金"), formatNumber(slip.wage), true});
    const QString format = QStringLiteral("dd/MM/yyyy");
    for (const PayslipItem& a : slip.advances)
        lines.push_back({QStringLiteral("加: 預付 %1 %2").arg(a.date.toString(format), a.description),
                         formatNumber(a.amount)});
    for (const PayslipItem& c : slip.charges)
        lines.push_back({QStringLiteral("減: 雜費 %1 %2").arg(c.date.toString(format), c.description),
                         formatNumber(c.amount)});
    lines.push_back({QStringLiteral("減: 強積金供款"), formatNumber(slip.mpf)});
    if (slip.difference != 0)
        lines.push_back({std::fabs(slip.difference) <= 0.0101 ? QStringLiteral("進位差額") : QStringLiteral("其他調整"),
                         formatNumber(slip.difference)});
    lines.push_back({QStringLiteral("應付糧金"), formatNumber(slip.net), true});
    return lines;
}

namespace {

// One slip in the band from `top`, `height` high.
void layPayslip(PrintDocument& doc, const Payslip& slip, double top, double height)
{
    const double width = doc.pageWidth();
    const double left = 60, right = width - 60;
    QFont heading;
    heading.setPointSize(15);
    heading.setBold(true);
    QFont body;
    body.setPointSize(10);
    QFont bold = body;
    bold.setBold(true);
    const QFont headingFont = PrintDocument::canvasFont(heading);
    const QFont bodyFont = PrintDocument::canvasFont(body);
    const QFont boldFont = PrintDocument::canvasFont(bold);

    double y = top + 28;
    doc.drawText(QRectF(left, y, right - left, 28), Qt::AlignHCenter | Qt::AlignVCenter, slip.employer, headingFont);
    y += 30;
    doc.drawText(QRectF(left, y, right - left, 22), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("糧單"),
                 boldFont);
    y += 30;
    const double line = 19;
    const double half = (left + right) / 2;
    const auto field = [&](double x, double at, const QString& text) {
        doc.drawText(QRectF(x, at, half - left - 10, line), Qt::AlignLeft | Qt::AlignVCenter, text, bodyFont);
    };
    field(left, y, QStringLiteral("姓名: ") + slip.name);
    field(half, y, QStringLiteral("身份證號碼: ") + slip.hkid);
    y += line;
    field(left, y, QStringLiteral("糧期: ") + payslipPeriodText(slip));
    field(half, y, QStringLiteral("出糧日期: ") + slip.paymentDate.toString(QStringLiteral("dd/MM/yyyy")));
    y += line;
    field(left, y, QStringLiteral("支票編號: ") + slip.chequeNo);
    y += line + 4;
    doc.drawLine(left, y, right, y);
    y += 4;

    std::vector<PayslipLine> lines = payslipLines(slip);
    // Room for the lines above the remark; a long list of items shrinks the
    // spacing rather than running into the next slip.
    const double room = top + height - 50 - y;
    const double step = std::min(line, room / std::max<size_t>(lines.size(), 1));
    for (const PayslipLine& l : lines) {
        const QFont& f = l.bold ? boldFont : bodyFont;
        doc.drawText(QRectF(left, y, right - left - 120, step), Qt::AlignLeft | Qt::AlignVCenter, l.label, f);
        doc.drawText(QRectF(right - 160, y, 160, step), Qt::AlignRight | Qt::AlignVCenter, l.figure, f);
        y += step;
    }
    y += 4;
    doc.drawLine(left, y, right, y);
    y += 4;
    doc.drawText(QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("備註: ") + slip.remark, bodyFont);
}

}  // namespace

void layPayslips(PrintDocument& doc, const std::vector<Payslip>& slips)
{
    doc.setPaper(QStringLiteral("A4"));
    doc.setOrientation(QPageLayout::Portrait);
    const std::vector<Payslip> copy = slips;
    doc.addStep([copy](PrintDocument& d) {
        const double half = d.pageHeight() / 2;
        for (size_t i = 0; i < copy.size(); ++i) {
            if (i > 0 && i % 2 == 0)
                d.newPage();
            const double top = (i % 2) * half;
            layPayslip(d, copy[i], top, half);
            if (i % 2 == 0) {
                QPen cut(Qt::gray);
                cut.setStyle(Qt::DashLine);
                d.drawLine(20, half, d.pageWidth() - 20, half, cut);
            }
        }
    });
}

std::vector<Payslip> gatherPayslips(dbDatabase& db, const std::vector<oid_t>& payRecords)
{
    std::vector<Payslip> slips;
    if (payRecords.empty())
        return slips;
    const SlipProofs proofs(db, true);
    for (oid_t id : payRecords)
        if (std::optional<Payslip> s = slipOf(db, id, proofs))
            slips.push_back(*s);
    return slips;
}

WriteResult writePayslipsPdf(dbDatabase& db, const std::vector<oid_t>& payRecords, const QString& path)
{
    const std::vector<Payslip> slips = gatherPayslips(db, payRecords);
    if (slips.empty())
        return {false, QStringLiteral("沒有資料.")};
    PrintDocument doc;
    layPayslips(doc, slips);
    return doc.writePdf(path);
}

void printPayslips(QWidget* owner, queltDatabase& db, const std::vector<oid_t>& payRecords)
{
    const std::vector<Payslip> slips = gatherPayslips(db, payRecords);
    db.commit();
    printPayslips(owner, slips);
}

void printPayslips(QWidget* owner, const std::vector<Payslip>& slips)
{
    if (slips.empty()) {
        showMessage(QStringLiteral("沒有資料."), owner);
        return;
    }
    // The slips keep to A4 whatever paper the lists were last printed on.
    TPrintPreviewForm preview(owner);
    layPayslips(preview.document(), slips);
    preview.present(payslipPrintJob);
}
