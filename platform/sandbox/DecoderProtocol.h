#pragma once
// The messages between the program and its decoder process (platform/sandbox/decoder). Both sides are
// built from this one header; the program still checks every field of a reply, as the child is not trusted.
#include <cstdint>

namespace sandbox::protocol {

constexpr uint32_t kRequestMagic = 0x56544451;  // "VTDQ"
constexpr uint32_t kReplyMagic = 0x56544452;    // "VTDR"
// The descriptor of the child's end of the socket: requests arrive and replies leave here.
constexpr int kChannelFd = 3;

enum Op : uint32_t {
    opProbe = 1,      // FreeImage's format from the content only
    opFreeImage = 2,  // decode with the FreeImage loader the content names
    opDevil = 3,      // decode with DevIL, the type taken from the extension
    // Photos of phones and cameras, through the library the request's road names (libheif or LibRaw):
    opCamera = 4,          // the picture, or for a box the file's own thumbnail or preview where it fits
    opCameraSize = 5,      // only the picture's size
    opCameraMetadata = 6,  // its EXIF block (TIFF-structured) and XMP packet
};

enum Road : uint32_t {
    roadHeif = 1,  // HEIF and AVIF: libheif
    roadRaw = 2,   // camera RAW: LibRaw
};

// Sent with the file's descriptor attached (SCM_RIGHTS).
struct Request {
    uint32_t magic = kRequestMagic;
    uint32_t op = 0;
    int32_t requiredFormat = -1;  // opFreeImage: refuse unless the content is this format (-1: any)
    uint32_t keepAlpha = 0;
    uint32_t cpuSeconds = 0;  // CPU time this request may use
    char extension[16] = {};  // opDevil: the file's extension, lower case, NUL-terminated
    uint32_t road = 0;        // the camera operations: a Road
    int32_t boxWidth = 0;     // opCamera: the box the picture is drawn into (0 x 0: the whole picture)
    int32_t boxHeight = 0;
};

enum Status : int32_t { statusOk = 0, statusRefused = 1 };

// Followed by pixelBytes bytes: height rows of width 32-bit pixels (B, G, R, A), top row first; for
// opCameraMetadata by exifBytes bytes of EXIF, then xmpBytes of XMP.
struct Reply {
    uint32_t magic = kReplyMagic;
    int32_t status = statusRefused;
    int32_t format = -1;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t hasAlpha = 0;
    int32_t dotsPerMeterX = 0;
    int32_t dotsPerMeterY = 0;
    uint64_t pixelBytes = 0;
    // The camera operations: the whole picture's size, upright, and whether the pixels are the file's
    // own thumbnail or preview rather than a decode of the picture (reduced for the box).
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    uint32_t embedded = 0;
    uint32_t reserved = 0;
    uint64_t exifBytes = 0;
    uint64_t xmpBytes = 0;
};

// The most metadata a camera file's reply may carry, each of EXIF and XMP.
constexpr uint64_t kMaxMetadataBytes = 16 * 1024 * 1024;

}
