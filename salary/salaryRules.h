// The worker salary's arithmetic, apart from the store and the windows: the
// pay periods, the day divisor, the contribution brackets and the grid rows
// a calculation shows.
//
// The grid's money texts are what is paid: every figure that a later column
// or the payment uses is read back from its two-decimal text.
// Pure functions; any thread.
#pragma once

#include "numberText.h"  // shownMoney

#include <optional>
#include <vector>

#include "DateTime.h"
#include "mpfScheme.h"

#include <QDate>

#include <QString>
#include <QStringList>

enum class PayPart { firstHalf, secondHalf, wholeMonth };

// The bounds of a pay period (all inclusive, local time).
struct PayPeriod {
    dbDateTime monthStart;  // the 1st at 00:00:00: a pay record's salaryDate
    dbDateTime start;       // first attendance moment
    dbDateTime end;         // last attendance moment; the worker's salaryDate after paying
    dbDateTime cutoff;      // advances and charges dated up to this moment
    bool dailyPaidOnly = true;  // the halves pay categories 0 and 1 only
};
// Attendance is stamped at 00:00:00, so the 15th at 00:00:01 closes the
// first half and opens the second: the 15th belongs to the first half only.
PayPeriod payPeriod(int year, int month, PayPart part);

// The day divisor a month suggests: 24 below 30 days, 26 for 30, 27 for 31.
int dayDivisorFor(int year, int month);
// The divisor box read as a whole number above 0; nullopt otherwise.
std::optional<int> parseDayDivisor(const QString& text);

// The first Setting record's brackets.
struct Brackets {
    double belowAmount = 0, belowPercent = 0;
    double betweenAmount = 0, betweenPercent = 0;
    double moreValue = 0;
};
// The contribution for `base` before what the month already contributed:
// none for the self-employed (category 0), else by bracket with strict
// comparisons against the bounds.
double contributionFor(int category, double base, const Brackets& b);

// The contribution still to deduct for a month: the bracket of the month's
// relevant income `base` (this payment's wage plus the wage shares already
// paid for the month, at every site), rounded half up to the cent, less
// `deducted` (what the month's pay records already took off, to the cent).
// Advances and charges are not income and never enter it, so the payments
// of a month always add up to the bracket of its wages. May be negative
// when the brackets changed after an earlier payment.
double contributionDue(int category, double base, double deducted, const Brackets& b);


// An attendance record of a casual day: its date and period (open, to be
// paid now) or its paid wage share; `bands` is the band table of the date.
struct CasualRecord {
    QDate date;
    double period = 0;  // open records
    double amount = 0;  // paid records; an open priced record's share
    const CasualBandTable* bands = nullptr;
    bool priced = false;  // open, paid by the employment rules at `amount`
};

// The Industry Scheme's side of a payment of `wage` over `days` (the sum of
// |period| of the records paid): every casual day counts by its income, the
// shares paid earlier that day plus this payment's, rounded to the cent, so
// that a day paid in two payments (two sites) is one day of one band.
struct CasualFigures {
    double newShares = 0;     // this payment's shares of casual days
    double paidShares = 0;    // the earlier shares of casual days
    double employeeDue = 0;   // the employee's parts this payment adds
    double paidEmployee = 0;  // the employee's parts earlier payments took
};
CasualFigures casualFigures(const std::vector<CasualRecord>& open, const std::vector<CasualRecord>& paid,
                            double wage, double days);

// What the calculation gathered for one worker of the grid.
struct WorkerSalaryInput {
    qint64 id = 0;  // the worker's object id
    QString hkid, name, empNo, studentNo;
    int category = 1;
    double salary = 0;     // daily wage (0, 1) or monthly salary (2 to 5)
    double days = 0;       // sum of |period| of the open records, and statutory holidays
    // What the employment rules price instead of the rate (statutoryPay.h):
    // the leave and holiday days of `days`, and their pay with the
    // sickness allowance, in cents.
    double statutoryDays = 0;
    qint64 statutoryCents = 0;
    double advances = 0;   // open advances
    double charges = 0;    // open charges, valued by their types
    double paidWages = 0;  // the wage shares already paid for the month (Work.amount)
    double paidMpf = 0;    // the contributions of the month's pay records
    // The casual days of the month (Industry Scheme): the open ones this
    // payment pays and the paid ones. The regular brackets take the rest.
    std::vector<CasualRecord> casualOpen, casualPaid;
};

enum SalaryColumn {
    colId = 0, colHkid, colName, colEmpNo, colStudentNo, colDays, colSalary, colWage, colAdvances,
    colCharges, colMpf, colNet, salaryColumns
};

// The contribution a row deducts: the casual days' employee parts plus, for
// the other days, the monthly brackets over their wages less what the
// month's pay records took for them. None for the self-employed.
double rowContribution(const WorkerSalaryInput& w, double wage, const Brackets& brackets);

// The wage of a row: the rate over the days it pays, to the cent, plus the
// statutory pay.
double rowWage(const WorkerSalaryInput& w, int divisor);

// The grid rows of the workers in order, then a totals row when there is
// at least one worker row; empty for none. A worker with nothing to pay or
// deduct (no days, no advances, no charges, no contribution: a sick day left
// open by an earlier payment) gets no row. Every figure is to the cent, so
// that net = advances + wage - charges - contribution exactly as shown.
// REQUIRES: divisor > 0.
std::vector<QStringList> salaryRows(const std::vector<WorkerSalaryInput>& workers, const Brackets& brackets,
                                    int divisor);

// The wage share an attendance record of `period` gets when a row whose
// wage is `wage` (as shown) is paid. `days` is the sum of |period| over the
// records paid, not its two-decimal text, so that the shares add up to the
// wage. REQUIRES: days > 0.
double wageShare(double period, double wage, double days);

// The titles of the salary grid.
const QStringList& salaryTitles();

// The texts of the salary windows.
namespace salaryText {
inline const QString noData = QStringLiteral("沒有資料.");
inline const QString selectWorker = QStringLiteral("請先選擇員工.");
inline const QString paid = QStringLiteral("出糧已完成.");
inline const QString badDivisor = QStringLiteral("日數錯誤.");
inline const QString noDays = QStringLiteral("日數為 0, 不能出糧.");
inline const QString noCompany = QStringLiteral("沒有選擇公司.");
inline const QString badAmount = QStringLiteral("金額錯誤.");
inline const QString allPlaces = QStringLiteral("所有");
QString blacklisted(const QString& hkid);
}  // namespace salaryText
