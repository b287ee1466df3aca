// Feeds arbitrary bytes to the lossless JPEG turn as a file's contents: TurboJPEG's transform must fail or
// give a stream, the Orientation reset must stay inside the bytes, and neither may crash.
#include "platform/imagebox/documents/JpegLosslessTurn.h"
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    QByteArray raw(bytes, qsizetype(size));
    jpegturn::resetOrientation(raw);
    jpegturn::Plan plan;
    plan.op = size > 0 ? jpegturn::Op(data[0] % 8) : jpegturn::Op::Rot90;
    plan.transformed = QSize(64, 48);
    plan.region = size > 1 && (data[1] & 1) ? QRect(16, 16, 32, 16) : QRect(0, 0, 64, 48);
    plan.resetOrientation = true;
    (void)jpegturn::transformed(bytes, qint64(size), plan);
    return 0;
}
