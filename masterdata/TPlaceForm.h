// TPlaceForm ("地盤"): one site's particulars, entered or changed, with the
// list of companies that undertake sites and the sums received for the site.
//
// The window gathers input and shows results; its writes are the store
// functions of placeStore.h. The site list opens it through addPlace or
// changePlace below. What the window asks for by itself:
//   - adding or renaming a company commits at once (with whatever the
//     transaction holds);
//   - removing a company and adding income records are kept or dropped with
//     the opener's work: committed with the site, or by the list's next
//     search, rolled back when a change is cancelled.
// A refused company removal changes nothing in the transaction.
// GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltBuffer.h"

#include "FormBase.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDatePicker;
class queltDatabase;

class TPlaceForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TPlaceForm)

public:
    // A window for a new site (`place` null): companies, main contractors
    // and kind of work filled, the start date today.
    TPlaceForm(QWidget* owner, queltDatabase& db);
    ~TPlaceForm() override;

    // The site being changed; null for a new one.
    dbReference<Place> place;

    // Fills the controls from the record, with the three income totals.
    void loadPlace(const Place& p);
    // Writes the window's fields into the record (texts as Big5 copies in
    // `texts`); the income lists are left alone. False, with the record
    // untouched and `why` set, when a text or the amount cannot be stored.
    bool storePlace(Place& p, queltBuffer& texts, QString* why = nullptr) const;

    QLineEdit* name;
    QComboBox* builder;
    QPushButton* insertBuilder;
    QLineEdit* worker;
    QLineEdit* manager;
    QLineEdit* amount;
    TDatePicker* startDate;
    QComboBox* type;
    QComboBox* company;
    QPushButton* insertCompany;
    QPushButton* deleteCompany;
    QPushButton* updateCompany;
    QGroupBox* incomePanel;
    QLineEdit* income1;
    QLineEdit* income2;
    QLineEdit* income3;
    QPushButton* addIncome1Button;
    QPushButton* addIncome2Button;
    QPushButton* addIncome3Button;

    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;
    QPushButton* helpButton;
    QPushButton* YesButton;
    QPushButton* NoButton;

    // Handlers.
    bool YesActionExecute();
    void insertBuilderClick();
    void insertCompanyClick();
    void updateCompanyClick();
    void deleteCompanyClick();
    // Adds an income record to list 1, 2 or 3.
    void addIncome(int list);

private:
    void fillCompanies();
    QLineEdit* incomeTotal(int list) const;
    void showIncomeTotals(const Place& p);
    // The stored totals of the site being changed, after a failed write.
    void reloadIncomeTotals();

    queltDatabase& db_;
};

// Adds a site: shows a new window and, on OK, inserts the record and commits.
// True when a site was inserted; a store failure is told to the clerk. A
// cancel rolls nothing back (companies changed in the window stay as they
// are).
bool addPlace(QWidget* owner, queltDatabase& db);

// Changes the site `ref`: shows the window loaded with it and, on OK,
// updates the record and commits it with the window's work. True when
// stored; on false the caller rolls back, and a store failure is told to the
// clerk. A site that no longer exists: false.
bool changePlace(QWidget* owner, queltDatabase& db, dbReference<Place> ref);
