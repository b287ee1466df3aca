#pragma once
// Laying an EXIF side file onto an image without writing anything back (single-page output saves the
// page itself afterwards).
#include <QString>

class ImgMetadata;

// Applies every record of the side file to the box: date tags ("DateTime", "DateTimeOriginal",
// "DateTimeDigitized") are converted to a date and stored as EXIF date text; then "Software" is stamped
// with the application title. Errors (a last record without its value, a date that is no date) are
// reported as "modMetadata.subLoadEXIFFile" and end the routine without the stamp; the records applied
// before stay. A tag the control refuses is skipped.
void subLoadEXIFFile(const QString& path, ImgMetadata& box);
