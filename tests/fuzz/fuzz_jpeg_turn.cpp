// Feeds arbitrary bytes to the lossless JPEG turn as a file's contents: TurboJPEG's transform must fail or
// give a stream, the Orientation reset must stay inside the bytes, and neither may crash.
#include "platform/imagebox/documents/JpegLosslessTurn.h"
#include <QByteArray>
#include <turbojpeg.h>
#include <cstddef>
#include <cstdint>

namespace {
// The turn holds a picture's coefficients twice (about 6.4 bytes a pixel), so a picture at the program's
// own limit needs more than the fuzzer's memory cap: the fuzzer turns only pictures a cap can hold. The
// refusal of pictures beyond the limit is tested with the turn's other cases.
constexpr long long kFuzzPixels = 16'000'000;

bool declaresFuzzableSize(const uint8_t* data, size_t size)
{
    tjhandle tj = tjInitDecompress();
    if (!tj)
        return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    const bool ok =
        tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) == 0
        && static_cast<long long>(w) * h <= kFuzzPixels;
    tjDestroy(tj);
    return ok;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    QByteArray raw(bytes, qsizetype(size));
    jpegturn::resetOrientation(raw);
    if (!declaresFuzzableSize(data, size))
        return 0;
    jpegturn::Plan plan;
    plan.op = size > 0 ? jpegturn::Op(data[0] % 8) : jpegturn::Op::Rot90;
    plan.transformed = QSize(64, 48);
    plan.region = size > 1 && (data[1] & 1) ? QRect(16, 16, 32, 16) : QRect(0, 0, 64, 48);
    plan.resetOrientation = true;
    (void)jpegturn::transformed(bytes, qint64(size), plan);
    return 0;
}
