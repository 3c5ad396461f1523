#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "numberText.h"

namespace {

struct FormatCase {
    double value;
    int decimals;
    const char* text;
};

// Independent reference for values A + (j + 0.5) / 10^7 (A whole, 0 <= A <
// 10^6, 0 <= j < 10^7), worked in exact integers: such values never lie on a
// rounding boundary, so the reference and the floating-point algorithm must
// agree. The rule: 0 to 2 decimals round half up after nudging the fraction
// by 0.0001 and cutting it at thousandths; 3 to 6 decimals cut after a nudge
// of 10^-(d+1), and a zero cut shows no decimals.
std::string reference(long long a, long long j, int d)
{
    if (d == -1)
        d = 2;
    if (d < 0 || d > 6)
        return "0";
    if (a == 0 && j < 10)   // below 0.000001
        return "0";
    long long p10[8] = {1};
    for (int i = 1; i < 8; ++i)
        p10[i] = p10[i - 1] * 10;
    auto fraction = [&](long long digits, int width) {
        std::string s = std::to_string(digits);
        return "." + std::string(std::size_t(width) - s.size(), '0') + s;
    };
    if (d <= 2) {
        const long long thousandths = (2 * j + 2001) / 20000;   // floor((f + 0.0001) * 1000)
        const long long rounded = (thousandths + 5 * p10[2 - d]) / p10[3 - d];
        const long long whole = a + rounded / p10[d];
        return std::to_string(whole) + (d > 0 ? fraction(rounded % p10[d], d) : "");
    }
    const long long cut = ((2 * j + 1) * p10[d] + 2000000) / 20000000;   // floor((f + 10^-(d+1)) * 10^d)
    if (cut == 0)
        return std::to_string(a);
    if (cut == p10[d])
        return std::to_string(a + 1);
    return std::to_string(a) + fraction(cut, d);
}

}  // namespace

TEST(FormatNumber, DocumentedExamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const FormatCase cases[] = {
        // near zero and sign
        {0.0000005, -1, "0"}, {-0.0000005, -1, "0"}, {0.0000005, 3, "0"}, {-0.0, 2, "0"},
        {-1.5, -1, "-1.50"}, {-0.004, -1, "-0.00"},
        // two decimals, half up after the nudge
        {0.004, -1, "0.00"}, {0.005, -1, "0.01"}, {2.999, -1, "3.00"}, {1.005, 2, "1.01"},
        {0.1, -1, "0.10"}, {12.345, 2, "12.35"}, {99.994, 2, "99.99"}, {99.995, 2, "100.00"},
        // no thousands separators however long the number
        {1234567.891, -1, "1234567.89"}, {123456789012.0, -1, "123456789012.00"},
        // 0 and 1 decimals
        {5, 0, "5"}, {5.5, 0, "6"}, {5.4999, 0, "6"}, {5.4998, 0, "5"},
        {0.04, 1, "0.0"}, {0.96, 1, "1.0"}, {2.25, 1, "2.3"}, {2.24, 1, "2.2"},
        // 3 to 6 decimals cut, not rounded; a zero fraction writes no point
        {1.2, 3, "1.200"}, {1.0, 3, "1"}, {0.5, 3, "0.500"}, {0.0996, 3, "0.099"}, {2.99995, 3, "3"},
        {0.8, 3, "0.800"}, {1.5, 3, "1.500"}, {0.125, 3, "0.125"}, {0.0005, 3, "0"},
        {1.23456, 4, "1.2345"}, {1.00001, 5, "1.00001"}, {3.000001, 6, "3.000001"},
        {7.25, 6, "7.250000"},
        // other decimals, NaN, infinities
        {1.5, 7, "0"}, {1.5, -2, "0"}, {nan, -1, "Nan"}, {inf, -1, "INF"}, {-inf, 2, "-INF"},
        // whole parts from 10^15 on keep 15 significant digits, in plain digits
        {1e15, -1, "1000000000000000.00"}, {123456789012345678.0, -1, "123456789012346000.00"},
        {1e20, 0, "100000000000000000000"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.decimals).toStdString(), c.text) << c.value << " with " << c.decimals;
    EXPECT_EQ(formatNumber(1.235), QStringLiteral("1.24"));   // -1 is the default
}

TEST(FormatNumber, RandomValuesMatchAnIndependentReference)
{
    std::mt19937_64 random(20240301);
    std::uniform_int_distribution<long long> whole(0, 999999);
    std::uniform_int_distribution<long long> smallWhole(0, 3);
    std::uniform_int_distribution<long long> tenMillionths(0, 9999999);
    for (int i = 0; i < 20000; ++i) {
        const long long a = i % 4 == 0 ? smallWhole(random) : whole(random);
        const long long j = i % 50 == 0 ? i % 20 : tenMillionths(random);   // some near zero
        const double value = double(a) + (double(j) + 0.5) / 1e7;
        for (int d = -1; d <= 7; ++d) {
            const std::string expected = reference(a, j, d);
            ASSERT_EQ(formatNumber(value, d).toStdString(), expected) << a << " + " << j << ".5e-7, " << d;
            if (expected != "0") {
                ASSERT_EQ(formatNumber(-value, d).toStdString(), "-" + expected);
            }
        }
    }
}

TEST(AmountsEqual, DifferenceBelowOneCent)
{
    struct Case {
        double a, b;
        bool equal;
    };
    const Case cases[] = {
        {0.004, 0, true}, {0.01, 0, false}, {-0.8, -0.8000001, true}, {0, 0.01, false},
        {100.0, 100.009, true}, {100.0, 100.011, false}, {-0.5, -0.5, true}, {0.5, -0.5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(amountsEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(amountsEqual(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(ParseNumber, ReadsTypedNumbersAndRefusesTheRest)
{
    struct Good {
        const char* text;
        double value;
    };
    const Good good[] = {
        {"1,234.50", 1234.5}, {"", 0}, {"0", 0}, {"-5", -5}, {"+3", 3}, {" 7 ", 7}, {".5", 0.5},
        {"1e3", 1000}, {"12,345,678", 12345678}, {"-0.8", -0.8}, {"1,2", 12},
    };
    for (const Good& g : good) {
        const std::optional<double> v = parseNumber(QString::fromUtf8(g.text));
        ASSERT_TRUE(v.has_value()) << g.text;
        EXPECT_DOUBLE_EQ(*v, g.value) << g.text;
    }
    const char* bad[] = {"abc", "1.2.3", "12a", "--1", "+-1", "inf", "nan", ",", " ", "1e999",
                         "0x10", "１２", "1 2", "$5"};
    for (const char* b : bad)
        EXPECT_FALSE(parseNumber(QString::fromUtf8(b)).has_value()) << b;
    EXPECT_EQ(notANumberText(QStringLiteral("12a")), QStringLiteral("'12a' 不是有效的數字."));
}

TEST(NumberField, RefusesWithTheFieldNamedOrGivesTheValue)
{
    const NumberField wage = wageField(false, QStringLiteral("工資"));
    const NumberField quantity{QStringLiteral("數量"), 0, 1000000, true, false, true};
    const NumberField days{QStringLiteral("一年日數"), 0, 30, false, true, false};
    const NumberField contract{QStringLiteral("承造金額"), 0, 1e9, false, false, true};
    struct Case {
        const NumberField* field;
        const char* text;
        double value;         // when read
        const char* message;  // when refused
    };
    const Case cases[] = {
        {&wage, "850.5", 850.5, nullptr},
        {&wage, "10,000", 10000, nullptr},
        {&wage, "", 0, nullptr},
        {&wage, "七", 0, "工資: '七' 不是有效的數字."},
        {&wage, "-800", 0, "工資必須在 0.00 至 10000.00 之間."},
        {&wage, "1e12", 0, "工資必須在 0.00 至 10000.00 之間."},
        {&wage, "10000.01", 0, "工資必須在 0.00 至 10000.00 之間."},
        {&quantity, "0", 0, "數量必須大過 0.00, 最多 1000000.00."},
        {&quantity, "-100", 0, "數量必須大過 0.00, 最多 1000000.00."},
        {&quantity, "0.01", 0.01, nullptr},
        {&days, "14", 14, nullptr},
        {&days, "7.5", 0, "一年日數: '7.5' 不是整數."},
        {&days, "31", 0, "一年日數必須在 0 至 30 之間."},
        // A 4-byte real cannot hold these to the cent: refused with the
        // nearest amount it can.
        {&contract, "12,345,678.91", 0, "承造金額: 12345678.91 不能準確儲存, 最接近可儲存的金額是 12345679.00."},
        {&contract, "1234567.89", 0, "承造金額: 1234567.89 不能準確儲存, 最接近可儲存的金額是 1234567.88."},
        {&contract, "1234567.88", 1234567.88, nullptr},
        {&contract, "12345679", 12345679, nullptr},
        {&contract, "131072.01", 0, "承造金額: 131072.01 不能準確儲存, 最接近可儲存的金額是 131072.02."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const std::optional<double> v = readNumberField(*c.field, QString::fromUtf8(c.text), &why);
        if (c.message) {
            EXPECT_FALSE(v.has_value());
            EXPECT_EQ(why.toStdString(), c.message);
        } else {
            ASSERT_TRUE(v.has_value()) << why.toStdString();
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
    }
}

TEST(NumberField, EveryAmountAFourByteRealKeepsIsAcceptedAndTheNearestIsKept)
{
    // Below 131,072 every cent survives a 4-byte real; above it the nearest
    // kept amount is itself kept, and within one step of the real.
    std::mt19937 rng(7);
    std::uniform_int_distribution<long long> small(0, 13107199), large(13107200, 99999999999LL);
    for (int i = 0; i < 2000; ++i) {
        const double a = double(small(rng)) / 100;
        EXPECT_TRUE(keepsCents(a)) << a;
        const double b = double(large(rng)) / 100;
        const double kept = nearestKeptAmount(b);
        EXPECT_TRUE(keepsCents(kept)) << b;
        EXPECT_LE(std::fabs(kept - b), std::fabs(double(std::nextafter(float(b), 1e30f)) - float(b)) + 0.01) << b;
        if (keepsCents(b))
            EXPECT_EQ(formatNumber(kept), formatNumber(b)) << b;
    }
}

TEST(TimeText, HoursAndMinutesInLocalTime)
{
    // The tests run in Hong Kong time (UTC+8, no daylight saving).
    auto local = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return std::int64_t(std::mktime(&t));
    };
    struct Case {
        std::int64_t stamp;
        const char* text;
    };
    const Case cases[] = {
        {-1, "00:00"}, {-86400, "00:00"}, {0, "08:00"},
        {local(2024, 3, 1, 8, 29, 59), "08:29"}, {local(2024, 3, 1, 9, 5, 0), "09:05"},
        {local(2024, 12, 31, 23, 59, 59), "23:59"}, {local(2024, 1, 1, 0, 0, 0), "00:00"},
        {local(2024, 6, 15, 12, 30, 0), "12:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeText(c.stamp).toStdString(), c.text) << c.stamp;
}

// plainNumber: what a window shows for a number it does not format as an
// amount, such as an apprentice's base salary put into the salary box.
TEST(PlainNumber, PlainDigitsNeverAnExponent)
{
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {100000, "100000"},   // was "1e+05"
        {0.375, "0.375"},
        {1234567.5, "1234567.5"},
        {0, "0"},
        {-0.0, "0"},
        {-12.25, "-12.25"},
        {-100000, "-100000"},
        {1e15, "1000000000000000"},
        {0.0000001, "0.0000001"},
        {0.1, "0.1"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(plainNumber(c.value).toStdString(), c.text) << c.value;

    // A 4-byte real of the store: its own shortest text, which reads back
    // as the same real.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {100000.0f, "100000"}, {9000.5f, "9000.5"}, {0.375f, "0.375"},
        {1234567.5f, "1234567.5"}, {0.0f, "0"}, {-7100.1f, "-7100.1"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(plainNumber(c.value).toStdString(), c.text) << c.value;
        EXPECT_EQ(float(parseNumber(plainNumber(c.value)).value()), c.value) << c.value;
    }
}
