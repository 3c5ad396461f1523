// TDatePicker: the date picker of every window, a date edit with a calendar
// drop-down that shows dates in the short date format of the user's locale.
//
// A picker holds a local date and time. A picker made with keepTimeOfDay
// keeps the time of day of the value it was given when the user picks
// another date (the design's date-and-time fields); otherwise its value is
// always at 00:00:00. Dates outside 1902-01-01 .. 2037-12-31 cannot be
// picked: a stored date is a 32-bit count of seconds from 1970 and holds
// no other. GUI thread only.
#pragma once

#include <QDateEdit>
#include <QDateTime>
#include <QTime>

class TDatePicker : public QDateEdit {
    Q_OBJECT
    Q_DISABLE_COPY(TDatePicker)

public:
    explicit TDatePicker(QWidget* parent = nullptr, bool keepTimeOfDay = false);

    bool keepsTimeOfDay() const { return keepTimeOfDay_; }

    // The picked date, at the kept time of day or at 00:00:00.
    QDateTime value() const;
    // REQUIRES: `dt` is valid.
    void setValue(const QDateTime& dt);

    // The display format: the locale's short date format, with a four-digit
    // year where the locale writes two, so that no typed date lands in the
    // wrong century.
    static QString shortDateFormat(const QLocale& locale);

private:
    bool keepTimeOfDay_;
    QTime time_{0, 0};
};
