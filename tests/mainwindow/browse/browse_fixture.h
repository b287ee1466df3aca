#pragma once
// The fixture folder of the browsing tests: A.JPG (64 x 48, capitals in its name), b.txt, c.tif (three
// pages), d.psd (8 x 6 RGB) and e.jpg (not an image at all).
#include <QString>
#include <QStringList>

namespace browsefixture {
QString makeFolder(const QString& name);
// A JPEG of the given size.
void writeJpeg(const QString& path, int w, int h);
// A TIFF of `pages` RGB pages of w x h, written by libtiff.
void writeTiff(const QString& path, int pages, int w, int h);
// A minimal uncompressed RGB Photoshop file.
void writePsd(const QString& path, int w, int h);
}
