// The store's headers before Qt's (their METHOD macro).
#include "exception.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "removalPlan.h"
#include "storeGuard.h"
#include "workerRemoval.h"

#include "TWorkerSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "TWorkerForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "listPrint.h"
#include "removalDialog.h"
#include "windowKeys.h"

// How the list print preview ends; printActionExecute hands it to printListGrid unchanged.
std::function<void(TPrintPreviewForm&)> TWorkerSearchForm::previewJob;
// Builds the work sheet the first time 上班 is used; while it is empty, workActionExecute says
// "無法使用這功能." instead.
WorkSheetFactory TWorkerSearchForm::workSheetFactory;

namespace {

// Column 0 holds the ID and is 1 wide, so it hardly shows; writeRow fills columns 1 to 10 from the
// worker's row texts.
constexpr int gridColumns = 11;
const struct {
    const char* title;
    int width;
} columns[gridColumns] = {
    {"ID", 1},        {"身份證號碼", 100}, {"名稱", 150}, {"學徒編號", 150}, {"工人類別", 100}, {"地址", 150},
    {"平安綠咭", 100}, {"平安銀咭", 100},   {"工資", 70},  {"入職 ", 50},     {"年齡", 50},
};
// setUpGrid right-aligns columns 8 to 10, which are 工資, 入職 and 年齡.
constexpr int firstNumberColumn = 8;  // salary, year of joining and age

// Handed to ListFormBase as the list window's minimum width.
constexpr int minimumListWidth = 1024;

// A combo box of the items in the given order. criteria() reads the index, not the text, so this
// order is what the search sees.
QComboBox* listOf(const QStringList& items)
{
    auto* c = new QComboBox;
    c->addItems(items);
    return c;
}

// Index 0 is 所有, 1 is 是, 2 is 否. refreshButtonClick sets every list back to index 0, 所有; the
// second list keeps the same order with 有 and 無.
QStringList allYesNo() { return {QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")}; }
QStringList allHasNot() { return {QStringLiteral("所有"), QStringLiteral("有"), QStringLiteral("無")}; }

}  // namespace

TWorkerSearchForm::TWorkerSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany,
                                     bool pickerMode)
    : ListFormBase(owner, QStringLiteral("工人列表"), minimumListWidth), db_(db), ownerCompany_(ownerCompany)
{
    // In this order: the widgets' order is the order of the Tab key.
    makeTextCriteria();
    newBarRow();
    makeListCriteria();
    makeRangeCriteria();
    finishBar();
    connectSearchKeys();
    setUpGrid();
    makeActionPanel(pickerMode);

    {
        // Blocked so that choosing the first order does not start a search through
        // connectSearchKeys; the window's one first search is the quiet one that follows.
        const QSignalBlocker quiet(sortBy);
        sortBy->setCurrentIndex(0);
    }
    // Clears every criterion and runs a quiet search, so the list is filled when the window opens.
    refreshButtonClick(true);
    // No worker is chosen until chooseRow sets one; pickWorker reads this after the picker closes.
    chosenWorker = dbReference<Worker>();
}

// The bar's first row: the texts searched for, the order, 尋找 and 清除.
void TWorkerSearchForm::makeTextCriteria()
{
    caption("hkidLabel", QStringLiteral("身份證號碼:"), 100);
    hkid = field(new QLineEdit, "hkid", 100);
    // Identity card numbers are typed in upper case, as are the student numbers below.
    makeUpperCase(hkid);
    caption("nameLabel", QStringLiteral("名稱:"), 100);
    name = field(new QLineEdit, "name", 100);
    caption("studentNoLabel", QStringLiteral("學徒編號:"), 100);
    studentNo = field(new QLineEdit, "studentNo", 100);
    makeUpperCase(studentNo);
    caption("categoryLabel", QStringLiteral("工人類別:"), 110);
    // 所有 is put before the category names, so criteria().category is 0 for all and n for the
    // category name at position n-1.
    category = field(listOf(QStringList{QStringLiteral("所有")} + workerCategoryNames()), "category", 110);
    caption("sortByLabel", QStringLiteral("排序:"), 80);
    sortBy = field(listOf({QStringLiteral("身份證"), QStringLiteral("名稱")}), "sortBy", 80);
    // The button only triggers the action, so the button and the action run the same search.
    auto* search = action("searchAction", QStringLiteral("尋找"), {}, [this] { searchButtonClick(); });
    searchButton = field(new QPushButton(search->text()), "searchButton", 64);
    connect(searchButton, &QPushButton::clicked, search, &QAction::trigger);
    auto* refresh = action("refreshAction", QStringLiteral("清除"), {}, [this] { refreshButtonClick(); });
    refreshButton = field(new QPushButton(refresh->text()), "refreshButton", 64);
    connect(refreshButton, &QPushButton::clicked, refresh, &QAction::trigger);
}

// 所有/是/否 and 所有/有/無 of the marks and cards.
void TWorkerSearchForm::makeListCriteria()
{
    caption("badLabel", QStringLiteral("黑名單:"), 64);
    bad = field(listOf(allYesNo()), "bad", 64);
    caption("marriedLabel", QStringLiteral("己婚:"), 64);
    married = field(listOf(allYesNo()), "married", 64);
    caption("addressLabel", QStringLiteral("地址:"), 64);
    address = field(listOf(allHasNot()), "address", 64);
    caption("greenLabel", QStringLiteral("平安綠咭:"), 64);
    green = field(listOf(allHasNot()), "green", 64);
    caption("silverLabel", QStringLiteral("平安銀咭:"), 64);
    silver = field(listOf(allHasNot()), "silver", 64);
    caption("artCertLabel", QStringLiteral("師傅牌:"), 64);
    artCert = field(listOf(allHasNot()), "artCert", 64);
    caption("safeCertLabel", QStringLiteral("督員牌:"), 64);
    safeCert = field(listOf(allHasNot()), "safeCert", 64);
    caption("art2CertLabel", QStringLiteral("中工牌:"), 64);
    art2Cert = field(listOf(allHasNot()), "art2Cert", 64);
    caption("shipCertLabel", QStringLiteral("吊船牌:"), 64);
    shipCert = field(listOf(allHasNot()), "shipCert", 64);
}

// From/to of salary, year of joining and year of birth, and the days
// within which a card expires.
void TWorkerSearchForm::makeRangeCriteria()
{
    caption("salaryFromLabel", QStringLiteral("工資 由:"), 70);
    salaryFrom = field(new QLineEdit, "salaryFrom", 70);
    caption("salaryToLabel", QStringLiteral("至:"), 70);
    salaryTo = field(new QLineEdit, "salaryTo", 70);
    caption("enterFromLabel", QStringLiteral("入職年份 由:"), 60);
    enterFrom = field(new QLineEdit, "enterFrom", 60);
    caption("enterToLabel", QStringLiteral("至:"), 60);
    enterTo = field(new QLineEdit, "enterTo", 60);
    caption("ageFromLabel", QStringLiteral("出生年份 由:"), 60);
    ageFrom = field(new QLineEdit, "ageFrom", 60);
    caption("ageToLabel", QStringLiteral("至:"), 60);
    ageTo = field(new QLineEdit, "ageTo", 60);
    caption("expiringWithinLabel", QStringLiteral("證件於(日)內到期:"), 50);
    expiringWithin = field(new QLineEdit, "expiringWithin", 50);
    expiringWithin->setToolTip(QStringLiteral("已過期或於這日數內到期的安全咭或吊船牌"));
}

// Enter in a text searches; a new order searches unless 清除 is setting it.
void TWorkerSearchForm::connectSearchKeys()
{
    // Enter in any of these texts runs a search.
    for (QLineEdit* e : {hkid, name, studentNo, salaryFrom, salaryTo, enterFrom, enterTo, ageFrom, ageTo, expiringWithin}) {
        setOwnEnter(e);
        connect(e, &QLineEdit::returnPressed, this, [this] { searchButtonClick(); });
    }
    // A new order searches again, except while refreshButtonClick is resetting sortBy, because it
    // runs its own search afterwards.
    connect(sortBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!refreshing_)
            searchButtonClick();
    });
}

void TWorkerSearchForm::makeActionPanel(bool pickerMode)
{
    // Each action gets a function key (F2 to F5, F11, Esc) and a button on the panel. In picker
    // mode, the ones named below are handed to makePicker.
    insertAction = action("insertAction", QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
    auto* printWorker = action("printWorkerAction", QStringLiteral("個別列印"), {}, [this] { printWorkerButtonClick(); });
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(6); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    workAction = action("workAction", QStringLiteral("上班 F5"), Qt::Key_F5, [this] { workActionExecute(); });
    panelButton("insertButton", insertAction);
    panelButton("updateButton", updateAction);
    panelButton("deleteButton", deleteAction);
    // Kept as a member, unlike the other panel buttons.
    printWorkerButton = panelButton("printWorkerButton", printWorker);
    panelButton("workButton", workAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);

    if (pickerMode) {
        // The work sheet's picker: choosing is the only action.
        makePicker({insertAction, updateAction, deleteAction, printAction, workAction, printWorker});
    }
}

TWorkerSearchForm::~TWorkerSearchForm() = default;

void TWorkerSearchForm::setUpGrid()
{
    // Row 0 is the title row; setCell takes the column first, then the row.
    grid->setColCount(gridColumns);
    grid->setRowCount(1);
    for (int c = 0; c < gridColumns; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].title));
        grid->setColWidth(c, columns[c].width);
    }
    alignRight(firstNumberColumn, gridColumns - 1);
}

// A snapshot of every control: lists as indexes, texts as typed. WorkerSearch::build reads the
// numbers from these texts and may refuse them.
WorkerCriteria TWorkerSearchForm::criteria() const
{
    WorkerCriteria c;
    c.hkid = hkid->text();
    c.name = name->text();
    c.studentNo = studentNo->text();
    c.category = category->currentIndex();
    c.bad = bad->currentIndex();
    c.married = married->currentIndex();
    c.address = address->currentIndex();
    c.green = green->currentIndex();
    c.silver = silver->currentIndex();
    c.artCert = artCert->currentIndex();
    c.safeCert = safeCert->currentIndex();
    c.art2Cert = art2Cert->currentIndex();
    c.shipCert = shipCert->currentIndex();
    c.salaryFrom = salaryFrom->text();
    c.salaryTo = salaryTo->text();
    c.enterFrom = enterFrom->text();
    c.enterTo = enterTo->text();
    c.ageFrom = ageFrom->text();
    c.ageTo = ageTo->text();
    c.expiringWithin = expiringWithin->text();
    c.sortBy = sortBy->currentIndex();
    return c;
}

// Column 0 is left as addRow filled it. workerRowTexts gets workerNow() as the time against which
// values such as the age are worked out.
void TWorkerSearchForm::writeRow(int row, const Worker& w)
{
    const QStringList texts = workerRowTexts(w, workerNow());
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c + 1, row, texts[c]);
}

// searchRecords runs the lambda and is given its result: the refusal from build, or an empty
// string once the rows are added.
void TWorkerSearchForm::searchButtonClick(bool quiet)
{
    searchRecords(quiet, [this] {
        WorkerSearch search;
        const QString refusal = search.build(criteria());
        // Criteria that cannot be read are refused before any query runs.
        if (!refusal.isEmpty())
            return refusal;
        queltCursor<Worker> workers(&db_);
        // select gives the number of records found and leaves the cursor on the first one, so
        // do/while visits each record, including the first.
        if (workers.select(search.query) > 0) {
            do {
                // The query may return more than the criteria ask for; only records that pass
                // matches get a row, and addRow is given the record's oid.
                if (search.matches(*workers.get()))
                    writeRow(addRow(workers.getOid()), *workers.get());
            } while (workers.next());
        }
        return QString();
    });
}

void TWorkerSearchForm::refreshButtonClick(bool quiet)
{
    // Set while the controls are reset, so the sortBy handler does not search for each change; the
    // single search comes afterwards.
    refreshing_ = true;
    for (QLineEdit* e : {hkid, name, studentNo, salaryFrom, salaryTo, enterFrom, enterTo, ageFrom, ageTo, expiringWithin})
        e->clear();
    for (QComboBox* c : {category, bad, married, address, green, silver, artCert, safeCert, art2Cert, shipCert, sortBy})
        c->setCurrentIndex(0);
    refreshing_ = false;
    searchButtonClick(quiet);
}

// Opening a row does the same as 更改. The row number is not used, because updateActionExecute reads
// selectedRow itself.
void TWorkerSearchForm::openRow(int) { updateActionExecute(); }

// Only records the row's worker; closing the picker is left to its caller.
void TWorkerSearchForm::chooseRow(int row) { chosenWorker = rowWorker(row); }

// The base class's store work and commit, bound to this window's database.
void TWorkerSearchForm::storeWork(const std::function<void()>& work) { guardedStoreWork(db_, this, work); }

void TWorkerSearchForm::commitWork() { db_.commit(); }

void TWorkerSearchForm::searchQuietly() { searchButtonClick(true); }

void TWorkerSearchForm::insertActionExecute()
{
    guardedStoreWork(db_, this, [this] {
        if (addWorker(this, db_, ownerCompany_)) {
            // Kept even when the search below refuses its criteria.
            db_.commit();
            // Searches again with the criteria as they stand, quietly, so the new worker shows up
            // if he matches.
            searchButtonClick(true);
        }
    });
}

void TWorkerSearchForm::updateActionExecute()
{
    const int row = selectedRow();
    // Nothing happens when no row is selected; the same holds for the two other row actions below.
    if (row < 0)
        return;
    guardedStoreWork(db_, this, [this, row] {
        const dbReference<Worker> ref = rowWorker(row);
        // A change that is cancelled or refused writes and commits nothing.
        if (!changeWorker(this, db_, ref, ownerCompany_))
            return;
        queltCursor<Worker> workers(&db_);
        // Only the changed row is read again and rewritten, not the whole list; if the worker can
        // no longer be found, the row is left as it was, but the commit still follows.
        if (workers.find(ref))
            writeRow(row, *workers.get());
        db_.commit();
    });
}

void TWorkerSearchForm::deleteActionExecute()
{
    removeSelected(
        [this](unsigned id) {
            // The question is built from the plan of what removing this worker would take with
            // him; the row's id is the record's oid.
            return plannedRemovalQuestion(QStringLiteral("工人"), workerRemovalPlan(db_, dbReference<Worker>(oid_t(id))),
                                          true);
        },
        [this](unsigned id) { removeWorkerRecords(db_, dbReference<Worker>(oid_t(id))); });
}

void TWorkerSearchForm::printActionExecute()
{
    // The list cannot be printed from the picker.
    if (isPicker())
        return;
    guardedStoreWork(db_, this, [this] {
        printListGrid(this, db_, *grid, ownerCompany_, QStringLiteral("工人列表"), 7, previewJob, true);
    });
}

void TWorkerSearchForm::printWorkerButtonClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    guardedStoreWork(db_, this, [this, row] {
        printWorker(this, db_, rowWorker(row), ownerCompany_);
        // Commits after the employee form is printed, through printWorker, without showing the
        // worker window.
        db_.commit();
    });
}

void TWorkerSearchForm::workActionExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The sheet is built once and kept in workSheet_ for later rows. First a site must exist and a
    // factory must be plugged in.
    if (!workSheet_) {
        bool anyPlace = false;
        guardedStoreWork(db_, this, [this, &anyPlace] {
            queltCursor<Place> places(&db_);
            // True as soon as any Place record exists.
            anyPlace = places.select() > 0;
        });
        if (!anyPlace) {
            showMessage(QStringLiteral("請先加入地盤."), this);
            return;
        }
        if (!workSheetFactory) {
            showMessage(QStringLiteral("無法使用這功能."), this);
            return;
        }
        workSheet_ = workSheetFactory(this, db_, ownerCompany_);
    }
    const dbReference<Worker> worker = rowWorker(row);
    int result = mrCancel;
    // The sheet is shown for the selected worker inside one guarded store step, so its commit or
    // rollback happens inside that step too.
    guardedStoreWork(db_, this, [&] {
        result = workSheet_->showFor(worker);
        // All the sheet wrote is kept or dropped together.
        if (result == mrOK)
            db_.commit();
        else
            db_.rollback();
    });
}

int openWorkerSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    // Returns openListWindow's result for the worker list.
    return openListWindow<TWorkerSearchForm>(owner, db, ownerCompany);
}

// The worker chosen in the picker; null when none was chosen.
dbReference<Worker> pickWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    return pickFromList(owner, db, ownerCompany, &TWorkerSearchForm::chosenWorker);
}
