// What removing a worker, a site or a subcontract worker would take with it,
// counted, and whether any of it is paid history: the list windows ask with
// the counts and refuse the removal of paid history, and the removal
// functions (workerRemoval.h, placeQuery.h, sourceWorkerQuery.h) refuse it
// again, so that nothing already paid can lose its records.
//
// Paid history is whatever a payment has touched: attendance or completed
// jobs with a paid amount, settled advances and charges, and a worker's pay
// records. Open records may go; the clerk is told how many.
// GUI thread only (the store's thread).
#pragma once

#include <vector>

#include "Schema.h"

#include <QString>

class dbDatabase;

// One kind of record that goes with the removed one: "22 個上班記錄".
struct RemovalItem {
    int count = 0;
    QString what;  // "上班記錄", "預支", "雜費", "外判工作"
};

struct RemovalPlan {
    bool exists = false;  // false: the record has gone; nothing to ask
    QString name;         // the record's stored name
    // In the order the question names them; zero counts included.
    std::vector<RemovalItem> items;
    bool withIncome = false;  // a site with income records (they go with it)
    bool paid = false;        // some of it is paid history: refused
};

// Reads only, inside the caller's transaction.
RemovalPlan workerRemovalPlan(dbDatabase& db, dbReference<Worker> worker);
RemovalPlan placeRemovalPlan(dbDatabase& db, dbReference<Place> place);
RemovalPlan sourceWorkerRemovalPlan(dbDatabase& db, dbReference<SourceWorker> worker);

// The question, naming only what there is:
// "刪除地盤'沙田第一期'? 連同 22 個上班記錄, 2 個預支, 1 個外判工作及收入."
// `kind` is "工人", "地盤" or "判工"; a removal that takes nothing else is
// asked as "刪除地盤'沙田第一期'?".
QString removalQuestion(const QString& kind, const RemovalPlan& plan);

// The refusal of a removal that would take paid history. A worker may be
// set as left instead, and the message says so; a site or a subcontract
// worker has no such state.
QString paidHistoryRefusal(bool ownWorker);
