// TWorkForm: the monthly work sheet. One worker's month as a calendar;
// a click on a day (or Space / Enter on the day the keyboard has reached)
// records what the checked button says at the current site: a half or a
// whole day worked, paid leave, work-injury or sick leave, overtime, or
// clears the day (sheetRules.h). Each day is coloured by its value, with
// the buttons' colour boxes as the legend. The worker's open advances and
// charges show under the calendar, and new ones are added from there.
//
// Transactions: every entry writes at once into the opener's transaction;
// the opener commits when the sheet closes with mrOK ("儲存 F4") and rolls
// back otherwise, except that picking a site through its search commits at
// that moment. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "reference.h"
#include "sheetRules.h"

#include "FormBase.h"

struct Place;
struct Worker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TStringGrid;
class WorkSheetHost;
class queltDatabase;

class TWorkForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkForm)

public:
    TWorkForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TWorkForm() override;

    // The opener's part: the sites in store order, the first current.
    void setPlaces(const std::vector<dbReference<Place>>& places, const QStringList& names);
    // The worker list's part: the worker whose month is shown.
    void setWorker(dbReference<Worker> worker);

    dbReference<Place> currentPlace;
    dbReference<Worker> currentWorker;

    QComboBox* placeList;
    QPushButton* searchPlace;
    QLineEdit* hkid;
    QLineEdit* name;
    QComboBox* category;
    QPushButton* searchWorker;
    QLineEdit* year;
    QComboBox* month;
    QRadioButton* rest;
    QRadioButton* halfDay;
    QRadioButton* oneDay;
    QRadioButton* halfDayRest;
    QRadioButton* oneDayRest;
    QRadioButton* oneDayHurt;
    QRadioButton* oneDayIll;
    QRadioButton* ot;
    QLineEdit* otDay;
    QPushButton* calculateButton;
    TStringGrid* monthGrid;
    QLabel* prePayment;
    QLabel* punishment;
    QPushButton* addPrePayment;
    QPushButton* addPunishment;
    QLabel* firstWorkingDay;
    QLabel* secondWorkingDay;
    QLabel* totalWorkingDay;
    QLabel* workingDay;

    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;

    // The button checked now.
    DayEntry checkedEntry() const;

    // Handlers.
    void fillCalendar();
    void refreshSheet();
    void monthGridSelectCell(int col, int row);
    void monthGridMouseMove(int col, int row);
    void placeListChange(int index);
    void searchPlaceClick();
    void searchWorkerClick();
    void monthChange();
    void calculateButtonClick();
    void addPrePaymentClick();
    void addPunishmentClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The year box as a year a stored date can hold; 0 after telling the
    // user it is not one.
    int shownYear();
    void showWorker();

    queltDatabase& db_;
    QString ownerCompany_;
    std::vector<dbReference<Place>> places_;
    // The year and month the calendar was laid out for.
    int layoutYear_ = 0;
    int layoutMonth_ = 0;
};

// The main window's attendance command: the sheet over the first site,
// modal, freed when closed. Returns its ModalResult; the caller commits on
// mrOK and rolls back otherwise.
int openWorkSheet(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

// The sites in store order with their names, as the sheet's site list holds
// them.
void allPlaces(queltDatabase& db, std::vector<dbReference<Place>>& refs, QStringList& names);

// The worker list's work sheet (TWorkerSearchForm::workSheetFactory): one
// sheet over the first site, kept between uses.
std::unique_ptr<WorkSheetHost> makeWorkSheetHost(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
