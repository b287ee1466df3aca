#pragma once
// The invisible text layer of a PDF page: the words a recogniser found on the page's picture, each shown
// in rendering mode 3 (neither filled nor stroked) over its box and stretched to the box's width, in a font
// without glyphs (PdfGlyphlessFont) whose ToUnicode map gives the real letters back, so that viewers
// search, select and copy the text. The picture itself is not touched: the words go in a content stream
// of their own, after the picture's.
//
// The font is a Type0 font (Identity-H) over a CIDFontType2: each character is written as its UTF-16 code
// unit, which is its CID; the CIDToGIDMap sends every CID to the blank glyph, every glyph is half an em wide
// (/DW 500), and the ToUnicode map sends every code unit back to itself. One set of font objects serves
// every page of a document.
#include <QByteArray>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

class QPDF;
class QPDFObjectHandle;

// What a recogniser found on one picture, in its pixels (origin top left), lines in reading order.
struct RecognisedWord {
    QString text;
    QRect box;
};
struct RecognisedLine {
    QRect box;
    QPointF baselineFrom, baselineTo;  // equal when the recogniser gave none
    std::vector<RecognisedWord> words;
};
struct RecognisedText {
    QSize imageSize;
    std::vector<RecognisedLine> lines;
    int wordCount() const;
};

namespace pdftext {
// The font's name in a page's /Font resources.
inline constexpr const char* kFontResource = "/FOcr";
// The number of objects the font takes (the Type0 font is the first).
constexpr int kFontObjects = 6;

// The words as text operators for a page of pageWidth x pageHeight points over which the picture of
// text.imageSize pixels is drawn upright, Flate-compressed; empty when there is no word.
QByteArray encodeOperators(const RecognisedText& text, double pageWidth, double pageHeight);
// The text content stream object's body (dictionary and stream) for what encodeOperators gave.
std::string contentObject(const QByteArray& encoded);
// The bodies of the font's objects (what stands between "n 0 obj" and "endobj"), numbered from first.
std::vector<std::string> fontObjects(int first);
// The font as new objects of pdf (the Type0 font, indirect), for a document qpdf writes.
QPDFObjectHandle fontIn(QPDF& pdf);
// The /Resources entries a page with a text layer adds, the font being object fontNumber.
std::string fontResources(int fontNumber);
}
