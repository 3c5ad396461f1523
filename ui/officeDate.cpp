/*
 * Shows dates as dd/MM/yyyy and reads typed ones: the separated pattern is tried first, then the
 * eight-digit one, and QDate rejects impossible days.
 */
#include "officeDate.h"

#include <QRegularExpression>

QString officeDateFormat()
{
    return QStringLiteral("dd/MM/yyyy");
}

QString officeDateText(const QDate& date)
{
    return date.isValid() ? date.toString(officeDateFormat()) : QString();
}

std::optional<QDate> readOfficeDate(const QString& text)
{
    // Each separator is matched on its own, so mixed ones such as "1/3-2020" also pass.
    static const QRegularExpression separated(QStringLiteral(R"(^(\d{1,2})[/\-. ](\d{1,2})[/\-. ](\d{4})$)"));
    // "01032020" splits into day 01, month 03, year 2020.
    static const QRegularExpression digits(QStringLiteral(R"(^(\d{2})(\d{2})(\d{4})$)"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = digits.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate refuses a day the month does not have.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString notADateText(const QString& text)
{
    return QStringLiteral("'%1' 不是有效的日期, 請以 日/月/年 輸入, 例如 01/03/2020.").arg(text.trimmed());
}
