// TSourceWorkerForm ("判工"): one subcontract worker's particulars, entered
// or changed, and printed as a form.
//
// The window stores nothing itself; the list calls addSourceWorker or
// changeSourceWorker below, which show it and write the record through
// sourceWorkerStore.h: an identity card held by one of the contractor's own
// workers is refused and the window reopened with what was typed.
// GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltBuffer.h"

#include "FormBase.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPrintPreviewForm;
class queltDatabase;

class TSourceWorkerForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSourceWorkerForm)

public:
    TSourceWorkerForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TSourceWorkerForm() override;

    void loadSourceWorker(const SourceWorker& w);
    // Writes the eight fields of the window into the record (texts as Big5
    // copies in `texts`). False, with the record untouched and `why` set,
    // when a text has a character Big5 cannot hold.
    bool storeSourceWorker(SourceWorker& w, queltBuffer& texts, QString* why = nullptr) const;

    // How the form's print job ends. Empty (the default): printed at once.
    static std::function<bool(TPrintPreviewForm&)> printJob;

    QLineEdit* hkid;
    QLineEdit* name;
    QLineEdit* address;
    QLineEdit* tel;
    QLineEdit* mobile;
    QCheckBox* bad;
    QPlainTextEdit* employee;
    QPlainTextEdit* remark;

    QAction* helpAction;
    QAction* YesAction;
    QAction* NoAction;
    QPushButton* helpButton;
    QPushButton* cPrint;
    QPushButton* YesButton;
    QPushButton* NoButton;

    bool YesActionExecute();
    void cPrintClick();

private:
    queltDatabase& db_;
    QString ownerCompany_;
    QString loadedHkid_;  // as stored: not checked again
};

// Adds a subcontract worker: shows a new window until it is cancelled or its
// identity card is none of the own workers', then inserts and commits. True
// when inserted; a store failure is told to the clerk.
bool addSourceWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// Changes the subcontract worker `ref` likewise; the identity card is looked
// up only when it was changed. True when the record was updated and
// committed.
bool changeSourceWorker(QWidget* owner, queltDatabase& db, dbReference<SourceWorker> ref,
                        const QString& ownerCompany);
