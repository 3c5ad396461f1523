// The demo contractor: a new database filled with three months of a
// realistic painting contractor's records, so that anyone can try the
// program on data that looks like an office's.
//
// Everything is drawn from a fixed seed and dated from a fixed month, never
// from today, so two runs give the same file contents. The records that the
// windows write (attendance, advances and charges, outsourced jobs and their
// completion) go through the same store functions the windows call, and the
// paid halves and subcontract months are paid through the program's own
// settlement (payWorker, paySettlement): the figures are the program's.
//
// REQUIRES: `db` is open on a new, empty database with frameTables()
// registered; the calling thread is the one that opened it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class queltDatabase;

// The demo's months: three, from demoFirstMonth on. The first two are paid
// in full (both halves, the apprentices' whole month, the subcontract
// settlement); of the last only the first half is paid, so that a clerk can
// try the rest.
constexpr int demoYear = 2026;
constexpr int demoFirstMonth = 7;
constexpr int demoMonths = 3;

struct DemoSummary {
    int companies = 0, sites = 0, workers = 0, sourceWorkers = 0, chargeTypes = 0;
    int attendance = 0, advances = 0, charges = 0, incomes = 0;
    int jobs = 0, completedJobs = 0, sourceAdvances = 0, sourceCharges = 0;
    int payRecords = 0, paidSourceWorkers = 0;
};

// The office over several years (fillDemoData's `years` above 0): 12 x years
// months ending with the three-month demo's last, 330 workers (sixty of them
// joining over the years, some leaving), twenty sites at work at a time out
// of 20 + 4 x years, every month's first half paid through the program's
// calculation and payment as above, every other half and month too but the
// last. About 95,000 attendance records a year.
constexpr int demoMaxYears = 30;

// Fills the database and commits: the three-month demo when `years` is 0,
// else the office over that many years. `progress`, when given, is told of
// each month written (done, of all). Throws std::runtime_error when a
// payment is refused (the demo's own data would be at fault).
// REQUIRES: 0 <= years <= demoMaxYears.
DemoSummary fillDemoData(queltDatabase& db, int years = 0,
                         const std::function<void(int done, int months)>& progress = {});

// Every text the demo draws its names, sites, streets, builders, jobs and
// companies from (UTF-8): what its printed lists can hold.
std::vector<std::string> demoTexts();

// The summary as lines of "what: count" for the tool to print.
std::string demoSummaryText(const DemoSummary& s);

// A valid-looking Hong Kong identity card number for a letter (or two) and
// six digits, with its check digit: "A123456(3)".
std::string hkidWithCheckDigit(const std::string& letters, int digits);
