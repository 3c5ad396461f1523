/*
 * Reads a NumberField from a line edit; on a refusal it shows why and returns the user to the box.
 */
#include "numberBox.h"

#include <QLineEdit>

#include "commonDialogs.h"

std::optional<double> readNumberBox(QLineEdit* box, const NumberField& field, QWidget* owner)
{
    QString why;
    const std::optional<double> v = readNumberField(field, box->text(), &why);
    if (v)
        return v;
    showMessage(why, owner ? owner : box->window());
    // Focus moves only to a box the user can reach.
    if (box->isEnabled() && box->isVisibleTo(box->window())) {
        box->setFocus();
        box->selectAll();
    }
    return std::nullopt;
}
