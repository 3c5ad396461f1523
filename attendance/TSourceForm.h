// TSourceForm ("外判"): the job dialog of the outsourced jobs window, for
// adding, changing and completing a job. Its upper group holds the job (date,
// site, description, unit amount, quantity); the lower group, shown only
// when completing, the completion date and quantity.
//
// It stores nothing: its opener (TOutSourceForm) writes after mrOK.
// YesAction (F4) refuses, with the window left open, a unit amount, quantity
// or completed quantity that is not a number ("數值錯誤.") and a job
// description that cannot be stored in Big5, and a job without a site (one
// whose site has gone) with "請選擇地盤.". Whether the completed quantity
// fits the job is the opener's rule (outSourceRules.h).
//
// Transactions: a site chosen through searchPlace commits the opener's
// transaction at once. GUI thread only.
#pragma once

#include <vector>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include <QDate>

#include "FormBase.h"

struct Place;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDatePicker;
class queltDatabase;

class TSourceForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSourceForm)

public:
    TSourceForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);

    // The sites in store order; `current` selected (-1: none).
    void setPlaces(const std::vector<dbReference<Place>>& places, const QStringList& names, int current);
    // Shows the completion group and keeps the job group from being changed.
    // F4 then refuses, with what was typed kept, more than `remaining` and a
    // completion date before `given` (the job's date).
    void setCompleting(double remaining, const QDate& given);
    // The site at the chosen position; null when none.
    dbReference<Place> chosenPlace() const;

    QLineEdit* hkid;
    QLineEdit* name;
    QGroupBox* outSourcePanel;
    TDatePicker* transDate;
    QComboBox* placeList;
    QPushButton* searchPlace;
    QLineEdit* description;
    QLineEdit* unitCost;
    QLineEdit* total;
    QGroupBox* completePanel;
    TDatePicker* completeDate;
    QLineEdit* completeTotal;

    QAction* YesAction;
    QAction* NoAction;
    QAction* helpAction;

    // The numbers after mrOK.
    double unitCostValue() const;
    double totalValue() const;
    double completeTotalValue() const;

    void searchPlaceClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool YesActionExecute();

    queltDatabase& db_;
    QString ownerCompany_;
    std::vector<dbReference<Place>> places_;
    double remaining_ = 0;
    QDate given_;
};
