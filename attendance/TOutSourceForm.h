// TOutSourceForm ("外判工作"): the open outsourced jobs of one subcontract
// worker. From here jobs are added, changed, deleted and completed in full
// or in part (TSourceForm.h, outSourceRules.h), and advances and charges are
// recorded for the worker (advanceDialogs.h). Five labels sum his open jobs,
// his unpaid completed jobs and his open advances and charges; they are
// worked out again from the store after every change.
//
// Transactions: every change writes at once into the opener's transaction;
// the opener commits when the window closes with mrOK ("儲存 F4") and rolls
// back otherwise, except that a site chosen through the job dialog's search
// commits at that moment. GUI thread only.
#pragma once

#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include "FormBase.h"

struct JobRow;
struct OutSource;
struct Place;
struct SourceWorker;
class QLabel;
class QLineEdit;
class QPushButton;
class TSourceForm;
class TStringGrid;
class queltDatabase;

class TOutSourceForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TOutSourceForm)

public:
    TOutSourceForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TOutSourceForm() override;

    // The worker whose jobs are shown (what a choice through searchWorker does).
    void setWorker(dbReference<SourceWorker> worker);

    dbReference<SourceWorker> currentWorker;

    QLineEdit* hkid;
    QLineEdit* name;
    QPushButton* searchWorker;
    TStringGrid* sourceGrid;
    QPushButton* insertJob;
    QPushButton* updateJob;
    QPushButton* deleteJob;
    QPushButton* completeJob;
    QPushButton* addPrePayment;
    QPushButton* addPunishment;
    QLabel* totalJob;
    QLabel* totalAmount;
    QLabel* doneAmount;
    QLabel* prePayment;
    QLabel* punishment;

    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;

    // The job of a grid row (column 6); null for none.
    dbReference<OutSource> rowJob(int row) const;

    // Handlers.
    void searchWorkerClick();
    void insertJobClick();
    void updateJobClick();
    void deleteJobClick();
    void completeJobClick();
    void addPrePaymentClick();
    void addPunishmentClick();

private:
    // The grid and the labels from the store; the row of `keep` stays current.
    void refreshJobs(dbReference<OutSource> keep = {});
    void refreshLabels();
    // The selected job's row, or -1.
    int selectedJobRow() const;
    bool havePlaces();
    // A job dialog over the current worker and the sites.
    void prepare(TSourceForm& form, dbReference<Place> place);
    // The job dialog filled from the stored job `ref`; false, with the list
    // read again, when the job has gone meanwhile.
    bool prepareWithJob(TSourceForm& form, dbReference<OutSource> ref, JobRow* read = nullptr);

    queltDatabase& db_;
    QString ownerCompany_;
    std::vector<dbReference<Place>> places_;
    QStringList placeNames_;
};

// The main window's outsourced jobs command: the window, modal, freed when
// closed. Returns its ModalResult; the caller commits on mrOK and rolls
// back otherwise.
int openOutSourceWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
