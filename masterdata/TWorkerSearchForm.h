// TWorkerSearchForm ("工人列表"): the entry to the worker register. Finds
// workers by up to sixteen criteria, lists them, and from there adds,
// changes, removes and prints them (TWorkerForm.h).
//
// Transactions: the list commits after every search, and an add or a
// removal is followed by a search; a change commits by itself. So the
// window leaves nothing open when it closes, and its opener neither commits
// nor rolls back after it.
//
// In picker mode (the work sheet's) the action panel is hidden, a double
// click chooses the worker (chosenWorker) and closes with OK, and searches
// commit nothing: they run inside the work sheet's transaction.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "workerQuery.h"

#include "ListFormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

// The monthly work sheet as the worker list keeps it between its F5s. The
// sheet lives in attendance, which builds on this list (its worker picker),
// so the program hands the list a factory (installedWindows.cpp).
class WorkSheetHost {
public:
    virtual ~WorkSheetHost() = default;
    // Shows the sheet modally for `worker`; returns its ModalResult.
    virtual int showFor(dbReference<Worker> worker) = 0;
};
using WorkSheetFactory =
    std::function<std::unique_ptr<WorkSheetHost>(QWidget* owner, queltDatabase& db, const QString& ownerCompany)>;

class TWorkerSearchForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkerSearchForm)

public:
    // Opens maximised and lists every worker. `ownerCompany` heads the
    // printed lists.
    TWorkerSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, bool pickerMode = false);
    ~TWorkerSearchForm() override;

    // The chosen worker in picker mode; null otherwise.
    dbReference<Worker> chosenWorker;

    // How the list's print preview is shown. Empty (the default): modally.
    // Tests read the laid-out pages here instead.
    static std::function<void(TPrintPreviewForm&)> previewJob;

    // Makes the work sheet of workAction; empty while no sheet exists.
    static WorkSheetFactory workSheetFactory;

    // The criteria as the search bar holds them.
    WorkerCriteria criteria() const;
    // The worker of a data row (its hidden id column); null for none.
    dbReference<Worker> rowWorker(int row) const { return dbReference<Worker>(oid_t(rowId(row))); }

    // Search bar.
    QLineEdit* hkid;
    QLineEdit* name;
    QLineEdit* studentNo;
    QComboBox* category;
    QComboBox* bad;
    QComboBox* married;
    QComboBox* address;
    QComboBox* green;
    QComboBox* silver;
    QComboBox* artCert;
    QComboBox* safeCert;
    QComboBox* art2Cert;
    QComboBox* shipCert;
    QLineEdit* salaryFrom;
    QLineEdit* salaryTo;
    QLineEdit* enterFrom;
    QLineEdit* enterTo;
    QLineEdit* ageFrom;
    QLineEdit* ageTo;
    // Days: a card or certificate expired or expiring within them.
    QLineEdit* expiringWithin;
    QComboBox* sortBy;
    QPushButton* searchButton;
    QPushButton* refreshButton;

    // Action panel.
    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* helpAction;
    QAction* closeAction;
    QAction* printAction;
    QAction* workAction;
    QPushButton* printWorkerButton;

    // Handlers.
    // A search the user asked for that finds nobody says "沒有資料.";
    // `quiet` lists without saying so (the list as the window opens, and
    // after an add or a removal).
    void searchButtonClick(bool quiet = false);
    void refreshButtonClick(bool quiet = false);
    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void printActionExecute();
    void printWorkerButtonClick();
    void workActionExecute();

protected:
    void openRow(int row) override;
    void chooseRow(int row) override;
    void storeWork(const std::function<void()>& work) override;
    void commitWork() override;
    void searchQuietly() override;

private:
    // The constructor's steps.
    void makeTextCriteria();
    void makeListCriteria();
    void makeRangeCriteria();
    void connectSearchKeys();
    void makeActionPanel(bool pickerMode);
    void setUpGrid();
    // Writes columns 1 to 10 of `row` from the stored worker.
    void writeRow(int row, const Worker& w);

    queltDatabase& db_;
    QString ownerCompany_;
    bool refreshing_ = false;
    // The sheet of workAction, made at its first use and kept, with the
    // site last chosen in it, until the list closes.
    std::unique_ptr<WorkSheetHost> workSheet_;
};

// The main window's worker command: the list, modal, freed when closed.
// Returns its ModalResult. The window ends its transactions itself.
int openWorkerSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// The worker picker of the work sheet: the list without its action panel.
// The chosen worker, or null when the list was closed without a choice.
dbReference<Worker> pickWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
