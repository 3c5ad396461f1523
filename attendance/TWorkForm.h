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
// that moment. Closing without saving (Esc, "取消 Esc", the close box) after
// anything was written asks "放棄未儲存的改動嗎?" first.
//
// The keys 0 to 7 choose the kind of day (休息 .. 加班) wherever the focus
// is, except in the year and overtime boxes, which take digits as text.
// GUI thread only.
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
    QRadioButton* statutoryHoliday;
    QRadioButton* certificate;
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
    // Esc, "取消 Esc" and the close box: asks before dropping what was
    // written since the sheet opened (or since a site pick committed it).
    void NoActionExecute();
    // Whether anything was written that a cancel would drop.
    bool hasUnsavedChanges() const { return changed_; }

    // What the sheet shows, kept for the next sheet of this run of the
    // program (openWorkSheet): the site, the worker, the year and month.
    void rememberShown() const;
    // Shows what the last sheet remembered, where it still exists.
    void recallShown();
    // Forgets it (a new database in tests).
    static void forgetShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The year box as a year a stored date can hold; 0 after telling the
    // user it is not one.
    int shownYear();
    // The constructor's panels, top to bottom and left to right.
    void buildWorkerPanel();
    void buildCalendar();
    void buildDayKinds();
    void buildTotals();
    void buildActions();
    void connectSignals();

    void showWorker();
    // The hover label for the day the keyboard is on.
    void showCurrentDay();
    bool chooseByDigit(int digit);

    queltDatabase& db_;
    QString ownerCompany_;
    std::vector<dbReference<Place>> places_;
    // The year and month the calendar was laid out for.
    int layoutYear_ = 0;
    int layoutMonth_ = 0;
    bool changed_ = false;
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
