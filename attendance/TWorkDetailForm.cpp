#include "queltCursor.h"
#include "queltDatabase.h"
#include "exception.h"
#include "Schema.h"

#include "TWorkDetailForm.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

std::function<void(TPrintPreviewForm&)> TWorkDetailForm::printJob;

namespace {

void titles(TStringGrid* grid, const QStringList& names, const std::vector<int>& widths)
{
    grid->setColCount(int(names.size()));
    grid->setRowCount(1);
    for (int c = 0; c < int(names.size()); ++c) {
        grid->setCell(c, 0, names[c]);
        grid->setColWidth(c, widths[c]);
    }
}

// Removes the record `id` of table T and commits; false when it has gone.
template <class T>
bool removeRecord(queltDatabase& db, qint64 id)
{
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (!records.find(dbReference<T>(static_cast<oid_t>(id))))
        return false;
    records.remove();
    db.commit();
    return true;
}

}  // namespace

TWorkDetailForm::TWorkDetailForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("詳細工作報告"), 780, 640), db_(db)
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), {10, 12, 90, 24});
    hkid = edit("hkid", {100, 12, 130, 24});
    label("nameLabel", QStringLiteral("姓名:"), {240, 12, 50, 24});
    name = edit("name", {290, 12, 160, 24});
    label("yearLabel", QStringLiteral("年份:"), {460, 12, 50, 24});
    year = edit("year", {510, 12, 70, 24});
    label("monthLabel", QStringLiteral("月份:"), {590, 12, 50, 24});
    month = edit("month", {640, 12, 50, 24});
    for (QLineEdit* e : {hkid, name, year, month})
        makeGreyed(e);
    workingDay = label("workingDay", QStringLiteral("上班記錄:"), {10, 42, 760, 22});
    prePayment = label("prePayment", QStringLiteral("預先支付金額: 0"), {10, 66, 370, 22});
    punishment = label("punishment", QStringLiteral("雜項費用: 0"), {390, 66, 370, 22});
    totalAmount = label("totalAmount", QStringLiteral("應支付金額: 0:"), {10, 90, 760, 22});

    workGrid = control<TStringGrid>("workGrid", {10, 116, 600, 230});
    payGrid = control<TStringGrid>("payGrid", {10, 356, 600, 120});
    punishGrid = control<TStringGrid>("punishGrid", {10, 486, 600, 110});
    titles(payGrid, {QString(), QStringLiteral("地盤"), QStringLiteral("形容"), QStringLiteral("費用")},
           {1, 200, 400, 100});
    titles(punishGrid, {QString(), QStringLiteral("雜項"), QStringLiteral("費用")}, {1, 600, 100});

    const auto pushButton = [this](const char* objectName, const QString& text, const QRect& at) {
        QPushButton* b = control<QPushButton>(objectName, at);
        b->setText(text);
        return b;
    };
    removeWork = pushButton("removeWork", QStringLiteral("刪除工作記錄"), {620, 116, 150, 32});
    removePay = pushButton("removePay", QStringLiteral("刪除預先支付"), {620, 356, 150, 32});
    removePunish = pushButton("removePunish", QStringLiteral("刪除雜項費用"), {620, 486, 150, 32});
    connect(removeWork, &QPushButton::clicked, this, &TWorkDetailForm::removeWorkClick);
    connect(removePay, &QPushButton::clicked, this, &TWorkDetailForm::removePayClick);
    connect(removePunish, &QPushButton::clicked, this, &TWorkDetailForm::removePunishClick);

    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    button("soPrint", printAction, {450, 600, 150, 32});
    NoAction = cancelAction("NoAction", QStringLiteral("關閉 Esc"));
    button("NoButton", NoAction, {620, 600, 150, 32});
}

TWorkDetailForm::~TWorkDetailForm() = default;

namespace {

// The removal of the selected row of `grid` after `question`; `remove`
// removes the record of the row's id. A store error rolls back and is told.
void removeSelected(TWorkDetailForm* form, TStringGrid* grid, const QString& question,
                    const std::function<bool(qint64)>& remove, queltDatabase& db)
{
    const int row = grid->currentRow();
    if (row < 1)
        return;
    if (!askYesNo(question, form))
        return;
    try {
        remove(grid->cell(0, row).toLongLong());
    } catch (const dbException& e) {
        db.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), form);
        return;
    }
    for (int r = row; r + 1 < grid->rowCount(); ++r)
        for (int c = 0; c < grid->colCount(); ++c)
            grid->setCell(c, r, grid->cell(c, r + 1));
    grid->setRowCount(grid->rowCount() - 1);
    if (grid->rowCount() < 2)
        grid->setFixedRows(0);
    form->changed = true;
}

QString selectedText(TStringGrid* grid, int col)
{
    return grid->cell(col, std::max(grid->currentRow(), 0));
}

}  // namespace

void TWorkDetailForm::removeWorkClick()
{
    removeSelected(this, workGrid, QStringLiteral("刪除") + selectedText(workGrid, 1) + QStringLiteral("號的工作記錄嗎?"),
                   [this](qint64 id) {
                       return sourceDetail ? removeRecord<OutSourceDone>(db_, id) : removeRecord<Work>(db_, id);
                   },
                   db_);
}

void TWorkDetailForm::removePayClick()
{
    removeSelected(this, payGrid,
                   QStringLiteral("刪除") + selectedText(payGrid, 1) + QStringLiteral("號的預先支付記錄嗎?"),
                   [this](qint64 id) {
                       return sourceDetail ? removeRecord<SourcePrePayment>(db_, id)
                                           : removeRecord<PrePayment>(db_, id);
                   },
                   db_);
}

void TWorkDetailForm::removePunishClick()
{
    removeSelected(this, punishGrid,
                   QStringLiteral("刪除雜項費用 '") + selectedText(punishGrid, 1) + QStringLiteral("' 嗎?"),
                   [this](qint64 id) {
                       return sourceDetail ? removeRecord<SourcePunish>(db_, id) : removeRecord<Punish>(db_, id);
                   },
                   db_);
}

void TWorkDetailForm::printActionExecute()
{
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    PrintDocument& doc = preview.document();
    doc.setMargins(QMarginsF(11, 11, 11, 5));
    doc.clear();
    QFont title;
    title.setPointSize(14);
    title.setBold(true);
    doc.drawText(300, 60, year->text() + QStringLiteral("年") + month->text() + QStringLiteral("月工人出糧報表"),
                 PrintDocument::canvasFont(title));
    QFont regular;
    regular.setPointSize(12);
    const QFont body = PrintDocument::canvasFont(regular);
    doc.drawText(60, 90, QStringLiteral("身份證號碼: ") + hkid->text() + QStringLiteral("   姓名: ") + name->text(), body);
    doc.drawText(60, 110, prePayment->text() + QStringLiteral("   ") + punishment->text() + QStringLiteral("   ") +
                              workingDay->text(),
                 body);
    doc.drawText(60, 130, totalAmount->text(), body);
    doc.setCellBorders(true);
    preview.drawGrid(60, 150, *workGrid, -1);
    if (printJob)
        printJob(preview);
    else
        preview.printAtOnce();
}
