// The store's headers before Qt's (their METHOD macro).
#include "queltCursor.h"
#include "queltDatabase.h"
#include "removalPlan.h"
#include "storeGuard.h"

#include "TPlaceSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "TPlaceForm.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"
#include "help.h"
#include "windowKeys.h"
#include "listPrint.h"
#include "removalDialog.h"

// Defined empty, so each print passes an empty job to printListGrid unless a caller assigns one
// before the list prints.
std::function<void(TPrintPreviewForm&)> TPlaceSearchForm::previewJob;

namespace {

// Each entry titles and sizes one grid column, in order; the constructor's loop reads columns[c]
// for every c below gridColumns, so the count and the table must agree.
constexpr int gridColumns = 4;
const struct {
    const char* title;
    int width;
} columns[gridColumns] = {{"ID", 1}, {"名稱", 400}, {"工種", 100}, {"承接公司", 200}};

}  // namespace

TPlaceSearchForm::TPlaceSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, bool pickerMode)
    : ListFormBase(owner, QStringLiteral("地盤列表"), 1024), db_(db), ownerCompany_(ownerCompany)
{
    caption("nameLabel", QStringLiteral("名稱:"), 200);
    name = field(new QLineEdit, "name", 200);
    caption("typeLabel", QStringLiteral("工種:"), 100);
    type = field(new QComboBox, "type", 100);
    type->addItems(QStringList{QStringLiteral("所有")} + placeTypeNames());
    caption("companyLabel", QStringLiteral("承接公司:"), 180);
    company = field(new QComboBox, "company", 180);
    caption("sortByLabel", QStringLiteral("排序:"), 80);
    sortBy = field(new QComboBox, "sortBy", 80);
    sortBy->addItems({QStringLiteral("名稱"), QStringLiteral("工種"), QStringLiteral("公司")});
    auto* search = action("searchAction", QStringLiteral("尋找"), {}, [this] { searchButtonClick(); });
    searchButton = field(new QPushButton(search->text()), "searchButton", 64);
    connect(searchButton, &QPushButton::clicked, search, &QAction::trigger);
    finishBar();

    setOwnEnter(name);
    connect(name, &QLineEdit::returnPressed, this, [this] { nameReturnPressed(); });
    // fillCompanies clears and refills these combo boxes, and each of those changes emits
    // currentIndexChanged; filling_ keeps those changes from starting a search while the lists are
    // half built.
    for (QComboBox* c : {type, company, sortBy})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                searchButtonClick();
        });

    grid->setColCount(gridColumns);
    // Row 0 is the title row; the searches add the sites below it.
    grid->setRowCount(1);
    for (int c = 0; c < gridColumns; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].title));
        grid->setColWidth(c, columns[c].width);
    }

    insertAction = action("insertAction", QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(5); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    panelButton("insertButton", insertAction);
    panelButton("updateButton", updateAction);
    panelButton("deleteButton", deleteAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);
    // In picker mode these four actions go; printActionExecute also checks isPicker, so a print
    // cannot start from a picker.
    if (pickerMode)
        makePicker({insertAction, updateAction, deleteAction, printAction});

    // The company list must be filled before the first search, because criteria() reads its
    // current entry. The search is quiet so that an empty register opens without a message.
    fillCompanies();
    searchButtonClick(true);
    // Null until a row is chosen, so a picker closed without a choice yields a null site.
    chosenPlace = dbReference<Place>();
}

TPlaceSearchForm::~TPlaceSearchForm() = default;

void TPlaceSearchForm::fillCompanies()
{
    guardedStoreWork(db_, this, [this] {
        filling_ = true;
        company->clear();
        company->addItem(QStringLiteral("所有"));
        company->addItems(CompanyDirectory(db_).names());
        // Every refill puts kind of work, company and sort back to their first entries, so after
        // an add or a change the filters show all sites again. The typed name is kept.
        type->setCurrentIndex(0);
        company->setCurrentIndex(0);
        sortBy->setCurrentIndex(0);
        filling_ = false;
    });
}

PlaceCriteria TPlaceSearchForm::criteria() const
{
    PlaceCriteria c;
    c.name = name->text();
    // The raw index: 0 is the leading "所有" entry, so index n is placeTypeNames() entry n-1.
    c.type = type->currentIndex();
    // Index 0 is "所有": c.company stays empty and no company filter is applied.
    if (company->currentIndex() > 0)
        c.company = company->currentText();
    c.sortBy = sortBy->currentIndex();
    return c;
}

int TPlaceSearchForm::searchButtonClick(bool quiet)
{
    return searchRecords(quiet, [this] {
        PlaceSearch search;
        // A refusal text from build ends the search with no rows added, and searchRecords is given
        // that text.
        const QString refusal = search.build(criteria());
        if (!refusal.isEmpty())
            return refusal;
        const CompanyDirectory companies(db_);
        queltCursor<Place> places(&db_);
        // select narrows the records by the built query, and matches then checks each record
        // against the rest of the criteria. The do-while reads the record the cursor stands on
        // after a select that found at least one.
        if (places.select(search.query) > 0) {
            do {
                if (search.matches(*places.get()))
                    addRow(places.getOid(), placeRowTexts(*places.get(), companies));
            } while (places.next());
        }
        return QString();
    });
}

void TPlaceSearchForm::nameReturnPressed()
{
    // A name that finds exactly one site acts as a double click on row 1, the first row under the
    // titles.
    if (searchButtonClick() == 1)
        gridDblClick(1);
}

void TPlaceSearchForm::openRow(int) { updateActionExecute(); }

void TPlaceSearchForm::chooseRow(int row) { chosenPlace = rowPlace(row); }

void TPlaceSearchForm::storeWork(const std::function<void()>& work) { guardedStoreWork(db_, this, work); }

void TPlaceSearchForm::commitWork() { db_.commit(); }

void TPlaceSearchForm::searchQuietly() { searchButtonClick(true); }

void TPlaceSearchForm::insertActionExecute()
{
    guardedStoreWork(db_, this, [this] {
        if (addPlace(this, db_))
            searchButtonClick(true);  // commits the site
        // Runs even when the window was cancelled, because the window commits company additions
        // and renames at once.
        fillCompanies();          // the window may have added or renamed companies
    });
}

void TPlaceSearchForm::updateActionExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    guardedStoreWork(db_, this, [this, row] {
        if (changePlace(this, db_, rowPlace(row)))
            searchButtonClick(true);  // commits the change
        else
            db_.rollback();
        fillCompanies();
        // The selection goes back to the same row number, which the refreshed and re-sorted list
        // may fill with another site.
        grid->setCurrentRow(row);
    });
}

void TPlaceSearchForm::deleteActionExecute()
{
    removeSelected(
        [this](unsigned id) {
            return plannedRemovalQuestion(QStringLiteral("地盤"), placeRemovalPlan(db_, dbReference<Place>(oid_t(id))),
                                          false);
        },
        [this](unsigned id) { removePlaceRecords(db_, dbReference<Place>(oid_t(id))); });
}

void TPlaceSearchForm::printActionExecute()
{
    if (isPicker())
        return;
    guardedStoreWork(db_, this, [this] {
        printListGrid(this, db_, *grid, ownerCompany_, QStringLiteral("地盤列表"), 5, previewJob);
    });
}

int openPlaceSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    return openListWindow<TPlaceSearchForm>(owner, db, ownerCompany);
}

dbReference<Place> pickPlace(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    // The list runs in picker mode, and its chosenPlace is the result.
    return pickFromList(owner, db, ownerCompany, &TPlaceSearchForm::chosenPlace);
}
