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
};

// Sent with the file's descriptor attached (SCM_RIGHTS).
struct Request {
    uint32_t magic = kRequestMagic;
    uint32_t op = 0;
    int32_t requiredFormat = -1;  // opFreeImage: refuse unless the content is this format (-1: any)
    uint32_t keepAlpha = 0;
    uint32_t cpuSeconds = 0;  // CPU time this request may use
    char extension[16] = {};  // opDevil: the file's extension, lower case, NUL-terminated
};

enum Status : int32_t { statusOk = 0, statusRefused = 1 };

// Followed by pixelBytes bytes: height rows of width 32-bit pixels (B, G, R, A), top row first.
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
};

}
