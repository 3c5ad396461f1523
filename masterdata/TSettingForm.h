// TSettingForm ("設定"): the settings window of the main window's F9.
//
// The owner company name ("公司名稱:") and the days ahead that the
// start-up warns of expiring cards ("證件到期提示日數:") sit above two tabs. Tab "出糧"
// edits the one Setting record: the contribution brackets ("強積金"), the
// apprentices' base salaries and the subcontract day amount ("薪金") and the
// annual-leave table ("假期設定"); each edit is named after the field it
// shows. Tab "雜項費用" lists the charge types (Punishment) in priceGrid and
// adds, changes and removes them through TPunishmentForm.
//
// Transactions: the window never commits or rolls back. Charge types are
// written as soon as their dialog closes with OK, the Setting record and the
// company name when YesAction saves; the opener commits when the window
// closes with mrOK and rolls back otherwise, which drops every change made
// in the window, charge types included. A store failure in any of these
// writes rolls the transaction back at once, says so, and closes the window
// as cancelled.
//
// REQUIRES: the database is open with frameTables() registered; GUI thread.
#pragma once

#include <array>
#include <functional>

#include "settingsRules.h"

#include "FormBase.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TPunishmentForm;
class TStringGrid;
class dbDatabase;
class queltDatabase;

class TSettingForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TSettingForm)

public:
    TSettingForm(QWidget* owner, dbDatabase& db);

    // The columns of priceGrid: the hidden record id, then the two the user sees.
    enum { idColumn = 0, descriptionColumn = 1, amountColumn = 2 };

    QLineEdit* companyName;
    // Days ahead the start-up warns of expiring cards (0: off).
    QLineEdit* alertDays;
    // Fills the contribution group with the figures of the law in force,
    // after showing them and the user's yes.
    QPushButton* mpfFiguresButton;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "出糧"
    QWidget* TabSheet2;  // "雜項費用"
    // The twenty Setting edits in settingFields() order.
    std::array<QLineEdit*, settingFieldCount> fieldEdits{};
    QLineEdit* fieldEdit(const char* name) const;

    TStringGrid* priceGrid;
    QPushButton* insertPunish;
    QPushButton* deletePunish;
    QPushButton* updatePunish;

    QPushButton* helpButton;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* helpAction;
    QAction* YesAction;
    QAction* NoAction;

    void insertPunishClick();
    void updatePunishClick();
    void deletePunishClick();
    void mpfFiguresButtonClick();

private:
    void buildPayTab();
    void buildChargeTab();
    void FormShow();
    bool YesActionExecute();
    // Runs one of the window's writes. A failure rolls the transaction back,
    // is told to the clerk, and closes the window as cancelled: false.
    bool write(const std::function<void()>& work);
    void helpActionExecute();
    void putChargeRow(int row, const dbReference<Punishment>& id, const QString& description,
                      const QString& amount);
    // The selected data row, or -1.
    int selectedChargeRow() const;
    dbReference<Punishment> chargeIdOfRow(int row) const;
    // Shows the charge-type dialog and checks what was typed; false when it
    // was cancelled or refused (the refusal is shown).
    bool askChargeType(TPunishmentForm& dialog, ChargeTypeInput& input);

    dbDatabase& db;
};

// Opens the settings window over `owner`, modally, and returns its
// ModalResult. The caller commits on mrOK and rolls back otherwise.
int openSettingWindow(QWidget* owner, queltDatabase& db);
