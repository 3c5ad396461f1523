// The outsourced jobs' reads and writes, apart from the window: a
// subcontract worker's open jobs, the sums the labels show, and adding,
// changing, deleting and completing a job (outSourceRules.h).
//
// What the user typed reaches the store only as bound parameters. Nothing
// here commits: the window's opener commits on "儲存 F4" and rolls back
// otherwise. GUI thread only (the store's thread).
#pragma once

#include <vector>

#include "Schema.h"
#include "outSourceRules.h"

#include <QDateTime>
#include <QString>

class dbDatabase;

// One open job as the grid shows it.
struct JobRow {
    dbReference<OutSource> ref;
    dbDateTime transDate;
    dbReference<Place> place;
    QString placeName;  // a placeholder for a site that has gone
    QString description;
    double unitCost = 0;
    double total = 0;
    QStringList texts() const;  // columns 0 to 5
};

// Every open job of `worker`, in store order.
std::vector<JobRow> openJobs(dbDatabase& db, dbReference<SourceWorker> worker);
// One job, or nothing when it has gone.
bool readJob(dbDatabase& db, dbReference<OutSource> ref, JobRow& out);

// All five sums of the labels, from the store.
SourceSums sourceSums(dbDatabase& db, dbReference<SourceWorker> worker);

// What the job dialog holds.
struct JobEntry {
    QDateTime at;
    dbReference<Place> place;
    QString description;
    double unitCost = 0;
    double total = 0;
};

// A new open job. Null, with `why` set, when the description has no Big5
// form; nothing is written then.
dbReference<OutSource> insertJob(dbDatabase& db, dbReference<SourceWorker> worker, const JobEntry& entry,
                                 QString* why = nullptr);
// Overwrites the job's date, site, description, unit amount and quantity.
// False when the job has gone or, with `why` set, the description has no
// Big5 form; nothing is written then.
bool updateJob(dbDatabase& db, dbReference<OutSource> ref, const JobEntry& entry, QString* why = nullptr);
// False when the job has gone.
bool deleteJob(dbDatabase& db, dbReference<OutSource> ref);

// Completes `quantity` of the job at `at`, as planCompletion says (a date
// before the job's own is refused): writes an
// unpaid OutSourceDone record and removes or reduces the job. Returns the
// plan; a refusal (or a job that has gone: message empty) writes nothing.
CompletionPlan completeJob(dbDatabase& db, dbReference<OutSource> ref, double quantity, const QDateTime& at);
