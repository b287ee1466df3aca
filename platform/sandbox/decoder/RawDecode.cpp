/*
 * Turns a camera RAW file in memory into an upright picture through LibRaw, by one of two routes.
 * An empty box gets the whole picture developed at full size. With a box, the developed size is
 * read first and the drawn size worked out from it; then the embedded preview is tried, and a
 * half-size development follows if the preview is missing, does not fit or does not decode. Each
 * attempt opens a LibRaw object of its own on the same buffer, so what one step changed in its
 * object does not reach the next.
 */
#include "platform/sandbox/decoder/RawDecode.h"
#include "platform/sandbox/decoder/JpegPreview.h"
#include <libraw/libraw.h>
#include <omp.h>
#include <algorithm>
#include <memory>

namespace rawdecode {
namespace {

using camerapicture::Picture;
using camerapicture::Size;

struct ProcessedFree {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

// LibRaw reads from the caller's buffer and not from a copy, so data must stay mapped as long as
// the returned object is used.
std::unique_ptr<LibRaw> open(const unsigned char* data, size_t size)
{
    if (size < 16 || size > size_t(INT32_MAX))
        return nullptr;
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // LibRaw reports damaged data on stderr; a refusal says it all.
    raw->set_dataerror_handler([](void*, const char*, int) {}, nullptr);
    raw->set_memerror_handler([](void*, const char*, const char*) {}, nullptr);
    if (raw->open_buffer(const_cast<unsigned char*>(data), size) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

// What LibRaw will make of the file: the developed size (upright), before anything is unpacked.
bool developedSize(const unsigned char* data, size_t size, Size& full)
{
    const std::unique_ptr<LibRaw> raw = open(data, size);
    // This call applies the flip to the sizes: 6000 x 4000 with a flip of 6 gives 4000 x 6000. It
    // alters the object's size fields, so the object is dropped afterwards and not developed.
    if (!raw || raw->adjust_sizes_info_only() != LIBRAW_SUCCESS)
        return false;
    full = {raw->imgdata.sizes.iwidth, raw->imgdata.sizes.iheight};
    return !full.empty();
}

// The raw samples and LibRaw's working copy (four 16-bit channels a pixel) must fit beside the picture.
bool unpackFits(const LibRaw& raw, int64_t limitBytes)
{
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    // Samples count 2 bytes and the working copy 4 x 2 = 8 bytes a pixel. A 6000 x 4000 sensor
    // needs 48 MB against the limit and 192 MB against twice the limit, so 96 MB just passes these
    // last two tests.
    return camerapicture::fits({s.raw_width, s.raw_height}, limitBytes)
           && int64_t(s.raw_width) * s.raw_height * 2 <= limitBytes
           && int64_t(s.width) * s.height * 8 <= 2 * limitBytes;
}

// The embedded preview, when it can stand in for the picture drawn at `drawn`.
bool preview(LibRaw& raw, Size full, Size drawn, int64_t limitBytes, Picture& out)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return false;
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    const int orientation = orientationOfFlip(raw.imgdata.sizes.flip);
    // Orientations 5 to 8 swap the axes, so the stored sides trade places before they are compared
    // with the upright full size.
    const bool swap = orientation >= 5;
    auto upright = [swap](Size s) { return swap ? Size{s.height, s.width} : s; };
    if (!t.thumb || t.tlength == 0)
        return false;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
        Size stored;
        const auto* bytes = reinterpret_cast<const unsigned char*>(t.thumb);
        if (!jpegpreview::size(bytes, t.tlength, limitBytes, stored)
            || !camerapicture::thumbnailFits(upright(stored), full, drawn))
            return false;
        // Twice the larger drawn side is asked for, so the reduction below starts with pixels to
        // spare: drawn at 400 x 300, the hint is 800.
        if (!jpegpreview::decode(bytes, t.tlength, 2 * std::max(drawn.width, drawn.height), limitBytes, out))
            return false;
    } else if (t.tformat == LIBRAW_THUMBNAIL_BITMAP && (t.tcolors == 3 || t.tcolors == 1)) {
        const Size stored{t.twidth, t.theight};
        // The announced size must be covered by the bytes really there: 160 x 120 in 3 colours
        // needs 57600.
        if (int64_t(t.tlength) < stored.width * stored.height * t.tcolors
            || !camerapicture::thumbnailFits(upright(stored), full, drawn))
            return false;
        if (!camerapicture::fromSamples(reinterpret_cast<const unsigned char*>(t.thumb), stored.width, stored.height,
                                        stored.width * t.tcolors, t.tcolors, limitBytes, out))
            return false;
    } else {
        return false;
    }
    // drawn is an upright size, so the picture is turned before it is reduced to it.
    camerapicture::orient(out, orientation);
    camerapicture::reduceFor(out, drawn);
    out.embedded = true;
    return true;
}

// The picture developed: the camera's white balance, sRGB's primaries and tone curve, 8 bits, upright.
bool develop(LibRaw& raw, bool halfSize, int64_t limitBytes, Picture& out)
{
    libraw_output_params_t& p = raw.imgdata.params;
    p.use_camera_wb = 1;
    p.output_color = 1;
    p.output_bps = 8;
    p.gamm[0] = 1 / 2.4;
    p.gamm[1] = 12.92;
    // At half size LibRaw makes one pixel of each 2 x 2 block of the sensor, so 6000 x 4000
    // develops to about 3000 x 2000.
    p.half_size = halfSize ? 1 : 0;
    // The order matters: the bound is tested before unpack allocates the samples, and
    // dcraw_process works on what unpack read.
    if (!unpackFits(raw, limitBytes) || raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int rc = 0;
    const std::unique_ptr<libraw_processed_image_t, ProcessedFree> img(raw.dcraw_make_mem_image(&rc));
    // The rows are passed on as tightly packed, so the block must hold width x height x colors
    // bytes.
    if (!img || rc != LIBRAW_SUCCESS || img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8
        || uint64_t(img->data_size) < uint64_t(img->width) * img->height * img->colors)
        return false;
    return camerapicture::fromSamples(img->data, img->width, img->height, int64_t(img->width) * img->colors,
                                      img->colors, limitBytes, out);
}

}  // namespace

int orientationOfFlip(int flip)
{
    // LibRaw's bits: 4 swaps the axes, then 2 turns the rows over, 1 the columns.
    static const int exif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    // A flip of 6 (4 + 2) gives orientation 6, and 5 (4 + 1) gives 8; a value outside 0..7 counts
    // as upright.
    return flip >= 0 && flip < 8 ? exif[flip] : 1;
}

void initialise(int threads) { omp_set_num_threads(std::clamp(threads, 1, 16)); }

bool size(const unsigned char* data, size_t size, Size& full) { return developedSize(data, size, full); }

bool decode(const unsigned char* data, size_t size, Size box, int64_t limitBytes, Picture& out)
{
    if (box.empty()) {
        const std::unique_ptr<LibRaw> raw = open(data, size);
        if (!raw || !develop(*raw, false, limitBytes, out))
            return false;
        out.full = {out.width, out.height};
        return true;
    }
    Size full;
    // A full size beyond the limit is refused even where a small preview could have been drawn.
    if (!developedSize(data, size, full) || !camerapicture::fits(full, limitBytes))
        return false;
    const Size drawn = camerapicture::drawnSize(full, box);
    {
        // The scope frees this object and its unpacked preview before the development below
        // allocates its own memory.
        const std::unique_ptr<LibRaw> raw = open(data, size);
        if (!raw)
            return false;
        if (preview(*raw, full, drawn, limitBytes, out)) {
            out.full = full;
            return true;
        }
    }
    // A preview that failed may already have touched out, so the development starts from an empty
    // picture.
    out = Picture{};
    const std::unique_ptr<LibRaw> raw = open(data, size);
    if (!raw || !develop(*raw, true, limitBytes, out))
        return false;
    camerapicture::reduceFor(out, drawn);
    out.full = full;
    return true;
}

}
