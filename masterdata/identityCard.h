// Hong Kong identity card numbers as the worker and subcontract windows
// take them: one or two letters, six digits and a check digit (0-9 or A),
// with the check digit in brackets or not ("A123456(3)", "A1234563",
// "AB987654(2)"). Surrounding spaces are allowed; the letters must be
// capitals (the boxes upper-case what is typed). Pure functions.
#pragma once

#include <QString>

enum class HkidCheck {
    good,
    badForm,         // not the form above: refused
    badCheckDigit,   // the form is right but the check digit is not: asked
};

HkidCheck checkHkid(const QString& text);

// The check digit of the letters and six digits: '0'..'9' or 'A'.
// REQUIRES: `letters` is one or two of A-Z, `digits` six of 0-9.
QChar hkidCheckDigit(const QString& letters, const QString& digits);

inline const QString hkidBadFormText = QStringLiteral("身份證號碼格式錯誤 (例如 A123456(3)).");
inline const QString hkidBadCheckDigitQuestion = QStringLiteral("身份證號碼的檢查碼不符, 仍要儲存嗎?");
