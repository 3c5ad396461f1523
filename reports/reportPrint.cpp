// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"

#include "reportPrint.h"

#include "DatabasePaperStore.h"
#include "PrintDocument.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"

void printReportGrid(QWidget* owner, queltDatabase& db, const QString& title, const TStringGrid& grid,
                     int lastTextColumn, const std::function<void(TPrintPreviewForm&)>& job)
{
    if (grid.rowCount() < 2)
        return;
    DatabasePaperStore paper(db);
    TPrintPreviewForm preview(owner, db.isOpen() ? &paper : nullptr);
    PrintDocument& doc = preview.document();
    doc.clear();
    doc.setMargins(QMarginsF(11, 11, 11, 5));
    QFont heading;
    heading.setPointSize(14);
    heading.setBold(true);
    doc.drawText(60, 60, title, PrintDocument::canvasFont(heading));
    preview.drawGrid(60, 90, grid, lastTextColumn);
    if (job)
        job(preview);
    else
        preview.printAtOnce();
}
