#pragma once
// A tag of a TIFF-structured EXIF block as Exiv2 reads it ("Exif.Image.Make"); "" when the block lacks it.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <string>

namespace sandboxfx {
inline std::string exifValue(const char* block, size_t size, const char* key)
{
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(block), uint32_t(size));
    const auto it = data.findKey(Exiv2::ExifKey(key));
    return it == data.end() ? std::string() : it->toString();
}
inline std::string exifValue(const QByteArray& block, const char* key)
{
    return exifValue(block.constData(), size_t(block.size()), key);
}
inline std::string exifValue(const std::string& block, const char* key)
{
    return exifValue(block.data(), block.size(), key);
}
}  // namespace sandboxfx
