/*
 * Lays out the detail window through DetailFormBase's geometry table and supplies the three
 * removal handlers. Each handler asks removeSelected to confirm with a message naming the selected
 * row, and passes it a function that removes one record by id. sourceDetail chooses, at the moment
 * of removal, which record type that id is read as.
 */
#include "queltDatabase.h"
#include "Schema.h"
#include "detailStore.h"

#include "TWorkDetailForm.h"

#include <QLineEdit>

#include "TStringGrid.h"

// Defined empty; the constructor hands it to DetailFormBase.
std::function<void(TPrintPreviewForm&)> TWorkDetailForm::printJob;

// Positions are pixels inside the 780 by 640 window; each removal button sits at x 620, level with
// the top of its grid (116, 356 and 486).
TWorkDetailForm::TWorkDetailForm(QWidget* owner, queltDatabase& db)
    : DetailFormBase(owner, db,
                     {.width = 780,
                      .height = 640,
                      .hkidLabel = {10, 12, 90, 24},
                      .hkid = {100, 12, 130, 24},
                      .nameLabel = {240, 12, 50, 24},
                      .name = {290, 12, 160, 24},
                      .yearLabel = {460, 12, 50, 24},
                      .year = {510, 12, 70, 24},
                      .monthLabel = {590, 12, 50, 24},
                      .month = {640, 12, 50, 24},
                      .workingDay = {10, 42, 760, 22},
                      .prePayment = {10, 66, 370, 22},
                      .punishment = {390, 66, 370, 22},
                      .totalAmount = {10, 90, 760, 22},
                      .workGrid = {10, 116, 600, 230},
                      .payGrid = {10, 356, 600, 120},
                      .punishGrid = {10, 486, 600, 110},
                      .removeWork = {620, 116, 150, 32},
                      .removePay = {620, 356, 150, 32},
                      .removePunish = {620, 486, 150, 32},
                      .soPrint = {450, 600, 150, 32},
                      .NoButton = {620, 600, 150, 32}},
                     printJob)
{
    // The worker and period boxes are passed to makeGreyed because the filler sets them.
    for (QLineEdit* e : {hkid, name, year, month})
        makeGreyed(e);
}

TWorkDetailForm::~TWorkDetailForm() = default;

void TWorkDetailForm::removeWorkClick()
{
    removeSelected(workGrid, QStringLiteral("刪除") + selectedName(workGrid) + QStringLiteral("號的工作記錄嗎?"),
                   [this](quint32 id) {
                       // sourceDetail is read only when the confirmed removal runs, so the filler
                       // may set it any time before the user clicks; the id is read as a completed
                       // outsourced job when it is set and as attendance otherwise.
                       return sourceDetail ? removeWorkDetailRecord(db_, dbReference<OutSourceDone>(id))
                                           : removeWorkDetailRecord(db_, dbReference<Work>(id));
                   });
}

void TWorkDetailForm::removePayClick()
{
    removeSelected(payGrid, QStringLiteral("刪除") + selectedName(payGrid) + QStringLiteral("號的預先支付記錄嗎?"),
                   [this](quint32 id) {
                       // Same choice for advances: a subcontract worker's advance when
                       // sourceDetail is set, a worker's advance otherwise.
                       return sourceDetail ? removeWorkDetailRecord(db_, dbReference<SourcePrePayment>(id))
                                           : removeWorkDetailRecord(db_, dbReference<PrePayment>(id));
                   });
}

void TWorkDetailForm::removePunishClick()
{
    // Unlike the other two messages, this one quotes the row's name instead of a number.
    removeSelected(punishGrid, QStringLiteral("刪除雜項費用 '") + selectedName(punishGrid) + QStringLiteral("' 嗎?"),
                   [this](quint32 id) {
                       // Same choice for charges: a subcontract worker's charge when sourceDetail
                       // is set, a worker's charge otherwise.
                       return sourceDetail ? removeWorkDetailRecord(db_, dbReference<SourcePunish>(id))
                                           : removeWorkDetailRecord(db_, dbReference<Punish>(id));
                   });
}
