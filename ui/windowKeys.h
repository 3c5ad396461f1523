// The keys of every window: what Enter does, held in one place.
//
// A clerk presses Enter to finish a field. So in a window with these keys
// installed:
//   - Enter in an edit, date box, drop-down list or check box moves to the
//     next field, as Tab does (a date box first takes the typed date, and
//     keeps the focus when it refuses it);
//   - Enter in a control that declares its own Enter (setOwnEnter: a search
//     field, the preview's page box, the input dialog's edit) does that
//     control's action, once, and nothing more;
//   - Enter on a focused push button presses that button;
//   - Enter on a grid keeps the grid as it is (the selection stays);
//   - Enter never presses a default button: no push button of the window is
//     a default or an auto-default one, including buttons added later.
// Multi-line edits keep Enter for a new line.
//
// A window may also give the digit keys a meaning of their own
// (setDigitKeys: the work sheet's 0 to 9 choose the kind of day): a digit
// typed where the focus is not in a text field (a grid, a list, a button)
// goes to the window's handler first, instead of, say, jumping a
// drop-down list to the item starting with it. Text fields keep their
// digits.
//
// FormBase installs this on every window derived from it; windows of other
// bases call installWindowKeys in their constructor. GUI thread only.
#pragma once

#include <functional>

class QWidget;

void installWindowKeys(QWidget* window);

// Enter in `control` is its own (its returnPressed does the work); the
// window adds nothing to it.
void setOwnEnter(QWidget* control, bool own = true);
bool hasOwnEnter(const QWidget* control);

// Digits 0 to 9 typed (no modifier but the keypad's) in `window` outside a
// text field go to `handler` with their value; it returns true when it used
// the digit, which then goes nowhere else. An empty handler removes it.
// REQUIRES: installWindowKeys(window) has run (FormBase does it).
void setDigitKeys(QWidget* window, std::function<bool(int digit)> handler);
// Whether `w` takes typed text (digits included): an editable line, spin
// box, editable list or multi-line edit.
bool takesText(const QWidget* w);
