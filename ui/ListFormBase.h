// ListFormBase: the shape shared by the list windows (workers, sites,
// subcontract workers): opened maximised, a search bar across the top laid
// out left to right, the grid filling the middle, and an action panel of
// buttons along the bottom that a picker hides.
//
// A picker shows instead one button "選擇" (and "關閉 Esc"): it, Enter on
// the grid and a double click all choose the selected row and close the
// window with OK.
//
// A list builds its bar with caption()/field(), its panel with
// panelButton(), and reads the record id of a data row from the grid's
// hidden column 0. Its searches and removals run here (searchRecords,
// removeSelected); the list gives what is its own: the rows, the plan, the
// store work. GUI thread only.
#pragma once

#include <functional>

#include "FormBase.h"

class QLabel;
class TStringGrid;

// A removal as the list's rules planned it.
struct RemovalQuestion {
    // False: the record has gone; nothing is asked and the list searched again.
    bool exists = false;
    // Said instead of a question when the removal is refused.
    QString refusal;
    // The yes/no question otherwise.
    QString question;
};

class ListFormBase : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(ListFormBase)

public:
    ListFormBase(QWidget* owner, const QString& caption, int minimumWidth);
    ~ListFormBase() override;

    QWidget* searchBar;
    TStringGrid* grid;
    QWidget* actionPanel;

    // Whether the window is a picker (its action panel hidden).
    bool isPicker() const;

    // The data row under the cursor, or -1.
    int selectedRow() const;
    // The record id in column 0 of a data row; 0 for none.
    unsigned rowId(int row) const;

    // A double click on a data row: the row is changed (openRow), or in a
    // picker chosen (chooseRow) and the window closed with OK.
    void gridDblClick(int row);

    // A picker's "選擇" (and Enter on its grid): the selected row is chosen
    // and the window closed with OK; without a row "沒有選擇資料." is said.
    // Null outside a picker.
    QPushButton* chooseButton = nullptr;
    void chooseButtonClick();

protected:
    // The list's change of `row` (its update action), and a picker's choice.
    virtual void openRow(int row) = 0;
    virtual void chooseRow(int row) = 0;

    // The list's store, for searchRecords and removeSelected (a list that
    // uses them gives all three): runs `work` under its guard (a store error
    // rolls the transaction back and is said), and ends a transaction
    // keeping it. The defaults only run the work.
    virtual void storeWork(const std::function<void()>& work) { work(); }
    virtual void commitWork() {}
    // The list's search as after an add or a removal: an empty result is not
    // said, and outside a picker it commits.
    virtual void searchQuietly() {}

    // One search of the list. `fill` checks the criteria and returns a
    // refusal, which is said while the grid keeps its previous result; or it
    // lists the records with addRow() and returns an empty text. Outside a
    // picker the search commits: a picker searches inside its opener's
    // transaction, which the opener alone ends. Returns the rows listed;
    // unless `quiet`, none says "沒有資料." (after the commit: no
    // transaction stays open while the box waits).
    int searchRecords(bool quiet, const std::function<QString()>& fill);
    // A new data row of searchRecords: the record id in the hidden column 0
    // and `texts` from column 1. The first one clears the previous result.
    int addRow(unsigned id, const QStringList& texts = {});

    // The removal of the selected row, the same in every list: `plan` reads
    // what it would take (its transaction is ended before the question, so
    // no lock waits on the clerk), a refusal is said or the question asked,
    // `remove` removes the record, which is kept, and the list is searched
    // again. A record that has gone is only listed again.
    void removeSelected(const std::function<RemovalQuestion(unsigned id)>& plan,
                        const std::function<void(unsigned id)>& remove);

    // The search bar, left to right: a caption and its field stay together,
    // and a pair that would pass the bar's width starts a new row.
    QLabel* caption(const char* objectName, const QString& text, int fieldWidth);
    template <class W>
    W* field(W* w, const char* objectName, int width)
    {
        placeField(w, objectName, width);
        return w;
    }
    void newBarRow();
    // Ends the bar: it takes the height of its rows.
    void finishBar();

    // A button of the action panel showing `bound`'s caption and triggering it.
    QPushButton* panelButton(const char* objectName, QAction* bound);

    // Hides the action panel and disables `actions` (their keys included).
    void makePicker(std::initializer_list<QAction*> actions);

    // Columns from `first` on show their texts right-aligned (numbers).
    void alignRight(int first, int last);

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeField(QWidget* w, const char* objectName, int width);
    void clearStaleRows();

    int minimumWidth_;
    int barX_ = 8, barY_ = 8;
    int panelX_ = 8;
    // A search has not yet cleared the previous result (addRow).
    bool staleRows_ = false;
    // A picker's panel: "選擇" and "關閉 Esc".
    QWidget* pickPanel_ = nullptr;
};
