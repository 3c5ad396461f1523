// One worker's records of a span of dates: "worker=W and FIELD between
// FROM and TILL", the query the pay and the employment rules ask most.
//
// A query binds its values by address. Here they are members, initialised
// before the query and living as long as it, so that a caller cannot bind a
// temporary date by mistake; for the same reason it is not copyable. More
// conditions may be added to `query` (their values must outlive it too).
#pragma once

#include "DateTime.h"
#include "Schema.h"
#include "query.h"

class WorkerSpan {
    dbReference<Worker> worker_;
    dbDateTime from_, till_;

public:
    WorkerSpan(const dbReference<Worker>& worker, const char* dateField, const dbDateTime& from,
               const dbDateTime& till)
        : worker_(worker), from_(from), till_(till)
    {
        query = "";
        query.addText("worker=");
        query, worker_;
        query.addText(" and ");
        query, dbDateTime::between(dateField, from_, till_);
    }
    WorkerSpan(const WorkerSpan&) = delete;
    WorkerSpan& operator=(const WorkerSpan&) = delete;

    dbQuery query;
};
