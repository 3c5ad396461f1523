// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "storeGuard.h"

#include "reportPrint.h"

#include "DatabasePaperStore.h"
#include "OwnerCompany.h"
#include "PrintDocument.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"

// Under two rows means the grid has only its title row, so nothing is printed.
void printReportGrid(QWidget* owner, queltDatabase& db, const QString& title, const TStringGrid& grid,
                     int lastTextColumn, const std::function<void(TPrintPreviewForm&)>& job)
{
    if (grid.rowCount() < 2)
        return;
    DatabasePaperStore paper(db);
    // The paper store is offered only while the database is open, and the company name is read
    // only then; otherwise the title has an empty company.
    TPrintPreviewForm preview(owner, db.isOpen() ? &paper : nullptr);
    PrintDocument& doc = preview.document();
    doc.clear();
    doc.setMargins(QMarginsF(11, 11, 11, 5));
    QString company;
    if (db.isOpen()) {
        guardedStoreWork(db, owner, [&] { company = ownerCompanyName(db); });
        db.commit();   // no transaction stays open while the preview is shown
    }
    doc.drawListTitle(company, title);
    preview.drawGrid(60, 90, grid, lastTextColumn);
    preview.present(job);
}
