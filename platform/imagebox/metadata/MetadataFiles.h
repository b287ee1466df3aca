#pragma once
// Reading and writing the metadata blocks of image files, without touching their image data. Internal to
// the metadata family; every function raises VbError (0x8000FFFF) when the file cannot be read or written.
#include "platform/imagebox/state/ImageMetadata.h"
#include <QString>
#include <functional>

namespace mdfiles {
// True for the extensions whose files hold metadata that the control reads (and, but for isReadOnly, writes).
bool holdsMetadata(const QString& path);
// HEIF, AVIF and camera RAW files: their metadata is read (in the decoder process) and never written;
// write raises for them and leaves the file as it is.
bool isReadOnly(const QString& path);
// "head: reason"; a library that gave no reason is named by the step that failed instead.
QString failureText(const QString& head, const QString& reason, const QString& step);
// The metadata of a file (page is 0-based and used for TIFFs); empty blocks for formats without any.
ImageMetadata read(const QString& path, int page);
// Writes the blocks that differ from the file's into an existing JPEG, PNG or PSD (JpegMetadata,
// PngMetadata, PsdMetadata) or into one page of a TIFF (its entries patched in place; a BigTIFF through
// libtiff). The file is changed in a copy beside it that replaces it only when complete.
void write(const QString& path, int page, const ImageMetadata& md);
// Sets the producer of a PDF file.
void setPdfProducer(const QString& path, const QString& producer);

// The ".ffo" IPTC file: the IIM record stream and an XMP packet in an EXV container.
struct IptcFile {
    QByteArray iptc;
    QByteArray xmp;
};
void writeIptcFile(const QString& path, const IptcFile& content);
// Parses the bytes of an ".ffo" file or of a bare IIM record stream; raises 0x8000FFFF for anything else.
IptcFile parseIptcFile(const QByteArray& bytes);
// The largest IPTC file (".ffo") read: its IPTC block and XMP packet hold a few kilobytes at most.
constexpr qint64 kMaxIptcFileBytes = 16 * 1024 * 1024;

// Replaces `path` by a file written through `writeTo` (given a fresh path in the same folder), through the
// program's safe-replace helper; its failures are raised as 0x8000FFFF like every other here.
void replaceFileSafely(const QString& path, const std::function<void(const QString& tmp)>& writeTo);
}
