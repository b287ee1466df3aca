#pragma once
// The independent tools the tests read the program's files back with (qpdf, pdfinfo, pdftoppm, pdfimages,
// tiffinfo, exiftool), run the same way by every test, with one rule each for what they report.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace peer {
struct Result {
    int exitCode = -1;  // -1 when the tool did not start, crashed or ran past the time limit
    QByteArray out;     // standard output, then standard error
    QByteArray stdOut;  // standard output alone
};
Result run(const QString& program, const QStringList& args, int timeoutMs = 120000);

// A valid PDF: qpdf --check exits with 0 and reports no warning.
bool qpdfCheck(const QString& path);
// pdfinfo's page count, -1 when pdfinfo fails.
int pdfPages(const QString& path);
// A field of pdfinfo's report ("Producer", "Title"), "" when there is none.
QString pdfInfoField(const QString& path, const QString& key);
// A page's size in points as pdfinfo reports it; invalid on failure.
QSizeF pdfPageSize(const QString& path, int page);
// A page (1-based) rendered by pdftoppm, as RGB32; null on failure.
QImage pdfPage(const QString& path, int page, int dpi = 72);
QImage pdfPageScaled(const QString& path, int page, QSize pixels);

// tiffinfo's run over a file, and its page count (-1 when tiffinfo rejects the file).
Result tiffinfo(const QString& path);
int tiffinfoPages(const QString& path);

// exiftool's view of a file: -j -a -G1 (tag names with their family-1 group, e.g. "IFD0:Make"); exitCode,
// given, receives exiftool's.
QJsonObject exiftool(const QString& path, const QStringList& extra = {}, int* exitCode = nullptr);
// Writes tags with exiftool (arguments such as "-EXIF:Make=Canon"); false when exiftool fails.
bool exiftoolWrite(const QString& path, const QStringList& assignments);

// The image streams of a PDF as `pdfimages -j` writes them, in order: a JPEG's bytes as they stand in the
// file, an empty array for an image in any other encoding; empty when pdfimages fails.
QList<QByteArray> pdfJpegs(const QString& pdf);
// The width and height of every image of a PDF as `pdfimages -list` gives them, in page order.
QList<QSize> pdfImageSizes(const QString& pdf);
// What `jpegtran <args> -copy all <path>` writes ("-perfect", "-rotate", "90", ...); empty when it fails.
QByteArray jpegtran(const QString& path, const QStringList& args);
// The EXIF Orientation of a JPEG stream as exiftool reads it; 0 when it has none.
int exifOrientation(const QByteArray& jpeg);
// a and b of the same length and equal byte for byte except within two neighbouring bytes (one EXIF
// Orientation value); what differs is left to the caller to check with exifOrientation.
bool sameApartFromOneShort(const QByteArray& a, const QByteArray& b);

// Mean colour of the central half of an image, and colours equal within a tolerance per channel.
QRgb meanCentre(const QImage& img);
bool near(QRgb a, QRgb b, int tolerance);
}
