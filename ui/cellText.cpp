#include "cellText.h"

#include <QRegularExpression>

#include "officeDate.h"

std::optional<double> cellNumber(const QString& text)
{
    // Strict on the comma groups so that a text such as "1,2" (a list, not a
    // figure) is never read as twelve.
    static const QRegularExpression shape(
        QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d+)?$|^[+-]?\.\d+$)"));
    const QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    QString plain = t;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);   // C locale: '.' is the decimal point
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDate> cellDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !t.front().isDigit())
        return std::nullopt;
    if (const auto office = readOfficeDate(t))
        return office;
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}
