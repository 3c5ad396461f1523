// The removals of the work detail windows (a worker's or a subcontract
// worker's month), apart from the windows: each removes one record in a
// transaction of its own and returns the text to show the clerk
// (transactionFailureText), empty when it is done. A record removed
// meanwhile changes nothing.
//
// GUI thread only (the store's thread).
#pragma once

#include "Schema.h"

#include <QString>

class dbDatabase;

// An attendance record: its open paid leave goes back to the worker.
QString removeWorkDetailRecord(dbDatabase& db, dbReference<Work> ref);
QString removeWorkDetailRecord(dbDatabase& db, dbReference<PrePayment> ref);
QString removeWorkDetailRecord(dbDatabase& db, dbReference<Punish> ref);
QString removeWorkDetailRecord(dbDatabase& db, dbReference<OutSourceDone> ref);
QString removeWorkDetailRecord(dbDatabase& db, dbReference<SourcePrePayment> ref);
QString removeWorkDetailRecord(dbDatabase& db, dbReference<SourcePunish> ref);
