#include "platform/sandbox/decoder/CameraMetadata.h"
#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <algorithm>
#include <iterator>

namespace camerametadata {
namespace {

// Tags of the image directory that describe the file's own layout (sizes, strips, tiles, sub-directories,
// colour planes): they mean nothing in a block of their own.
bool laysOutData(const Exiv2::Exifdatum& d)
{
    static const uint16_t image[] = {254, 255, 256,   257,   258,   259,   262,   263,   264,   265,  266, 273,
                                     277, 278, 279,   280,   281,   284,   288,   289,   290,   291,  292, 293,
                                     297, 317, 320,   321,   322,   323,   324,   325,   330,   332,  338, 339,
                                     340, 341, 347,   512,   513,   514,   515,   517,   518,   519,  520, 521,
                                     530, 700, 33723, 34377, 34665, 34675, 34853, 37724, 40965, 50740};
    if (d.groupName() == "Photo")
        return d.tag() == 40965 || d.tag() == 37500;  // the interoperability pointer; the maker note
    return d.groupName() == "Image" && std::find(std::begin(image), std::end(image), d.tag()) != std::end(image);
}

bool listed(const Exiv2::Exifdatum& d)
{
    const std::string g = d.groupName();
    // Values beyond 64 KB (colour profiles' tables, private data) are left out of what is shown.
    return (g == "Image" || g == "Photo" || g == "GPSInfo" || g == "Iop") && !laysOutData(d) && d.size() <= 65536;
}

std::string encode(const Exiv2::ExifData& all, Exiv2::ByteOrder order)
{
    Exiv2::ExifData kept;
    for (const auto& d : all)
        if (listed(d))
            kept.add(d);
    if (kept.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, kept);
    return std::string(blob.begin(), blob.end());
}

}  // namespace

void initialise()
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);
    // exiv2 binds its message catalogue the first time an error is described, looking for its own
    // executable's path (readlink of /proc/self/exe): that happens now, not behind the filter.
    (void)Exiv2::Error(Exiv2::kerGeneralError).what();
}

std::string cleanExif(const unsigned char* tiff, size_t size)
{
    if (!tiff || size < 8 || size > 0x7FFFFFFF)
        return {};
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(data, tiff, uint32_t(size));
        return encode(data, order);
    } catch (...) {
        return {};
    }
}

bool rawMetadata(const unsigned char* data, size_t size, std::string& exif, std::string& xmp)
{
    if (!data || size < 16 || size > 0x7FFFFFFF)
        return false;
    try {
        auto image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get())
            return false;
        image->readMetadata();
        exif = encode(image->exifData(), image->byteOrder());
        xmp = image->xmpPacket();
        return true;
    } catch (...) {
        return false;
    }
}

}
