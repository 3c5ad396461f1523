// drawControls: prints the controls of a window as they stand on screen.
//
// The register and pay-record prints put a whole window on paper: each
// visible control is drawn by its kind (label, edit, date picker, memo, check
// box, radio button, string grid, panel, group box, check list, picture) at
// its position in the window plus an offset, in its own font. Buttons and
// controls of other kinds are not printed. Panels and group boxes draw their
// own controls relative to themselves.
//
// In Qt a widget's owner is its parent, so the controls "owned" by a window
// and its child controls are one tree: both ways of calling walk that tree and
// draw every visible control once.
//
// A memo longer than the page continues on the next page from y 50; the
// controls after it stay on the page where drawing began, at their window
// positions. Afterwards the current page is the last page drawn on.
//
// Called by the print preview (TPrintPreviewForm::drawControls) and tests.
// GUI thread only.
#pragma once

class PrintDocument;
class QWidget;

// Draws the visible controls inside container at their positions plus x, y
// (canvas units). A window that has not been shown yet has its layouts
// settled first, as showing it would, so that the positions are real.
// allComponents: kept for the callers that ask for every owned component;
// see above.
// The drawing is a layout step of doc: a new layout (another paper) draws the
// controls again as they stand then, while container exists.
// REQUIRES: a QApplication exists; the grids drawn outlive doc.
void drawControls(PrintDocument& doc, QWidget& container, double x, double y, bool allComponents = false);
