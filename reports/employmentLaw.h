// Today's employment rules as plain functions over records: the continuous
// contract week by week, the statutory holidays, the 12-month average daily
// wage with holiday, annual leave and sickness pay on it, the long service
// payment after the offsetting ended, and the hourly minimum wage.
//
// Money is held in whole cents (int64). Every rounding is to the cent,
// half away from zero, and happens once, where a figure is shown: the
// average daily wage is rounded, and every pay built on it is that shown
// average times the days (so a clerk can check it with a calculator).
//
// The readers at the end (workDays, continuousContractRows) read Work
// records inside the caller's transaction and commit nothing; everything
// else touches no store. GUI thread only (the store's thread).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include "numberText.h"
#include "reportTable.h"

class dbDatabase;

using Cents = int64_t;

// a × num / den in cents, rounded half away from zero.
Cents mulDivRound(Cents a, int64_t num, int64_t den);
// "1,234.56"
QString centsText(Cents c);

struct StatutoryHoliday {
    QDate day;
    QString name;
};

// ---------------------------------------------------------------------------
// One day of a worker's sheet: the sum of his records that day.

struct WorkDay {
    QDate day;
    double worked = 0;      // days worked, overtime included (codes above 0)
    double paidLeave = 0;   // days of paid leave (codes -0.5, -1)
    bool sick = false;      // a sick-leave record (code 0)
    bool injury = false;    // a work-injury record (code -0.8)
    bool holiday = false;   // a statutory holiday the worker was paid for
    bool certified = false; // a medical certificate marked for the day
    Cents wage = 0;         // the wage shares paid for the day
    bool paid = false;      // every record of the day has been paid
};

// The working hours of a whole day when the clerk has not set them.
constexpr double defaultDayHours = 8;

// Hours the continuous contract counts for a day. Work and overtime by their
// fraction of a day × `dayHours`; a day of leave the law counts (paid leave
// by its days; sick, injury and a statutory holiday as a whole day) as the
// hours the worker would have worked.
//
// Our reading of the Ordinance's First Schedule: in counting the hours of a
// week, a period the employee was absent on a statutory (or alternative)
// holiday, on annual leave, on a sickness day, on maternity or paternity
// leave, or off work through an injury compensable under the Employees'
// Compensation Ordinance is taken as worked for the hours he would normally
// have worked. The sheet does not say how long his day would have been, so
// such a day counts as the working hours setting. A rest day is not counted.
double contractHours(const WorkDay& d, double dayHours = defaultDayHours);

// Marks the days of `holidays` in `days` as statutory holidays, adding a day
// for a holiday without records; `days` stays sorted by day.
void markHolidays(std::vector<WorkDay>& days, const std::vector<StatutoryHoliday>& holidays);

// ---------------------------------------------------------------------------
// Continuous contract.

// The day the 468 rule starts (a Sunday): weeks from it follow 468, weeks
// before it 418.
QDate rule468Start();

struct ContractWeek {
    QDate start;               // the Sunday (or the hire day in the first week)
    double hours = 0;          // hours of the week
    double fourWeeks = 0;      // the week with up to 3 employed weeks before it
    bool rule468 = false;      // judged by 468 (else 418)
    bool meets = false;        // the week keeps the contract continuous
    bool savedBy68 = false;    // under 17 hours, kept by the 68 hours
};

struct ContinuousContract {
    std::vector<ContractWeek> weeks;  // complete weeks from hire up to `on`, oldest first
    QDate since;                      // continuous since (hire, or the Sunday after the last break)
    bool continuous = false;          // at least 4 weeks since `since` by `on`
    std::vector<QDate> breaks;        // the starts of the weeks that broke it
};

// The worker's weeks Sunday to Saturday from `hire` to the last Saturday on
// or before `on`. Before 18 January 2026 a week needs 18 hours; from it, 17
// hours, or a week under 17 hours needs 68 hours over it and the 3 weeks
// before it (only weeks since hire count). `days` need not be sorted.
ContinuousContract continuousContract(const std::vector<WorkDay>& days, const QDate& hire, const QDate& on,
                                      double dayHours = defaultDayHours);

// ---------------------------------------------------------------------------
// Statutory holidays.

// The holidays of a year as first filled (2026 to 2030; empty otherwise).
// Lunar dates and Ching Ming are reckoned, not gazetted: the clerk checks
// them against the year's gazette.
std::vector<StatutoryHoliday> statutoryHolidays(int year);

// ---------------------------------------------------------------------------
// The 12-month average daily wage and the pay on it.

struct AverageDailyWage {
    QDate from, to;       // the period: 12 months before `before` (or since hire)
    int days = 0;         // days counted
    int excluded = 0;     // days in the period with records left out
    Cents wages = 0;      // wages of the days counted
    Cents average = 0;    // wages / days, rounded to the cent; 0 for no days
};
// A day counts when it was paid in full: paid, at least a whole day worked or
// on paid leave or a paid holiday, and neither sick nor injured (those are
// paid 4/5). Other days in the period, and their pay, are left out.
AverageDailyWage averageDailyWage(const std::vector<WorkDay>& days, const QDate& before, const QDate& hire);

// Holiday pay or annual leave pay for `days` (halves allowed) at the average.
Cents leavePay(Cents average, double days);

// Holiday pay is due with 3 months' continuous contract before the holiday.
bool holidayPayDue(const QDate& hire, const QDate& holiday, bool continuous);

// Paid sick days earned by `on`: 2 per completed month in the first year of
// employment, 4 per completed month after, at most 120; less `taken`.
double sickDaysEarned(const QDate& hire, const QDate& on, double taken = 0);

struct SicknessAllowance {
    int spellDays = 0;     // consecutive certified sick days
    int paidDays = 0;      // of them paid (a spell of 4 or more, within the earned days)
    Cents daily = 0;       // 4/5 of the average, to the cent
    Cents amount = 0;      // paidDays × daily
};
// One spell of sick days (consecutive dates, each marked sick). Nothing is
// paid without a continuous contract, for a spell under 4 days, or for a
// day without a certificate (it ends the spell).
SicknessAllowance sicknessAllowance(const std::vector<WorkDay>& spell, double earnedDays, Cents average,
                                    bool continuous);

// ---------------------------------------------------------------------------
// Long service (and severance) payment after the offsetting ended.

QDate offsettingEnd();                 // 1 May 2025
// The wages a year of service is figured on are capped at 22,500 a month:
// 2/3 of a month's wages is at most 2/3 × 22,500 = 15,000, and so are the
// 18 days' wages of a daily-rated worker (the Ordinance caps both at 2/3
// of 22,500 for each year of service).
constexpr Cents monthlyWageCap = 2250000;  // 22,500
constexpr Cents yearCap = 1500000;         // 15,000 a year of service
constexpr Cents overallCap = 39000000;     // 390,000

// The best 18 days' wages from the last 30 normal working days (the worker's
// choice: the 18 highest), and the 2/3 of a month's wages; each capped.
Cents eighteenDays(std::vector<Cents> last30);
Cents twoThirdsOfMonth(Cents monthWages);
// A daily-rated worker's figure: the better of his 18 days and 18 × his
// 12-month average daily wage, each at most 15,000.
Cents dailyRatedBasis(const std::vector<Cents>& last30, Cents averageDaily);

struct LongServicePart {
    QDate from, to;       // the service of the part
    int wholeYears = 0;
    int extraDays = 0;    // days past the whole years (a year is 365 of them)
    Cents basis = 0;      // the monthly figure (2/3, capped) or 18 days' wages
    Cents amount = 0;     // basis × (wholeYears + extraDays / 365), to the cent
};

// Which payment the service can give: severance needs 24 months' continuous
// contract and a dismissal by redundancy (or a lay-off); long service needs
// 5 years' and a dismissal for another reason (or the other endings the
// Ordinance names). The worker gets one of them, never both; the sums are
// worked alike.
enum class EndOfServicePay { none, severance, longService };

struct LongServiceWorksheet {
    LongServicePart pre, post;
    Cents total = 0;       // pre + post before the cap
    Cents capCut = 0;      // taken off the post part
    Cents offset = 0;      // the employer's mandatory MPF, on the pre part only
    Cents payable = 0;
    bool due = false;      // 5 years' service or more (long service)
    bool severanceDue = false;  // 24 months' service or more
    EndOfServicePay kind = EndOfServicePay::none;  // the longest the service gives
    QString kindText;      // the kind in words, for the sheet
    QStringList steps;     // each step as a line, for the printed sheet
};
// `preBasis`: the figure for service before 1 May 2025 (2/3 of the last full
// month's wages before it, or 18 days' wages from the 30 normal working days
// before it); `postBasis` the same at the end of employment. `mpf`: the
// accrued benefits from the employer's mandatory contributions.
LongServiceWorksheet longServiceWorksheet(const QDate& hire, const QDate& end, Cents preBasis, Cents postBasis,
                                          Cents mpf);

// ---------------------------------------------------------------------------
// The government's subsidy to the employer for the offsetting's end.
//
// For 25 years from 1 May 2025 the government shares in the severance or
// long service payment's part for service from that day (after the cap).
// Per employee and scheme year (1 May to 30 April, by the day the payment
// falls due): the employer bears the first band in full, and the government
// pays a share of the amount in the second band and a smaller share of the
// amount in the third. Shown as information; it is claimed by the employer
// and changes nothing the worker is paid.

struct SubsidyBand {
    int firstYear, lastYear;  // scheme years (1 from 1 May 2025)
    Cents employerOwn;        // borne by the employer in full
    Cents middleTop;          // the second band: employerOwn to middleTop
    int middlePermille;       // the government's share of it, in ‰
    Cents upperTop;           // the third band: middleTop to upperTop
    int upperPermille;
};
const std::vector<SubsidyBand>& subsidyBands();

struct OffsettingSubsidy {
    int schemeYear = 0;      // 0: outside the scheme's 25 years
    SubsidyBand band{};
    Cents subsidy = 0;
};
// The subsidy on `postPart` (the second part after the cap) paid on `due`.
OffsettingSubsidy offsettingSubsidy(Cents postPart, const QDate& due);

// ---------------------------------------------------------------------------
// Minimum wage.

struct MinimumWageRate {
    QDate from;
    Cents hourly;
};
// The rates as first filled: 40.00 from 1 May 2023, 42.10 from 1 May 2025,
// 43.10 from 1 May 2026.
const std::vector<MinimumWageRate>& minimumWageRates();
// The rate on a day (0 before the first).
Cents minimumWageOn(const QDate& day, const std::vector<MinimumWageRate>& rates = minimumWageRates());
// True when the pay for the hours worked is below the rate of `day`
// (pay < hours × rate; no hours: false).
bool belowMinimumWage(Cents pay, double hours, const QDate& day,
                      const std::vector<MinimumWageRate>& rates = minimumWageRates());

// A pay row over a period (a salary row): its wage for the days worked in
// [from, to]. Below the minimum wage when the wage is less than the days ×
// `dayHours` at the highest rate in force on any day of the period, so that
// a period across a rise is held to the new rate (the sheet's row keeps no
// day-by-day split). No days: not below.
struct PeriodPay {
    Cents wage = 0;
    double days = 0;  // days worked (overtime included)
    QDate from, to;
};
bool periodBelowMinimumWage(const PeriodPay& p, double dayHours, const std::vector<MinimumWageRate>& rates);

// ---------------------------------------------------------------------------
// The clerk's corrections (LawHoliday, LawMinimumWage, LawSetting): the stored list
// where there is one, the built-in otherwise. The setters write inside the
// caller's transaction and commit nothing.

std::vector<StatutoryHoliday> holidaysOf(dbDatabase& db, int year);
std::vector<MinimumWageRate> minimumWageRatesOf(dbDatabase& db);
// The working hours of a whole day (8 when not set, or where the file has
// no settings table).
double dayHoursOf(dbDatabase& db);
// The box the clerk sets them in: 1 to 24 hours, to the hundredth.
NumberField dayHoursField();
// Stores `hours` (in dayHoursField's range) in a transaction of its own;
// returns the failure text, empty when kept.
QString setDayHours(dbDatabase& db, double hours);

// One line "dd/MM/yyyy 名稱" per holiday, all in `year`, no day twice; or
// "dd/MM/yyyy 43.10" per rate (0.01 to 999.99), no day twice. A bad line
// gives nothing and `refusal` naming the line.
std::optional<std::vector<StatutoryHoliday>> readHolidayLines(const QString& text, int year, QString* refusal);
std::optional<std::vector<MinimumWageRate>> readRateLines(const QString& text, QString* refusal);
QString holidayLines(const std::vector<StatutoryHoliday>& holidays);
QString rateLines(const std::vector<MinimumWageRate>& rates);

// Replaces the year's holidays (an empty list: back to the built-in), in a
// transaction of its own. A name with a character that has no Big5 form is
// refused and nothing is changed; so is a failure of the store, with
// `refusal` its transactionFailureText.
bool setHolidays(dbDatabase& db, int year, const std::vector<StatutoryHoliday>& holidays, QString* refusal);
// Replaces the rates (an empty list: back to the built-in), in a transaction
// of its own. Returns the failure to show the clerk, empty when kept.
QString setMinimumWageRates(dbDatabase& db, const std::vector<MinimumWageRate>& rates);

// ---------------------------------------------------------------------------
// Readers.

// The worker's days from `from` to `to`, one per day with records, oldest first.
std::vector<WorkDay> workDays(dbDatabase& db, dbReference<Worker> worker, const QDate& from, const QDate& to);

// The days of one worker's attendance records given one by one, in any
// order: what workDays makes of the records it reads, for a caller that
// reads them with others.
class WorkDayTally {
public:
    void add(const Work& record);
    // One per day with records, oldest first.
    std::vector<WorkDay> days() const;

private:
    // Oldest first. Records mostly come in date order, so a day is added
    // at the end or to the last one; an earlier day is put in its place.
    std::vector<WorkDay> days_;
};

// The figure of a daily-rated worker from his sheet for service ending on
// `last`: his 18 best days of the last 30 days worked in full up to `last`,
// or 2/3 of the paid wages of the 12 months up to `last` over 12.
Cents dailyRatedBasisOf(const std::vector<WorkDay>& days, const QDate& last);
// The worksheet with both figures read from his sheet: the first part's at
// 30 April 2025, the second's at `end`.
LongServiceWorksheet longServiceOf(dbDatabase& db, dbReference<Worker> worker, const QDate& hire, const QDate& end,
                                   Cents mpf);

struct ContractRow {
    dbReference<Worker> worker;
    QString hkid, name;
    QDate hire;
    ContinuousContract contract;
};
// Every worker employed on `on` (hired by then, not left before), in table order.
// The statutory holidays and the working hours setting count as the law
// counts them (contractHours).
std::vector<ContractRow> continuousContractRows(dbDatabase& db, const QDate& on);
ReportTable continuousContractTable(const std::vector<ContractRow>& rows, const QDate& on);
