// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "paidRecords.h"

#include "TReportDetailForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "reportPrint.h"
#include "commonDialogs.h"

// printJob is empty by default and is handed to printReportGrid.
std::function<void(TPrintPreviewForm&)> TReportDetailForm::printJob;

namespace {

// The columns that hold amounts or day counts stand on the right.
bool isNumberColumn(const QString& title)
{
    // A column is right-aligned only when its title matches one of these exactly.
    static const QStringList numbers = {
        QStringLiteral("金額"), QStringLiteral("工作日數"), QStringLiteral("出糧金額"),
        QStringLiteral("數量"), QStringLiteral("單額"),     QStringLiteral("總額"),
    };
    return numbers.contains(title);
}

}  // namespace

// The title label gets a bold font 2 points larger. The delete button stays hidden until fill is
// given a list with a kind.
TReportDetailForm::TReportDetailForm(QWidget* owner, queltDatabase& db)
    : ListFormBase(owner, QStringLiteral("詳盡報表"), 800), db_(db)
{
    title = field(new QLabel, "title", 784);
    QFont bold = title->font();
    bold.setPointSize(bold.pointSize() + 2);
    bold.setBold(true);
    title->setFont(bold);
    finishBar();

    deleteAction = action("deleteAction", QStringLiteral("刪除"), {}, [this] { deleteButtonClick(); });
    printAction = action("printAction", QStringLiteral("列印"), {}, [this] { cPrintClick(); });
    closeAction = cancelAction("closeAction", QStringLiteral("退出"));
    cPrint = panelButton("cPrint", printAction);
    deleteButton = panelButton("deleteButton", deleteAction);
    exitButton = panelButton("exitButton", closeAction);
    // The button is hidden before layoutPanel runs, so print and exit start from the left edge.
    deleteButton->hide();
    layoutPanel();
}

void TReportDetailForm::fill(const DetailList& list)
{
    title->setText(list.title);
    // The grid goes back to the title row alone, and its columns are rebuilt from the list.
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setColCount(int(list.columns.size()));
    for (int c = 0; c < int(list.columns.size()); ++c) {
        grid->setCell(c, 0, list.columns[c].title);
        grid->setColWidth(c, list.columns[c].width);
        if (isNumberColumn(list.columns[c].title))
            alignRight(c, c);
    }
    for (const QStringList& texts : list.rows) {
        const int row = grid->appendRow();
        for (int c = 0; c < texts.size(); ++c)
            grid->setCell(c, row, texts[c]);
    }
    // The columns widen to their contents after the fixed widths are set, so long cells are not
    // cut.
    grid->widenToContents();
    if (grid->rowCount() > 1)
        grid->setFixedRows(1);
    detailKind = list.kind;
    // Only a list with a kind can remove records. Changing the button's visibility means the panel
    // has to be laid out again.
    deleteButton->setVisible(detailKind != DetailKind::none);
    layoutPanel();
}

void TReportDetailForm::deleteButtonClick()
{
    const int row = grid->currentRow();
    // Row 0 holds the titles, and a list without a kind removes nothing.
    if (detailKind == DetailKind::none || row < 1 || row >= grid->rowCount())
        return;
    if (!askYesNo(QStringLiteral("刪除這個記錄嗎?"), this))
        return;
    const oid_t id = rowId(row);
    // A row id of 0 gives no record to remove.
    if (id == 0)
        return;
    QString failure;
    // A failure message is shown whatever the outcome. A paid record adds the paid-record refusal,
    // and only a removed record goes on.
    const DetailRemoval outcome = removeDetailRecord(db_, detailKind, id, &failure);
    if (!failure.isEmpty())
        showMessage(failure, this);
    if (outcome == DetailRemoval::paid)
        showMessage(QString::fromUtf8(paidRecordRefusal), this);
    if (outcome != DetailRemoval::removed)
        return;
    // The row is removed without reading the list again. recordsDeleted tells the caller to
    // produce its report again.
    recordsDeleted = true;
    grid->removeRow(row);
}

void TReportDetailForm::cPrintClick()
{
    // The last column is passed as the last text column, so every column prints as text.
    printReportGrid(this, db_, title->text(), *grid, grid->colCount() - 1, printJob);
}

void TReportDetailForm::showEvent(QShowEvent* event)
{
    ListFormBase::showEvent(event);
    const int row = grid->currentRow();
    // A current row r of 1 or more selects row r − 1: a current row of 3 selects row 2.
    if (row >= 1)
        grid->selectRow(row - 1);
}

void TReportDetailForm::resizeEvent(QResizeEvent* event)
{
    ListFormBase::resizeEvent(event);
    // The title stretches across the width, leaving 8 pixels on each side.
    title->setGeometry(8, title->y(), event->size().width() - 16, title->height());
}

void TReportDetailForm::layoutPanel()
{
    // Each visible button is placed 102 pixels after the one before. With delete hidden, print is
    // at 8 and exit at 110.
    int x = 8;
    for (QPushButton* b : {deleteButton, cPrint, exitButton}) {
        if (b->isHidden())
            continue;
        b->move(x, b->y());
        x += 102;
    }
}
