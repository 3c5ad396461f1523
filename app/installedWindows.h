// Gives the main window's command table the openers of the windows that
// exist. Kept out of the frame library so that the frame does not depend on
// every window (its tests put in their own openers); the program calls it
// once before the main window is made. GUI thread only.
#pragma once

void installCommandWindows();

// Test mode: the start-up notices (the expiring cards) are written to
// standard error as "card alert: ..." lines instead of a window, so that a
// run without windows to answer never blocks on one.
void writeNoticesToStandardError();
