/*
 * Fills the charge grid from the given types, one row each under a header row, with each type's
 * oid in a 1-pixel column 0, and adds a date box. chosenType turns the current row's id back into
 * a reference. F4 accepts only when that reference is not null, and a double click on a data row
 * closes with mrOK directly.
 */
#include "pickerDates.h"
#include "sheetStore.h"

#include "TPunishForm.h"

#include "TDatePicker.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "numberText.h"

TPunishForm::TPunishForm(QWidget* owner, const std::vector<ChargeType>& types)
    : FormBase(owner, QStringLiteral("加入雜費"), 500, 360)
{
    punishGrid = control<TStringGrid>("punishGrid", {8, 8, 484, 250});
    // The record id rides in a hidden column, so that a sorted grid still
    // gives the type of the row the user sees.
    punishGrid->setColCount(3);
    // Row 0 is the header; the loop below appends data rows from row 1.
    punishGrid->setRowCount(1);
    punishGrid->setCell(0, 0, QStringLiteral("ID"));
    punishGrid->setCell(1, 0, QStringLiteral("雜項"));
    punishGrid->setCell(2, 0, QStringLiteral("費用"));
    punishGrid->setColWidth(0, 1);
    punishGrid->setColWidth(1, 400);
    punishGrid->setColWidth(2, 50);
    for (const ChargeType& t : types) {
        const int row = punishGrid->appendRow();
        punishGrid->setCell(0, row, QString::number(t.ref.getOid()));
        punishGrid->setCell(1, row, t.description);
        punishGrid->setCell(2, row, formatNumber(t.amount));
    }
    // The header is fixed and a current row set only when at least one type was added; hasRows
    // lets the opener test for that before showing the dialog.
    if (punishGrid->rowCount() > 1) {
        punishGrid->setFixedRows(1);
        punishGrid->setCurrentRow(1);
    }
    connect(punishGrid, &TStringGrid::gridDoubleClicked, this, [this](int, int row) {
        // Clicks on the header row or outside the rows are ignored; the clicked row is made
        // current first so chosenType reads that row after mrOK.
        if (row >= 1 && row < punishGrid->rowCount()) {
            punishGrid->setCurrentRow(row);
            closeWith(mrOK);
        }
    });

    label("transDateLabel", QStringLiteral("日期:"), {8, 270, 60, 26}, Qt::AlignRight | Qt::AlignVCenter);
    transDate = datePicker(this, "transDate", {72, 270, 140, 26});
    transDate->setValue(QDateTime::currentDateTime());

    YesAction = saveAction("YesAction", QStringLiteral("儲存 F4"), [this] { return YesActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    button("YesButton", YesAction, {250, 310, 110, 36});
    button("NoButton", NoAction, {370, 310, 110, 36});
    punishGrid->setFocus();
}

bool TPunishForm::hasRows() const { return punishGrid->rowCount() > 1; }

dbReference<Punishment> TPunishForm::chosenType() const
{
    // Converts the hidden id of the current row to oid_t and wraps it as a Punishment reference.
    return dbReference<Punishment>(oid_t(punishGrid->rowId(punishGrid->currentRow())));
}

// Accepts only when the current row yields a non-null reference.
bool TPunishForm::YesActionExecute() { return !chosenType().isNull(); }
