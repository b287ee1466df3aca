#pragma once
// Changes entries of a TIFF structure (an EXIF block, or a TIFF file itself) in place: a value that fits
// where the old one was is written there, a longer one goes at the end, and a directory that gains an
// entry is written anew at the end with every other entry's value left where it is. Nothing that is not
// edited moves, so a maker note, a thumbnail or strips whose offsets point into the structure stay valid.
#include <QByteArray>
#include <cstdint>

namespace exifedit {

enum class Ifd { Image, Photo, Gps, Iop };

inline constexpr uint16_t kExifPointer = 0x8769, kGpsPointer = 0x8825, kIopPointer = 0xA005;

// A TIFF header and an empty first directory, little-endian.
QByteArray newBlock();
bool valid(const QByteArray& block);
bool bigEndian(const QByteArray& block);
// Bytes per value of a TIFF type; 0 for a type TIFF does not define.
int typeSize(uint16_t type);

// `ifd0At` is where the offset of the first directory is kept: 4 (the header) for an EXIF block and the
// first page of a TIFF file, the link of the page before for a later page. `value` is in the block's byte
// order. False when the structure cannot be followed.
bool setEntry(QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag, uint16_t type, uint32_t count,
              const QByteArray& value);
// A sub-directory left empty goes with its pointer. False when the entry was not there.
bool removeEntry(QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag);
// The TIFF type of the entry; 0 when the directory lacks it.
uint16_t entryType(const QByteArray& block, uint32_t ifd0At, Ifd ifd, uint16_t tag);

}
