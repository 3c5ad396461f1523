// Gives the main window's command table the openers of the windows that
// exist. Kept out of the frame library so that the frame does not depend on
// every window (its tests put in their own openers); the program calls it
// once before the main window is made. GUI thread only.
#pragma once

#include <functional>

void installCommandWindows();

// Test mode: the start-up notices (the expiring cards) are written to
// standard error as "card alert: ..." lines instead of a window, so that a
// run without windows to answer never blocks on one. `before` runs first:
// it writes out what the test-mode dialogs have recorded so far, so that
// standard error keeps the order in which things happened.
void writeNoticesToStandardError(std::function<void()> before);
