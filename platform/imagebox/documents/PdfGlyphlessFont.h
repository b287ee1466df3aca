#pragma once
// A TrueType font of two empty glyphs (.notdef and one blank glyph of half an em), made here once: the
// embedded font of an invisible text layer. Every character maps to the blank glyph, so a reader that
// draws the text anyway (rendering mode 3 asks it not to) paints nothing, and no outline is carried.
#include <QByteArray>

namespace glyphlessfont {
// The font file (for /FontFile2), the same bytes on every call.
const QByteArray& trueTypeFile();
// Font units per em, and the advance of the blank glyph in those units.
constexpr int kUnitsPerEm = 1000;
constexpr int kAdvance = 500;
// Ascent and descent (font units) given in the font and its PDF descriptor.
constexpr int kAscent = 800;
constexpr int kDescent = -200;
}
