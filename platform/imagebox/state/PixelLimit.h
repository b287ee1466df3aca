#pragma once
// The largest picture the program makes or takes in one piece. Every road that allocates by what a file's
// header declares (the pixel operations, the lossless JPEG turn, the OCR road's grey picture) refuses a
// picture beyond it, so a few bytes that declare a giant picture cannot exhaust memory.
#include <cstdint>

namespace imgpixels {
// About 16k x 12k.
constexpr int64_t kMaxPixels = 200'000'000;
}
