/*
 * Reads and writes one worker's work sheet through the store's cursors. readSheetMonth builds a
 * month's day values and half-month totals, plus the sums of open advances and charges. dayRecords
 * and dayMarks gather one day's Work and SheetMark rows. enterDay passes those rows to planDay and
 * carries out the plan as inserts, updates and removals of Work rows, SheetMark rows and the
 * worker's holiday balance. The helper templates take the record type as a parameter, so own
 * workers (PrePayment, Punish) and subcontract workers (SourcePrePayment, SourcePunish) share one
 * code path. Text goes into the store through toBig5 and comes back through fromBig5.
 */
#include "sheetStore.h"

#include <unordered_map>

#include "Big5Text.h"
#include "queltCursor.h"
#include "sheetTables.h"

#include "employmentLaw.h"

namespace {

// Decodes a stored Big5 C string into a QString. A null pointer gives an empty QString and never
// reaches fromBig5.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

// Midnight of the date. enterDay stores Work and SheetMark rows at this moment, so the equality
// queries in dayRecords, dayMarks and enterDay find rows that were made through this same
// function.
dbDateTime dayStart(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day()); }

// The open records of `worker` in table T dated up to `till`, or of every
// date when `till` is null.
// The worker's marks of one day.
void selectMarks(dbQuery& q, const dbReference<Worker>& worker, const dbDateTime& day)
{
    // Assigning empty text starts the query afresh, so the conditions appended by the comma
    // operator below are not added to any earlier text of the same dbQuery.
    q = "";
    // The comma operator appends the date condition with its value bound. The worker reference is
    // bound the same way after the literal text.
    q, dbDateTime::equalTo("day", day);
    q.addText(" and worker=");
    q, worker;
}

// Builds the selection of one worker's open (settle=false) records; with `till` it keeps only
// those whose transDate is not after *till. Both branches end with "worker=", so the reference
// bound next closes the condition either way. The cursor argument is not read.
template <class T, class W>
void selectOpen(queltCursor<T>& c, dbQuery& q, const dbReference<W>& worker, const dbDateTime* till)
{
    if (till) {
        q = "";
        q, dbDateTime::notAfter("transDate", *till);
        q.addText(" and settle=false and worker=");
    } else {
        q = "settle=false and worker=";
    }
    q, worker;
}

// Looks up a charge type's amount at most once per chargesOf call, caching by oid in `known`.
// Example: three charges of type A (amount 50) and one of type B (amount 20) make two finds and
// add 50+50+50+20 = 170.
double punishmentAmount(dbDatabase& db, dbReference<Punishment> ref,
                        std::unordered_map<oid_t, double>& known)
{
    auto it = known.find(ref.getOid());
    if (it != known.end())
        return it->second;
    queltCursor<Punishment> types(&db);
    const Punishment* p = types.find(ref);
    // A charge whose type has gone counts nothing.
    const double amount = p ? p->amount : 0;
    // The zero for a missing type is cached as well, so each gone type is looked up only once per
    // sum.
    known.emplace(ref.getOid(), amount);
    return amount;
}

// Sums the worker's open charges of table Charge. A charge holds no amount of its own; each charge
// is valued through its Punishment type by punishmentAmount.
template <class Charge, class W>
double chargesOf(dbDatabase& db, const dbReference<W>& worker, const dbDateTime* till)
{
    queltCursor<Charge> charges(&db);
    dbQuery q;
    selectOpen(charges, q, worker, till);
    double sum = 0;
    std::unordered_map<oid_t, double> known;
    // select returns the number of rows found and leaves the cursor on the first one, hence
    // do/while. No rows gives 0 without reading the cursor.
    if (charges.select(q) > 0) {
        do
            sum += punishmentAmount(db, charges->punishment, known);
        while (charges.next());
    }
    return sum;
}

// Sums the amount stored on each open advance of table Advance. With a null `till`, advances of
// every date count.
template <class Advance, class W>
double advancesOf(dbDatabase& db, const dbReference<W>& worker, const dbDateTime* till)
{
    queltCursor<Advance> advances(&db);
    dbQuery q;
    selectOpen(advances, q, worker, till);
    double sum = 0;
    if (advances.select(q) > 0) {
        do
            sum += advances->amount;
        while (advances.next());
    }
    return sum;
}

// Writes one open advance. The description is converted to Big5 first; without a Big5 form the
// function returns false before any record is built, so nothing is written.
template <class Advance, class W>
bool insertAdvance(dbDatabase& db, const dbReference<W>& worker, dbReference<Place> place, const QDateTime& at,
                   const QString& description, double amount)
{
    const auto text = toBig5(description.toStdString());
    if (!text)
        return false;
    Advance a;
    // storedMoment keeps the time of day, unlike dayStart, so the 00:00 cut-off in readSheetMonth
    // compares against the real moment of the advance.
    a.transDate = storedMoment(at);
    a.description = text->c_str();
    // Stored as float, so amounts keep about seven significant digits.
    a.amount = static_cast<float>(amount);
    a.worker = worker;
    a.place = place;
    // settle=false makes the record open: selectOpen counts it in the sums until it is settled.
    a.settle = false;
    queltCursor<Advance>(&db, dbCursorForUpdate).insert(a);
    return true;
}

// Writes one open charge of `type`. No amount is stored on the charge; chargesOf reads it from the
// type whenever it sums.
template <class Charge, class W>
void insertCharge(dbDatabase& db, const dbReference<W>& worker, dbReference<Punishment> type, const QDateTime& at)
{
    Charge c;
    c.transDate = storedMoment(at);
    c.worker = worker;
    c.punishment = type;
    c.settle = false;
    queltCursor<Charge>(&db, dbCursorForUpdate).insert(c);
}

}  // namespace

// Copies the QDateTime's date and time field by field into a dbDateTime, to the second;
// milliseconds are dropped.
dbDateTime storedMoment(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return dbDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Builds the month in three passes. First the open advance and charge sums up to the last day's
// 00:00. Then the month's Work rows, in transDate order, fill dayValue and totals. Last, SheetMark
// rows add holiday and certificate marks on top of the values already built.
SheetMonth readSheetMonth(dbDatabase& db, dbReference<Worker> worker, int year, int month)
{
    SheetMonth m;
    // Example: for month 2 of a leap year, first is day 1 and first.addMonths(1).addDays(-1) is
    // day 29; both bounds are at 00:00.
    const QDate first(year, month, 1);
    const dbDateTime start = dayStart(first);
    // The last day at 00:00: an advance later that day belongs to the next
    // month's sheet.
    const dbDateTime end = dayStart(first.addMonths(1).addDays(-1));

    // There is no lower bound here, so open advances and charges from earlier months still count
    // on this month's sheet.
    m.advances = advancesOf<PrePayment>(db, worker, &end);
    m.charges = chargesOf<Punish>(db, worker, &end);

    queltCursor<Work> work(&db);
    dbQuery q;
    q = "";
    // Both bounds are at 00:00 of their day, the moment at which enterDay stores Work rows.
    q, dbDateTime::between("transDate", start, end);
    q.addText(" and worker=");
    q, worker;
    // Ordering by the stamp gives addToDayValue a day's rows in time order when several rows fall
    // on one day.
    q.addText(" order by transDate.stamp");
    if (work.select(q) > 0) {
        do {
            const int day = work->transDate.day();
            // dayValue has 32 slots, indexed by day 1 to 31. A day number outside that range is
            // skipped, never used as an index.
            if (day < 1 || day > 31)
                continue;
            m.totals.add(day, work->period);
            // addToDayValue joins the value already built for this day with this row's period, so
            // a later row of the same day builds on the earlier ones.
            m.dayValue[day] = addToDayValue(m.dayValue[day], work->period);
        } while (work.next());
    }
    {
        dbQuery mq;
        mq = "";
        mq, dbDateTime::between("day", start, end);
        mq.addText(" and worker=");
        mq, worker;
        queltCursor<SheetMark> marks(&db);
        if (marks.select(mq) > 0) {
            do {
                const int day = marks->day.day();
                if (day < 1 || day > 31)
                    continue;
                // A holiday mark shows only on a day without work. A certificate mark is added
                // only to a day that has a value, and only if the value does not already end with
                // it, so two certificate rows do not add it twice.
                if (marks->kind == markHoliday && m.dayValue[day].isEmpty())
                    m.dayValue[day] = sheetText::holidayValue;
                else if (marks->kind == markCertificate && !m.dayValue[day].isEmpty() &&
                         !m.dayValue[day].endsWith(sheetText::certificateMark))
                    m.dayValue[day] += sheetText::certificateMark;
            } while (marks.next());
        }
    }
    return m;
}

// Collects the worker's Work rows stored at the day's 00:00, at every site. A row whose Place is
// gone is still listed, under a placeholder name.
std::vector<DayRecord> dayRecords(dbDatabase& db, dbReference<Worker> worker, const QDate& day)
{
    std::vector<DayRecord> records;
    const dbDateTime d = dayStart(day);
    queltCursor<Work> work(&db);
    dbQuery q;
    q = "";
    q, dbDateTime::equalTo("transDate", d);
    q.addText(" and worker=");
    q, worker;
    if (work.select(q) > 0) {
        // One Place cursor serves the lookups of all rows.
        queltCursor<Place> places(&db);
        do {
            DayRecord r;
            r.period = work->period;
            r.amount = work->amount;
            const Place* p = places.find(work->place);
            r.placeName = p ? stored(p->name) : QStringLiteral("(已刪除地盤)");
            records.push_back(r);
        } while (work.next());
    }
    return records;
}

// Turns the day's SheetMark rows into flags. Any holiday mark sets holiday, and holidayPaid stays
// true once any holiday mark has nonzero cents. statutory is set when the date appears in
// holidaysOf for its year.
DayMarks dayMarks(dbDatabase& db, dbReference<Worker> worker, const QDate& day)
{
    DayMarks m;
    // The query binds its variables by reference.
    const dbDateTime d = dayStart(day);
    dbQuery q;
    selectMarks(q, worker, d);
    queltCursor<SheetMark> marks(&db);
    if (marks.select(q) > 0) {
        do {
            if (marks->kind == markHoliday) {
                m.holiday = true;
                // Example: two holiday marks with cents 0 and 500 give holidayPaid true, in either
                // order.
                m.holidayPaid = m.holidayPaid || marks->cents != 0;
            } else if (marks->kind == markCertificate)
                m.certificate = true;
        } while (marks.next());
    }
    // The loop does not stop at a match; a date listed twice only sets the same flag again.
    for (const StatutoryHoliday& h : holidaysOf(db, day.year()))
        if (h.day == day)
            m.statutory = true;
    return m;
}

// Handles one click on a day. It reads the worker's holiday balance and the day's records and
// marks, asks planDay what to do, then writes. planDay runs a second time, with the confirmation
// flag set, only after it asked about a second site and `ask` answered yes. A no returns an empty
// message with nothing written.
QString enterDay(dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place, const QDate& day,
                 DayEntry entry, double otDays, const QString& workerName,
                 const std::function<bool(const QString&)>& ask, bool* written)
{
    // Cleared first, so every early return reports no write.
    if (written)
        *written = false;
    float holiday = 0;
    {
        queltCursor<Worker> workers(&db);
        const Worker* w = workers.find(worker);
        // A missing worker returns its message before any day data is read or anything is written.
        if (!w)
            return sheetText::noWorker;
        holiday = w->holiday;
    }
    const std::vector<DayRecord> records = dayRecords(db, worker, day);
    const DayMarks marks = dayMarks(db, worker, day);
    DayPlan plan = planDay(records, entry, otDays, holiday, workerName, false, marks);
    if (plan.action == DayAction::askSecondSite) {
        if (!ask(plan.question))
            return QString();
        // The second plan reuses the records and marks read before the question; the store is not
        // read again.
        plan = planDay(records, entry, otDays, holiday, workerName, true, marks);
    }
    switch (plan.action) {
    case DayAction::nothing:
    // An askSecondSite result from the confirmed plan writes nothing.
    case DayAction::askSecondSite:
        return QString();
    case DayAction::refuse:
        return plan.message;
    case DayAction::clearDay:
    case DayAction::insert:
    case DayAction::markHoliday:
    case DayAction::toggleCertificate:
        break;
    }
    // Each of the four remaining actions changes the store, so the flag is set before the first
    // write.
    if (written)
        *written = true;
    // The holiday balance is written first, through its own update cursor. If the worker cannot be
    // found here, the balance update is skipped.
    if (plan.holidayChanged) {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        if (workers.find(worker)) {
            workers->holiday = static_cast<float>(plan.holidayAfter);
            workers.update();
        }
    }
    const dbDateTime d = dayStart(day);
    // markHoliday, and a certificate toggle on a day that has no certificate, each insert a single
    // SheetMark and return, leaving Work rows untouched.
    if (plan.action == DayAction::markHoliday || (plan.action == DayAction::toggleCertificate && !marks.certificate)) {
        SheetMark m;
        m.day = d;
        m.worker = worker;
        m.place = place;
        m.kind = plan.action == DayAction::markHoliday ? markHoliday : markCertificate;
        queltCursor<SheetMark>(&db, dbCursorForUpdate).insert(m);
        return QString();
    }
    if (plan.action == DayAction::clearDay || plan.action == DayAction::toggleCertificate) {
        // Clearing a day takes its marks with it; the planner has refused
        // a paid holiday.
        queltCursor<SheetMark> marksOfDay(&db, dbCursorForUpdate);
        dbQuery mq;
        selectMarks(mq, worker, d);
        // The oids are collected first and the rows removed afterwards, each found again by
        // reference, so no row is removed while the selection is being walked.
        std::vector<oid_t> gone;
        if (marksOfDay.select(mq) > 0) {
            do
                if (plan.action == DayAction::clearDay || marksOfDay->kind == markCertificate)
                    gone.push_back(marksOfDay.getOid());
            while (marksOfDay.next());
        }
        for (oid_t id : gone)
            if (marksOfDay.find(dbReference<SheetMark>(id)))
                marksOfDay.remove();
    }
    // A toggle that removed the certificate ends here with the day's Work rows untouched.
    if (plan.action == DayAction::toggleCertificate)
        return QString();
    if (plan.action == DayAction::clearDay) {
        // clearDay removes every Work row of the day, at any site, not just rows of `place`.
        queltCursor<Work> work(&db, dbCursorForUpdate);
        dbQuery q;
        q = "";
        q, dbDateTime::equalTo("transDate", d);
        q.addText(" and worker=");
        q, worker;
        if (work.select(q) > 0)
            work.removeAllSelected();
        return QString();
    }
    // The insert action adds one Work row at the clicked site, with the plan's code as its period
    // and an amount of zero.
    Work w;
    w.transDate = d;
    w.period = static_cast<float>(plan.code);
    w.place = place;
    w.worker = worker;
    w.amount = 0;
    queltCursor<Work>(&db, dbCursorForUpdate).insert(w);
    return QString();
}

// Lists every Punishment row in select order with its id, decoded description and amount.
std::vector<ChargeType> chargeTypes(dbDatabase& db)
{
    std::vector<ChargeType> types;
    queltCursor<Punishment> c(&db);
    if (c.select() > 0) {
        do
            types.push_back({c.currentId(), stored(c->description), c->amount});
        while (c.next());
    }
    return types;
}

// Own workers' advances go to PrePayment; the Source functions below write the subcontract tables
// through the same templates.
bool addAdvance(dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place, const QDateTime& at,
                const QString& description, double amount)
{
    return insertAdvance<PrePayment>(db, worker, place, at, description, amount);
}

void addCharge(dbDatabase& db, dbReference<Worker> worker, dbReference<Punishment> type, const QDateTime& at)
{
    insertCharge<Punish>(db, worker, type, at);
}

bool addSourceAdvance(dbDatabase& db, dbReference<SourceWorker> worker, dbReference<Place> place,
                      const QDateTime& at, const QString& description, double amount)
{
    return insertAdvance<SourcePrePayment>(db, worker, place, at, description, amount);
}

void addSourceCharge(dbDatabase& db, dbReference<SourceWorker> worker, dbReference<Punishment> type,
                     const QDateTime& at)
{
    insertCharge<SourcePunish>(db, worker, type, at);
}

// nullptr means no date bound: every open record of the worker counts.
double openSourceAdvances(dbDatabase& db, dbReference<SourceWorker> worker)
{
    return advancesOf<SourcePrePayment>(db, worker, nullptr);
}

double openSourceCharges(dbDatabase& db, dbReference<SourceWorker> worker)
{
    return chargesOf<SourcePunish>(db, worker, nullptr);
}
