// TReportDetailForm ("詳盡報表"): the records behind one figure of a summary
// report, as buildDetailList gives them. A list of single records offers the
// removal of a row's record; every list prints at once.
//
// openReportDetail (reportDetail.h) creates, fills and shows it. A removal
// is committed at once, so that closing the program afterwards can neither
// keep nor lose it by chance; the report centre produces its report again
// when `recordsDeleted` is set. GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "detailLists.h"

#include "ListFormBase.h"

class QLabel;
class QPushButton;
class TPrintPreviewForm;
class queltDatabase;

class TReportDetailForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TReportDetailForm)

public:
    TReportDetailForm(QWidget* owner, queltDatabase& db);

    // How the list is printed. Empty (the default): at once.
    static std::function<void(TPrintPreviewForm&)> printJob;

    // Sets the title, the columns and the rows; row 0 becomes fixed once
    // rows exist, and the removal is offered when the list has a kind.
    void fill(const DetailList& list);

    QLabel* title;
    QPushButton* deleteButton;
    QPushButton* cPrint;
    QPushButton* exitButton;
    QAction* deleteAction;
    QAction* printAction;
    QAction* closeAction;

    DetailKind detailKind = DetailKind::none;
    bool recordsDeleted = false;

    // Handlers.
    void deleteButtonClick();
    void cPrintClick();

protected:
    void openRow(int) override {}
    void chooseRow(int) override {}
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The visible panel buttons side by side from the left.
    void layoutPanel();

    queltDatabase& db_;
};
