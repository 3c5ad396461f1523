// The identity card and name boxes of the worker and subcontract windows,
// checked alike when either saves. GUI thread only.
#pragma once

#include <optional>

#include "identityCard.h"

class QLineEdit;
class QWidget;

// Checked first: an empty number, a number not of an identity card's form or
// an empty name is refused (told, the cursor put in the box). A number as it
// was loaded is not checked again: it was taken before. Returns the number's
// check for the question asked last, or nullopt when refused.
std::optional<HkidCheck> takeIdentityAndName(QWidget* window, QLineEdit* hkid, const QString& loadedHkid,
                                             QLineEdit* name, const QString& nameMissing);

// Asked last, once everything else is right: a wrong check digit may still be
// what the card says. False (the cursor in the box) when the clerk says no.
bool checkDigitAgreed(QWidget* window, QLineEdit* hkid, HkidCheck id);
