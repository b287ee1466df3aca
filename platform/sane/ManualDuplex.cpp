/*
 * Works out the sequence for handing on the two passes of a hand-turned duplex scan, and keeps
 * pages on disk until they are wanted. The order's indexes count the fronts first and the backs
 * after them, so they suit HeldPages when pages are added as they are read. Each page has its own
 * temporary file: a header, the colour table, then the raw rows, read back in that same sequence.
 */
#include "platform/sane/ManualDuplex.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QDataStream>
#include <algorithm>

namespace sane {

std::vector<int> duplexOrder(int fronts, int backs)
{
    std::vector<int> order;
    fronts = std::max(fronts, 0);
    backs = std::max(backs, 0);
    if (fronts == backs) {
        // Three fronts and three backs give 0, 5, 1, 4, 2, 3: the last back read belongs to the
        // first front.
        for (int i = 0; i < fronts; ++i) {
            order.push_back(i);
            order.push_back(fronts + (backs - 1 - i));
        }
        return order;
    }
    for (int i = 0; i < fronts; ++i)
        order.push_back(i);
    // Three fronts and two backs give 0, 1, 2, 4, 3.
    for (int k = backs - 1; k >= 0; --k)
        order.push_back(fronts + k);
    return order;
}

HeldPages::HeldPages() = default;
HeldPages::~HeldPages() = default;

void HeldPages::add(const QImage& page, double dpi, bool mark)
{
    auto file = std::make_unique<QTemporaryFile>(tempfolder::path() + QStringLiteral("/duplex-XXXXXX.page"));
    if (!file->open())
        vbRaise(75, QStringLiteral("A scanned page could not be kept for the duplex order."));
    QDataStream out(file.get());
    out << qint32(page.width()) << qint32(page.height()) << qint32(page.format()) << qint32(page.dotsPerMeterX())
        << qint32(page.dotsPerMeterY()) << page.colorTable();
    // Whole rows are written, padding included, so the image rebuilt in take must have the same
    // bytes per line.
    const qsizetype line = page.bytesPerLine();
    for (int y = 0; y < page.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(page.constScanLine(y)), int(line));
    if (out.status() != QDataStream::Ok || !file->flush())
        vbRaise(75, QStringLiteral("A scanned page could not be kept for the duplex order."));
    m_pages.push_back({std::move(file), dpi, mark});
}

// A page can be read back once. Its slot stays, so the other indexes hold; a second call still
// gives dpi and mark, but a null image.
QImage HeldPages::take(int i, double* dpi, bool* mark)
{
    if (i < 0 || i >= count())
        return {};
    Held& h = m_pages[size_t(i)];
    if (dpi)
        *dpi = h.dpi;
    if (mark)
        *mark = h.mark;
    if (!h.file || !h.file->seek(0))
        return {};
    QDataStream in(h.file.get());
    qint32 w = 0, ht = 0, format = 0, dpmX = 0, dpmY = 0;
    QList<QRgb> colors;
    in >> w >> ht >> format >> dpmX >> dpmY >> colors;
    // The header is checked before its numbers size an image or are cast to a format.
    if (in.status() != QDataStream::Ok || w <= 0 || ht <= 0 || format <= QImage::Format_Invalid
        || format >= QImage::NImageFormats)
        return {};
    QImage page(w, ht, QImage::Format(format));
    if (page.isNull())
        return {};
    page.setColorTable(colors);
    page.setDotsPerMeterX(dpmX);
    page.setDotsPerMeterY(dpmY);
    const qsizetype line = page.bytesPerLine();
    for (int y = 0; y < ht; ++y)
        if (in.readRawData(reinterpret_cast<char*>(page.scanLine(y)), int(line)) != int(line))
            return {};
    h.file.reset();  // its disk space is given back at once
    return page;
}
}
