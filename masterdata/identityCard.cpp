#include "identityCard.h"

#include <QRegularExpression>

QChar hkidCheckDigit(const QString& letters, const QString& digits)
{
    // Eight positions weighted 9 down to 2: two letter positions (a single
    // letter has a space before it, which counts 36), then the digits.
    // Letters count A = 10 .. Z = 35.
    const QString eight = (letters.size() == 1 ? QStringLiteral(" ") : QString()) + letters + digits;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const QChar c = eight[i];
        const int value = c == QLatin1Char(' ') ? 36 : c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        sum += value * (9 - i);
    }
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QLatin1Char('A') : QChar('0' + check);
}

HkidCheck checkHkid(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^([A-Z]{1,2})([0-9]{6})(?:\(([0-9A])\)|([0-9A]))$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return HkidCheck::badForm;
    const QString given = m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
    return hkidCheckDigit(m.captured(1), m.captured(2)) == given[0] ? HkidCheck::good : HkidCheck::badCheckDigit;
}
