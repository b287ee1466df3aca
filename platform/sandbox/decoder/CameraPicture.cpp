/*
 * Size and pixel arithmetic for camera pictures. drawnSize() gives the size a picture takes in a
 * box, and that size feeds both thumbnailFits(), which judges whether a thumbnail can serve, and
 * reduceFor(), which shrinks a decoded picture. fromSamples() builds the packed 32-bit Picture
 * that orient() and reduceFor() then replace in place.
 */
#include "platform/sandbox/decoder/CameraPicture.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace camerapicture {

// The sides are bounded before they are multiplied, so the product cannot overflow.
bool fits(Size s, int64_t limitBytes)
{
    return !s.empty() && s.width <= (int64_t(1) << 20) && s.height <= (int64_t(1) << 20)
           && s.width * s.height <= limitBytes / 4;
}

// The side that touches the box is kept exactly and the other follows the proportions: 4000 x 3000
// in 400 x 400 gives 400 x 300. Very long pictures keep at least one pixel on the short side.
Size drawnSize(Size full, Size box)
{
    if (full.empty() || box.empty())
        return {};
    const double ri = double(full.width) / double(full.height);
    if (double(box.width) / double(box.height) < ri)
        return {box.width, std::max<int64_t>(1, std::llround(double(box.width) / ri))};
    return {std::max<int64_t>(1, std::llround(double(box.height) * ri)), box.height};
}

bool thumbnailFits(Size thumbnail, Size full, Size drawn)
{
    if (thumbnail.empty() || full.empty() || drawn.empty())
        return false;
    if (thumbnail.width < drawn.width || thumbnail.height < drawn.height)
        return false;
    const double want = double(full.width) / double(full.height);
    const double got = double(thumbnail.width) / double(thumbnail.height);
    // One percent allows for rounded thumbnail sizes: for 6000 x 4000, 1616 x 1080 passes (1.496
    // against 1.5), while 160 x 120 (1.333) does not.
    return std::abs(got - want) <= 0.01 * want;
}

bool fromSamples(const unsigned char* samples, int64_t width, int64_t height, int64_t stride, int channels,
                 int64_t limitBytes, Picture& out)
{
    if (!samples || (channels != 1 && channels != 3 && channels != 4) || !fits({width, height}, limitBytes)
        || stride < width * channels)
        return false;
    out.width = width;
    out.height = height;
    // Filling with 0xFF makes the picture opaque; the loop writes only the three colours, so a
    // fourth input channel is ignored.
    out.bgra.assign(size_t(width * height * 4), 0xFF);
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* s = samples + y * stride;
        unsigned char* d = out.bgra.data() + y * width * 4;
        for (int64_t x = 0; x < width; ++x, s += channels, d += 4) {
            if (channels == 1) {
                d[0] = d[1] = d[2] = s[0];
            } else {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
    }
    return true;
}

void orient(Picture& p, int o)
{
    if (o < 2 || o > 8 || p.bgra.empty())
        return;
    const int64_t w = p.width, h = p.height;
    // Orientations 5 to 8 swap the sides. With 6, a stored 4000 x 3000 is shown as 3000 x 4000,
    // and its top left pixel comes from stored (0, 2999), the bottom left.
    const bool swap = o >= 5;
    const int64_t nw = swap ? h : w, nh = swap ? w : h;
    std::vector<unsigned char> out(p.bgra.size());
    const auto* src = reinterpret_cast<const uint32_t*>(p.bgra.data());
    auto* dst = reinterpret_cast<uint32_t*>(out.data());
    // For each shown pixel (x, y), the stored pixel it comes from.
    for (int64_t y = 0; y < nh; ++y)
        for (int64_t x = 0; x < nw; ++x) {
            int64_t sx = x, sy = y;
            switch (o) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            default: break;
            }
            dst[y * nw + x] = src[sy * w + sx];
        }
    p.bgra.swap(out);
    p.width = nw;
    p.height = nh;
}

void reduceFor(Picture& p, Size drawn)
{
    if (drawn.empty() || p.bgra.empty())
        return;
    // The largest whole factor that leaves both sides at least twice the drawn size: 4000 x 3000
    // drawn at 400 x 300 gives 5, so 800 x 600. Below 2 the picture stays as it is.
    const int64_t k = std::min(p.width / (2 * drawn.width), p.height / (2 * drawn.height));
    if (k < 2)
        return;
    const int64_t nw = p.width / k, nh = p.height / k;
    std::vector<unsigned char> out(size_t(nw * nh * 4), 0xFF);
    std::vector<uint32_t> sums(size_t(nw * 3));
    const uint32_t area = uint32_t(k * k);
    for (int64_t y = 0; y < nh; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int64_t dy = 0; dy < k; ++dy) {
            // Found afresh for each row, because columns left over when the width is no multiple
            // of k are skipped; leftover rows at the bottom are dropped too.
            const unsigned char* s = p.bgra.data() + ((y * k + dy) * p.width) * 4;
            for (int64_t x = 0; x < nw; ++x)
                for (int64_t dx = 0; dx < k; ++dx, s += 4) {
                    sums[size_t(x * 3)] += s[0];
                    sums[size_t(x * 3 + 1)] += s[1];
                    sums[size_t(x * 3 + 2)] += s[2];
                }
        }
        unsigned char* d = out.data() + y * nw * 4;
        for (int64_t x = 0; x < nw; ++x, d += 4)
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>((sums[size_t(x * 3 + c)] + area / 2) / area);
    }
    p.bgra.swap(out);
    p.width = nw;
    p.height = nh;
}

}
