#pragma once
// Fills a combo box with the names of the fonts installed for the screen.
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;

namespace modFontsCombo {
// State of the last fill, in the order the system reported the fonts.
extern int FontCount;
extern QStringList FontNames;
extern QVector<bool> FontIsTrueType;
}

// Clears the combo, lists every reported font (by family when families is True, else one entry per
// font) and makes the first list entry the combo's text. False when no font information can be had
// (no screen); a failing enumeration says "Failed to get font info".
bool fncFillFontsCombo(QComboBox* combo, bool families);
