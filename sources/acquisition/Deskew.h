#pragma once
// Straightening a scanned page: the skew of its lines of text is measured (Leptonica's sweep and binary
// search over the angle on a bilevel copy) and the page is turned back about its centre, at its own
// size, with white brought in at the corners. A page is turned only when the measurement is reliable
// (Leptonica's confidence) and the angle small: a photo, a drawing or a page laid in at a steep angle is
// left as it is.
#include <QImage>

struct SkewMeasurement {
    double angle = 0;       // degrees to turn the page clockwise to straighten it
    double confidence = 0;  // Leptonica's: the peak's height over the background; 0 when none was found
    bool reliable = false;  // confidence at least kMinSkewConfidence
};

constexpr double kMinSkewConfidence = 3.0;
constexpr double kMaxStraightenDegrees = 5.0;
constexpr double kMinStraightenDegrees = 0.1;  // closer to straight is not worth a resampling

SkewMeasurement measureSkew(const QImage& page);
// Turns the page back when its skew is reliable and between the least and maxDegrees; returns the
// degrees it was turned clockwise (0 when it was left as it was). The page keeps its size and format.
double straightenPage(QImage& page, double maxDegrees = kMaxStraightenDegrees);
// The page turned clockwise by degrees about its centre, same size and format, white at the corners.
QImage turnedPage(const QImage& page, double degrees);
