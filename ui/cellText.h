// Reading the texts of grid cells back as values.
//
// Grids hold texts only: amounts as formatNumber writes them, with or without
// thousands separators, and dates in the office format dd/MM/yyyy. The
// grid's click-to-sort and the spreadsheet export both need the values behind
// those texts; these functions are the one place that decides what counts as a
// number or a date. Pure functions, callable from any thread.
#pragma once

#include <optional>

#include <QDate>
#include <QString>

// The number a cell shows: optional sign, digits with optional thousands
// commas in groups of three, optional decimals ("1,234.50", "-5", "0.500").
// Anything else (blank, "總數: ", "1,2") is not a number.
std::optional<double> cellNumber(const QString& text);

// The date a cell shows: the office format (dd/MM/yyyy, officeDate.h), or
// yyyy-MM-dd, or yyyy/M/d. Anything else is not a date.
std::optional<QDate> cellDate(const QString& text);
