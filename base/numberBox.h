// The number boxes of the windows: one box read as its described field
// (numberText.h), refused with a message that names the field.
// GUI thread only.
#pragma once

#include <optional>

#include "numberText.h"

class QLineEdit;
class QWidget;

// The number in `box` as `field`. On refusal the message is shown over
// `owner` (the box's window when null), the focus goes to the box with its
// text selected, and the result is nullopt; nothing else changes.
std::optional<double> readNumberBox(QLineEdit* box, const NumberField& field, QWidget* owner = nullptr);
