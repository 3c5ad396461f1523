// Store headers first: their METHOD macro must be defined before Qt's.
#include "cardAlert.h"
#include "settingsRules.h"
#include "OwnerCompany.h"
#include "queltDatabase.h"

#include "TCardAlertForm.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "GridExport.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "listPrint.h"

// Stays empty unless a caller assigns it; printActionExecute hands it unchanged to printListGrid.
std::function<void(TPrintPreviewForm&)> TCardAlertForm::printJob;
// By default the path comes from the shared export prompt, so the window asks for a file name on
// each export.
std::function<QString(QWidget*)> TCardAlertForm::exportFileName = [](QWidget* owner) {
    return PreviewPrompts::standard().exportFileName(owner);
};

namespace {

constexpr int cardAlertHelpTopic = 33;
const QString caption = QStringLiteral("證件到期提示");
// One width per column title, read as widths[c] in the constructor, so cardAlertTitles() must not
// return more than seven titles; column 0 is only 1 pixel wide.
const int widths[] = {1, 100, 120, 100, 120, 90, 70};

}  // namespace

TCardAlertForm::TCardAlertForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, int days,
                               const std::vector<CardAlertRow>& rows)
    : FormBase(owner, caption, 660, 460), db_(db), ownerCompany_(ownerCompany)
{
    title = label("title", QStringLiteral("以下工人的證件已過期或將於 %1 日內到期:").arg(days), {12, 10, 636, 26});
    grid = control<TStringGrid>("grid", {12, 42, 636, 350});
    const QStringList& titles = cardAlertTitles();
    grid->setColCount(titles.size());
    // Row 0 holds the titles, so each appended data row starts at index 1.
    grid->setRowCount(1);
    for (int c = 0; c < titles.size(); ++c) {
        grid->setCell(c, 0, titles[c]);
        grid->setColWidth(c, widths[c]);
    }
    // The last column is the numeric one that the colour rule at column 6 reads.
    grid->setColAlignment(titles.size() - 1, Qt::AlignRight | Qt::AlignVCenter);
    for (const CardAlertRow& r : rows) {
        const int row = grid->appendRow();
        const QStringList cells = cardAlertCells(r);
        for (int c = 0; c < cells.size(); ++c)
            grid->setCell(c, row, cells[c]);
    }
    // The title row is fixed only when there are data rows under it.
    grid->setFixedRows(rows.empty() ? 0 : 1);
    // Expired cards in red.
    grid->setCellColors([this](int, int row, QColor&, QColor& text) {
        // Row 0 is the title row, so it is skipped; column 6 is read as an integer, so "-3" turns
        // the text red while "0" and "12" keep the default colour.
        if (row >= 1 && grid->cell(6, row).toInt() < 0)
            text = Qt::red;
    });

    QAction* help = helpAction("helpAction", [] { showHelpTopic(cardAlertHelpTopic); });
    QAction* print = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    QAction* close = cancelAction("closeAction", QStringLiteral("關閉 Esc"));
    helpButton = button("helpButton", help, {12, 408, 120, 36});
    printButton = button("printButton", print, {254, 408, 120, 36});
    exportButton = control<QPushButton>("exportButton", {386, 408, 120, 36});
    exportButton->setText(QStringLiteral("匯出"));
    connect(exportButton, &QPushButton::clicked, this, &TCardAlertForm::exportButtonClick);
    closeButton = button("closeButton", close, {528, 408, 120, 36});
}

void TCardAlertForm::printActionExecute()
{
    printListGrid(this, db_, *grid, ownerCompany_, caption, 5, printJob, true);
}

void TCardAlertForm::exportButtonClick()
{
    // A missing function and an empty answer both cancel the export in the same way.
    const QString path = exportFileName ? exportFileName(this) : QString();
    if (path.isEmpty())
        return;
    // An existing file is only overwritten after the user answers yes.
    if (QFileInfo::exists(path) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), this))
        return;
    const WriteResult r = exportGrid(path, *grid, {ownerCompany_, caption, title->text()}, 5);
    // rowCount() - 1 leaves out the title row, so 4 data rows report "4 個資料"; on failure the
    // export's own error text is shown instead.
    showMessage(r.ok ? QStringLiteral("%1 個資料已成功輸出到%2.").arg(grid->rowCount() - 1).arg(path) : r.error, this);
}

int showCardAlerts(QWidget* owner, queltDatabase& db)
{
    // The window is built and shown only when there are rows to list; otherwise the function
    // returns 0 and nothing appears.
    const int days = cardAlertDays(db);
    const std::vector<CardAlertRow> rows = cardAlerts(db, QDate::currentDate(), days);
    if (rows.empty())
        return 0;
    TCardAlertForm form(owner, db, ownerCompanyName(db), days, rows);
    // exec() is modal, so the start-up sequence waits here until the window is closed.
    form.exec();
    return static_cast<int>(rows.size());
}
