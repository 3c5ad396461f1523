// The staff reports as plain functions over records, apart from the windows:
// continuity of employment, holiday expiry, a worker's leave, the
// long-service payment, and the injury and salary-adjustment lists with
// their reports.
//
// Each report is a computation (rows of values) and a presentation (a
// ReportTable of cell texts, as the report centre and the staff windows show
// it). Dates the user answers are read by readAskedDate, which the windows
// and the report centre share.
//
// Injury and adjustment records stay when their worker is removed, and the
// store reuses ids: rows of such records show WorkerDirectory's placeholder
// (workerRemoval.h) instead of following the reference.
//
// All functions read inside the caller's transaction and commit nothing.
// GUI thread only (the store's thread).
#pragma once

#include <optional>
#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "DateTime.h"
#include "Schema.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include "reportTable.h"

class dbDatabase;

// ---------------------------------------------------------------------------
// Dates.

constexpr int32_t secondsPerDay = 86400;
constexpr int32_t secondsPerWeek = 604800;

// The local day at 00:00:00, and at 23:59:59.
dbDateTime dayStart(const QDate& day);
dbDateTime dayEnd(const QDate& day);

// A date the user typed in answer to a date question: the office formats
// of readOfficeDate; a text that is not a date, or a date outside the years
// a stored date holds (1902 to 2037), is taken as `today`.
QDate readAskedDate(const QString& text, const QDate& today);

// The date text of a stored date (dd/MM/yyyy; an empty date shows today).
QString dateTextOf(const dbDateTime& d);

// ---------------------------------------------------------------------------
// Continuity of employment.

// The hours a Work record counts for continuity: period × 8 for work,
// 8 for a day of sick leave (period 0), −period × 8 for paid and injury
// leave.
double workHours(float period);

// The default query date: the last Saturday on or before the last day of
// the month three months before `now`'s (in June: the last Saturday of
// March).
dbDateTime discontinueDefaultDate(const dbDateTime& now);

// One Work record as continuity reads it.
struct WorkHours {
    int32_t stamp;  // transDate
    float period;
};

// Where a worker's continuity breaks, counted back from the query date Q
// (a Saturday at 23:59:59) over his records newest first: the week that has
// fewer than 18 hours, or the week at which his records ran out.
struct ContinuityBreak {
    int32_t weekStart;  // the Sunday 00:00:00 of that week
    int hours;          // that week's hours as counted
    bool listed;        // the week starts after the start of continuous employment
};
ContinuityBreak continuityBreak(const std::vector<WorkHours>& newestFirst, int32_t employStamp, int32_t queryStamp);

struct DiscontinueRow {
    dbReference<Worker> worker;
    QString hkid, name;
    dbDateTime employDate;
    int32_t weekStart;
    int hours;
};
// Every employed worker of a category above 0 whose continuity breaks after
// his start of continuous employment, in table order.
std::vector<DiscontinueRow> discontinueRows(dbDatabase& db, const dbDateTime& query);
ReportTable discontinueTable(const std::vector<DiscontinueRow>& rows);

// ---------------------------------------------------------------------------
// Holiday expiry and the not-adjusted workers.

struct WorkerDateRow {
    dbReference<Worker> worker;
    QString hkid, name;
    dbDateTime date;  // holidayDate or adjustDate
    double figure;    // holiday days left, or the salary
};
// Employed workers whose holidayDate lies before `limit`, earliest first.
std::vector<WorkerDateRow> holidayRows(dbDatabase& db, const dbDateTime& limit);
ReportTable holidayTable(const std::vector<WorkerDateRow>& rows, const QString& enteredText);

// Employed workers whose last adjustment lies before `limit`, oldest first.
std::vector<WorkerDateRow> noAdjustRows(dbDatabase& db, const dbDateTime& limit);
ReportTable noAdjustTable(const std::vector<WorkerDateRow>& rows, const QString& enteredText);

// ---------------------------------------------------------------------------
// Salary adjustments and injuries.

struct AdjustRow {
    dbReference<Adjust> ref;
    dbReference<Worker> worker;
    QString hkid, name;  // the placeholder name for a removed worker
    dbDateTime adjustDate;
    float salary;
};
// Adjustments dated within the period, oldest first.
std::vector<AdjustRow> adjustRows(dbDatabase& db, const dbDateTime& from, const dbDateTime& to);
ReportTable adjustTable(const std::vector<AdjustRow>& rows, const dbDateTime& from, const dbDateTime& to);
// One worker's adjustments, oldest first (the adjustment list).
std::vector<AdjustRow> workerAdjustRows(dbDatabase& db, dbReference<Worker> worker);

struct HurtRow {
    dbReference<Hurt> ref;
    dbReference<Worker> worker;
    QString hkid, name;
    dbDateTime fromDate, toDate;
    float companyAmount, insuranceAmount;
    QString description;
};
// Injuries that begin within the period, earliest first.
std::vector<HurtRow> hurtRows(dbDatabase& db, const dbDateTime& from, const dbDateTime& to);
ReportTable hurtTable(const std::vector<HurtRow>& rows, const dbDateTime& from, const dbDateTime& to);
// One worker's injuries, earliest first (the injury list).
std::vector<HurtRow> workerHurtRows(dbDatabase& db, dbReference<Worker> worker);

// The period title of the report centre: "由" + from + "至" + to + name.
QString periodTitle(const dbDateTime& from, const dbDateTime& to, const QString& name);

// ---------------------------------------------------------------------------
// A worker's leave and long service.

// The leave kind of a non-positive period ("一日病假", "半日有薪假",
// "工傷假", "一日有薪假"); empty for any other.
QString leaveKindText(float period);

struct LeaveRow {
    dbReference<Work> ref;
    dbDateTime transDate;
    QString kind;
};
// The worker's days of leave within the period, oldest first.
std::vector<LeaveRow> leaveRows(dbDatabase& db, dbReference<Worker> worker, const dbDateTime& from,
                                const dbDateTime& to);

// The twelve months before a leaving date D (23:59:59): from one year
// before D plus one day at 00:00:00 (29 February counts from 28 February),
// and the first day of D's month.
struct LongServiceWindow {
    dbDateTime start, monthStart;
};
LongServiceWindow longServiceWindow(const dbDateTime& leaving);

struct LongService {
    dbDateTime employDate, leaving;
    int years = 0;            // whole days of service ÷ 365
    double lastMonth = 0;     // S1: pay of D's month
    double lastYear = 0;      // S12: pay of the twelve months
    long double average = 0;  // S12 / 12
    bool due = false;         // five years or more
    long double payment = 0;  // years × max(average, lastMonth) × 2/3
};
// The payment from the two pay sums; `employ` is the start of continuous
// employment as the window holds it, `leaving` the leaving date D.
LongService longServicePayment(const dbDateTime& employ, const dbDateTime& leaving, double lastMonth, double lastYear);
// The same with the sums read from the worker's Work records.
LongService longService(dbDatabase& db, dbReference<Worker> worker, const dbDateTime& employ,
                        const dbDateTime& leaving);
// The six rows "摘要" / "內容" of the worker report window.
std::vector<QStringList> longServiceRows(const LongService& s);
