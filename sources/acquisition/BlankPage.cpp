/*
 * Measures how much of a page is dark and calls the page blank when that share is small enough. A
 * null page measures 0 but is never called blank.
 */
#include "sources/acquisition/BlankPage.h"
#include <algorithm>
#include <cmath>

double darkPercent(const QImage& page, const BlankPageRule& rule)
{
    if (page.isNull())
        return 0;
    // Stopping at 45 keeps at least a tenth of each side: at 4 percent, a width of 1000 pixels
    // loses 40 on either side and 920 are counted.
    const double border = std::clamp(rule.borderPercent, 0.0, 45.0) / 100.0;
    const int bx = int(std::floor(page.width() * border)), by = int(std::floor(page.height() * border));
    const QRect inside(bx, by, page.width() - 2 * bx, page.height() - 2 * by);
    if (inside.isEmpty())
        return 0;
    // A grey copy of the inside only: the border never costs a conversion.
    const QImage grey = page.copy(inside).convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            dark += line[x] < rule.darkBelow;
    }
    return 100.0 * double(dark) / (double(grey.width()) * grey.height());
}

bool isBlankPage(const QImage& page, const BlankPageRule& rule)
{
    return !page.isNull() && darkPercent(page, rule) < rule.maxDarkPercent;
}
