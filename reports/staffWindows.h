// The worker register's three staff windows (the injury list, the salary
// adjustment list and the worker report), plugged into TWorkerForm by
// installStaffWindows, and the print shared by them. GUI thread only.
#pragma once

#include <functional>

// The store's headers before Qt's (their METHOD macro).
#include "TWorkerForm.h"

#include <QString>

class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

// Sets TWorkerForm::staffWindows to the windows of this library.
void installStaffWindows();

// The openers the register calls: each shows its window modally for the
// request's worker. The adjustment list leaves the latest salary text and
// adjustment date in the request.
void openHurtList(StaffWindowRequest& request);
void openAdjustList(StaffWindowRequest& request);
void openWorkerReport(StaffWindowRequest& request);

// How the staff windows' print previews are shown. Empty (the default):
// modally. Tests read the laid-out pages here instead.
extern std::function<void(TPrintPreviewForm&)> staffPreviewJob;

// Prints a staff window's grid: landscape when its columns are wider than
// 701 pixels, headed by the owner company, the caption and `thirdLine`, the
// grid from 50, 150 up to column 5; then commits the paper chosen.
void printStaffGrid(QWidget* owner, queltDatabase& db, const TStringGrid& grid, const QString& ownerCompany,
                    const QString& caption, const QString& thirdLine);
