// Store headers first: their METHOD macro must be defined before Qt's.
#include "mpfStatement.h"
#include "empfFile.h"
#include "TMpfSettingsForm.h"
#include "OwnerCompany.h"
#include "exception.h"
#include "queltDatabase.h"

#include "TMpfStatementForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "GridExport.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "listPrint.h"

// printJob is empty by default, and printListGrid receives it as it is.
std::function<void(TPrintPreviewForm&)> TMpfStatementForm::printJob;
// By default the export asks for a file with the standard preview prompt. The hook can be
// replaced.
std::function<QString(QWidget*)> TMpfStatementForm::exportFileName = [](QWidget* owner) {
    return PreviewPrompts::standard().exportFileName(owner);
};

// By default a folder chooser is shown. Cancelling it gives an empty string, which ends
// empfButtonClick.
std::function<QString(QWidget*)> TMpfStatementForm::empfFolder = [](QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("eMPF 供款檔案的資料夾"));
};

namespace {

constexpr int mpfStatementHelpTopic = 32;
// There is one width per title of mpfStatementTitles, by position. Column 0 gets width 1, so it
// takes no visible room.
const int widths[] = {1, 100, 110, 170, 80, 80, 80, 70};
// Columns 0 to 3 are text. Every column after them is right-aligned, and this index is also given
// to the print and the export as their last text column.
constexpr int lastTextColumn = 3;

}  // namespace

TMpfStatementForm::TMpfStatementForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("強積金供款報表"), 720, 520), db_(db), ownerCompany_(ownerCompany)
{
    // The previous month, as the salary window starts with.
    const QDate previous = QDate::currentDate().addMonths(-1);
    label("yearLabel", QStringLiteral("年份:"), {12, 12, 40, 26});
    year = edit("year", {54, 12, 60, 26});
    // addMonths(-1) in a January gives the December before, so the year box takes the earlier
    // year.
    year->setText(QString::number(previous.year()));
    label("monthLabel", QStringLiteral("月份:"), {126, 12, 40, 26});
    month = control<QComboBox>("month", {168, 12, 60, 26});
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    // The items run from 1 to 12 in order, so month m is at index m - 1.
    month->setCurrentIndex(previous.month() - 1);
    calculateButton = control<QPushButton>("calculateButton", {240, 10, 92, 30});
    calculateButton->setText(QStringLiteral("計算"));
    connect(calculateButton, &QPushButton::clicked, this, &TMpfStatementForm::calculateButtonClick);

    settingsButton = control<QPushButton>("settingsButton", {344, 10, 120, 30});
    settingsButton->setText(QStringLiteral("計劃設定"));
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        TMpfSettingsForm settings(this, db_);
        settings.exec();
    });

    grid = control<TStringGrid>("grid", {12, 50, 696, 400});
    // Sorting keeps the last row in place, so the totals row stays at the bottom.
    grid->setKeepLastRow(true);
    const QStringList& titles = mpfStatementTitles();
    grid->setColCount(titles.size());
    // Row 0 holds the titles. Data rows are appended under it.
    grid->setRowCount(1);
    for (int c = 0; c < titles.size(); ++c) {
        grid->setCell(c, 0, titles[c]);
        grid->setColWidth(c, widths[c]);
        if (c > lastTextColumn)
            grid->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }

    QAction* help = helpAction("helpAction", [] { showHelpTopic(mpfStatementHelpTopic); });
    QAction* print = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    QAction* close = cancelAction("closeAction", QStringLiteral("關閉 Esc"));
    helpButton = button("helpButton", help, {12, 466, 120, 40});
    printButton = button("printButton", print, {324, 466, 120, 40});
    empfButton = control<QPushButton>("empfButton", {144, 466, 170, 40});
    empfButton->setText(QStringLiteral("eMPF 檔案"));
    connect(empfButton, &QPushButton::clicked, this, &TMpfStatementForm::empfButtonClick);
    exportButton = control<QPushButton>("exportButton", {456, 466, 120, 40});
    exportButton->setText(QStringLiteral("匯出"));
    connect(exportButton, &QPushButton::clicked, this, &TMpfStatementForm::exportButtonClick);
    closeButton = button("closeButton", close, {588, 466, 120, 40});
}

QString TMpfStatementForm::heading() const
{
    // The heading is built from the boxes as they are now, not from year_ and month_, so changing
    // the boxes after a calculation changes the printed and exported heading.
    return year->text().trimmed() + QStringLiteral("年") + month->currentText() + QStringLiteral("月強積金供款報表");
}

void TMpfStatementForm::calculateButtonClick()
{
    bool ok = false;
    const int y = year->text().trimmed().toInt(&ok);
    // A year that is not a number, or is outside 1901 to 2037, is refused before the grid or
    // statement_ is touched.
    if (!ok || y < 1901 || y > 2037) {
        showMessage(QStringLiteral("年份錯誤."), this);
        return;
    }
    // The grid and statement_ are emptied first. After a database error the grid keeps only its
    // titles and empfButtonClick finds no rows.
    grid->setRowCount(1);
    grid->setFixedRows(0);
    statement_ = MpfStatement{};
    // The result goes into a local first. statement_ takes it only after the commit succeeds.
    MpfStatement statement;
    try {
        statement = mpfStatement(db_, y, month->currentIndex() + 1);
        db_.commit();
    } catch (const dbException& e) {
        db_.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), this);
        return;
    }
    statement_ = statement;
    // The month that was calculated is kept with the statement, so the eMPF files use it even if
    // the boxes are changed later.
    year_ = y;
    month_ = month->currentIndex() + 1;
    const std::vector<QStringList> rows = mpfStatementCells(statement);
    if (rows.empty()) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    for (const QStringList& cells : rows) {
        const int row = grid->appendRow();
        for (int c = 0; c < cells.size(); ++c)
            grid->setCell(c, row, cells[c]);
    }
    // Row 0 is fixed only once data rows exist under it.
    grid->setFixedRows(1);
}

void TMpfStatementForm::printActionExecute()
{
    // A row count of 1 or less means the grid holds only the title row.
    if (grid->rowCount() <= 1) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    printListGrid(this, db_, *grid, ownerCompany_, heading(), lastTextColumn, printJob, true);
}

void TMpfStatementForm::exportButtonClick()
{
    if (grid->rowCount() <= 1) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    // An empty hook is treated as a cancelled prompt.
    const QString path = exportFileName ? exportFileName(this) : QString();
    if (path.isEmpty())
        return;
    // If the user declines to replace an existing file, nothing is written.
    if (QFileInfo::exists(path) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), this))
        return;
    const WriteResult r = exportGrid(path, *grid, {ownerCompany_, heading(), QString()}, lastTextColumn);
    // The count covers every row under the titles, totals row included: 3 workers and the totals
    // row give 4.
    showMessage(r.ok ? QStringLiteral("%1 個資料已成功輸出到%2.").arg(grid->rowCount() - 1).arg(path) : r.error, this);
}

void TMpfStatementForm::empfButtonClick()
{
    // This works from statement_, the last successful calculation, not from the grid's text.
    if (statement_.rows.empty()) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    MpfEmployerNumbers employer;
    try {
        // The employer numbers are read again here, so changes made in 計劃設定 after the calculation
        // are used.
        employer = mpfEmployerNumbers(db_);
        db_.commit();
    } catch (const dbException& e) {
        db_.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), this);
        return;
    }
    // Refusals come before any file is asked for.
    QStringList refusals;
    std::vector<MpfScheme> ready;
    for (MpfScheme scheme : {MpfScheme::regular, MpfScheme::casual}) {
        // A scheme whose empfRows come to fewer than 2 is passed over. It is neither refused nor
        // written.
        if (empfRows(statement_, scheme, employer, year_, month_).size() < 2)
            continue;
        const QString why = empfRefusal(statement_, scheme, employer);
        if (why.isEmpty())
            ready.push_back(scheme);
        else
            refusals << (scheme == MpfScheme::casual ? QStringLiteral("臨時僱員: ") : QStringLiteral("一般僱員: ")) + why;
    }
    // All refusals are shown in one message, separated by blank lines. The schemes that passed are
    // still written afterwards.
    if (!refusals.isEmpty()) {
        showMessage(refusals.join(QStringLiteral("\n\n")), this);
        if (ready.empty())
            return;
    }
    // This is reached when no scheme had enough rows and none was refused.
    if (ready.empty()) {
        showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    const QString folder = empfFolder ? empfFolder(this) : QString();
    if (folder.isEmpty())
        return;
    QStringList done;
    // Each file is handled on its own: a declined replacement or a failed write skips only that
    // scheme's file.
    for (MpfScheme scheme : ready) {
        const QString path = QDir(folder).filePath(empfFileName(scheme, year_, month_));
        if (QFileInfo::exists(path) && !askYesNo(QStringLiteral("檔案 %1 存在, 取代它嗎?").arg(path), this))
            continue;
        const WriteResult r = writeEmpfFile(path, statement_, scheme, employer, year_, month_);
        if (!r.ok) {
            showMessage(r.error, this);
            continue;
        }
        done << path;
    }
    // The summary lists only the files actually written. Nothing is shown when none was written.
    if (!done.isEmpty())
        showMessage(QStringLiteral("供款檔案已輸出:\n") + done.join(QLatin1Char('\n')), this);
}

int openMpfStatement(QWidget* owner, queltDatabase& db)
{
    // The company name is read before the window opens and is used in the print and export
    // headings.
    TMpfStatementForm form(owner, db, ownerCompanyName(db));
    return form.exec();
}
