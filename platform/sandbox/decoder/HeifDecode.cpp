/*
 * Reads HEIF photos from memory through libheif: their size, their pixels as drawn in a box, and
 * their Exif and XMP blocks. Each public call opens the buffer anew, so nothing is kept between
 * calls but the thread count that initialise() sets and open() gives to every context. decode()
 * first looks for an embedded thumbnail good enough for the drawn size and falls back to the
 * primary picture, reduced afterwards. The caller's buffer must stay in place for the whole call,
 * since libheif reads from it without a copy.
 */
#include "platform/sandbox/decoder/HeifDecode.h"
#include <libheif/heif.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace heifdecode {
namespace {

using camerapicture::Picture;
using camerapicture::Size;

int g_tileThreads = 0;
// libheif's own bound on a side, checked while it reads the file's boxes; our bound on the area follows.
constexpr int kMaxSide = 1 << 16;
constexpr size_t kMaxMetadataBlock = 16 * 1024 * 1024;

// These deleters let unique_ptr release libheif's objects on every early return; unique_ptr does
// not call them for null.
struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

bool ok(const heif_error& e) { return e.code == heif_error_Ok; }

Size sizeOf(const heif_image_handle* h) { return {heif_image_handle_get_width(h), heif_image_handle_get_height(h)}; }

// The file read (its boxes only; the coded pictures stay in the buffer) and its primary picture.
bool open(const unsigned char* data, size_t size, Context& ctx, Handle& primary)
{
    // With fewer than 12 bytes heif_check_filetype cannot decide and could only answer maybe,
    // which is let through below.
    if (size < 12 || size > size_t(INT32_MAX))
        return false;
    const heif_filetype_result type = heif_check_filetype(data, int(std::min<size_t>(size, 64)));
    if (type != heif_filetype_yes_supported && type != heif_filetype_maybe)
        return false;
    ctx.reset(heif_context_alloc());
    if (!ctx)
        return false;
    // Both settings must precede the read, which already applies the size limit to what the boxes
    // declare.
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxSide);
    heif_context_set_max_decoding_threads(ctx.get(), g_tileThreads);
    if (!ok(heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr)))
        return false;
    heif_image_handle* h = nullptr;
    if (!ok(heif_context_get_primary_image_handle(ctx.get(), &h)) || !h)
        return false;
    primary.reset(h);
    return !sizeOf(h).empty();
}

// One picture decoded with its transformations, as 8-bit RGBA (deeper samples scaled down).
bool decodeHandle(heif_image_handle* h, int64_t limitBytes, Picture& out)
{
    // Tested on the declared size, before libheif allocates anything for the pixels.
    if (!camerapicture::fits(sizeOf(h), limitBytes))
        return false;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        return false;
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    if (!ok(heif_decode_image(h, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get())) || !raw)
        return false;
    const Image img(raw);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(img.get(), heif_channel_interleaved);
    const int hgt = heif_image_get_height(img.get(), heif_channel_interleaved);
    if (!plane || heif_image_get_bits_per_pixel_range(img.get(), heif_channel_interleaved) != 8)
        return false;
    // Rows may be padded, so the stride goes along with the width. The samples belong to img,
    // which is released on return; out keeps its own pixels.
    return camerapicture::fromSamples(plane, w, hgt, stride, 4, limitBytes, out);
}

}  // namespace

void initialise(int tileThreads)
{
    heif_init(nullptr);
    g_tileThreads = std::clamp(tileThreads, 0, 16);
}

bool decode(const unsigned char* data, size_t size, Size box, int64_t limitBytes, Picture& out)
{
    // The order of declaration matters: primary is destroyed before the context it came from.
    Context ctx;
    Handle primary;
    if (!open(data, size, ctx, primary))
        return false;
    out.full = sizeOf(primary.get());
    if (!camerapicture::fits(out.full, limitBytes))
        return false;
    const Size drawn = camerapicture::drawnSize(out.full, box);  // empty without a box
    if (!box.empty()) {
        // The smallest of the file's thumbnails that can stand in for the picture at the drawn size.
        const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
        // At most 64 thumbnails are considered, and a negative count becomes an empty list.
        std::vector<heif_item_id> ids(size_t(std::clamp(count, 0, 64)));
        const int listed =
            ids.empty() ? 0 : heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), int(ids.size()));
        Handle best;
        for (int i = 0; i < listed; ++i) {
            heif_image_handle* t = nullptr;
            if (!ok(heif_image_handle_get_thumbnail(primary.get(), ids[size_t(i)], &t)) || !t)
                continue;
            // Owned at once, so a thumbnail that is not chosen is released at the end of its
            // round.
            Handle thumb(t);
            const Size s = sizeOf(t);
            // Smallest by area, whatever the order in the file: a 4000 x 3000 picture drawn at 300
            // x 225 takes a 320 x 240 thumbnail over a 640 x 480 one.
            if (camerapicture::thumbnailFits(s, out.full, drawn)
                && (!best || s.width * s.height < sizeOf(best.get()).width * sizeOf(best.get()).height))
                best = std::move(thumb);
        }
        // A thumbnail that fails to decode is no refusal; the primary picture is tried next.
        if (best && decodeHandle(best.get(), limitBytes, out)) {
            out.embedded = true;
            return true;
        }
    }
    if (!decodeHandle(primary.get(), limitBytes, out))
        return false;
    // What decodes is the picture's size, whatever its boxes declared.
    out.full = {out.width, out.height};
    // Must follow the line above, so that full keeps the size before reduction. Drawn at 900 x
    // 675, a 4000 x 3000 picture is averaged with k = 2 to 2000 x 1500; k = 3 would fall below
    // 1800 x 1350.
    camerapicture::reduceFor(out, drawn);  // nothing to do without a box
    return true;
}

// Takes the size from the boxes without decoding, so it can differ from the one decode() reports.
bool size(const unsigned char* data, size_t size, Size& full)
{
    Context ctx;
    Handle primary;
    if (!open(data, size, ctx, primary))
        return false;
    full = sizeOf(primary.get());
    return true;
}

// True whenever the file opens; a photo without usable Exif or XMP leaves the strings as they came
// in.
bool metadata(const unsigned char* data, size_t size, std::string& exifTiff, std::string& xmp)
{
    Context ctx;
    Handle primary;
    if (!open(data, size, ctx, primary))
        return false;
    // Writes to its target only on success, so after a failure the loops below still find it empty
    // and try the next block.
    auto block = [&](heif_item_id id, std::string& into) {
        const size_t n = heif_image_handle_get_metadata_size(primary.get(), id);
        if (n == 0 || n > kMaxMetadataBlock)
            return false;
        std::string bytes(n, '\0');
        if (!ok(heif_image_handle_get_metadata(primary.get(), id, bytes.data())))
            return false;
        into = std::move(bytes);
        return true;
    };
    heif_item_id ids[16];
    const int exifCount = heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", ids, 16);
    for (int i = 0; i < exifCount && exifTiff.empty(); ++i) {
        std::string item;
        if (!block(ids[i], item) || item.size() < 4)
            continue;
        // The first four bytes: the offset (big-endian) from their end to the TIFF header.
        const auto* b = reinterpret_cast<const unsigned char*>(item.data());
        // Often the bytes are 00 00 00 06, followed by "Exif" and two zeros: the TIFF header then
        // starts at 4 + 6 = 10. The 64-bit sum cannot wrap even for FF FF FF FF, and the 8 added
        // below demands room for a whole TIFF header.
        const uint64_t offset = (uint64_t(b[0]) << 24) | (uint64_t(b[1]) << 16) | (uint64_t(b[2]) << 8) | b[3];
        if (offset + 4 + 8 > item.size())
            continue;
        const std::string tiff = item.substr(size_t(4 + offset));
        // The lengths are given explicitly because both signatures contain a zero byte, which
        // would end a plain C string early.
        if (tiff.compare(0, 4, "II*\0", 4) == 0 || tiff.compare(0, 4, "MM\0*", 4) == 0)
            exifTiff = tiff;
    }
    const int mimeCount = heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "mime", ids, 16);
    for (int i = 0; i < mimeCount && xmp.empty(); ++i) {
        const char* type = heif_image_handle_get_metadata_content_type(primary.get(), ids[i]);
        if (type && std::strcmp(type, "application/rdf+xml") == 0)
            block(ids[i], xmp);
    }
    return true;
}

}
