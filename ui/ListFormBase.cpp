/*
 * Lays out and runs the list windows. The constructor creates the search bar, grid and action
 * panel, and resizeEvent stacks them: bar on top, grid in the middle, panel at the bottom.
 * caption() and placeField() share one cursor (barX_, barY_), which wraps at minimumWidth_ − 8.
 * searchRecords and removeSelected run the list's callbacks inside its storeWork and commitWork.
 * makePicker swaps the action panel for a pick panel and filters the grid's keys.
 */
#include "ListFormBase.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

// Bar rows are 24 pixels high and 30 apart, so 6 pixels separate rows. A 52-pixel panel holds
// 36-pixel buttons with 8 pixels above and below.
constexpr int barRowHeight = 24;
constexpr int barRowStep = 30;
constexpr int panelHeight = 52;

// Numbers stand right-aligned, 5 pixels from the right edge.
class NumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // Narrowing the text area on the right keeps right-aligned numbers off the cell's edge.
        option->rect.adjust(0, 0, -4, 0);
    }
};

}  // namespace

ListFormBase::ListFormBase(QWidget* owner, const QString& caption, int minimumWidth)
    : FormBase(owner, caption, minimumWidth, 700), minimumWidth_(minimumWidth)
{
    // A list window, not a fixed dialog: it opens maximised.
    setMinimumSize(minimumWidth, 500);
    // FormBase makes windows not resizable. An unbounded maximum, together with the minimum above,
    // lets this one be maximised and resized.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(Qt::WindowMaximized);

    searchBar = new QWidget(this);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    connect(grid, &TStringGrid::gridDoubleClicked, this, [this](int, int row) { gridDblClick(row); });
    actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("actionPanel"));
}

ListFormBase::~ListFormBase() = default;

// Hiding the action panel is what marks a picker; makePicker does so.
bool ListFormBase::isPicker() const { return actionPanel->isHidden(); }

int ListFormBase::selectedRow() const
{
    const int row = grid->currentRow();
    // Row 0 is the header, so data rows run from 1 to rowCount − 1. With 4 rows, a cursor on row 0
    // or past row 3 gives -1.
    return row >= 1 && row < grid->rowCount() ? row : -1;
}

unsigned ListFormBase::rowId(int row) const
{
    return grid->rowId(row);
}

int ListFormBase::searchRecords(bool quiet, const std::function<QString()>& fill)
{
    int found = 0;
    bool searched = false;
    // staleRows_ is set before fill so that the first addRow clears the old rows. A refusal resets
    // it, so the old result stays as it was.
    storeWork([&] {
        staleRows_ = true;
        const QString refusal = fill();
        if (!refusal.isEmpty()) {
            staleRows_ = false;
            showMessage(refusal, this);
            return;
        }
        // staleRows_ is still true here only when fill listed nothing, so the old rows go now.
        clearStaleRows();  // nothing found
        // The header is not counted. Three rows added leave rowCount 4, so found is 3 and one row
        // is fixed. With none, rowCount is 1 and no row is fixed.
        found = grid->rowCount() - 1;
        grid->setFixedRows(found > 0 ? 1 : 0);
        if (!isPicker())
            commitWork();
        searched = true;
    });
    // searched is set only when the work ran to its end. A refusal, or a store error stopped by
    // storeWork, therefore says nothing more here.
    if (searched && found == 0 && !quiet)
        showMessage(QStringLiteral("沒有資料."), this);
    return found;
}

int ListFormBase::addRow(unsigned id, const QStringList& texts)
{
    clearStaleRows();
    const int row = grid->appendRow();
    // The id is stored as text in column 0, where rowId reads it back.
    grid->setCell(0, row, QString::number(id));
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c + 1, row, texts[c]);
    return row;
}

void ListFormBase::clearStaleRows()
{
    if (!staleRows_)
        return;
    staleRows_ = false;
    grid->setRowCount(1);
    grid->setFixedRows(0);
}

void ListFormBase::removeSelected(const std::function<RemovalQuestion(unsigned id)>& plan,
                                  const std::function<void(unsigned id)>& remove)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The id is read before any store work, because the search at the end rebuilds the grid.
    const unsigned id = rowId(row);
    RemovalQuestion q;
    storeWork([&] {
        q = plan(id);
        commitWork();  // read only
    });
    // When the record has gone, the question is skipped and agreed stays false, so the second work
    // only searches again.
    bool agreed = false;
    if (q.exists) {
        if (!q.refusal.isEmpty()) {
            showMessage(q.refusal, this);
            return;
        }
        if (!askYesNo(q.question, this))
            return;
        agreed = true;
    }
    storeWork([&] {
        if (agreed)
            remove(id);  // the rules check again what may go
        // Kept even when the search below refuses its criteria.
        commitWork();
        searchQuietly();
    });
}

void ListFormBase::gridDblClick(int row)
{
    // Rejects the header row and rows past the end. chooseButtonClick only passes rows already in
    // this range.
    if (row < 1 || row >= grid->rowCount())
        return;
    if (!isPicker()) {
        // Moving the cursor first makes selectedRow() name the clicked row while openRow runs.
        grid->setCurrentRow(row);
        openRow(row);
        return;
    }
    chooseRow(row);
    closeWith(mrOK);
}

QLabel* ListFormBase::caption(const char* objectName, const QString& text, int fieldWidth)
{
    auto* l = new QLabel(text, searchBar);
    l->setObjectName(QString::fromLatin1(objectName));
    const int w = l->fontMetrics().horizontalAdvance(text) + 6;
    // barX_ > 8 means the row already holds something, so a pair wider than the bar still gets a
    // row of its own. Example: with minimumWidth_ 800 and barX_ 600, a 50-pixel caption and a
    // 200-pixel field need 600 + 50 + 2 + 200 = 852 > 792, so they start a new row at x 8.
    if (barX_ > 8 && barX_ + w + 2 + fieldWidth > minimumWidth_ - 8)
        newBarRow();
    l->setGeometry(barX_, barY_, w, barRowHeight);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barX_ += w + 2;
    return l;
}

void ListFormBase::placeField(QWidget* w, const char* objectName, int width)
{
    if (w->parent() != searchBar)
        w->setParent(searchBar);
    // This wrap serves a field placed without a caption. After a caption, the pair was already
    // checked as one.
    if (barX_ > 8 && barX_ + width > minimumWidth_ - 8)
        newBarRow();
    w->setObjectName(QString::fromLatin1(objectName));
    w->setGeometry(barX_, barY_, width, barRowHeight);
    barX_ += width + 12;
}

void ListFormBase::newBarRow()
{
    barY_ += barRowStep;
    barX_ = 8;
}

// The height is the last row's top plus 24 and an 8-pixel margin; one row gives 8 + 8 + 24 = 40.
// resizeEvent starts the grid at this height.
void ListFormBase::finishBar() { searchBar->setGeometry(0, 0, width(), barY_ + barRowHeight + 8); }

QPushButton* ListFormBase::panelButton(const char* objectName, QAction* bound)
{
    auto* b = new QPushButton(bound->text(), actionPanel);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setGeometry(panelX_, 8, 96, 36);
    b->setEnabled(bound->isEnabled());
    connect(b, &QPushButton::clicked, bound, &QAction::trigger);
    connect(bound, &QAction::enabledChanged, b, &QPushButton::setEnabled);
    // Buttons are 96 pixels wide and placed 102 apart, leaving a 6-pixel gap between them.
    panelX_ += 102;
    return b;
}

void ListFormBase::makePicker(std::initializer_list<QAction*> actions)
{
    actionPanel->hide();
    // A disabled action also ignores its key, so the hidden panel's commands cannot run from the
    // keyboard.
    for (QAction* a : actions)
        a->setEnabled(false);
    pickPanel_ = new QWidget(this);
    pickPanel_->setObjectName(QStringLiteral("pickPanel"));
    chooseButton = new QPushButton(QStringLiteral("選擇"), pickPanel_);
    chooseButton->setObjectName(QStringLiteral("chooseButton"));
    chooseButton->setGeometry(8, 8, 96, 36);
    connect(chooseButton, &QPushButton::clicked, this, &ListFormBase::chooseButtonClick);
    auto* close = new QPushButton(QStringLiteral("關閉 Esc"), pickPanel_);
    close->setObjectName(QStringLiteral("pickCloseButton"));
    close->setGeometry(110, 8, 96, 36);
    connect(close, &QPushButton::clicked, this, [this] { closeWith(mrCancel); });
    pickPanel_->setGeometry(0, height() - panelHeight, width(), panelHeight);
    grid->installEventFilter(this);
    // The grid gives up its space to the picker's panel.
    QResizeEvent again(size(), size());
    // resizeEvent is called directly with the current size, so the grid shrinks at once to make
    // room for the pick panel.
    resizeEvent(&again);
}

void ListFormBase::chooseButtonClick()
{
    const int row = selectedRow();
    if (row < 0) {
        showMessage(QStringLiteral("沒有選擇資料."), this);
        grid->setFocus();
        return;
    }
    gridDblClick(row);
}

bool ListFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // A picker's Enter on its grid chooses, as "選擇" does; the window's keys
    // leave Enter on a grid alone.
    if (chooseButton && watched == grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // chooseButton exists only after makePicker. Only Enter with no modifier other than the
        // keypad one chooses; Shift+Enter and the like pass on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            chooseButtonClick();
            return true;
        }
    }
    return FormBase::eventFilter(watched, event);
}

void ListFormBase::alignRight(int first, int last)
{
    // One delegate, owned by the grid, serves every column from first to last inclusive.
    auto* numbers = new NumberCellDelegate(grid);
    for (int c = first; c <= last; ++c)
        grid->setItemDelegateForColumn(c, numbers);
}

void ListFormBase::resizeEvent(QResizeEvent* event)
{
    FormBase::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    searchBar->setGeometry(0, 0, w, searchBar->height());
    // With no panel the grid runs to the bottom edge. Example: height 700, a 40-pixel bar and a
    // panel give the grid 700 − 40 − 52 − 4 = 604 pixels, starting at y 40.
    const int panel = actionPanel->isHidden() && !pickPanel_ ? 0 : panelHeight;
    grid->setGeometry(4, searchBar->height(), w - 8, h - searchBar->height() - panel - 4);
    actionPanel->setGeometry(0, h - panelHeight, w, panelHeight);
    if (pickPanel_)
        pickPanel_->setGeometry(0, h - panelHeight, w, panelHeight);
}
