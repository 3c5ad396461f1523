// Stored dates in the windows' date pickers and back.
//
// A stored date that is empty (stamp 0 or below) shows as now, so that the
// clerk starts from today. A picker's value is stored as its local date and
// time of day, both kept; a picker that holds no date (one allowed to be
// empty) is stored as the empty date, stamp 0. GUI thread only.
#pragma once

#include "DateTime.h"

#include <QDateTime>
#include <QRect>

class FormBase;
class TDatePicker;

QDateTime shownDate(const dbDateTime& d);
QDateTime shownDate(const queltTDateTime& d);

dbDateTime storedDate(const TDatePicker* picker);
queltTDateTime storedDateTime(const TDatePicker* picker);

// A date picker of `form` that keeps the time of day it was given, at its
// design position.
TDatePicker* datePicker(FormBase* form, const char* name, const QRect& at);
