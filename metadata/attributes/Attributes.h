#pragma once
// Changing one attribute of the shown image and writing the change into its file at once. Every write
// here puts only the metadata into the existing file (ImgSaveMetadataToFile), whatever the extension: the
// image data, the other pages of a multipage TIFF and a PSD's layers stay as they are.
#include <QString>
#include <QStringList>
#include <cstdint>

class ImageCore;
class ListView;

namespace mdkind {
inline constexpr uint8_t Exif = 0;
inline constexpr uint8_t Iptc = 1;
}

// The message shown when the system refuses the write-back.
QString fncPermissionMessage();

// HEIF, AVIF and camera RAW files show their metadata read-only: for such a path this says so in a message
// box and gives True, and the caller changes nothing (neither the box's metadata nor the file). False for
// every other file. Every function below asks it first.
bool fncRefuseReadOnlyMetadata(const QString& path);

// Sets one EXIF tag (stamping "Software") or one IPTC field in the box, without writing. EXIF date tags
// are converted from the panel's date text unless raw is set (the value is EXIF date text already). False
// when the control refuses the tag. "Keywords", "Supplemental Categories" and unknown labels set nothing
// and give True. Raises on a value that cannot be converted.
bool fncSetAttributeInBox(uint8_t kind, const QString& name, const QString& value, ImageCore& box, bool raw);

// fncSetAttributeInBox, then the write-back into path. A refused write shows the permission message;
// other errors are reported as "modMetadata.fncUpdateAttribute". True when set and written.
bool fncUpdateAttribute(const QString& path, uint8_t kind, const QString& name, const QString& value, ImageCore& box,
                        bool& raw);
// Deletes an EXIF tag, stamps "Software", writes path and removes the list's selected row. Errors are
// reported as "modMetadata.fncDeleteAttribute".
bool fncDeleteAttribute(const QString& path, const QString& name, ImageCore& box, ListView& list);
// Empties the keywords ("Keywords") or the supplemental categories ("Supplemental Categories", exact
// case) and writes path; False for any other label.
bool fncDeleteIPTC_Keywords_suppCat(const QString& path, const QString& label, ImageCore& box);

// The keyword list becomes exactly the entries, in order, and is written into path; returns the entries
// joined by "," for the list row. Errors are reported (routine as given) and leave the row's value.
bool fncReplaceIptcKeywords(const QString& path, const QStringList& keywords, ImageCore& box, QString& joined);
// The same for the supplemental categories, with the urgency: "None" is 0, otherwise the number the text
// starts with (0 when none).
bool fncReplaceIptcCategories(const QString& path, const QStringList& categories, const QString& urgency,
                              ImageCore& box, QString& joined);

// The write-back itself.
void subWriteMetadataBack(ImageCore& box, const QString& path);
