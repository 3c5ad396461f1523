// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "detailStore.h"
#include "sourceSettlement.h"

#include "TSourceDetailForm.h"

#include <QLabel>
#include <QLineEdit>

#include "TStringGrid.h"
#include "numberText.h"

// It is default-constructed empty, and the constructor hands it to DetailFormBase.
std::function<void(TPrintPreviewForm&)> TSourceDetailForm::printJob;

namespace {

// Resets the grid to its title row alone, with one column per pair holding the pair's text in row
// 0 and the pair's width. Fixed rows are cleared while only the titles exist.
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

// Texts fill from column 0, one cell each. After every append the title row is made fixed again,
// so a grid holding only titles stays unfixed.
void addRow(TStringGrid* grid, const QStringList& texts)
{
    const int row = grid->appendRow();
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c, row, texts[c]);
    grid->setFixedRows(1);
}

}  // namespace

// Each rectangle is x, y, width, height. The three grids stack down the form with their remove
// buttons just below: workGrid ends at 96 + 220 = 316, and removeWork starts at 320.
TSourceDetailForm::TSourceDetailForm(QWidget* owner, queltDatabase& db)
    : DetailFormBase(owner, db,
                     {.width = 800,
                      .height = 640,
                      .captionAlign = Qt::AlignRight | Qt::AlignVCenter,
                      .hkidLabel = {8, 10, 90, 26},
                      .hkid = {102, 10, 140, 26},
                      .nameLabel = {246, 10, 50, 26},
                      .name = {300, 10, 160, 26},
                      .yearLabel = {464, 10, 50, 26},
                      .year = {518, 10, 60, 26},
                      .monthLabel = {582, 10, 50, 26},
                      .month = {636, 10, 40, 26},
                      .workingDay = {8, 42, 380, 24},
                      .prePayment = {8, 66, 380, 24},
                      .punishment = {396, 66, 380, 24},
                      .totalAmount = {396, 42, 380, 24},
                      .workGrid = {8, 96, 784, 220},
                      .payGrid = {8, 352, 784, 110},
                      .punishGrid = {8, 498, 784, 90},
                      .removeWork = {8, 320, 140, 28},
                      .removePay = {8, 466, 140, 28},
                      .removePunish = {8, 592, 140, 28},
                      .soPrint = {500, 596, 140, 36},
                      .NoButton = {652, 596, 140, 36}},
                     printJob)
{
}

void TSourceDetailForm::removeWorkClick()
{
    // The selected row's name is built into the question. The lambda turns the id it is given into
    // an OutSourceDone reference and deletes that record with the form's store.
    removeSelected(workGrid, QStringLiteral("刪除") + selectedName(workGrid) + QStringLiteral("號的工作記錄嗎?"),
                   [this](quint32 id) { return removeWorkDetailRecord(db_, dbReference<OutSourceDone>(id)); });
}

void TSourceDetailForm::removePayClick()
{
    // The same steps as the job removal, but on the advance grid with SourcePrePayment references.
    removeSelected(payGrid, QStringLiteral("刪除") + selectedName(payGrid) + QStringLiteral("號的預先支付記錄嗎?"),
                   [this](quint32 id) { return removeWorkDetailRecord(db_, dbReference<SourcePrePayment>(id)); });
}

void TSourceDetailForm::removePunishClick()
{
    // The same steps again on the charge grid, with SourcePunish references.
    removeSelected(punishGrid, QStringLiteral("刪除雜項費用") + selectedName(punishGrid) + QStringLiteral("嗎?"),
                   [this](quint32 id) { return removeWorkDetailRecord(db_, dbReference<SourcePunish>(id)); });
}

void fillSourceDetail(TSourceDetailForm& form, queltDatabase& db, const SourceDetailRow& row,
                      const SettlementMonth& month, const QString& yearText, const QString& monthText, bool forPrint)
{
    // The printed job grid drops the 1-pixel id column, so a printed row has six texts and a
    // screen row has seven, with the id first.
    if (forPrint)
        titles(form.workGrid, {{"日", 50}, {"地盤", 200}, {"形容", 200}, {"單價", 50}, {"數量", 50}, {"總額", 50}});
    else
        titles(form.workGrid,
               {{"", 1}, {"日", 50}, {"地盤", 200}, {"形容", 200}, {"單價", 70}, {"數量", 80}, {"總額", 100}});
    // The advance and charge grids always get their titles, even when printing, which leaves them
    // with no rows on a printed page.
    titles(form.payGrid, {{"", 1}, {"地盤", 200}, {"形容", 400}, {"費用", 100}});
    titles(form.punishGrid, {{"", 1}, {"雜項", 600}, {"費用", 100}});
    form.hkid->setText(row.hkid);
    form.name->setText(row.name);
    form.year->setText(yearText);
    form.month->setText(monthText);
    // A subcontract page says so, as the settlement list does.
    form.printTitle = yearText + QStringLiteral("年") + monthText + QStringLiteral("月 外判出糧報表");
    form.workingDay->setText(QStringLiteral("總糧金: ") + row.work);
    form.totalAmount->setText(QStringLiteral("應支付金額: ") + row.net);
    form.prePayment->setText(QStringLiteral("預先支付金額: ") + row.advances);
    form.punishment->setText(QStringLiteral("雜項費用: ") + row.charges);
    // This is cleared on every fill, so a form refilled for several workers (the detail print
    // loop) starts each one unchanged.
    form.changed = false;
    for (const DoneRow& d : unpaidDoneJobs(db, row.worker, month)) {
        QStringList texts{QString::number(d.day), d.placeName, d.description, formatNumber(d.unitCost),
                          formatNumber(d.total), formatNumber(d.total * d.unitCost)};
        if (!forPrint)
            texts.prepend(QString::number(d.ref.getOid()));
        addRow(form.workGrid, texts);
    }
    // A printed page carries only the jobs, so the advance and charge lookups are skipped
    // entirely.
    if (forPrint)
        return;
    for (const AdvanceRow& a : openAdvanceRows(db, row.worker, month))
        addRow(form.payGrid, {QString::number(a.ref.getOid()), a.placeName, a.description, formatNumber(a.amount)});
    for (const ChargeRow& c : openChargeRows(db, row.worker, month))
        addRow(form.punishGrid, {QString::number(c.ref.getOid()), c.description, plainNumber(float(c.amount))});
}
