// TWorkDetailForm ("詳細工作報告"): the open records behind one salary row
// (attendance or completed jobs, advances, charges) with the row's totals,
// filled by a salary window. The user removes wrong records here and prints
// the detail page; the salary windows also print it without showing it.
//
// Each removal is committed at once: the caller's later work (a payment that
// rolls back, a cancelled window) can then never bring the record back.
// The caller reads `changed` after the window closes and recalculates.
// GUI thread only.
#pragma once

#include <functional>

#include "DetailFormBase.h"

class TWorkDetailForm : public DetailFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkDetailForm)

public:
    TWorkDetailForm(QWidget* owner, queltDatabase& db);
    ~TWorkDetailForm() override;

    // Set by the filler: the records are a subcontract worker's
    // (OutSourceDone, SourcePrePayment, SourcePunish), not a worker's.
    bool sourceDetail = false;

    // How a print job ends. Empty (the default): printed at once. Tests put
    // their own here to read the page.
    static std::function<void(TPrintPreviewForm&)> printJob;

    void removeWorkClick() override;
    void removePayClick() override;
    void removePunishClick() override;
};
