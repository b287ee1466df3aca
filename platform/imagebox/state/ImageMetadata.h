#pragma once
// The metadata that travels with the current image: raw blocks as read from the file, so a snapshot and a
// save keep them exactly. The metadata family reads and edits them.
#include <QByteArray>
#include <QDataStream>

struct ImageMetadata {
    QByteArray exif;  // TIFF-structured EXIF block (the APP1 payload after "Exif\0\0")
    QByteArray iptc;  // IPTC-IIM record stream
    QByteArray xmp;   // XMP packet

    bool isEmpty() const { return exif.isEmpty() && iptc.isEmpty() && xmp.isEmpty(); }
    void clear() { *this = ImageMetadata(); }
    bool operator==(const ImageMetadata&) const = default;
};

inline QDataStream& operator<<(QDataStream& s, const ImageMetadata& m) { return s << m.exif << m.iptc << m.xmp; }
inline QDataStream& operator>>(QDataStream& s, ImageMetadata& m) { return s >> m.exif >> m.iptc >> m.xmp; }
