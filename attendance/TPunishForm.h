// TPunishForm ("加入雜費"): the dialog in which a charge is chosen from the
// charge types of the settings, one row each in store order, and dated.
//
// It stores nothing: its opener (advanceDialogs.h) writes the record after
// mrOK. YesAction (F4) and a double click on a row close with mrOK when a
// row is chosen; NoAction (Esc) closes with mrCancel. GUI thread only.
#pragma once

#include <vector>

#include "reference.h"

#include "FormBase.h"

struct ChargeType;
struct Punishment;
class TDatePicker;
class TStringGrid;

class TPunishForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TPunishForm)

public:
    TPunishForm(QWidget* owner, const std::vector<ChargeType>& types);

    TStringGrid* punishGrid;
    TDatePicker* transDate;

    QAction* YesAction;
    QAction* NoAction;

    // Whether there is any charge type to choose.
    bool hasRows() const;
    // The charge type of the chosen row; null when none is chosen.
    dbReference<Punishment> chosenType() const;

private:
    bool YesActionExecute();
};
