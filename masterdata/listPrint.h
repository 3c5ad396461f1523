// Printing a list window's grid, and opening a list as a window or a
// picker. Printing: the preview in landscape when the grid's
// columns are wider than a portrait page takes (701 pixels), headed by the
// owner company and the list's caption, the grid from 50, 150. GUI thread
// only.
#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QWidget;
class TPrintPreviewForm;
class TStringGrid;
class queltDatabase;

// Lays the grid out and hands the preview to `show` (tests read the pages
// there), or shows it modally when `show` is empty; then commits the paper
// chosen in the preview. `cellBorders` draws the grid's cell lines.
void printListGrid(QWidget* owner, queltDatabase& db, const TStringGrid& grid, const QString& ownerCompany,
                   const QString& caption, int lastColumn, const std::function<void(TPrintPreviewForm&)>& show,
                   bool cellBorders = false);

// The main window's opener of a list window: modal, freed when closed; its
// ModalResult. The list ends its transactions itself.
template <class List>
int openListWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    List list(owner, db, ownerCompany);
    return list.exec();
}

// A list as a picker (its action panel hidden): the record chosen, or null
// when it was closed without a choice.
template <class List, class Ref>
Ref pickFromList(QWidget* owner, queltDatabase& db, const QString& ownerCompany, Ref List::*chosen)
{
    List list(owner, db, ownerCompany, true);
    return list.exec() == QDialog::Accepted ? list.*chosen : Ref();
}
