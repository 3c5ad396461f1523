// The list windows' side of a removal planned by removalPlan.h: a removal
// of paid history is refused, any other is asked with what goes, counted
// (ListFormBase::removeSelected says and asks). GUI thread only.
#pragma once

#include "removalPlan.h"

#include "ListFormBase.h"

// What the list says of `plan`. A record that has gone asks nothing (the
// list searches again). `kind` names it in the question ("工人", "地盤",
// "判工").
inline RemovalQuestion plannedRemovalQuestion(const QString& kind, const RemovalPlan& plan, bool ownWorker)
{
    RemovalQuestion q;
    q.exists = plan.exists;
    if (!plan.exists)
        return q;
    if (plan.paid)
        q.refusal = paidHistoryRefusal(ownWorker);
    else
        q.question = removalQuestion(kind, plan);
    return q;
}
