// The two MPF schemes a worker can belong to, and the Industry Scheme's
// daily contributions.
//
// A regular employee contributes by the month's relevant income on the
// monthly brackets of the Setting record. A casual employee (employed by the
// day or for less than 60 days) belongs to the Industry Scheme: every day
// worked counts by its own income (the day's wage shares, overtime included)
// in the band table of the date, a fixed employer's and employee's amount
// per band.
//
// Kept in tables of the frame's own, registered by frameTables() beside the
// payroll tables so that the 23 tables keep their layout:
//   MpfMember      a worker's scheme from an effective date, with his
//                  member account number and scheme name; a change
//                  mid-month takes each day by its date
//   MpfCasualBand  the band table, one record per band, by effective date
//   MpfEmployer    the employer's scheme registration and account numbers
// A database without them (or opened with the payroll tables only) reads
// every worker as regular, today's band table and empty numbers.
//
// The employer's part of a casual day is not stored: it follows from the
// day's paid wage shares, the worker's scheme of the date and the band table
// of the date, so the statement computes it as the calculation did.
// Store functions: the calling thread opened the database; none commits.
#pragma once

#include <map>
#include <vector>

// Store headers before Qt's (the METHOD macro).
#include "Schema.h"
#include "class.h"

#include <QDate>
#include <QString>

// One line of the band table: from `from` (inclusive) up to the next line.
struct CasualBand {
    double from = 0, employer = 0, employee = 0;
};
struct CasualBandTable {
    QDate effective;
    std::vector<CasualBand> bands;  // ascending `from`, the first from 0
};
// The table in force since 1 November 2014.
CasualBandTable todaysCasualBands();
// The table's fault in words, or an empty text when it is sound.
QString casualBandsFault(const CasualBandTable& t);

struct CasualPart {
    double employer = 0, employee = 0;
};
// One day's contribution for its relevant income (to the cent); none for a
// day without income.
CasualPart casualDayContribution(double income, const CasualBandTable& t);
// The table in force on `day`: the latest effective on or before it; null
// when none is.
const CasualBandTable* casualBandsOn(const std::vector<CasualBandTable>& tables, const QDate& day);

enum class MpfScheme : int8_t { regular = 0, casual = 1 };

struct WorkerScheme {
    QDate effective;
    MpfScheme scheme = MpfScheme::regular;
    QString account;     // MPF member account number
    QString schemeName;  // the scheme he is a member of
};
// His scheme on `day` among his history (any order); regular without an
// account when no entry is in force.
WorkerScheme schemeOn(const std::vector<WorkerScheme>& history, const QDate& day);

// The stored forms.
struct MpfMember {
    dbReference<Worker> worker;
    dbDateTime effective;
    int8_t casual = 0;
    const char* account = nullptr;  // Big5
    const char* scheme = nullptr;   // Big5

    TYPE_DESCRIPTOR((FIELD(worker), FIELD(effective), FIELD(casual), FIELD(account), FIELD(scheme)));
};
struct MpfCasualBand {
    dbDateTime effective;
    float from = 0, employer = 0, employee = 0;

    TYPE_DESCRIPTOR((FIELD(effective), FIELD(from), FIELD(employer), FIELD(employee)));
};
struct MpfEmployer {
    const char* schemeNo = nullptr;         // scheme registration number
    const char* employerAccount = nullptr;  // employer account number
    const char* payrollGroup = nullptr;

    TYPE_DESCRIPTOR((FIELD(schemeNo), FIELD(employerAccount), FIELD(payrollGroup)));
};
// The descriptors frameTables() registers.
std::vector<dbTableDescriptor*> mpfSchemeTables();

// Every worker's history by worker object id.
std::map<oid_t, std::vector<WorkerScheme>> workerSchemes(dbDatabase& db);
std::vector<WorkerScheme> workerSchemeHistory(dbDatabase& db, dbReference<Worker> worker);
// Stores `s` from its effective date (replacing an entry of the same date).
// Returns the refusal (nothing stored) or an empty text.
QString setWorkerScheme(dbDatabase& db, dbReference<Worker> worker, const WorkerScheme& s);

// The tables by effective date: today's (unless a stored table of its date
// replaces it) and the stored ones.
std::vector<CasualBandTable> casualBandTables(dbDatabase& db);
// Stores `t` (replacing a table of the same effective date). Returns the
// refusal (nothing stored) or an empty text.
QString setCasualBandTable(dbDatabase& db, const CasualBandTable& t);

struct MpfEmployerNumbers {
    QString schemeNo, employerAccount, payrollGroup;
};
MpfEmployerNumbers mpfEmployerNumbers(dbDatabase& db);
QString setMpfEmployerNumbers(dbDatabase& db, const MpfEmployerNumbers& n);

// An account or registration number: letters, digits and '-' only, at most
// 30 characters (empty allowed). The refusal, or an empty text.
QString mpfNumberFault(const QString& what, const QString& number);
