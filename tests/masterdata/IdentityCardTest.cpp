#include <gtest/gtest.h>

#include "identityCard.h"

TEST(IdentityCard, FormAndCheckDigit)
{
    struct Case {
        const char* text;
        HkidCheck expected;
    };
    const Case cases[] = {
        // Right: one letter (a leading space counts 36), two letters, the
        // check digit in brackets or not, 10 written as A, surrounding spaces.
        {"A123456(3)", HkidCheck::good},
        {"A1234563", HkidCheck::good},
        {"C668668(9)", HkidCheck::good},
        {"AB987654(3)", HkidCheck::good},
        {"B200002(A)", HkidCheck::good},
        {"B200002A", HkidCheck::good},
        {"XA000001(6)", HkidCheck::good},
        {" A123456(3) ", HkidCheck::good},
        // Wrong check digit: the form is right, so it is asked about.
        {"A123456(7)", HkidCheck::badCheckDigit},
        {"A1234560", HkidCheck::badCheckDigit},
        {"B200002(0)", HkidCheck::badCheckDigit},
        {"AB987654(A)", HkidCheck::badCheckDigit},
        // Wrong form: refused.
        {"A12345(6)", HkidCheck::badForm},     // five digits
        {"A1234567(8)", HkidCheck::badForm},   // seven digits
        {"123456(7)", HkidCheck::badForm},     // no letter
        {"ABC123456(7)", HkidCheck::badForm},  // three letters
        {"A123456(B)", HkidCheck::badForm},    // check digit only 0-9 or A
        {"A123456(3", HkidCheck::badForm},     // bracket not closed
        {"A123456", HkidCheck::badForm},       // no check digit
        {"a123456(3)", HkidCheck::badForm},    // the box upper-cases; lower case is not a form
        {"A 123456(3)", HkidCheck::badForm},
        {"A123456(3)X", HkidCheck::badForm},
        {"", HkidCheck::badForm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkHkid(QString::fromUtf8(c.text)), c.expected) << c.text;
}
