// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "storeGuard.h"

#include "staffWindows.h"

#include "DatabasePaperStore.h"
#include "TAdjustListForm.h"
#include "THurtListForm.h"
#include "TDatePicker.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "TWorkerReportForm.h"

#include <QLabel>

// Left empty, printStaffGrid calls exec on its preview; when set, the job receives the laid-out
// preview in place of exec.
std::function<void(TPrintPreviewForm&)> staffPreviewJob;

void installStaffWindows()
{
    // The order of this initializer decides which member of staffWindows each opener fills.
    TWorkerForm::staffWindows = {openAdjustList, openHurtList, openWorkerReport};
}

void openHurtList(StaffWindowRequest& r)
{
    THurtListForm list(r.owner, *r.db, r.ownerCompany);
    list.name->setText(r.name);
    list.worker = r.worker;
    // The worker is set before refresh is called and before exec shows the list.
    list.refresh();
    list.exec();
}

void openAdjustList(StaffWindowRequest& r)
{
    TAdjustListForm list(r.owner, *r.db, r.ownerCompany);
    list.name->setText(r.name);
    list.salary->setText(r.salary);
    list.adjustDate->setValue(r.adjustDate);
    list.worker = r.worker;
    list.refresh();
    list.exec();
    // This is copied back only after the modal list closes, so the request carries the salary and
    // date the list showed last.
    r.salary = list.salary->text();
    r.adjustDate = list.adjustDate->value();
}

void openWorkerReport(StaffWindowRequest& r)
{
    TWorkerReportForm report(r.owner, *r.db, r.ownerCompany);
    report.name->setText(r.name);
    report.employDate->setValue(r.employDate);
    report.worker = r.worker;
    report.exec();
}

void printStaffGrid(QWidget* owner, queltDatabase& db, const TStringGrid& grid, const QString& ownerCompany,
                    const QString& caption, const QString& thirdLine)
{
    DatabasePaperStore paper(db);
    // When the store is closed, the preview gets no paper store (nullptr).
    TPrintPreviewForm preview(owner, db.isOpen() ? &paper : nullptr);
    int width = 0;
    // The summed column widths decide the orientation: columns of 300, 250 and 200 add up to 750,
    // which is over 701, so the page is landscape.
    for (int c = 0; c < grid.colCount(); ++c)
        width += grid.colWidth(c);
    if (width > 701)
        preview.document().setOrientation(QPageLayout::Landscape);
    preview.drawHeading(ownerCompany, caption, thirdLine);
    preview.drawGrid(50, 150, grid, 5);
    if (staffPreviewJob)
        staffPreviewJob(preview);
    else
        preview.exec();
    // This also runs when staffPreviewJob replaces exec.
    db.commit();
}
