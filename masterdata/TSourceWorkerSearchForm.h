// TSourceWorkerSearchForm ("判工列表"): the entry to the subcontract worker
// register. Finds subcontract workers by identity card and name, lists them,
// and from there adds, changes, removes and prints them
// (TSourceWorkerForm.h).
//
// Transactions: every search commits, and an add, a change or a removal
// ends with a search; the window leaves nothing open when it closes.
// In picker mode (the outsourced jobs') the action panel is hidden and a
// double click chooses (chosenSourceWorker) and closes with OK.
// GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "sourceWorkerQuery.h"

#include "ListFormBase.h"

class QComboBox;
class QLineEdit;
class TPrintPreviewForm;
class queltDatabase;

class TSourceWorkerSearchForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSourceWorkerSearchForm)

public:
    TSourceWorkerSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, bool pickerMode = false);
    ~TSourceWorkerSearchForm() override;

    dbReference<SourceWorker> chosenSourceWorker;

    // How the list's print preview is shown. Empty (the default): modally.
    static std::function<void(TPrintPreviewForm&)> previewJob;

    SourceWorkerCriteria criteria() const;
    dbReference<SourceWorker> rowWorker(int row) const { return dbReference<SourceWorker>(oid_t(rowId(row))); }

    QLineEdit* name;
    QLineEdit* hkid;
    QComboBox* sortBy;
    QPushButton* searchButton;

    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

    // Handlers. searchButtonClick returns the number listed; unless quiet, an
    // empty result says "沒有資料.".
    int searchButtonClick(bool quiet = false);
    void editReturnPressed();
    void insertActionExecute();
    void updateActionExecute();
    void deleteActionExecute();
    void printActionExecute();

protected:
    void openRow(int row) override;
    void chooseRow(int row) override;
    void storeWork(const std::function<void()>& work) override;
    void commitWork() override;
    void searchQuietly() override;

private:
    queltDatabase& db_;
    QString ownerCompany_;
};

// The main window's subcontract worker command: the list, modal.
int openSourceWorkerSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// The picker of the outsourced jobs: the chosen subcontract worker or null.
dbReference<SourceWorker> pickSourceWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
