#pragma once
// What the decoders of phone and camera photos (HeifDecode, RawDecode) hand back, and the few things
// they do alike: the size a picture is drawn at in a box, whether the file's own thumbnail can stand in
// for the picture there, turning a picture as its orientation asks, and reducing a big decode before it
// travels to the program. No library of the decoders is needed here.
#include <cstdint>
#include <vector>

namespace camerapicture {

struct Size {
    int64_t width = 0;
    int64_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct Picture {
    std::vector<unsigned char> bgra;  // height rows of width pixels: B, G, R, A (always 0xFF), top row first
    int64_t width = 0;
    int64_t height = 0;
    Size full;              // the whole picture's size, upright
    bool embedded = false;  // the file's own thumbnail or preview
};

// Whether a picture of this size stays within the bound: at most 2^20 pixels a side and limitBytes at
// 4 bytes a pixel.
bool fits(Size s, int64_t limitBytes);

// The picture's size fitted into the box, proportions kept (as the program draws it there).
Size drawnSize(Size full, Size box);
// A thumbnail of that size may be drawn for the picture: at least the drawn size both ways, and the
// picture's proportions within 1%.
bool thumbnailFits(Size thumbnail, Size full, Size drawn);

// Fills the picture from 8-bit samples: channels 3 (RGB) or 4 (RGBA, the alpha dropped) or 1 (grey),
// rows `stride` bytes apart. False when it would not fit the bound.
bool fromSamples(const unsigned char* samples, int64_t width, int64_t height, int64_t stride, int channels,
                 int64_t limitBytes, Picture& out);
// Turns the picture upright as an EXIF orientation (1..8) asks.
void orient(Picture& p, int exifOrientation);
// Averages blocks of k x k pixels, k the largest whole factor that keeps the picture at least twice the
// drawn size both ways: the program then draws it from a picture a fraction of the full size.
void reduceFor(Picture& p, Size drawn);

}
