#pragma once
// Helpers for the document tests: solid-colour pages, libtiff's view of pages, and the peer tools
// (tests/support/PeerTools.h) under the names these tests use.
#include "tests/support/PeerTools.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <QByteArray>

namespace fx {
using ToolResult = peer::Result;
using peer::meanCentre;
using peer::near;
using peer::pdfInfoField;
using peer::pdfPages;
using peer::qpdfCheck;
using peer::run;
QImage solid(QRgb colour, int w = 40, int h = 30, double dpi = 72);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);
// libtiff: pages, and a page's pixels as RGB32 (any photometric and compression).
int tiffPages(const QString& path);
QImage tiffPage(const QString& path, int index);
int tiffField(const QString& path, int index, int tag);
QString tiffSoftware(const QString& path, int index);
// A page rendered by pdftoppm at 72 dpi.
inline QImage pdfPage(const QString& path, int page) { return peer::pdfPage(path, page, 72); }
}
