// The report centre's seven summary reports, apart from the window: each is
// a computation from records to figures (siteFigures, workerFigures,
// sourceFigures, payRecordFigures) and a presentation of those figures as a
// ReportTable, the rows of cell texts the centre writes into its grid.
//
// The site and worker reports scan Work once and add each paid record into
// the slot of its site or worker (the cursor's id index); advances, charges
// and completed jobs are likewise read in one pass per table and summed by
// slot, rather than one query per row.
//
// Days are counted as the salary calculation counts them: the absolute value
// of a record's day code, so a paid leave day (-1) counts one day, injury
// leave 0.8 and sick leave nothing. Completed subcontract jobs count
// amount / Setting.sourceAmount days, none when that amount is 0.
//
// Records may point to a site, worker, company or charge type that has been
// removed (the store reuses ids): names are read through the registers'
// directories, which show a placeholder for those, and a charge whose type
// is gone counts nothing.
//
// Reads only; the caller's transaction stays open. GUI thread only (the
// store's thread).
#pragma once

#include <optional>
#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include <QString>

#include "reportTable.h"

class dbDatabase;

// A report period: both ends included.
struct ReportPeriod {
    dbDateTime from;
    dbDateTime to;
};
// No period: all time.
using ReportSpan = std::optional<ReportPeriod>;

// The report kinds of the centre (its reportKind).
enum ReportKind : int {
    siteKind = 1, sitePeriodKind, workerKind, workerPeriodKind, sourceKind, sourcePeriodKind, payRecordKind,
};

struct SiteFigures {
    oid_t id = 0;
    QString name;
    dbDateTime startDate;
    int type = 0;
    QString company;
    double income[3] = {0, 0, 0};  // Income1, Income2, Income3: all time in both kinds
    double days = 0;
    double pay = 0;
};
// Every site in the order of "order by company". Throws dbException
// ("沒有設定記錄.") when there is no Setting record (start-up keeps one).
std::vector<SiteFigures> siteFigures(dbDatabase& db, const ReportSpan& span);

struct WorkerFigures {
    oid_t id = 0;
    QString hkid, name;
    int category = 0;
    double days = 0, pay = 0, advances = 0, charges = 0;
};
// Every worker in table order, also those without records.
std::vector<WorkerFigures> workerFigures(dbDatabase& db, const ReportSpan& span);

struct SourceFigures {
    oid_t id = 0;
    QString hkid, name;
    double contracted = 0, unpaid = 0, paid = 0, advances = 0, charges = 0;
};
// Every subcontract worker in table order. A completed job counts as unpaid
// (at unitCost × total) while its amount equals 0 by the money comparison.
std::vector<SourceFigures> sourceFigures(dbDatabase& db, const ReportSpan& span);

struct PayRecordFigures {
    oid_t id = 0;
    dbDateTime salaryDate;
    QString worker;
    double amount = 0, mpf = 0;
    QString company;
    dbDateTime chequeDate;
    QString chequeNo, remark;
};
// The pay records whose salaryDate lies in the period, ordered by worker.
std::vector<PayRecordFigures> payRecordFigures(dbDatabase& db, const ReportPeriod& period);

// ---- Presentation ----

// "由" + from + "至" + to + name.
QString periodTitle(const ReportPeriod& period, const QString& name);
// A stored date as the grids show it; an empty date (stamp 0) stays empty.
QString reportDateText(const dbDateTime& date);
// "2004年 5月".
QString payMonthText(const dbDateTime& salaryDate);
// The worker category's name; empty for an unknown category.
QString categoryText(int category);
// The days a Work record's day code counts.
double countedDays(double period);

// Totals rows end every non-empty site, worker and subcontract table.
ReportTable siteTable(const std::vector<SiteFigures>& sites, const ReportSpan& span);
ReportTable workerTable(const std::vector<WorkerFigures>& workers, const ReportSpan& span);
ReportTable sourceTable(const std::vector<SourceFigures>& workers, const ReportSpan& span);
ReportTable payRecordTable(const std::vector<PayRecordFigures>& records, const ReportPeriod& period);

// The summary report of `kind` (1 to 7): computed and presented. Kinds 1, 3
// and 5 ignore the period.
ReportTable summaryReport(dbDatabase& db, int kind, const ReportPeriod& period);

// The columns of a summary report that hold figures (written to a
// spreadsheet as numbers); none for other kinds.
std::vector<int> figureColumns(int kind);
