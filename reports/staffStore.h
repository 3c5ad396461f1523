// The writes of the worker register's injury and salary-adjustment lists,
// apart from their windows: each is one transaction, committed when all of
// it is written, else rolled back. Each returns the text to show the clerk
// (a refusal or transactionFailureText), empty when it is done.
//
// GUI thread only (the store's thread).
#pragma once

#include "Schema.h"

#include <QString>

class dbDatabase;

// Inserts the injury `entered` (its worker set by the caller).
QString addHurt(dbDatabase& db, const Hurt& entered);
// Gives the injury `ref` the dates, amounts and description of `entered`;
// its worker stays. An injury removed meanwhile changes nothing.
QString changeHurt(dbDatabase& db, dbReference<Hurt> ref, const Hurt& entered);
// Removes the injury `ref`; one removed meanwhile changes nothing.
QString removeHurt(dbDatabase& db, dbReference<Hurt> ref);

// Adjusts the salary of `entered.worker`: his salary and adjustment date
// become the adjustment's and the adjustment is kept, never one without the
// other. A worker that is gone is refused ("沒有資料.").
QString adjustSalary(dbDatabase& db, const Adjust& entered);
