// The one date format of every window, print and grid: the Hong Kong office
// format dd/MM/yyyy, whatever the user's locale says. A clerk reads
// "01/03/2020" as the first of March in every window and on every page.
//
// Pure functions, callable from any thread.
#pragma once

#include <optional>

#include <QDate>
#include <QString>

// "dd/MM/yyyy".
QString officeDateFormat();

// The date as the windows show it: "01/03/2020"; an invalid date gives "".
QString officeDateText(const QDate& date);

// A whole date as a clerk types it: day, month and a four-digit year
// separated by "/", "-", "." or a space ("1/3/2020", "01-03-2020"), or the
// eight digits ddMMyyyy ("01032020"). Surrounding spaces are ignored.
// Nothing else is a date: not an impossible day ("31/02/2020"), not a
// two-digit year (its century would be a guess).
std::optional<QDate> readOfficeDate(const QString& text);

// What the user is told when a typed text is not a date.
QString notADateText(const QString& text);
