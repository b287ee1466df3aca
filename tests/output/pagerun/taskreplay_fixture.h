#pragma once
// Fixtures of the page-run tests: solid pages, the two-task basket (Negative, then a Canvas of known
// colour and uneven widths), single-page settings and basket rows, and independent readers of the written
// PDF (pdfinfo, pdftoppm, qpdf).
#include "foundation/settings/Settings.h"
#include "output/basket/BasketEntry.h"
#include "tasks/record/TaskRecord.h"
#include "tests/support/PeerTools.h"
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace trfx {
struct Page {
    QRgb colour;
    QSize size;
};
// Three pages of different colours and sizes.
const std::vector<Page>& threePages();
// Writes them as PNG files into dir, in basket order.
QStringList writePages(const QString& dir);

// The canvas the basket adds, in pixels, and its colour.
constexpr int kLeft = 12, kTop = 6, kRight = 20, kBottom = 16;
const QRgb kBorder = qRgb(255, 255, 0);
// Negative (11) then Canvas (12), as the task editor records them.
std::vector<TaskRecord> negativeThenCanvas();

// Single-page settings writing TIFF files named p00, p01, ... into out, tasks replayed.
SaveSingleSettingsRecord singlePageInto(const QString& out);
// The basket rows of whole files, titled by their names.
std::vector<BasketEntry> entriesOf(const QStringList& rows);

// The peer tools (tests/support/PeerTools.h): page count, page size in points, a page rendered by
// pdftoppm to exactly the given pixel size, qpdf --check.
inline int pdfinfoPages(const QString& path) { return peer::pdfPages(path); }
using peer::pdfPageSize;
using peer::qpdfCheck;
inline QImage pdfPage(const QString& path, int page, QSize pixels) { return peer::pdfPageScaled(path, page, pixels); }
bool near(QRgb a, QRgb b, int tolerance = 24);
QRgb negative(QRgb c);

// Checks a page rendered at the grown size: the inside is the negated colour, every border strip is
// kBorder. Returns "" when it holds, else what differs.
QString checkReplayed(const QImage& img, const Page& p);
// Checks a page rendered at its own size: one solid colour, the page's own.
QString checkAsLoaded(const QImage& img, const Page& p);
}
