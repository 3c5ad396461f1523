// TCardAlertForm ("證件到期提示"): the list of employed workers whose
// safety card or gondola licence has expired or expires within the days set
// in the settings window. The program shows it at each start, after the
// annual-leave question, when the list is not empty. The grid sorts by a
// click on a column title; "列印 F11" prints it through the print preview
// and "匯出" writes it to a spreadsheet or CSV file.
//
// Reads only; the window never commits. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "cardAlert.h"

#include "FormBase.h"

class QLabel;
class QPushButton;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

class TCardAlertForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TCardAlertForm)

public:
    TCardAlertForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany, int days,
                   const std::vector<CardAlertRow>& rows);

    // How the print job ends (tests read the pages); empty: the preview is shown.
    static std::function<void(TPrintPreviewForm&)> printJob;
    // The file the export writes; empty: cancelled. Tests put their own here.
    static std::function<QString(QWidget* owner)> exportFileName;

    QLabel* title;
    TStringGrid* grid;
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* helpButton;
    QPushButton* closeButton;

    void printActionExecute();
    void exportButtonClick();

private:
    queltDatabase& db_;
    QString ownerCompany_;
};

// The start-up warning: lists the expiring cards when the setting is above
// 0 and there are any; shows nothing otherwise. Returns the rows listed.
int showCardAlerts(QWidget* owner, queltDatabase& db);
