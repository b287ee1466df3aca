#pragma once
// Image files written by the tests themselves: Qt writes PNG, JPEG and BMP, FreeImage GIF, PSD and TGA,
// DevIL PCX, libtiff multipage TIFF; PPM, Alias PIX and plain text are written byte by byte.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace fixtures {
// Four coloured quadrants (red, green, blue, white from top-left, clockwise) of the given size.
QImage quadrants(int w, int h);
QString writeQt(const QString& path, const QImage& img, const char* format, int quality = -1);
QString writeFreeImage(const QString& path, const QImage& img, int fif);
QString writePcx(const QString& path, const QImage& img);
// One page per size, page i filled with colours[i % colours.size()].
QString writeTiffPages(const QString& path, const QList<QSize>& sizes, const QList<QRgb>& colours);
QString writePpm(const QString& path, const QImage& img);
// Alias PIX: a format only DevIL reads (one colour, run-length coded).
QString writePix(const QString& path, int w, int h, QRgb colour);
QString writeBytes(const QString& path, const QByteArray& bytes);
// Image equality pixel by pixel after conversion to ARGB32.
bool samePixels(const QImage& a, const QImage& b);
// Largest channel difference between a's and b's colours at the centres of the four quadrants.
int quadrantDiff(const QImage& a, const QImage& b);
// Largest difference of any channel between two images of the same size.
int maxChannelDiff(const QImage& a, const QImage& b);
}
