// The rules behind the settings window, as plain functions over records:
// reading and checking the twenty Setting values from their texts, and the
// charge types (Punishment) with the charges that point at them.
//
// Nothing here commits or rolls back. The settings window writes inside the
// store's transaction and its opener (the main window) commits when the
// window closes with OK and rolls back otherwise, so every change made in the
// window, charge types included, is kept or dropped as a whole.
//
// REQUIRES: the database is open with the payroll tables registered; the
// calling thread is the one that opened it. GUI thread for the QString parts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Before Qt: the store's METHOD macro must be defined before Qt's.
#include "Schema.h"

#include <QString>

#include "numberText.h"

class dbDatabase;

// ---- The Setting record ----

enum class SettingFieldKind {
    amount,     // real4: an amount, a rate or a salary, shown with two decimals
    leaveDays,  // int1: days of annual leave, shown as a whole number
};

// One of the twenty fields of Setting, in the order the window lists them.
struct SettingField {
    const char* name;  // the Setting member, and the name of its edit
    const char* caption;  // UTF-8, without ":"; labels the salary and leave edits and names
                          // the field in the messages
    SettingFieldKind kind;
    float Setting::*amount;    // for amount fields
    int8_t Setting::*days;     // for leave fields
    double max;                // the largest value the office can mean; the least is 0
};

constexpr int settingFieldCount = 20;
using SettingTexts = std::array<QString, settingFieldCount>;

// Contribution group (6), salary group (4), leave group (10).
const std::array<SettingField, settingFieldCount>& settingFields();
// The index of `name` in settingFields(), or -1.
int settingFieldIndex(const char* name);


// The edits' texts: amounts with formatNumber (two decimals), leave days as
// plain integers.
SettingTexts settingTexts(const Setting& s);

// A text the window cannot take, with the field it belongs to.
struct SettingRefusal {
    int field;  // index into settingFields()
    QString message;
};

// The box of field `i` as a described number (numberText.h): amounts from
// 0 to the field's maximum, kept to the cent; leave days whole, 0 to 30.
NumberField settingNumberField(int i);

// The twenty texts as a Setting, each read as its settingNumberField (the
// empty text is 0, thousands commas are allowed). The first text that does
// not read is refused, with a message naming its field, and `out` is left
// untouched.
std::optional<SettingRefusal> settingFromTexts(const SettingTexts& texts, Setting& out);

// The charge type's amount box ("費用").
const NumberField& chargeAmountField();

// The one Setting record, or nullopt when the database has none.
std::optional<Setting> readSetting(dbDatabase& db);
// Stores `s` into the Setting record; creates it when there is none, so that
// what the user saved is never dropped.
void writeSetting(dbDatabase& db, const Setting& s);

// ---- Charge types (Punishment) ----

struct ChargeType {
    dbReference<Punishment> id;
    QString description;
    float amount = 0;
};

// Every charge type in store order.
std::vector<ChargeType> readChargeTypes(dbDatabase& db);

// A charge type as the dialog gives it, checked and ready to store.
struct ChargeTypeInput {
    std::string description;  // Big5
    float amount = 0;
};

struct ChargeTypeRefusal {
    bool inAmount;  // the amount is at fault, else the description
    QString message;
};

// Checks the dialog's two texts: the description must have a Big5 form, the
// amount must read as chargeAmountField(). On success fills `out`.
std::optional<ChargeTypeRefusal> checkChargeType(const QString& description, const QString& amountText,
                                                 ChargeTypeInput& out);

dbReference<Punishment> addChargeType(dbDatabase& db, const ChargeTypeInput& input);
// False when the charge type no longer exists (nothing is written then).
// Every charge of the type takes the new amount: charges hold none of their own.
bool changeChargeType(dbDatabase& db, const dbReference<Punishment>& id, const ChargeTypeInput& input);

struct RemovedCharges {
    int workerCharges = 0;       // Punish records
    int subcontractCharges = 0;  // SourcePunish records
};
// Removes the charge type with every charge made with it, against workers
// and subcontract workers alike, settled or not, so that nothing is left
// pointing at a removed record. Nothing when the type no longer exists.
RemovedCharges removeChargeType(dbDatabase& db, const dbReference<Punishment>& id);

// ---- Reading charges safely ----

// The charge types by id, for the windows and reports that value charges
// (Punish, SourcePunish). A charge whose type has been removed, or whose
// reference is null, is shown as removedChargeTypeText() and counts 0: a
// reader never follows the reference into the store, where a removed id may
// since hold a record of another table.
class ChargeTypeBook {
public:
    explicit ChargeTypeBook(dbDatabase& db);

    bool contains(const dbReference<Punishment>& id) const;
    QString description(const dbReference<Punishment>& id) const;
    float amount(const dbReference<Punishment>& id) const;

private:
    std::unordered_map<oid_t, ChargeType> types;
};

QString removedChargeTypeText();

// ---- The contribution figures of the law in force ----

// Monthly relevant income: below $7,100 the employee pays nothing, from
// $7,100 up to below $30,000 5 percent, from $30,000 on the fixed $1,500
// (5 percent of the maximum). moreAmount, which only labels the top line,
// shows the maximum too.
Setting withCurrentMpfFigures(Setting s);
// The question that shows the figures before they are written.
QString currentMpfFiguresQuestion();
// Writes the figures into the contribution fields of the Setting record
// (created with the window's defaults when there is none); the rest of the
// record stays. Commits nothing.
void writeCurrentMpfFigures(dbDatabase& db);

// ---- The card and certificate expiry warning ----

// The number of days ahead the start-up warns (0: off); the default when
// the database has no CardAlert record yet.
// REQUIRES: the frame's tables (frameTables()) are registered.
int cardAlertDays(dbDatabase& db);
// Stores it, creating the record when there is none. Commits nothing.
void setCardAlertDays(dbDatabase& db, int days);
// The days as typed: a whole number from 0 to 3650; nullopt otherwise.
std::optional<int> parseCardAlertDays(const QString& text);
QString cardAlertDaysRefusal();
