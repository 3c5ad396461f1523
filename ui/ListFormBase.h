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
// hidden column 0. GUI thread only.
#pragma once

#include "FormBase.h"

class QLabel;
class TStringGrid;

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

    // The selected data row once the clerk has said yes to
    // "刪除<name>嗎?" (the name from `nameColumn`); -1 without a row or on no.
    int confirmRemoval(int nameColumn);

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

    int minimumWidth_;
    int barX_ = 8, barY_ = 8;
    int panelX_ = 8;
    // A picker's panel: "選擇" and "關閉 Esc".
    QWidget* pickPanel_ = nullptr;
};
