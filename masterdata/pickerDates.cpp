/*
 * Converts the store's two date types to the date pickers' QDateTime and back: an empty stored
 * date shows as now, and a picker holding no date stores stamp 0.
 */
#include "pickerDates.h"

#include "FormBase.h"
#include "TDatePicker.h"

QDateTime shownDate(const dbDateTime& d)
{
    if (d.stamp <= 0)
        return QDateTime::currentDateTime();
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    const struct tm t = d.toDateTime();
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
}

QDateTime shownDate(const queltTDateTime& d)
{
    if (d.stamp <= 0)
        return QDateTime::currentDateTime();
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

dbDateTime storedDate(const TDatePicker* picker)
{
    // The stamp 0 stored here shows as now through shownDate when the record is reopened.
    if (!picker->hasDate())
        return dbDateTime(0);
    const QDateTime v = picker->value();
    return dbDateTime(v.date().year(), v.date().month(), v.date().day(), v.time().hour(), v.time().minute(),
                      v.time().second());
}

queltTDateTime storedDateTime(const TDatePicker* picker)
{
    if (!picker->hasDate())
        return queltTDateTime(0.0);
    const QDateTime v = picker->value();
    return queltTDateTime(v.date().year(), v.date().month(), v.date().day(), v.time().hour(), v.time().minute(),
                          v.time().second());
}

TDatePicker* datePicker(FormBase* form, const char* name, const QRect& at)
{
    auto* p = new TDatePicker(form, true);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(at);
    return p;
}
