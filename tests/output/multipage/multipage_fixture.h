#pragma once
// Fixtures of the multipage tests: solid-colour pages in several formats, and independent readers of
// the results (libtiff, and the peer tools of tests/support/PeerTools.h under the names used here).
#include "core/LongOperation.h"
#include "tests/support/PeerTools.h"
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace mpfx {
using Tool = peer::Result;
using peer::qpdfCheck;
using peer::run;
using peer::tiffinfoPages;
QImage solid(QRgb colour, int w = 48, int h = 32);
// Writes a solid page in the format of the extension (jpg, png, tif, bmp; pcx and ppm through convert).
QString page(const QString& dir, const QString& name, QRgb colour);
// A file of garbage under the name.
QString junk(const QString& dir, const QString& name);
QByteArray bytes(const QString& path);

// libtiff for pixels and tags.
QImage tiffPage(const QString& path, int index);
int tiffTag(const QString& path, int index, int tag);
QString tiffSoftware(const QString& path, int index);
// pdfinfo's page count (-1 when it fails) and a page rendered by pdftoppm at 36 dpi.
inline int pdfinfoPages(const QString& path) { return peer::pdfPages(path); }
inline QImage pdfPage(const QString& path, int page) { return peer::pdfPage(path, page, 36); }
// Pages of either kind, and the colours of the pages in order (centre pixel).
int pages(const QString& path);
QList<QRgb> colours(const QString& path);
bool near(QRgb a, QRgb b, int tolerance = 40);
// True when the colours match the expected list page by page.
bool sameColours(const QList<QRgb>& got, const QList<QRgb>& want);

// A two-page document (black, white) made by ImageMagick (TIFF) or img2pdf (PDF), as a user's existing file.
QString foreignDocument(const QString& dir, const QString& name);

// A progress sink that records what the writer showed and can act at a given value.
class Recorder : public ProgressSink {
public:
    int maximum = -1;
    int value = -1;
    bool barVisible = false;
    QStringList messages;
    std::function<void(int)> onValue;
    std::function<void(const QString&)> onMessage;
    void setMessage(const QString& m) override
    {
        messages << m;
        if (onMessage)
            onMessage(m);
    }
    void setRange(int m) override { maximum = m; }
    void setValue(int v) override
    {
        value = v;
        if (onValue)
            onValue(v);
    }
    void setBarVisible(bool v) override { barVisible = v; }
};
}
