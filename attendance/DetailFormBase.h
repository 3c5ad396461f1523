// DetailFormBase: what the two detail windows of a salary row share (the
// worker's TWorkDetailForm and the subcontract worker's TSourceDetailForm):
// the read-only head (identity card, name, year, month), the four figure
// labels, the work, advance and charge grids with a remove button each, the
// removal of a grid's selected record after a question, and the printed
// detail page. Each window keeps its own design positions, its questions,
// the tables it removes from and when it commits.
//
// The grids carry the record's object identifier in column 0 and the text a
// question names in column 1. GUI thread only.
#pragma once

#include <functional>

#include <QString>

#include "FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class DetailFormBase : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(DetailFormBase)

public:
    ~DetailFormBase() override;

    // Set by every removal; the opener reads it after the window closes.
    bool changed = false;
    // The printed page's title, set by a filler that names more than the
    // month; empty: year + "年" + month + "月工人出糧報表".
    QString printTitle;

    QLineEdit* hkid;
    QLineEdit* name;
    QLineEdit* year;
    QLineEdit* month;
    QLabel* workingDay;
    QLabel* prePayment;
    QLabel* punishment;
    QLabel* totalAmount;
    TStringGrid* workGrid;
    TStringGrid* payGrid;
    TStringGrid* punishGrid;
    QPushButton* removeWork;
    QPushButton* removePay;
    QPushButton* removePunish;
    QAction* printAction;
    QAction* NoAction;

    // The remove buttons' handlers.
    virtual void removeWorkClick() = 0;
    virtual void removePayClick() = 0;
    virtual void removePunishClick() = 0;
    // Shows the detail page in the print preview: the head, the four labels
    // and the work grid (the advance and charge grids are not printed).
    void printActionExecute();
    // Lays the page out after the pages `preview` holds already (a batch of
    // details is one preview); the page keeps a copy of the work grid.
    void addPrintPage(TPrintPreviewForm& preview);

protected:
    // Where a window's controls stand, and how its head captions sit.
    struct Layout {
        int width = 0;
        int height = 0;
        Qt::Alignment captionAlign = Qt::AlignLeft | Qt::AlignVCenter;
        QRect hkidLabel, hkid, nameLabel, name, yearLabel, year, monthLabel, month;
        QRect workingDay, prePayment, punishment, totalAmount;
        QRect workGrid, payGrid, punishGrid;
        QRect removeWork, removePay, removePunish;
        QRect soPrint, NoButton;
    };

    // `printJob` is the window's own print hook: empty shows the preview, a
    // test's reads the page instead.
    DetailFormBase(QWidget* owner, queltDatabase& db, const Layout& at,
                   const std::function<void(TPrintPreviewForm&)>& printJob);

    // Removes the selected row of `grid` after `question`: `remove` removes
    // the record of the row's identifier (a detailStore function), then the
    // row goes and `changed` is set. Nothing selected, "no" or a row without
    // an identifier changes nothing; a failure `remove` returns is told and
    // keeps the row.
    void removeSelected(TStringGrid* grid, const QString& question, const std::function<QString(quint32)>& remove);
    // Column 1 of the selected row of `grid`: what a removal question names.
    static QString selectedName(const TStringGrid* grid);

    queltDatabase& db_;

private:
    const std::function<void(TPrintPreviewForm&)>& printJob_;
};
