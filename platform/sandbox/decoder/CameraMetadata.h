#pragma once
// The EXIF of phone and camera photos, read inside the decoder process by exiv2 and handed to the
// program as a fresh TIFF-structured block of the tags the metadata panel lists (the image, Exif, GPS
// and interoperability directories, without the tags that only lay out the file's own data), and the XMP
// packet. The program then reads these blocks as it reads a JPEG's.
#include <cstddef>
#include <string>

namespace camerametadata {

// exiv2's one-time set-up (the XMP toolkit, BMFF files such as CR3, no log output); before the filter.
void initialise();

// A TIFF-structured EXIF block (a HEIF file's Exif item) laid out anew; empty when it does not read.
std::string cleanExif(const unsigned char* tiff, size_t size);
// A camera RAW file's EXIF, as cleanExif lays it out, and its XMP packet. False when exiv2 does not read it.
bool rawMetadata(const unsigned char* data, size_t size, std::string& exif, std::string& xmp);

}
