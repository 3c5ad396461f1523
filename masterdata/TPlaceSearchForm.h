// TPlaceSearchForm ("地盤列表"): the entry to the site register. Finds sites
// by name, kind of work and company, lists them, and from there adds,
// changes, removes and prints them (TPlaceForm.h).
//
// Transactions: every search commits, and an add, a change or a removal
// ends with a search; a cancelled change rolls back. So the window leaves
// nothing open when it closes.
//
// In picker mode (the work sheet's and the outsourced jobs') the action
// panel is hidden, a double click chooses the site (chosenPlace) and closes
// with OK, and searches commit nothing: they run inside the opener's
// transaction, which the opener ends. GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "placeQuery.h"

#include "ListFormBase.h"

class QComboBox;
class QLineEdit;
class TPrintPreviewForm;
class queltDatabase;

class TPlaceSearchForm : public ListFormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TPlaceSearchForm)

public:
    TPlaceSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, bool pickerMode = false);
    ~TPlaceSearchForm() override;

    // The chosen site in picker mode; null otherwise.
    dbReference<Place> chosenPlace;

    // How the list's print preview is shown. Empty (the default): modally.
    static std::function<void(TPrintPreviewForm&)> previewJob;

    PlaceCriteria criteria() const;
    dbReference<Place> rowPlace(int row) const { return dbReference<Place>(oid_t(rowId(row))); }

    QLineEdit* name;
    QComboBox* type;
    QComboBox* company;
    QComboBox* sortBy;
    QPushButton* searchButton;

    QAction* insertAction;
    QAction* updateAction;
    QAction* deleteAction;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

    // Handlers. searchButtonClick returns the number of sites listed; unless
    // quiet, an empty result says "沒有資料.".
    int searchButtonClick(bool quiet = false);
    void nameReturnPressed();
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
    void fillCompanies();

    queltDatabase& db_;
    QString ownerCompany_;
    bool filling_ = false;
};

// The main window's site command: the list, modal, freed when closed.
int openPlaceSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// The site picker: the list without its action panel. The chosen site, or
// null when the list was closed without a choice.
dbReference<Place> pickPlace(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
