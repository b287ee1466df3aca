#pragma once
// Photoshop's image resource blocks (the IRB of a JPEG's APP13, a PSD's image resources, a TIFF's tag
// 34377): the resources are kept as read, so a change of the IPTC resource leaves every other one alone.
// The IPTC digest resource (1061), where the file has one, follows the IPTC block it describes.
#include <QByteArray>
#include <QList>
#include <cstdint>

namespace irb {

inline constexpr uint16_t kIptc = 0x0404;
inline constexpr uint16_t kExif = 0x0422;
inline constexpr uint16_t kXmp = 0x0424;
inline constexpr uint16_t kIptcDigest = 0x0425;

struct Resource {
    QByteArray signature = "8BIM";
    uint16_t id = 0;
    QByteArray name = QByteArray(2, '\0');  // the Pascal name with its length byte and padding, as read
    QByteArray data;
};

// False for bytes that are not a run of resource blocks (trailing zero padding is allowed).
bool parse(const QByteArray& bytes, QList<Resource>& out);
QByteArray serialise(const QList<Resource>& resources);

// The data of the first resource with that id; null when there is none.
QByteArray find(const QList<Resource>& resources, uint16_t id);
// Replaces the first resource's data (a new resource goes at the end); null data removes every one.
void put(QList<Resource>& resources, uint16_t id, const QByteArray& data);

// Puts a new IPTC block in place of the first IPTC resource. A digest resource that matched the old block
// is set to the new block's MD5 (removed with the block); a stale digest is left stale, so a reader still
// knows the XMP holds edits the IPTC lacks.
void putIptc(QList<Resource>& resources, const QByteArray& iptc);
// The digest alone, for a file that keeps its IPTC block elsewhere (a TIFF's tag 33723).
void followIptc(QList<Resource>& resources, const QByteArray& oldIptc, const QByteArray& newIptc);

}
