// TWorkerForm ("工人"): one worker's particulars, entered or changed, and
// printed as the employee form.
//
// The window itself stores nothing. The worker list calls the store
// operations below, which show it and write the record through
// workerStore.h, each write one transaction that refuses an identity card,
// employee or contract number that is another worker's:
//   addWorker     inserts and commits;
//   changeWorker  updates and commits;
//   removeWorker  (workerRemoval.h) removes; the list searches, which commits.
// GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltBuffer.h"

#include <QDateTime>
#include <QString>

#include "FormBase.h"
#include "numberText.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDatePicker;
class TPrintPreviewForm;
class queltDatabase;

// What the register hands to the injury list, the salary adjustment list and
// the worker report (reports/). Those windows build on this library, so the
// program plugs them in (TWorkerForm::staffWindows, installedWindows.cpp).
// The adjustment list hands back the latest salary text and adjustment date.
struct StaffWindowRequest {
    QWidget* owner = nullptr;
    queltDatabase* db = nullptr;
    QString ownerCompany;
    dbReference<Worker> worker;  // null for a new worker
    QString name;
    QString salary;
    QDateTime adjustDate;
    QDateTime employDate;
};
struct StaffWindows {
    std::function<void(StaffWindowRequest&)> adjustList;
    std::function<void(StaffWindowRequest&)> hurtList;
    std::function<void(StaffWindowRequest&)> workerReport;
};

class TWorkerForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkerForm)

public:
    // A window for a new worker (`worker` null). `ownerCompany` heads the
    // printed employee form.
    TWorkerForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TWorkerForm() override;

    // The worker being changed; null while a new worker is entered.
    dbReference<Worker> worker;

    // Fills every control from the record.
    void loadWorker(const Worker& w);
    // Writes every field of the window into the record (texts as Big5 copies
    // in `texts`, which must outlive the store of the record). No other
    // field is written. False, with the record untouched, when a text has a
    // character Big5 cannot hold or a number cannot be read; `why` then
    // holds the message.
    bool storeWorker(Worker& w, queltBuffer& texts, QString* why = nullptr) const;

    // How a print job ends. Empty (the default): printed at once. Tests put
    // a PDF writer here.
    static std::function<bool(TPrintPreviewForm&)> printJob;

    // The windows of adjustButton, hurtButton and reportButton; a button
    // whose window is not plugged in says "無法使用這功能.".
    static StaffWindows staffWindows;

    // Controls; their object names are these names, by which the tests and
    // the printed form find them.
    QLineEdit* hkid;
    QLineEdit* name;
    QLineEdit* empNo;
    QLineEdit* studentNo;
    QLineEdit* address;
    TDatePicker* birthDate;
    QRadioButton* sexM;
    QRadioButton* sexF;
    QCheckBox* married;
    QCheckBox* bad;
    TDatePicker* enterDate;
    TDatePicker* holidayDate;
    QLineEdit* holiday;
    TDatePicker* employDate;
    QCheckBox* isLeave;
    TDatePicker* leaveDate;
    QComboBox* category;
    QLineEdit* tel;
    QLineEdit* mobile;
    QLabel* salaryText;
    QLineEdit* salary;
    QLabel* salaryHint;  // where a daily wage is set
    TDatePicker* adjustDate;
    QLineEdit* bank;
    QLineEdit* green;
    QLabel* greenDateLabel;
    TDatePicker* greenDate;
    QLineEdit* silver;
    QLabel* silverDateLabel;
    TDatePicker* silverDate;
    QGroupBox* qualifications;
    QCheckBox* artCert;
    QCheckBox* safeCert;
    QCheckBox* art2Cert;
    QCheckBox* shipCert;
    TDatePicker* shipDate;
    QLineEdit* otherCert;
    QPlainTextEdit* remark;

    QAction* helpAction;
    QAction* YesAction;
    QAction* NoAction;
    QPushButton* helpButton;
    QPushButton* adjustButton;
    QPushButton* hurtButton;
    QPushButton* reportButton;
    QPushButton* printButton;
    QPushButton* mpfButton;  // the MPF scheme (TMpfSchemeForm); stored workers only
    QPushButton* YesButton;
    QPushButton* NoButton;

    // Handlers.
    bool YesActionExecute();
    void categoryChange(int item);
    void isLeaveClick();
    void adjustButtonClick();
    void hurtButtonClick();
    void reportButtonClick();
    void printButtonClick();
    void mpfButtonClick();

    // The salary box as a number field: a daily wage, or an apprentice's
    // monthly salary, by the category chosen.
    NumberField salaryField() const;

private:
    // The window built panel by panel: name, identity and dates on the left;
    // category, wage, bank and safety cards on the right; the
    // qualifications and the remark; the buttons along the bottom.
    void buildPersonalColumn();
    void buildWorkColumn();
    void buildQualifications();
    void buildButtonBar();
    // The values a new worker starts with.
    void showNewWorker();

    StaffWindowRequest staffRequest() const;
    // Asks about a birth date that makes the worker younger than 15 or
    // older than 80, and a start date before 1950; false when the clerk
    // answers no.
    bool datesAgreed();

    // The identity card number and the dates as loaded (empty for a new
    // worker), so that only a changed one is checked or asked about.
    QString loadedHkid_;
    QDate loadedBirth_;
    QDate loadedEnter_;
    QDate loadedEmploy_;

    queltDatabase& db_;
    QString ownerCompany_;
};

// Adds a worker: shows a new window until it is cancelled or its numbers are
// free, then inserts the record and commits. True when a worker was
// inserted; a store failure is told to the clerk.
bool addWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// Changes the worker `ref`: shows the window loaded with him until it is
// cancelled or its numbers are free, then updates the record and commits.
// True when the change was stored. Nothing happens for a worker that no
// longer exists.
bool changeWorker(QWidget* owner, queltDatabase& db, dbReference<Worker> ref, const QString& ownerCompany);

// Prints the employee form of the worker `ref` without showing the window.
void printWorker(QWidget* owner, queltDatabase& db, dbReference<Worker> ref, const QString& ownerCompany);
