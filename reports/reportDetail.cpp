// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "storeGuard.h"

#include "reportDetail.h"

#include "TReportDetailForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

// The list is built under guardedStoreWork; no list means a kind or column without one, or a
// failure, and the result is false.
bool openReportDetail(QWidget* owner, queltDatabase& db, const DetailRequest& request)
{
    std::optional<DetailList> list;
    guardedStoreWork(db, owner, [&] { list = buildDetailList(db, request); });
    if (!list)
        return false;
    TReportDetailForm form(owner, db);
    form.fill(*list);
    // A grid holding only its title row has nothing to show, so the user is told and no records
    // count as removed.
    if (form.grid->rowCount() == 1) {
        showMessage(QStringLiteral("沒有資料."), owner);
        return false;
    }
    form.exec();
    return form.recordsDeleted;
}
