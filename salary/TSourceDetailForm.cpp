// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "sourceSettlement.h"
#include "storeGuard.h"

#include "TSourceDetailForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "numberText.h"

std::function<void(TPrintPreviewForm&)> TSourceDetailForm::printJob;

namespace {

constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

void titles(TStringGrid* grid, const std::vector<std::pair<const char*, int>>& columns)
{
    grid->setRowCount(1);
    grid->setFixedRows(0);
    grid->setColCount(int(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].first));
        grid->setColWidth(c, columns[c].second);
    }
}

void addRow(TStringGrid* grid, const QStringList& texts)
{
    const int row = grid->appendRow();
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c, row, texts[c]);
    grid->setFixedRows(1);
}

// Takes a row out; the rows below move up by one.
void dropRow(TStringGrid* grid, int row)
{
    const int rows = grid->rowCount();
    for (int r = row; r + 1 < rows; ++r)
        for (int c = 0; c < grid->colCount(); ++c)
            grid->setCell(c, r, grid->cell(c, r + 1));
    grid->setRowCount(rows - 1);
    if (grid->rowCount() < 2)
        grid->setFixedRows(0);
}

template <class T>
void removeRecord(queltDatabase& db, oid_t id)
{
    queltCursor<T> records(&db, dbCursorForUpdate);
    if (records.find(dbReference<T>(id)))
        records.remove();
}

}  // namespace

TSourceDetailForm::TSourceDetailForm(QWidget* owner, queltDatabase& db)
    : FormBase(owner, QStringLiteral("詳細工作報告"), 800, 640), db_(db)
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), {8, 10, 90, 26}, captionAlign);
    hkid = edit("hkid", {102, 10, 140, 26});
    label("nameLabel", QStringLiteral("姓名:"), {246, 10, 50, 26}, captionAlign);
    name = edit("name", {300, 10, 160, 26});
    label("yearLabel", QStringLiteral("年份:"), {464, 10, 50, 26}, captionAlign);
    year = edit("year", {518, 10, 60, 26});
    label("monthLabel", QStringLiteral("月份:"), {582, 10, 50, 26}, captionAlign);
    month = edit("month", {636, 10, 40, 26});
    for (QLineEdit* e : {hkid, name, year, month}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    workingDay = label("workingDay", QStringLiteral("上班記錄:"), {8, 42, 380, 24});
    totalAmount = label("totalAmount", QStringLiteral("應支付金額: 0:"), {396, 42, 380, 24});
    prePayment = label("prePayment", QStringLiteral("預先支付金額: 0"), {8, 66, 380, 24});
    punishment = label("punishment", QStringLiteral("雜項費用: 0"), {396, 66, 380, 24});

    workGrid = control<TStringGrid>("workGrid", {8, 96, 784, 220});
    payGrid = control<TStringGrid>("payGrid", {8, 352, 784, 110});
    punishGrid = control<TStringGrid>("punishGrid", {8, 498, 784, 90});
    titles(payGrid, {{"", 1}, {"地盤", 200}, {"形容", 400}, {"費用", 100}});
    titles(punishGrid, {{"", 1}, {"雜項", 600}, {"費用", 100}});
    removeWork = control<QPushButton>("removeWork", {8, 320, 140, 28});
    removeWork->setText(QStringLiteral("刪除工作記錄"));
    removePay = control<QPushButton>("removePay", {8, 466, 140, 28});
    removePay->setText(QStringLiteral("刪除預先支付"));
    removePunish = control<QPushButton>("removePunish", {8, 592, 140, 28});
    removePunish->setText(QStringLiteral("刪除雜項費用"));

    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("關閉 Esc"));
    button("soPrint", printAction, {500, 596, 140, 36});
    button("NoButton", NoAction, {652, 596, 140, 36});

    connect(removeWork, &QPushButton::clicked, this, &TSourceDetailForm::removeWorkClick);
    connect(removePay, &QPushButton::clicked, this, &TSourceDetailForm::removePayClick);
    connect(removePunish, &QPushButton::clicked, this, &TSourceDetailForm::removePunishClick);
}

void TSourceDetailForm::removeRow(TStringGrid* grid, const QString& question, const std::function<void(oid_t)>& remove)
{
    const int row = grid->currentRow();
    if (row < 1)
        return;
    if (!askYesNo(question, this))
        return;
    bool ok = false;
    const oid_t id = grid->cell(0, row).toUInt(&ok);
    if (!ok)
        return;
    bool done = false;
    guardedStoreWork(db_, this, [&] {
        remove(id);
        done = true;
    });
    if (!done)
        return;
    dropRow(grid, row);
    changed = true;
}

void TSourceDetailForm::removeWorkClick()
{
    const int row = workGrid->currentRow();
    removeRow(workGrid, QStringLiteral("刪除") + workGrid->cell(1, row) + QStringLiteral("號的工作記錄嗎?"),
              [this](oid_t id) { removeRecord<OutSourceDone>(db_, id); });
}

void TSourceDetailForm::removePayClick()
{
    const int row = payGrid->currentRow();
    removeRow(payGrid, QStringLiteral("刪除") + payGrid->cell(1, row) + QStringLiteral("號的預先支付記錄嗎?"),
              [this](oid_t id) { removeRecord<SourcePrePayment>(db_, id); });
}

void TSourceDetailForm::removePunishClick()
{
    const int row = punishGrid->currentRow();
    removeRow(punishGrid, QStringLiteral("刪除雜項費用") + punishGrid->cell(1, row) + QStringLiteral("嗎?"),
              [this](oid_t id) { removeRecord<SourcePunish>(db_, id); });
}

void TSourceDetailForm::printActionExecute()
{
    DatabasePaperStore paper(db_);
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    PrintDocument& doc = preview.document();
    doc.clear();
    doc.setMargins(QMarginsF(11, 11, 11, 5));
    QFont title;
    title.setPointSize(14);
    title.setBold(true);
    QFont text;
    text.setPointSize(12);
    doc.drawText(300, 60, year->text() + QStringLiteral("年") + month->text() + QStringLiteral("月工人出糧報表"),
                 PrintDocument::canvasFont(title));
    const QFont body = PrintDocument::canvasFont(text);
    doc.drawText(60, 90, QStringLiteral("身份證號碼: ") + hkid->text() + QStringLiteral("   姓名: ") + name->text(), body);
    doc.drawText(60, 110, prePayment->text() + QStringLiteral("   ") + punishment->text() + QStringLiteral("   ") +
                              workingDay->text(),
                 body);
    doc.drawText(60, 130, totalAmount->text(), body);
    doc.setCellBorders(true);
    doc.drawGrid(60, 150, *workGrid, workGrid->colCount() - 1);
    if (printJob)
        printJob(preview);
    else
        preview.printAtOnce();
}

void fillSourceDetail(TSourceDetailForm& form, queltDatabase& db, const SourceDetailRow& row,
                      const SettlementMonth& month, const QString& yearText, const QString& monthText, bool forPrint)
{
    if (forPrint)
        titles(form.workGrid, {{"日", 50}, {"地盤", 200}, {"形容", 200}, {"單價", 50}, {"數量", 50}, {"總額", 50}});
    else
        titles(form.workGrid,
               {{"", 1}, {"日", 50}, {"地盤", 200}, {"形容", 200}, {"單價", 70}, {"數量", 80}, {"總額", 100}});
    titles(form.payGrid, {{"", 1}, {"地盤", 200}, {"形容", 400}, {"費用", 100}});
    titles(form.punishGrid, {{"", 1}, {"雜項", 600}, {"費用", 100}});
    form.hkid->setText(row.hkid);
    form.name->setText(row.name);
    form.year->setText(yearText);
    form.month->setText(monthText);
    form.workingDay->setText(QStringLiteral("總糧金: ") + row.work);
    form.totalAmount->setText(QStringLiteral("應支付金額: ") + row.net);
    form.prePayment->setText(QStringLiteral("預先支付金額: ") + row.advances);
    form.punishment->setText(QStringLiteral("雜項費用: ") + row.charges);
    form.changed = false;
    for (const DoneRow& d : unpaidDoneJobs(db, row.worker, month)) {
        QStringList texts{QString::number(d.day), d.placeName, d.description, formatNumber(d.unitCost),
                          formatNumber(d.total), formatNumber(d.total * d.unitCost)};
        if (!forPrint)
            texts.prepend(QString::number(d.ref.getOid()));
        addRow(form.workGrid, texts);
    }
    if (forPrint)
        return;
    for (const AdvanceRow& a : openAdvanceRows(db, row.worker, month))
        addRow(form.payGrid, {QString::number(a.ref.getOid()), a.placeName, a.description, formatNumber(a.amount)});
    for (const ChargeRow& c : openChargeRows(db, row.worker, month))
        addRow(form.punishGrid, {QString::number(c.ref.getOid()), c.description, plainNumber(float(c.amount))});
}
