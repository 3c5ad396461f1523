// Start-up housekeeping of the payroll database: the first records of a new
// database, the schema upgrades by Config.version, and the annual-leave
// renewal. Plain functions over records, no windows: the main window calls
// them in this order inside its start-up transaction and commits afterwards,
// so a start that stops before that commit keeps nothing of them.
//
// "now" and "today" come in as parameters so that tests choose the moment.
// The renewal is split in two so that its question is asked by the caller:
//
//   int n = workersDueForLeave(db, today);
//   if (n > 0 && askYesNo(leaveRenewalQuestion(n), owner)) renewLeave(db, today);
//
// REQUIRES: the database is open with the payroll tables registered; the
// calling thread is the one that opened it.
#pragma once

#include <string>
#include <vector>

#include "DateTime.h"
#include "Schema.h"

class dbDatabase;

// Completed years of service at `at`: (at - employDate) / 86400 / 365, each
// division truncated toward zero, so a future employDate gives a negative
// count.
int yearsOfService(const dbDateTime& employDate, const dbDateTime& at);

// Is there a Config record? Its absence marks a new database.
bool hasConfig(dbDatabase& db);

// Config.version as stored. A value above currentSchemaVersion marks the
// database of a newer program, which this one must not change.
// REQUIRES: hasConfig(db).
int storedSchemaVersion(dbDatabase& db);

// A new database: Config (currentSchemaVersion), Setting with today's
// contribution brackets (mpfFigures.h) and the leave table the upgrade to version 7 writes, and the
// eight standard charge types (Punishment), their descriptions stored in
// Big5.
// REQUIRES: !hasConfig(db).
void createFirstRecords(dbDatabase& db, const dbDateTime& now);

// Brings the Config record and the records that depend on it from whatever
// version it holds up to currentSchemaVersion, one step at a time; each step
// stores Config as soon as it sets the version. Returns the version found.
// Version 8 changes no record: it is the first with the indexes of the
// windows' conditions (a period, a worker, a site, the open records).
// REQUIRES: hasConfig(db). Throws std::logic_error when missingIndexes(db)
// is not empty (the tables were not registered before the open).
int upgradeSchema(dbDatabase& db, const dbDateTime& now);

// The ordered indexes the payroll tables declare (Schema.h) that the file
// lacks, as "Table.field". The store builds each one a table lacks when it
// opens the file with the tables registered, so this is empty for a
// database the program opened; the upgrade to version 8, which first asks
// for them, refuses to record its version otherwise.
// REQUIRES: a transaction of the calling thread.
std::vector<std::string> missingIndexes(dbDatabase& db);

// Empties the worker reference of pay records, injuries and adjustments
// that name no existing worker (kept from a worker removed before removals
// emptied them), so that a worker given that id later does not inherit
// them. Returns the number of records changed.
int clearRemovedWorkerReferences(dbDatabase& db);

// The number of employed workers (leaveDate.stamp 0) whose holidayDate lies
// before `today`.
int workersDueForLeave(dbDatabase& db, const dbDateTime& today);

// The renewal question for `count` workers.
std::string leaveRenewalQuestion(int count);

// Renews those workers: holidayDate moves to the same month and day in the
// year after today's (28 February for 29 February), and holiday becomes the
// leave table's value for the years of service at today (no carry-over);
// service of 0 years or less leaves holiday as it was. Returns the number
// renewed.
// REQUIRES: a Setting record exists (dbException(0) otherwise, as the typed
// cursor reports a missing current record).
int renewLeave(dbDatabase& db, const dbDateTime& today);
