// The number and time texts of every window: formatNumber for amounts and
// day counts, amountsEqual for comparing them, parseNumber for reading what
// the user typed, timeText for the time of day of a stored date.
//
// Pure functions without widgets, callable from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

// The text of `value` with `decimals` places (-1 means 2), without thousands
// separators:
//  - |value| below 0.000001 gives "0", NaN gives "Nan", infinities "INF" and
//    "-INF";
//  - 0 to 2 decimals: rounded half up after adding 0.0001, always exactly
//    that many decimals ("0.01" for 0.005, "3.00" for 2.999);
//  - 3 to 6 decimals: cut, not rounded, after adding 10^-(decimals+1); the
//    decimals are written in full ("1.200"), but a fraction that cuts to zero
//    writes no decimal point at all ("1");
//  - any other number of decimals gives "0".
// Money, rates and salaries use -1; day counts of attendance use 3.
// The whole part is written in plain digits; from 10^15 on only its first 15
// significant digits are kept, the rest written as zeros.
QString formatNumber(double value, int decimals = -1);

// A number as plain text for a window to show or a user to edit: the
// shortest decimal that reads back as the same value, in plain digits, never
// with an exponent and never with thousands separators ("100000", "0.375",
// "1234567.5", "-12.25", "0"). The float form is for 4-byte reals of the
// store, whose shortest text is shorter ("9000.5", not "9000.5000...").
// NaN gives "Nan" and infinities "INF" / "-INF", as formatNumber writes them.
QString plainNumber(double value);
QString plainNumber(float value);

// A money amount as it is shown and therefore paid: the number that
// formatNumber's two-decimal text reads back as.
double shownMoney(double value);

// True exactly when a and b differ by less than 0.01.
bool amountsEqual(double a, double b);

// The number in `text` as typed into an edit: the empty text is 0; otherwise
// every "," is removed and the rest must be a decimal number (optional
// surrounding spaces, optional sign, optional exponent). Anything else, and
// a number out of range, gives nullopt; callers then show
// notANumberText(text) and abort the action.
std::optional<double> parseNumber(const QString& text);
QString notANumberText(const QString& text);

// A number box as the clerk sees it: the name it is captioned with, for the
// messages, and the range a contractor's office can mean. Every window reads
// its number boxes through readNumberField (and the widget side,
// numberBox.h), so that a bad entry is refused the same way everywhere,
// naming the field, before anything is stored.
struct NumberField {
    QString name;           // "日薪金額", as the box is captioned
    double min = 0;
    double max = 0;
    bool aboveMin = false;  // the value must be greater than min
    bool whole = false;     // whole numbers only
    // Stored as a 4-byte real and shown with two decimals (money, and the
    // quantities shown like it): the stored value must show the typed cents.
    bool cents = false;
};

// The number in `text` as `field`: parseNumber's reading, then the form and
// the range. nullopt, with `why` (when given) set to a message that names
// the field: "工資: '七' 不是有效的數字.", "工資必須在 0.00 至 10000.00 之間.",
// "承造金額: 12345678.91 不能準確儲存, 最接近可儲存的金額是 12345679.00.".
std::optional<double> readNumberField(const NumberField& field, const QString& text, QString* why = nullptr);

// A worker's wage box: a daily wage from 0 to 10,000, or an apprentice's
// monthly salary from 0 to 100,000, kept to the cent. `name` is the box's
// caption ("日薪金額", "薪金金額").
NumberField wageField(bool monthly, const QString& name);

// Whether a 4-byte real keeps `value` to the cent: the stored value shows
// the same two decimals as the value itself.
bool keepsCents(double value);
// The amount nearest to `value`, in whole cents, that a 4-byte real keeps.
double nearestKeptAmount(double value);

// The time of day of a stored date's stamp (seconds since 1970-01-01 UTC,
// read in local time) as "HH:MM"; a stamp below 0 gives "00:00".
QString timeText(std::int64_t stamp);
