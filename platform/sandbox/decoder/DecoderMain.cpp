// The decoder process. It sets itself up (libraries initialised, descriptors closed, limits set), gives
// up every privilege, then locks itself down (platform/sandbox/decoder/DecoderFilter.h): reading the
// descriptors it is handed, memory, threads, writing its replies and exiting. A file that makes a loader
// misbehave can at worst kill this process; the program sees "cannot read" and goes on.
#include "platform/sandbox/DecoderProtocol.h"
#include "platform/sandbox/decoder/DecoderFilter.h"
#include <FreeImage.h>
#include <IL/il.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sandbox::protocol;

namespace {

int64_t g_limitBytes = int64_t(1024) * 1024 * 1024;  // the image allocation bound, from the command line

bool fits(int64_t w, int64_t h)
{
    // The sides are tested before the product: at 2^20 each, w * h * 4 is at most 2^42 and cannot
    // overflow. With the default bound of 2^30 bytes, 16384 x 16384 just passes.
    return w > 0 && h > 0 && w <= (int64_t(1) << 20) && h <= (int64_t(1) << 20) && w * h * 4 <= g_limitBytes;
}

// Loops because write() may take only part of a large reply. An interrupted call is repeated; any
// other failure gives false, on which main ends the process.
bool writeAll(const void* data, size_t n)
{
    auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(kChannelFd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// One request and the descriptor that came with it; false when the program has gone.
bool receive(Request& req, int& fd)
{
    // Reset each time, so that a message without a descriptor cannot pass with the number of the
    // previous request's, which main has closed.
    fd = -1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec iov{&req, sizeof req};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = recvmsg(kChannelFd, &msg, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    // A closed channel reads as 0 bytes. A request must arrive whole in one recvmsg, so a short
    // one ends main's loop in the same way.
    if (n != static_cast<ssize_t>(sizeof req))
        return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
    }
    return req.magic == kRequestMagic && fd >= 0;
}

// FreeImage reads through these, over the descriptor the program opened.
unsigned DLL_CALLCONV ioRead(void* buffer, unsigned size, unsigned count, fi_handle h)
{
    // Like fread, this returns whole items: with size 4, count 10 and 30 bytes left it gives 7. A
    // size of 0 must leave here, before the division at the end.
    if (size == 0 || count == 0)
        return 0;
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(h));
    const size_t want = size_t(size) * count;
    size_t got = 0;
    auto* p = static_cast<char*>(buffer);
    while (got < want) {
        const ssize_t r = read(fd, p + got, want - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    return static_cast<unsigned>(got / size);
}

// FreeImage expects fseek's convention, 0 for success, where lseek returns the new position.
int DLL_CALLCONV ioSeek(fi_handle h, long offset, int origin)
{
    return lseek(static_cast<int>(reinterpret_cast<intptr_t>(h)), offset, origin) < 0 ? -1 : 0;
}

long DLL_CALLCONV ioTell(fi_handle h) { return lseek(static_cast<int>(reinterpret_cast<intptr_t>(h)), 0, SEEK_CUR); }

FreeImageIO g_io{ioRead, nullptr, ioSeek, ioTell};

// The handle is the descriptor's number carried in a pointer, not an address; the callbacks above
// cast it back and must never dereference it.
fi_handle handleOf(int fd) { return reinterpret_cast<fi_handle>(static_cast<intptr_t>(fd)); }

// Owns one FreeImage bitmap, so that the early returns of the decoding below release it. Null is
// allowed. Do not copy a Dib: both copies would unload the same bitmap.
struct Dib {
    FIBITMAP* d = nullptr;
    ~Dib()
    {
        if (d)
            FreeImage_Unload(d);
    }
};

FREE_IMAGE_FORMAT probe(int fd)
{
    // The file offset is shared with whoever else holds this open file, so it may stand anywhere
    // when the descriptor arrives.
    if (lseek(fd, 0, SEEK_SET) < 0)
        return FIF_UNKNOWN;
    return FreeImage_GetFileTypeFromHandle(&g_io, handleOf(fd), 0);
}

// Refuses, before any pixel is read, an image whose header announces more than the bound.
bool headerFits(FREE_IMAGE_FORMAT fif, int fd)
{
    // The PCX header holds the window as little-endian xmin, ymin, xmax, ymax at bytes 4, 6, 8 and
    // 10. Both ends are inclusive, hence the + 1: xmin 0 and xmax 639 (bytes 7F 02) make 640
    // pixels.
    if (fif == FIF_PCX) {
        unsigned char h[12];
        if (lseek(fd, 0, SEEK_SET) < 0 || ioRead(h, 1, 12, handleOf(fd)) != 12)
            return false;
        auto le16 = [&h](int i) { return int64_t(h[i] | (h[i + 1] << 8)); };
        return fits(le16(8) - le16(4) + 1, le16(10) - le16(6) + 1);
    }
    // Formats that cannot load a header alone pass here; decodeFreeImage checks their size after
    // loading, and main's address-space limit bounds the load itself.
    if (!FreeImage_FIFSupportsNoPixels(fif))
        return true;
    if (lseek(fd, 0, SEEK_SET) < 0)
        return false;
    Dib head{FreeImage_LoadFromHandle(fif, &g_io, handleOf(fd), FIF_LOAD_NOPIXELS)};
    return head.d && fits(FreeImage_GetWidth(head.d), FreeImage_GetHeight(head.d));
}

bool sendImage(Reply& r, const std::vector<unsigned char>& pixels)
{
    r.status = statusOk;
    r.pixelBytes = pixels.size();
    return writeAll(&r, sizeof r) && writeAll(pixels.data(), pixels.size());
}

bool decodeFreeImage(const Request& req, int fd)
{
    Reply r;
    const FREE_IMAGE_FORMAT fif = probe(fd);
    // Filled in before the checks, so a refusal still tells which format was recognised. The
    // refusals below send the header without statusOk and return true as long as it could be
    // written.
    r.format = fif;
    // A negative requiredFormat accepts any format. The final lseek rewinds the file, because
    // probing and the header check have moved the offset.
    if (fif == FIF_UNKNOWN || (req.requiredFormat >= 0 && fif != req.requiredFormat)
        || !FreeImage_FIFSupportsReading(fif) || !headerFits(fif, fd) || lseek(fd, 0, SEEK_SET) < 0)
        return writeAll(&r, sizeof r);
    Dib dib{FreeImage_LoadFromHandle(fif, &g_io, handleOf(fd), 0)};
    if (!dib.d || !FreeImage_HasPixels(dib.d))
        return writeAll(&r, sizeof r);
    Dib standard;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib.d);
    if (type == FIT_RGBF || type == FIT_RGBAF) {
        // Floating-point colour (HDR, EXR, PFM) has no 8-bit form to convert to: it is tone-mapped.
        standard.d = FreeImage_ToneMapping(dib.d, FITMO_DRAGO03, 0, 0);
    } else if (type != FIT_BITMAP) {
        // 16-bit colour (RGB16, RGBA16) and the grey and complex types, scaled to 8 bits.
        standard.d = FreeImage_ConvertToType(dib.d, FIT_BITMAP, TRUE);
    }
    if (type != FIT_BITMAP && !standard.d)
        return writeAll(&r, sizeof r);
    // For a plain FIT_BITMAP nothing was converted, standard is empty and the loaded bitmap is
    // used directly.
    FIBITMAP* src = standard.d ? standard.d : dib.d;
    // Decided on the source, before the conversion below makes every image 32 bits deep and hides
    // whether it had transparency.
    const bool alpha = req.keepAlpha && (FreeImage_GetBPP(src) == 32 || FreeImage_IsTransparent(src));
    Dib c32{FreeImage_ConvertTo32Bits(src)};
    if (!c32.d)
        return writeAll(&r, sizeof r);
    const int64_t w = FreeImage_GetWidth(c32.d), h = FreeImage_GetHeight(c32.d);
    if (!fits(w, h))
        return writeAll(&r, sizeof r);
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
    for (int64_t y = 0; y < h; ++y) {
        // FreeImage keeps the bottom row first.
        unsigned char* line = pixels.data() + y * w * 4;
        // Row 0 of the output is scan line h - 1.
        std::memcpy(line, FreeImage_GetScanLine(c32.d, static_cast<int>(h - 1 - y)), static_cast<size_t>(w * 4));
        if (!alpha)
            for (int64_t x = 0; x < w; ++x)
                line[x * 4 + 3] = 0xFF;
    }
    r.width = static_cast<int32_t>(w);
    r.height = static_cast<int32_t>(h);
    r.hasAlpha = alpha;
    // Resolution comes from the bitmap as loaded, not from the converted ones. The mask clears the
    // top bit, so the signed fields never turn negative.
    r.dotsPerMeterX = static_cast<int32_t>(FreeImage_GetDotsPerMeterX(dib.d) & 0x7FFFFFFF);
    r.dotsPerMeterY = static_cast<int32_t>(FreeImage_GetDotsPerMeterY(dib.d) & 0x7FFFFFFF);
    return sendImage(r, pixels);
}

// DevIL gets the whole file from memory, so its size is held to the image bound before the buffer
// is allocated. A file that yields fewer bytes than fstat announced is refused.
bool decodeDevil(const Request& req, int fd)
{
    Reply r;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > g_limitBytes)
        return writeAll(&r, sizeof r);
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    if (lseek(fd, 0, SEEK_SET) < 0
        || ioRead(bytes.data(), 1, static_cast<unsigned>(bytes.size()), handleOf(fd)) != bytes.size())
        return writeAll(&r, sizeof r);
    // ilTypeFromExt wants a file name, so the extension goes behind a made-up "x.": "tga" becomes
    // "x.tga". The copy leaves out the field's last byte and the rest of ext is zero, so the
    // string always ends.
    char ext[sizeof req.extension + 2] = "x.";
    std::memcpy(ext + 2, req.extension, sizeof req.extension - 1);
    // The extension is asked first and the content only when it says nothing, since some formats,
    // TGA among them, have no leading signature.
    ILenum type = ilTypeFromExt(ext);
    if (type == IL_TYPE_UNKNOWN)
        type = ilDetermineTypeL(bytes.data(), static_cast<ILuint>(bytes.size()));
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    // The order matters: the conversion to 4 bytes a pixel runs only once the loaded size is known
    // to fit.
    bool ok = ilLoadL(type, bytes.data(), static_cast<ILuint>(bytes.size()))
              && fits(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT))
              && ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE);
    std::vector<unsigned char> pixels;
    if (ok) {
        const int64_t w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        // Measured again after the conversion. The data must be exactly one layer of w x h BGRA
        // pixels, or the copy below would not match the announced size.
        ok = fits(w, h) && data && ilGetInteger(IL_IMAGE_SIZE_OF_DATA) == w * h * 4;
        if (ok) {
            pixels.assign(data, data + w * h * 4);
            for (size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = 0xFF;
            r.width = static_cast<int32_t>(w);
            r.height = static_cast<int32_t>(h);
        }
    }
    // The data pointer belongs to DevIL's image, so this must come after the copy into pixels.
    ilDeleteImages(1, &id);
    return ok ? sendImage(r, pixels) : writeAll(&r, sizeof r);
}

// The CPU time a request may use, counted from now (the process's total is what the limit measures).
void limitCpu(uint32_t seconds)
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    rlimit cpu{};
    getrlimit(RLIMIT_CPU, &cpu);
    // With 7.4 s already used and 5 s asked for, the limit becomes 7 + 1 + 5 = 13; the 1 makes up
    // for the dropped fraction. A request of 0 gets 10 s.
    rlim_t soft = static_cast<rlim_t>(used.tv_sec) + 1 + (seconds ? seconds : 10);
    // setrlimit rejects a soft limit above the hard one, which would leave the old limit in force.
    if (cpu.rlim_max != RLIM_INFINITY && soft > cpu.rlim_max)
        soft = cpu.rlim_max;
    cpu.rlim_cur = soft;
    setrlimit(RLIMIT_CPU, &cpu);
}

void quietFreeImage(FREE_IMAGE_FORMAT, const char*) {}

}  // namespace

int main(int argc, char** argv)
{
    int parent = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        // Zero, a negative number or text that is no number gives 1 MB.
        if (std::strcmp(argv[i], "--limit-mb") == 0)
            g_limitBytes = std::max<int64_t>(1, std::atoll(argv[i + 1])) * 1024 * 1024;
        else if (std::strcmp(argv[i], "--parent") == 0)
            parent = std::atoi(argv[i + 1]);
    }

    // Nothing inherited but the channel; the standard descriptors lead nowhere.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        if (null >= 0)
            dup2(null, fd);
    close_range(kChannelFd + 1, ~0U, 0);

    decoderfilter::preloadLazyState();
    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(quietFreeImage);
    ilInit();
    // Makes DevIL hand over every image top row first, so decodeDevil can copy the data without
    // turning it over.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    // Warm the allocator and the loaders' tables before the filter goes on.
    std::vector<unsigned char> warm(1 << 16);
    (void)warm;

    // Room for the image, FreeImage's own copy of it at another depth, and the libraries.
    const rlim_t as = static_cast<rlim_t>(g_limitBytes) * 3 + (rlim_t(512) << 20);
    // Soft and hard are equal, so the process cannot raise it again without privilege. A 1 GiB
    // image bound gives 3.5 GiB of address space.
    rlimit asLimit{as, as};
    rlimit cpu{RLIM_INFINITY, RLIM_INFINITY};
    getrlimit(RLIMIT_CPU, &cpu);
    // The soft limit covers the time up to the first request, when limitCpu moves it. The hard
    // limit set here is the ceiling for the process's whole life.
    cpu.rlim_cur = 10;
    if (cpu.rlim_max == RLIM_INFINITY)
        cpu.rlim_max = 3600;
    rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_AS, &asLimit) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
        return 2;
    // The filter comes last because the calls made here and above would not pass it. The exit code
    // names the step that failed: 2 limits, 4 privileges or parent, 3 filter.
    if (!decoderfilter::dropPrivileges() || !decoderfilter::dieWithParent(parent))
        return 4;
    if (!decoderfilter::installFilter(kChannelFd))
        return 3;

    Request req;
    int fd = -1;
    // Requests are served strictly one after another. The process exits with 0 when receive finds
    // the channel closed or the message malformed, and with 1 when a reply could not be written or
    // the op is unknown.
    while (receive(req, fd)) {
        limitCpu(req.cpuSeconds);
        bool ok;
        if (req.op == opProbe) {
            Reply r;
            r.format = probe(fd);
            // A probe succeeds even for an unrecognised file; format then holds FIF_UNKNOWN.
            r.status = statusOk;
            ok = writeAll(&r, sizeof r);
        } else if (req.op == opFreeImage) {
            ok = decodeFreeImage(req, fd);
        } else if (req.op == opDevil) {
            req.extension[sizeof req.extension - 1] = 0;
            ok = decodeDevil(req, fd);
        } else {
            ok = false;
        }
        // Each request brings its own descriptor, owned by this loop; left open, they would pile
        // up.
        close(fd);
        if (!ok)
            return 1;
    }
    return 0;
}
