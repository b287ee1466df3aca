#pragma once
// The EXIF panel's side-file commands: exporting every EXIF entry of the shown image to a ".xiff" file,
// and laying a ".xiff" file's editable tags onto the shown image and its file.
#include <QString>

class ImageCore;
class ListView;

// Asks for a file name (".xiff" appended unless the name ends in it in any case) and writes the side file.
void fncSaveEXIF(ImageCore& box);
// Writes one record per EXIF entry in the control's order; nothing (no file) without an image or entries.
// Says so when the file could not be written.
void fncSaveEXIF2(const QString& path, ImageCore& box);
// Asks first when the list holds rows, then for the side file. Only the tags the user may edit are taken
// (dates as the EXIF text the file holds); when any was taken, "Software" is stamped, the shown file is
// written once and the list is read again. True when a side file was read.
bool fncOpenEXIF(ListView& list, ImageCore& box, const QString& shownPath);
