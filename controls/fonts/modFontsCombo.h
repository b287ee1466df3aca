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
// font) by its family name without the foundry ("C059", not "C059 [UKWN]"; the same family from several
// foundries is one entry) and makes the first list entry the combo's text. False when no font information can be had
// (no screen); a failing enumeration says "Failed to get font info".
bool fncFillFontsCombo(QComboBox* combo, bool families);

// A reported family name without its foundry suffix: "C059 [UKWN]" gives "C059".
QString fncFontFamilyName(const QString& reported);
// The family the desktop draws sans-serif text with (fontconfig's match, "DejaVu Sans" on a plain Debian).
QString fncSystemSansFamily();
// The combo's entry of that family (else of the general system font, else 0); -1 for an empty combo.
int fncSystemSansFontIndex(const QComboBox* combo);
