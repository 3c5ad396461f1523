// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "removalPlan.h"
#include "storeGuard.h"
#include "workerQuery.h"

#include "TSourceWorkerSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "TPrintPreviewForm.h"
#include "TSourceWorkerForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "windowKeys.h"
#include "listPrint.h"
#include "removalDialog.h"

// When set, printListGrid is given this function to show the preview; when empty, the default path
// of printListGrid applies.
std::function<void(TPrintPreviewForm&)> TSourceWorkerSearchForm::previewJob;

namespace {

constexpr int gridColumns = 3;
// Column 0 holds the record id at width 1, so it is practically out of sight. rowWorker turns the
// id back into a reference.
const struct {
    const char* title;
    int width;
} columns[gridColumns] = {{"ID", 1}, {"身份證號碼", 200}, {"名稱", 300}};

}  // namespace

TSourceWorkerSearchForm::TSourceWorkerSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany,
                                                 bool pickerMode)
    : ListFormBase(owner, QStringLiteral("判工列表"), 800), db_(db), ownerCompany_(ownerCompany)
{
    caption("nameLabel", QStringLiteral("名稱:"), 160);
    name = field(new QLineEdit, "name", 160);
    caption("hkidLabel", QStringLiteral("身份證號碼:"), 120);
    hkid = field(new QLineEdit, "hkid", 120);
    makeUpperCase(hkid);
    caption("sortByLabel", QStringLiteral("排序:"), 80);
    sortBy = field(new QComboBox, "sortBy", 80);
    sortBy->addItems({QStringLiteral("身份證"), QStringLiteral("名稱")});
    auto* search = action("searchAction", QStringLiteral("尋找"), {}, [this] { searchButtonClick(); });
    searchButton = field(new QPushButton(search->text()), "searchButton", 64);
    connect(searchButton, &QPushButton::clicked, search, &QAction::trigger);
    finishBar();
    // Enter in either search edit is taken by the window itself and runs editReturnPressed instead
    // of some default button.
    for (QLineEdit* e : {name, hkid}) {
        setOwnEnter(e);
        connect(e, &QLineEdit::returnPressed, this, [this] { editReturnPressed(); });
    }

    grid->setColCount(gridColumns);
    // Row 0 is the title row, so data rows start at 1. That is why editReturnPressed opens row 1.
    grid->setRowCount(1);
    for (int c = 0; c < gridColumns; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].title));
        grid->setColWidth(c, columns[c].width);
    }

    insertAction = action("insertAction", QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(7); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    panelButton("insertButton", insertAction);
    panelButton("updateButton", updateAction);
    panelButton("deleteButton", deleteAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);
    // In picker mode these four actions go to makePicker; printActionExecute also returns early
    // through isPicker.
    if (pickerMode)
        makePicker({insertAction, updateAction, deleteAction, printAction});

    // The index is set before the signal is connected, so this line starts no search. The first
    // search then runs quietly, without the empty-result message.
    sortBy->setCurrentIndex(0);
    connect(sortBy, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });
    searchButtonClick(true);
    // Cleared after the first search, so a picker starts with nothing chosen.
    chosenSourceWorker = dbReference<SourceWorker>();
}

TSourceWorkerSearchForm::~TSourceWorkerSearchForm() = default;

SourceWorkerCriteria TSourceWorkerSearchForm::criteria() const
{
    return {hkid->text(), name->text(), sortBy->currentIndex()};
}

int TSourceWorkerSearchForm::searchButtonClick(bool quiet)
{
    return searchRecords(quiet, [this] {
        SourceWorkerSearch search;
        // build turns the criteria into a query, or returns a refusal text that searchRecords
        // receives instead of rows.
        const QString refusal = search.build(criteria());
        if (!refusal.isEmpty())
            return refusal;
        queltCursor<SourceWorker> workers(&db_);
        // select returns the number found, and the do/while visits the first record before calling
        // next. matches applies a further test to each selected record, and only those that pass
        // become rows.
        if (workers.select(search.query) > 0) {
            do {
                if (search.matches(*workers.get()))
                    addRow(workers.getOid(), {storedText(workers->hkid), storedText(workers->name)});
            } while (workers.next());
        }
        return QString();
    });
}

void TSourceWorkerSearchForm::editReturnPressed()
{
    // Exactly one hit goes straight to its window through gridDblClick; none or several leave the
    // list for the user.
    if (searchButtonClick() == 1)
        gridDblClick(1);
}

void TSourceWorkerSearchForm::openRow(int) { updateActionExecute(); }

void TSourceWorkerSearchForm::chooseRow(int row) { chosenSourceWorker = rowWorker(row); }

void TSourceWorkerSearchForm::storeWork(const std::function<void()>& work) { guardedStoreWork(db_, this, work); }

void TSourceWorkerSearchForm::commitWork() { db_.commit(); }

void TSourceWorkerSearchForm::searchQuietly() { searchButtonClick(true); }

void TSourceWorkerSearchForm::insertActionExecute()
{
    // Only a successful add refreshes the list; a cancelled or refused add leaves the grid as it
    // was.
    guardedStoreWork(db_, this, [this] {
        if (addSourceWorker(this, db_, ownerCompany_))
            searchButtonClick(true);  // commits the new record
    });
}

void TSourceWorkerSearchForm::updateActionExecute()
{
    // Without a selection nothing happens. The row index is taken now because the refresh inside
    // the store work rebuilds the grid.
    const int row = selectedRow();
    if (row < 0)
        return;
    guardedStoreWork(db_, this, [this, row] {
        if (changeSourceWorker(this, db_, rowWorker(row), ownerCompany_))
            searchButtonClick(true);  // commits the change
        db_.rollback();           // undoes nothing after the commit
        // The same row number is selected again after the refresh.
        grid->setCurrentRow(row);
    });
}

void TSourceWorkerSearchForm::deleteActionExecute()
{
    // removeSelected gets two callbacks: one builds the question from the selected id's removal
    // plan, the other removes the records once agreed. Both receive the bare id and turn it back
    // into a reference.
    removeSelected(
        [this](unsigned id) {
            return plannedRemovalQuestion(QStringLiteral("判工"),
                                          sourceWorkerRemovalPlan(db_, dbReference<SourceWorker>(oid_t(id))), false);
        },
        [this](unsigned id) { removeSourceWorkerRecords(db_, dbReference<SourceWorker>(oid_t(id))); });
}

void TSourceWorkerSearchForm::printActionExecute()
{
    if (isPicker())
        return;
    // The print runs inside guardedStoreWork, like the other store work of this window.
    guardedStoreWork(db_, this, [this] {
        printListGrid(this, db_, *grid, ownerCompany_, QStringLiteral("判工列表"), 5, previewJob);
    });
}

int openSourceWorkerSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    // openListWindow opens the list for the main window's command, with the database and company
    // passed on.
    return openListWindow<TSourceWorkerSearchForm>(owner, db, ownerCompany);
}

dbReference<SourceWorker> pickSourceWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    // pickFromList is given the member pointer to chosenSourceWorker, through which the chosen
    // record is read from the window.
    return pickFromList(owner, db, ownerCompany, &TSourceWorkerSearchForm::chosenSourceWorker);
}
