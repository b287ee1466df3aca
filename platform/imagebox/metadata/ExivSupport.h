#pragma once
// exiv2 helpers shared by the metadata family's sources and the thumbnail reader (includes exiv2, so only .cpp files
// include it). exiv2 0.27 still hands out std::auto_ptr, hence the silenced deprecation.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <QByteArray>
#include <QString>

namespace exivsupport {
// Mutes exiv2's console warnings and registers the namespace of the IPTC fields kept in XMP; idempotent.
void init();

// Tags of the main image that describe the file's structure rather than the picture (sizes, strips,
// tiles, compression, sample layout, IFD pointers, embedded containers).
bool isStructural(const Exiv2::Exifdatum& d);
bool isStructural(uint16_t tag, const std::string& group);
// The groups whose entries the EXIF members list and edit.
bool isListedGroup(const std::string& group);

Exiv2::ExifData decodeExif(const QByteArray& block, Exiv2::ByteOrder* order = nullptr);
QByteArray encodeExif(const Exiv2::ExifData& data, Exiv2::ByteOrder order = Exiv2::littleEndian);
Exiv2::IptcData decodeIptc(const QByteArray& block);
QByteArray encodeIptc(const Exiv2::IptcData& data);
Exiv2::XmpData decodeXmp(const QByteArray& packet);
// False for a packet the XMP toolkit cannot parse: such a packet is only ever carried over as it stands.
bool xmpEditable(const QByteArray& packet);
QByteArray encodeXmp(const Exiv2::XmpData& data);

// Text of stored bytes: UTF-8 when valid, else Latin-1.
QString decodeText(const std::string& bytes);
std::string toStd(const QString& s);        // UTF-8
std::string fileName(const QString& path);  // the path as the file system spells it

// Every key of our IPTC extra namespace in an XMP data set.
bool isExtraIptcKey(const std::string& key);
}
