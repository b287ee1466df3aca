#pragma once
// Readable values and display names of EXIF tags for the EXIF list. Both give the empty text for a tag
// they do not know; the list then shows the raw value or tag name.
#include <QString>
#include <cstdint>

class ImgMetadata;

// The readable value of a known tag: a code's text, a rational with its unit ("f/2.8", "1/125 s",
// "5.8 mm"), a version ("2.2"). A value that is no number gives "NA"; a division by a zero denominator
// is reported as "modMetadata.fncEXIFInterpret" and gives the empty text. The box is asked only for
// "GainControl" (whether the tag is rational).
QString fncEXIFInterpret(const QString& name, const QString& value, const ImgMetadata& box);
// "F-Number" for "FNumber", ...; exact, case-sensitive names. Both functions also know the few tags the
// imaging control names as exiv2 does ("FlashpixVersion", "ExifTag", "GPSTag", ...) by their classic names.
QString fncFormattedAttributed(const QString& name);
// The whole numbers left and right of the last delimiter ("28/10" gives 28 and 10); 0 for a part that
// is missing or no number, so "5" has the numerator 0 and the denominator 5.
int32_t fncRationalNumerator(const QString& value, const QString& delimiter);
int32_t fncRationalDenominator(const QString& value, const QString& delimiter);
