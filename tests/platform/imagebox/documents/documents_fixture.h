#pragma once
// Helpers for the document tests: solid-colour pages, independent readers (libtiff, poppler, qpdf).
#include <QImage>
#include <QString>
#include <QStringList>
#include <QByteArray>

namespace fx {
struct ToolResult {
    int exitCode = -1;
    QByteArray out;
};
ToolResult run(const QString& program, const QStringList& args);
QImage solid(QRgb colour, int w = 40, int h = 30, double dpi = 72);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);
// libtiff: pages, and a page's pixels as RGB32 (any photometric and compression).
int tiffPages(const QString& path);
QImage tiffPage(const QString& path, int index);
int tiffField(const QString& path, int index, int tag);
QString tiffSoftware(const QString& path, int index);
// poppler: page count and a page rendered at 72 dpi.
int pdfPages(const QString& path);
QImage pdfPage(const QString& path, int page);
bool qpdfCheck(const QString& path);
QString pdfInfoField(const QString& path, const QString& key);
// Mean colour of the central half of an image.
QRgb meanCentre(const QImage& img);
bool near(QRgb a, QRgb b, int tolerance);
}
