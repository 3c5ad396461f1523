#include "numberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace {

// The whole number n (n >= 0, integral) in plain digits. Below 10^15 every
// whole double is written exactly; above, the general conversion keeps 15
// significant digits, and we pad with zeros instead of switching to an
// exponent so that the text still reads as an amount.
std::string wholeText(double n)
{
    char buf[400];
    if (n < 1e15) {
        // Exact in a long long; printf's conversion is many times slower
        // and reports format an amount per cell.
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
        return std::string(buf, r.ptr);
    }
    std::snprintf(buf, sizeof buf, "%.14e", n);   // d.dddddddddddddde+XX
    const std::string s = buf;
    const std::size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);   // 15 digits
    digits.resize(std::size_t(exponent) + 1, '0');
    return digits;
}

// The k below are small non-negative counts of decimal units; truncation
// toward zero as written.
long long cut(double x)
{
    return static_cast<long long>(std::trunc(x));
}

std::string padded(long long k, int width)
{
    std::string s = std::to_string(k);
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

std::string formatPositive(double value, int decimals)
{
    const double n = std::floor(value);
    const double f = value - n;
    const auto whole = [&] { return wholeText(n); };
    const auto next = [&] { return wholeText(n + 1); };

    switch (decimals) {
    case 0: {
        const long long k = cut((f + 0.0001) * 1000) + 500;
        return k > 999 ? next() : whole();
    }
    case 1: {
        const long long k = cut((f + 0.0001) * 1000) + 50;
        if (k < 100)
            return whole() + ".0";
        if (k > 999)
            return next() + ".0";
        return whole() + "." + std::to_string(k / 100);
    }
    case 2: {
        const long long k = cut((f + 0.0001) * 1000) + 5;
        if (k <= 9)
            return whole() + ".00";
        if (k <= 99)
            return whole() + ".0" + std::to_string(k / 10);
        if (k <= 999)
            return whole() + "." + std::to_string(k / 10);
        return next() + ".00";
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        // 3: +0.0001 ×1000; 4: +0.00001 ×10^4; 5: +10^-6 ×10^5; 6: +10^-7 ×10^6.
        static const double nudge[] = {0.0001, 0.00001, 0.000001, 0.0000001};
        static const double scale[] = {1000.0, 10000.0, 100000.0, 1000000.0};
        static const long long full[] = {1000, 10000, 100000, 1000000};
        const int i = decimals - 3;
        const long long k = cut((f + nudge[i]) * scale[i]);
        if (k <= 0)
            return whole();
        if (k >= full[i])
            return next();
        return whole() + "." + padded(k, decimals);
    }
    default:
        return "0";
    }
}

std::string format(double value, int decimals)
{
    if (decimals == -1)
        decimals = 2;
    if (-0.000001 < value && value < 0.000001)
        return "0";
    if (std::isnan(value))
        return "Nan";
    if (value < 0)
        return "-" + format(-value, decimals);
    if (std::isinf(value))
        return "INF";
    return formatPositive(value, decimals);
}

}  // namespace

QString formatNumber(double value, int decimals)
{
    const std::string s = format(value, decimals);  // digits, a sign and a point
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

namespace {

template <class Real>
QString plain(Real value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");   // also -0
    // Shortest round trip in fixed notation: 1e+05 is written 100000.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

}  // namespace

QString plainNumber(double value) { return plain(value); }
QString plainNumber(float value) { return plain(value); }

bool amountsEqual(double a, double b)
{
    return b - 0.01 < a && a - 0.01 < b;
}

namespace {

// A number text as parseNumber takes it: an optional sign, then digits with
// a point, written as std::from_chars reads them.
std::optional<double> parsePlain(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // from_chars would also take "inf", "nan" and a second sign.
    if (i == s.size() || !(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
        return std::nullopt;
    double v = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data() + i, end, v, std::chars_format::general);
    if (ec != std::errc() || p != end || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

}  // namespace

std::optional<double> parseNumber(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    // The texts of amounts (digits, commas, a point, a sign) are read
    // without copying them about: grids and totals parse thousands of them.
    char buf[64];
    std::size_t n = 0;
    bool plain = text.size() < qsizetype(sizeof buf);
    for (qsizetype k = 0; plain && k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c == u',')
            continue;
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-';
        buf[n++] = static_cast<char>(c);
    }
    if (plain)
        return parsePlain(std::string_view(buf, n));
    QString t = text;
    t.remove(QLatin1Char(','));
    return parsePlain(t.trimmed().toStdString());
}

QString notANumberText(const QString& text)
{
    return QStringLiteral("'%1' 不是有效的數字.").arg(text);
}

bool keepsCents(double value)
{
    return formatNumber(static_cast<float>(value)) == formatNumber(value);
}

double nearestKeptAmount(double value)
{
    const double stored = shownMoney(static_cast<float>(value));
    if (keepsCents(stored))
        return stored;
    // The cents on either side, nearest first. A 4-byte real keeps at least
    // one amount in every step of its spacing, so the search ends quickly
    // for any amount a box allows.
    const double cents = std::round(value * 100);
    for (double k = 1; k < 1e7; ++k) {
        for (const double c : {cents - k, cents + k})
            if (keepsCents(c / 100))
                return c / 100;
    }
    return stored;
}

NumberField wageField(bool monthly, const QString& name)
{
    NumberField f;
    f.name = name;
    f.max = monthly ? 100000 : 10000;
    f.cents = true;
    return f;
}

namespace {

QString rangeEnd(const NumberField& f, double v)
{
    return f.cents ? QString::number(v, 'f', 2) : plainNumber(v);
}

}  // namespace

std::optional<double> readNumberField(const NumberField& f, const QString& text, QString* why)
{
    const auto refuse = [&](const QString& message) -> std::optional<double> {
        if (why)
            *why = message;
        return std::nullopt;
    };
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return refuse(f.name + QStringLiteral(": ") + notANumberText(text));
    if (f.whole && *v != std::trunc(*v))
        return refuse(f.name + QStringLiteral(": '%1' 不是整數.").arg(text));
    if (f.aboveMin ? !(*v > f.min && *v <= f.max) : !(*v >= f.min && *v <= f.max)) {
        if (f.aboveMin)
            return refuse(f.name + QStringLiteral("必須大過 %1, 最多 %2.").arg(rangeEnd(f, f.min), rangeEnd(f, f.max)));
        return refuse(f.name + QStringLiteral("必須在 %1 至 %2 之間.").arg(rangeEnd(f, f.min), rangeEnd(f, f.max)));
    }
    if (f.cents && !keepsCents(*v))
        return refuse(f.name + QStringLiteral(": %1 不能準確儲存, 最接近可儲存的金額是 %2.")
                                   .arg(formatNumber(*v), formatNumber(nearestKeptAmount(*v))));
    return v;
}

QString timeText(std::int64_t stamp)
{
    if (stamp < 0)
        return QStringLiteral("00:00");
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return QStringLiteral("00:00");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
    return QString::fromLatin1(buf);
}

double shownMoney(double value) { return parsePlain(format(value, -1)).value_or(0); }
