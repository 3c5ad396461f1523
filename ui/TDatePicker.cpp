#include "TDatePicker.h"

#include <QLocale>
#include <QRegularExpression>

TDatePicker::TDatePicker(QWidget* parent, bool keepTimeOfDay) : QDateEdit(parent), keepTimeOfDay_(keepTimeOfDay)
{
    setDisplayFormat(shortDateFormat(QLocale::system()));
    setCalendarPopup(true);
    setDateRange(QDate(1902, 1, 1), QDate(2037, 12, 31));
    setDate(QDate::currentDate());
}

QString TDatePicker::shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A lone "yy" (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QDateTime TDatePicker::value() const
{
    return QDateTime(date(), keepTimeOfDay_ ? time_ : QTime(0, 0));
}

void TDatePicker::setValue(const QDateTime& dt)
{
    time_ = dt.time();
    setDate(dt.date());
}
