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
// FormBase installs this on every window derived from it; windows of other
// bases call installWindowKeys in their constructor. GUI thread only.
#pragma once

class QWidget;

void installWindowKeys(QWidget* window);

// Enter in `control` is its own (its returnPressed does the work); the
// window adds nothing to it.
void setOwnEnter(QWidget* control, bool own = true);
bool hasOwnEnter(const QWidget* control);
