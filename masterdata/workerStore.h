// The worker window's writes, apart from the window: a worker inserted, with
// his starting wage as his first salary adjustment, or changed. Each is one
// transaction (registerWrite.h), refused while the identity card, employee
// or contract number is another worker's.
// GUI thread only (the store's thread).
#pragma once

#include <functional>

#include "Schema.h"
#include "queltBuffer.h"
#include "registerWrite.h"

#include <QString>

class dbDatabase;

// The numbers no two workers may share, as typed.
struct WorkerNumbers {
    QString hkid;
    QString empNo;
    QString studentNo;
};

// Writes a window's fields into a worker record, its texts as Big5 copies in
// the buffer; false with the reason when one cannot be stored.
using WorkerFields = std::function<bool(Worker&, queltBuffer&, QString*)>;

// Inserts a worker filled by `fields`. A starting wage (a salary other than
// 0) is also his first salary adjustment, dated from his joining, as the
// adjustment list would keep it. Refused with workerNumberTakenText() when
// another worker holds one of `typed`. `added`, when given, receives him.
RegisterWrite insertWorker(dbDatabase& db, const WorkerNumbers& typed, const WorkerFields& fields,
                           dbReference<Worker>* added = nullptr);

// Writes `fields` into the stored worker `ref`. Only the numbers that differ
// from his stored ones are looked up. Missing when he no longer exists.
RegisterWrite updateWorker(dbDatabase& db, dbReference<Worker> ref, const WorkerNumbers& typed,
                           const WorkerFields& fields);
