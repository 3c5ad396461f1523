// The detail lists behind the figures of the summary reports, apart from the
// window: which records a click selects, how pay is grouped per person or
// per site, and the texts of every row. The window (TReportDetailForm) only
// shows what these functions return.
//
// Records of other tables may point to a worker, site, subcontract worker or
// charge type that has since been removed (the store reuses ids), so every
// name is read through a directory of the records that exist and a
// placeholder stands for the others.
//
// Days are counted as the salary calculation counts them: the absolute value
// of a Work record's day code (paid leave 1, injury leave 0.8, sick leave 0),
// so that a list adds up to the figure it was opened from.
// GUI thread only (the store's thread); reads inside the caller's transaction.
#pragma once

#include <optional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "reportDetail.h"

#include "reportTable.h"

class dbDatabase;

// The table whose records a list shows one per row, with their ids in
// column 0; `none` for the grouped lists, which offer no removal.
enum class DetailKind : int {
    none = 0,
    income1 = 1,
    income2 = 2,
    income3 = 3,
    work = 4,
    prePayment = 5,
    punish = 6,
    outSource = 7,
    outSourceDone = 8,
    sourcePrePayment = 9,
    sourcePunish = 10,
};

struct DetailList {
    QString title;
    std::vector<ReportColumn> columns;
    std::vector<QStringList> rows;  // data rows only
    DetailKind kind = DetailKind::none;
};

// The list behind `request`, or nullopt for a kind or column that has none.
// An empty `rows` is a list without records ("沒有資料.").
std::optional<DetailList> buildDetailList(dbDatabase& db, const DetailRequest& request);

// The list's title: identity + "--" [+ period] [+ "判工"] + name + "報表",
// or the pay ending "出糧報表" instead of name + "報表" when `payList`.
QString detailTitle(const DetailRequest& request, bool payList);

enum class DetailRemoval {
    removed,
    gone,  // `none`, or a record that no longer exists
    paid,  // paid history (paidRecords.h): refused, nothing removed
};
// Removes the record `id` of the table of `kind` unless it has been paid, in
// a transaction of its own (committed at once: a removal left to some later
// commit would survive or vanish by chance). A failure is rolled back and
// counts as `gone`, with the text to show the clerk in `failure`
// (transactionFailureText).
DetailRemoval removeDetailRecord(dbDatabase& db, DetailKind kind, oid_t id, QString* failure = nullptr);

// Subcontract pay in days at the setting's daily amount; 0 when that amount
// is 0 (no day rate set: no days, rather than a division by zero).
double sourceDays(double amount, double sourceAmount);
