#pragma once
// Filling the metadata panel's EXIF and IPTC lists from the image an imaging control holds. Both only add
// rows (the caller empties the list first) and set the list's Tag to the file's path; with no image
// loaded they change nothing.
#include <QString>

class ImageCore;
class ListView;

// Key of the edit mark in the lists' small-icon image list.
inline constexpr const char* kEditMarkIcon = "edit";

// One row per EXIF entry in the control's order: the display name, the readable value (dates as
// "3/7/2005 2:05:09 PM", an unknown date as empty), the tag name in the row's Tag and, for the tags the
// user may edit, as its key with the edit mark.
void ReadFileEXIFInfo(ImageCore& box, ListView& list, const QString& fileName);
// The 52 fixed IPTC rows, each with the edit mark; lists joined by "," and dates as "3/7/2005".
void ReadFileIPTCInfo(ImageCore& box, ListView& list, const QString& fileName);

// The labels of the IPTC list, in its order.
const QStringList& iptcListLabels();

// When the box holds a picture that was handed over as a bitmap rather than loaded from the file (a
// ".jpe", a ".psd", a file only the picture loader could read), reads that file's metadata into the box,
// so the lists show it and a later write-back keeps it. True when it read.
bool fncTakeFileMetadata(ImageCore& box, const QString& path);
