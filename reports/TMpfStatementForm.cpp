// Store headers first: their METHOD macro must be defined before Qt's.
#include "mpfStatement.h"
#include "OwnerCompany.h"
#include "exception.h"
#include "queltDatabase.h"

#include "TMpfStatementForm.h"

#include <QComboBox>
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

std::function<void(TPrintPreviewForm&)> TMpfStatementForm::printJob;
std::function<QString(QWidget*)> TMpfStatementForm::exportFileName = [](QWidget* owner) {
    return PreviewPrompts::standard().exportFileName(owner);
};

namespace {

constexpr int mpfStatementHelpTopic = 32;
const int widths[] = {1, 100, 120, 170, 90, 90, 90};
constexpr int lastTextColumn = 3;

}  // namespace

TMpfStatementForm::TMpfStatementForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("強積金供款報表"), 720, 520), db_(db), ownerCompany_(ownerCompany)
{
    // The previous month, as the salary window starts with.
    const QDate previous = QDate::currentDate().addMonths(-1);
    label("yearLabel", QStringLiteral("年份:"), {12, 12, 40, 26});
    year = edit("year", {54, 12, 60, 26});
    year->setText(QString::number(previous.year()));
    label("monthLabel", QStringLiteral("月份:"), {126, 12, 40, 26});
    month = control<QComboBox>("month", {168, 12, 60, 26});
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    month->setCurrentIndex(previous.month() - 1);
    calculateButton = control<QPushButton>("calculateButton", {240, 10, 92, 30});
    calculateButton->setText(QStringLiteral("計算"));
    connect(calculateButton, &QPushButton::clicked, this, &TMpfStatementForm::calculateButtonClick);

    grid = control<TStringGrid>("grid", {12, 50, 696, 400});
    grid->setKeepLastRow(true);
    const QStringList& titles = mpfStatementTitles();
    grid->setColCount(titles.size());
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
    exportButton = control<QPushButton>("exportButton", {456, 466, 120, 40});
    exportButton->setText(QStringLiteral("匯出"));
    connect(exportButton, &QPushButton::clicked, this, &TMpfStatementForm::exportButtonClick);
    closeButton = button("closeButton", close, {588, 466, 120, 40});
}

QString TMpfStatementForm::heading() const
{
    return year->text().trimmed() + QStringLiteral("年") + month->currentText() + QStringLiteral("月強積金供款報表");
}

void TMpfStatementForm::calculateButtonClick()
{
    bool ok = false;
    const int y = year->text().trimmed().toInt(&ok);
    if (!ok || y < 1901 || y > 2037) {
        showMessage(QStringLiteral("年份錯誤."), this);
        return;
    }
    grid->setRowCount(1);
    grid->setFixedRows(0);
    MpfStatement statement;
    try {
        statement = mpfStatement(db_, y, month->currentIndex() + 1);
        db_.commit();
    } catch (const dbException& e) {
        db_.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), this);
        return;
    }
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
    grid->setFixedRows(1);
}

void TMpfStatementForm::printActionExecute()
{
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
    const QString path = exportFileName ? exportFileName(this) : QString();
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), this))
        return;
    const WriteResult r = exportGrid(path, *grid, {ownerCompany_, heading(), QString()}, lastTextColumn);
    showMessage(r.ok ? QStringLiteral("%1 個資料已成功輸出到%2.").arg(grid->rowCount() - 1).arg(path) : r.error, this);
}

int openMpfStatement(QWidget* owner, queltDatabase& db)
{
    TMpfStatementForm form(owner, db, ownerCompanyName(db));
    return form.exec();
}
