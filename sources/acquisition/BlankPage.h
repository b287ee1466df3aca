#pragma once
// Whether a scanned page is blank: its dark pixels, counted inside a border that is not looked at (the
// shadow of the sheet's edges, the feeder's rollers, punched holes near the edge), make up less than a
// set share of the pixels counted. Dust and specks stay under the share; a line of text does not.
#include <QImage>

struct BlankPageRule {
    double maxDarkPercent = 0.025;  // below this share of dark pixels (in percent) the page is blank
    double borderPercent = 4;       // of the width and of the height, left out on each side
    int darkBelow = 128;            // a pixel darker than this grey (0 black to 255 white) is dark
};

// The share of dark pixels inside the border, in percent (0 for a page without pixels there).
double darkPercent(const QImage& page, const BlankPageRule& rule);
bool isBlankPage(const QImage& page, const BlankPageRule& rule);
