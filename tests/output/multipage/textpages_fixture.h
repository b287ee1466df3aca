#pragma once
// Text pages for the searchable-PDF tests: a PDF with known words written by Qt, rendered at 300 dpi by
// pdftoppm as the scanned page a user would have, the words pdftotext finds in a PDF, with their boxes, and
// the fonts pdffonts lists.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace textfx {
struct Word {
    QString text;
    QRectF box;  // points, origin top left, as pdftotext -bbox gives it
};
// A one-page PDF at path: the lines in DejaVu Sans of pointSize, from the top left margin of a page of
// pagePt points.
QString textPdf(const QString& path, const QStringList& lines, QSizeF pagePt = {396, 126}, double pointSize = 14);
// The page rendered at 300 dpi in grey, as base + ".png" or base + ".jpg"; the file's path.
QString scan(const QString& pdf, const QString& base, bool jpeg);
// A text page and its scan: the lines as a PDF at base + "-src.pdf" (textPdf's page and size), scanned as
// scan does.
struct Scanned {
    QString source;  // the PDF with the real text
    QString page;    // its scan
};
Scanned scannedText(const QString& base, const QStringList& lines, bool jpeg);
// The words of page (1-based; 0 every page) by pdftotext -bbox.
std::vector<Word> words(const QString& pdf, int page = 0);
// pdftotext's plain text of the file.
QString text(const QString& pdf);
// pdffonts' list of the fonts of page (1-based; 0 every page).
QString fonts(const QString& pdf, int page = 0);
// The share of source's words that got holds (each found word counts once).
double accuracy(const std::vector<Word>& source, const std::vector<Word>& got);
// The largest distance (points) between a source word's box and the box of the same word in got, over
// every word of source that got holds; the words got lacks are counted in missing.
double worstOffset(const std::vector<Word>& source, const std::vector<Word>& got, int& missing);
// Every line of a few known words: the text of the pages the tests write.
QStringList sampleLines(int page);
}  // namespace textfx
