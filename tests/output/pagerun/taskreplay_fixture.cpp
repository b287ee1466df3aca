/*
 * Makes the inputs of the page-run tests and judges the rendered pages pixel by pixel. threePages
 * is the single source of colours and sizes: writePages turns it into PNG files, and the checkers
 * take an entry of the same list, so page i of an output is compared with entry i. A checker
 * returns an empty string on success and otherwise the first difference it meets as text, ready to
 * print in a test failure.
 */
#include "tests/output/pagerun/taskreplay_fixture.h"
#include "core/OleColor.h"
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace trfx {
namespace {
QString hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// Stops at the first pixel that near rejects at its default tolerance. An empty rectangle passes,
// since no pixel is read; r must lie inside img.
QString checkRect(const QImage& img, const QRect& r, QRgb want, const char* what)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!near(img.pixel(x, y), want))
                return QStringLiteral("%1 at (%2,%3) is %4, want %5")
                    .arg(QLatin1String(what))
                    .arg(x)
                    .arg(y)
                    .arg(hex(img.pixel(x, y)), hex(want));
    return {};
}
}

const std::vector<Page>& threePages()
{
    static const std::vector<Page> pages{
        {qRgb(220, 30, 30), QSize(64, 40)}, {qRgb(30, 40, 210), QSize(48, 72)}, {qRgb(20, 160, 60), QSize(90, 30)}};
    return pages;
}

QStringList writePages(const QString& dir)
{
    QStringList rows;
    int n = 0;
    for (const Page& p : threePages()) {
        QImage img(p.size, QImage::Format_RGB32);
        img.fill(p.colour);
        const QString path = QDir(dir).filePath(QStringLiteral("page%1.png").arg(++n));
        img.save(path);
        rows << path;
    }
    return rows;
}

std::vector<TaskRecord> negativeThenCanvas()
{
    TaskParams none;
    TaskParams canvas;
    canvas[0] = QString::number(ole::rgb(qRed(kBorder), qGreen(kBorder), qBlue(kBorder)));
    // The four widths differ so that swapped slots are caught. Exchanging left and right keeps the
    // total at 32 but moves the picture 8 pixels to the right, and checkReplayed then meets border
    // colour in the inside area.
    canvas[1] = QString::number(kLeft);
    canvas[2] = QString::number(kTop);
    canvas[3] = QString::number(kRight);
    canvas[4] = QString::number(kBottom);
    // In the other order the yellow border would be negated too and come out blue.
    return {makeTaskRecord(11, QStringLiteral("invert"), none), makeTaskRecord(12, QStringLiteral("canvas"), canvas)};
}

bool near(QRgb a, QRgb b, int t)
{
    return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t
           && std::abs(qBlue(a) - qBlue(b)) <= t;
}

QRgb negative(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

QString checkReplayed(const QImage& img, const Page& p)
{
    const QSize grown(p.size.width() + kLeft + kRight, p.size.height() + kTop + kBottom);
    // Must come before the strips: their rectangles are laid out for the grown size and would
    // reach outside a smaller image.
    if (img.size() != grown)
        return QStringLiteral("rendered %1x%2").arg(img.width()).arg(img.height());
    // One pixel of margin on each side of an edge, for the renderer's resampling.
    const int W = grown.width(), H = grown.height();
    // For the 64x40 page the picture covers x 12 to 75 of a 96x62 image, and this tests 13 to 74.
    const QRect inside(kLeft + 1, kTop + 1, p.size.width() - 2, p.size.height() - 2);
    for (const QString& e : {checkRect(img, inside, negative(p.colour), "inside"),
                             checkRect(img, QRect(0, 0, kLeft - 1, H), kBorder, "left strip"),
                             checkRect(img, QRect(0, 0, W, kTop - 1), kBorder, "top strip"),
                             checkRect(img, QRect(W - kRight + 1, 0, kRight - 1, H), kBorder, "right strip"),
                             checkRect(img, QRect(0, H - kBottom + 1, W, kBottom - 1), kBorder, "bottom strip")})
        if (!e.isEmpty())
            return e;
    return {};
}

QString checkAsLoaded(const QImage& img, const Page& p)
{
    if (img.size() != p.size)
        return QStringLiteral("rendered %1x%2").arg(img.width()).arg(img.height());
    return checkRect(img, QRect(QPoint(0, 0), p.size), p.colour, "page");
}

SaveSingleSettingsRecord singlePageInto(const QString& out)
{
    SaveSingleSettingsRecord s;
    s.OptionDestinationFolder = 1;
    s.DestinationFolderPath = out + QLatin1Char('/');
    s.FileType = 0;
    s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
    s.Separator1 = s.Separator2 = QStringLiteral("_");
    s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    s.ProcessEditingList = 1;
    return s;
}

std::vector<BasketEntry> entriesOf(const QStringList& rows)
{
    std::vector<BasketEntry> entries;
    for (const QString& p : rows) {
        BasketEntry e;
        e.title = QFileInfo(p).completeBaseName();
        e.loadPath = e.source = p;
        entries.push_back(e);
    }
    return entries;
}
}
