/*
 * Lays a list window's grid out in a print preview and shows it, then commits so that the paper
 * chosen in the preview is kept.
 */
#include "queltDatabase.h"

#include "listPrint.h"

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"

void printListGrid(QWidget* owner, queltDatabase& db, const TStringGrid& grid, const QString& ownerCompany,
                   const QString& caption, int lastColumn, const std::function<void(TPrintPreviewForm&)>& show,
                   bool cellBorders)
{
    DatabasePaperStore paper(db);
    TPrintPreviewForm preview(owner, &paper);
    int width = 0;
    // The summed width of every column decides the orientation: a total over 701 turns the page to
    // landscape.
    for (int c = 0; c < grid.colCount(); ++c)
        width += grid.colWidth(c);
    if (width > 701)
        preview.document().setOrientation(QPageLayout::Landscape);
    preview.document().setCellBorders(cellBorders);
    preview.drawHeading(ownerCompany, caption, QString());
    preview.drawGrid(50, 150, grid, lastColumn);
    if (show)
        show(preview);
    else
        preview.exec();
    db.commit();
}
