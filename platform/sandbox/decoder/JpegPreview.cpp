/*
 * Turns a JPEG held in memory into a top-down BGRA picture through FreeImage, at a reduced scale
 * where less than full size is needed. Both entry points open the bytes through one gate that
 * checks length and file type. Decoding first measures the stored size from the header against the
 * limit, so an oversized picture is refused before its pixels are unpacked.
 */
#include "platform/sandbox/decoder/JpegPreview.h"
#include <FreeImage.h>
#include <algorithm>
#include <memory>

namespace jpegpreview {
namespace {

struct MemoryFree {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};
struct DibFree {
    void operator()(FIBITMAP* d) const { FreeImage_Unload(d); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryFree>;
using Dib = std::unique_ptr<FIBITMAP, DibFree>;

Memory openJpeg(const unsigned char* bytes, size_t n)
{
    // The length is narrowed to FreeImage's 32-bit DWORD below, so a larger one is refused here
    // rather than cut short.
    if (!bytes || n < 4 || n > size_t(INT32_MAX))
        return nullptr;
    Memory mem(FreeImage_OpenMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(n)));
    if (!mem || FreeImage_GetFileTypeFromMemory(mem.get(), 0) != FIF_JPEG)
        return nullptr;
    FreeImage_SeekMemory(mem.get(), 0, SEEK_SET);
    return mem;
}

}  // namespace

bool size(const unsigned char* bytes, size_t n, int64_t limitBytes, camerapicture::Size& stored)
{
    const Memory mem = openJpeg(bytes, n);
    if (!mem)
        return false;
    const Dib head(FreeImage_LoadFromMemory(FIF_JPEG, mem.get(), FIF_LOAD_NOPIXELS));
    if (!head)
        return false;
    stored = {FreeImage_GetWidth(head.get()), FreeImage_GetHeight(head.get())};
    return camerapicture::fits(stored, limitBytes);
}

bool decode(const unsigned char* bytes, size_t n, int64_t atLeast, int64_t limitBytes, camerapicture::Picture& out)
{
    camerapicture::Size stored;
    if (!size(bytes, n, limitBytes, stored))
        return false;
    const Memory mem = openJpeg(bytes, n);
    if (!mem)
        return false;
    // FreeImage's size hint: libjpeg decodes at the smallest of 1/8 .. 1/1 that is at least this large.
    const int64_t largest = std::max(stored.width, stored.height);
    // The hint travels in the upper 16 bits of the load flags, hence the cap at 0xFFFF. For a 4000
    // x 3000 preview and atLeast 900 it is 900, and 1/4 scale gives 1000 x 750.
    const int hint = int(std::clamp<int64_t>(atLeast, 1, std::min<int64_t>(largest, 0xFFFF)));
    const Dib dib(FreeImage_LoadFromMemory(FIF_JPEG, mem.get(), JPEG_ACCURATE | (hint << 16)));
    if (!dib)
        return false;
    // Grey previews become three bytes a pixel too, so the loop below needs one pixel layout.
    const Dib rgb(FreeImage_ConvertTo24Bits(dib.get()));
    if (!rgb)
        return false;
    const int64_t w = FreeImage_GetWidth(rgb.get()), h = FreeImage_GetHeight(rgb.get());
    if (!camerapicture::fits({w, h}, limitBytes))
        return false;
    // FreeImage keeps the bottom row first.
    out.width = w;
    out.height = h;
    // This fill also sets the alpha bytes, which the loop leaves alone.
    out.bgra.assign(size_t(w * h * 4), 0xFF);
    for (int64_t y = 0; y < h; ++y) {
        const BYTE* s = FreeImage_GetScanLine(rgb.get(), int(h - 1 - y));
        unsigned char* d = out.bgra.data() + y * w * 4;
        for (int64_t x = 0; x < w; ++x, s += 3, d += 4) {
            d[0] = s[FI_RGBA_BLUE];
            d[1] = s[FI_RGBA_GREEN];
            d[2] = s[FI_RGBA_RED];
        }
    }
    return true;
}

}
