// What the clerk typed, written into a record's text fields as Big5.
// GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "queltBuffer.h"

#include <QString>

// The typed text as Big5, or nullopt with `why` (when given) set to the
// refusal naming the character Big5 cannot hold.
std::optional<std::string> typedBig5(const QString& text, QString* why = nullptr);

// Writes each text into its field as a Big5 copy kept in `texts` (which must
// outlive the store of the record). Every text converts before any field is
// written: false, with no field touched and `why` set, when one cannot.
bool storeTypedTexts(const std::vector<std::pair<const char**, QString>>& fields, queltBuffer& texts,
                     QString* why = nullptr);
