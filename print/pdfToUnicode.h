// Repair of the text layer of the PDFs this program writes.
//
// Qt's PDF writer tells readers which character each embedded glyph stands for
// (the ToUnicode map) by the lowest code point the font maps to that glyph.
// CJK fonts draw an ideograph and its Kangxi radical with one glyph (日 U+65E5
// and ⽇ U+2F47, 金 and ⾦, 方 and ⽅), so text copied or searched in our
// PDFs read "⽇數" for "日數". The face also draws some ideographs with the
// glyph of a supplement radical that no decomposition links to them (民 and
// ⺠). This rewrites such radicals in the maps to the ideographs they stand
// for: by decomposition, else by the printing face's own character map. Both are four hex digits, so no byte of the file
// moves and its cross-reference table stays valid.
#pragma once

#include <QByteArray>
#include <QString>

// Returns the repaired bytes of a PDF (unchanged when nothing needs it).
QByteArray repairPdfToUnicode(const QByteArray& pdf);

// Repairs a PDF file in place; an empty text on success, else the reason.
QString repairPdfFileToUnicode(const QString& path);
