/*
 * Checks the identity card and name boxes in the order a save needs: takeIdentityAndName refuses
 * empty or malformed input first, and checkDigitAgreed asks about a wrong check digit only
 * afterwards.
 */
#include "identityBoxes.h"

#include <QLineEdit>

#include "commonDialogs.h"

namespace {
std::nullopt_t refuse(QWidget* window, QLineEdit* box, const QString& message)
{
    showMessage(message, window);
    box->setFocus();
    return std::nullopt;
}
}  // namespace

std::optional<HkidCheck> takeIdentityAndName(QWidget* window, QLineEdit* hkid, const QString& loadedHkid,
                                             QLineEdit* name, const QString& nameMissing)
{
    if (hkid->text().trimmed().isEmpty())
        return refuse(window, hkid, QStringLiteral("身份證錯誤."));
    // A number unchanged from the loaded one counts as good without checking, so a record saved
    // after agreeing to a wrong check digit reopens and saves without that question again.
    const HkidCheck id = hkid->text() == loadedHkid ? HkidCheck::good : checkHkid(hkid->text());
    if (id == HkidCheck::badForm)
        return refuse(window, hkid, hkidBadFormText);
    if (name->text().trimmed().isEmpty())
        return refuse(window, name, nameMissing);
    return id;
}

bool checkDigitAgreed(QWidget* window, QLineEdit* hkid, HkidCheck id)
{
    if (id != HkidCheck::badCheckDigit || askYesNo(hkidBadCheckDigitQuestion, window))
        return true;
    hkid->setFocus();
    return false;
}
