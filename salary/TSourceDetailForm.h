// TSourceDetailForm ("詳細工作報告"): the detail behind one row of the
// subcontract settlement: the worker's unpaid completed jobs of the month,
// his open advances and his open charges, with the row's figures. From here
// wrong records are removed and the detail page is printed.
//
// The settlement window fills it (fillSourceDetail) and then shows it
// modally or only prints it. A removal deletes the record at once and sets
// `changed`; the window never commits: its opener calculates again, which
// commits. GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "DetailFormBase.h"

struct SettlementMonth;

class TSourceDetailForm : public DetailFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSourceDetailForm)

public:
    TSourceDetailForm(QWidget* owner, queltDatabase& db);

    // How a detail page is printed. Empty (the default): at once.
    static std::function<void(TPrintPreviewForm&)> printJob;

    // Handlers.
    void removeWorkClick() override;
    void removePayClick() override;
    void removePunishClick() override;
};

// What the settlement row shows: hkid, name and the four amounts as texts.
struct SourceDetailRow {
    dbReference<SourceWorker> worker;
    QString hkid, name, work, advances, charges, net;
};

// Fills the detail for `row` of the month. For the screen the job grid
// carries the record ids and the advance and charge grids are filled; for
// printing only the job grid, without ids.
void fillSourceDetail(TSourceDetailForm& form, queltDatabase& db, const SourceDetailRow& row,
                      const SettlementMonth& month, const QString& yearText, const QString& monthText,
                      bool forPrint);
