// The list windows' side of a removal planned by removalPlan.h: a removal
// of paid history is refused, any other is asked with what goes, counted.
// GUI thread only.
#pragma once

#include "removalPlan.h"

#include "commonDialogs.h"

// True when the clerk agreed to remove the record of `plan`. A record that
// has gone asks nothing (the caller lists again). `kind` names it in the
// question ("工人", "地盤", "判工").
inline bool askPlannedRemoval(QWidget* owner, const QString& kind, const RemovalPlan& plan, bool ownWorker)
{
    if (!plan.exists)
        return false;
    if (plan.paid) {
        showMessage(paidHistoryRefusal(ownWorker), owner);
        return false;
    }
    return askYesNo(removalQuestion(kind, plan), owner);
}
