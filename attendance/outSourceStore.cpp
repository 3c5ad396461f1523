/*
 * Reads and writes a subcontract worker's OutSource and OutSourceDone records through queltCursor,
 * and turns stored Big5 text and site references into JobRow values for the grid. A description is
 * converted with typedBig5 before any write, and a failed conversion writes nothing. completeJob
 * links the two tables: it plans with outSourceRules, inserts the completed record, and then finds
 * the job again to remove it or reduce it.
 */
#include "pickerDates.h"
#include "outSourceStore.h"

#include "Big5Text.h"
#include "placeQuery.h"
#include "queltCursor.h"
#include "sheetStore.h"
#include "typedTexts.h"

#include "numberText.h"

namespace {

// A null stored pointer becomes empty text instead of being converted.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

JobRow rowOf(const OutSource& job, dbReference<OutSource> ref, const PlaceDirectory& places)
{
    JobRow r;
    r.ref = ref;
    r.transDate = job.transDate;
    r.place = job.place;
    // openJobs builds one directory and passes it to every row; readJob builds its own for its
    // single row.
    r.placeName = places.nameOf(job.place);
    r.description = stored(job.description);
    r.unitCost = job.unitCost;
    r.total = job.total;
    return r;
}

}  // namespace

QStringList JobRow::texts() const
{
    return jobRowTexts(QString::fromStdString(transDate.dateText()), placeName, description, unitCost, total);
}

std::vector<JobRow> openJobs(dbDatabase& db, dbReference<SourceWorker> worker)
{
    std::vector<JobRow> rows;
    const PlaceDirectory places(db);
    queltCursor<OutSource> jobs(&db);
    dbQuery q;
    q = "worker=", worker;
    // select returns the number of matches. The do/while reads the current record before next()
    // moves on, so zero matches add no row.
    if (jobs.select(q) > 0) {
        do
            rows.push_back(rowOf(*jobs.get(), jobs.currentId(), places));
        while (jobs.next());
    }
    return rows;
}

bool readJob(dbDatabase& db, dbReference<OutSource> ref, JobRow& out)
{
    queltCursor<OutSource> jobs(&db);
    const OutSource* job = jobs.find(ref);
    if (!job)
        return false;
    out = rowOf(*job, ref, PlaceDirectory(db));
    return true;
}

SourceSums sourceSums(dbDatabase& db, dbReference<SourceWorker> worker)
{
    SourceSums sums;
    for (const JobRow& r : openJobs(db, worker))
        sums.addOpenJob(r.unitCost, r.total);
    queltCursor<OutSourceDone> done(&db);
    dbQuery q;
    // Only unpaid completed records count toward the done value; each amount is checked again
    // within the cent tolerance before it is added.
    q = "amount=0 and worker=", worker;
    if (done.select(q) > 0) {
        do
            if (amountsEqual(done->amount, 0))
                sums.addDoneJob(done->unitCost, done->total);
        while (done.next());
    }
    // Advances and charges come from the sheet store's open totals for this worker, taken over
    // every date.
    sums.advances = openSourceAdvances(db, worker);
    sums.charges = openSourceCharges(db, worker);
    return sums;
}

dbReference<OutSource> insertJob(dbDatabase& db, dbReference<SourceWorker> worker, const JobEntry& entry,
                                 QString* why)
{
    const auto text = typedBig5(entry.description, why);
    if (!text)
        return {};
    OutSource job;
    job.transDate = storedMoment(entry.at);
    job.place = entry.place;
    job.worker = worker;
    job.description = text->c_str();
    // Amounts are narrowed to float when written and read back as double, so a stored value can
    // differ slightly from the one typed.
    job.unitCost = static_cast<float>(entry.unitCost);
    job.total = static_cast<float>(entry.total);
    return queltCursor<OutSource>(&db, dbCursorForUpdate).insert(job);
}

bool updateJob(dbDatabase& db, dbReference<OutSource> ref, const JobEntry& entry, QString* why)
{
    const auto text = typedBig5(entry.description, why);
    if (!text)
        return false;
    queltCursor<OutSource> jobs(&db, dbCursorForUpdate);
    // The text is converted before the job is looked up, so a refused description returns false
    // with why set, even when the job exists.
    if (!jobs.find(ref))
        return false;
    jobs->transDate = storedMoment(entry.at);
    jobs->place = entry.place;
    jobs->description = text->c_str();
    jobs->unitCost = static_cast<float>(entry.unitCost);
    jobs->total = static_cast<float>(entry.total);
    jobs.update();
    return true;
}

bool deleteJob(dbDatabase& db, dbReference<OutSource> ref)
{
    queltCursor<OutSource> jobs(&db, dbCursorForUpdate);
    if (!jobs.find(ref))
        return false;
    jobs.remove();
    return true;
}

CompletionPlan completeJob(dbDatabase& db, dbReference<OutSource> ref, double quantity, const QDateTime& at)
{
    queltCursor<OutSource> jobs(&db, dbCursorForUpdate);
    const OutSource* job = jobs.find(ref);
    if (!job)
        return {};
    // The job's stored moment is turned back into a date, so a completion on the job's own day
    // passes and only an earlier date is refused.
    const CompletionPlan plan = planCompletion(job->total, quantity, shownDate(job->transDate).date(), at.date());
    if (plan.kind == Completion::refuse)
        return plan;
    OutSourceDone done;
    done.transDate = storedMoment(at);
    done.place = job->place;
    done.worker = job->worker;
    // The description's bytes stay the job's until the job is changed below.
    const std::string description = job->description ? job->description : "";
    done.description = description.c_str();
    done.unitCost = job->unitCost;
    done.total = static_cast<float>(plan.quantity);
    done.amount = 0;
    queltCursor<OutSourceDone>(&db, dbCursorForUpdate).insert(done);
    // The job is found again on its own cursor after the insert made through the other cursor, and
    // only then is it changed.
    if (!jobs.find(ref))
        return {};
    if (plan.kind == Completion::full) {
        jobs.remove();
    } else {
        // For example, completing 4 of a job of 10 leaves the job at 6.
        jobs->total = static_cast<float>(plan.remainingAfter);
        jobs.update();
    }
    return plan;
}
