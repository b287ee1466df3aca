// Feeds arbitrary frame numbers and bytes, as a SANE device could send them, to the frame assembler: it
// must end, never crash, and either refuse the numbers or give a picture of the reported width.
#include "platform/sane/SaneFrame.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    saneframe::Assembler a;
    size_t pos = 0;
    auto take16 = [&]() -> int {
        if (pos + 2 > size)
            return 0;
        int16_t v;
        std::memcpy(&v, data + pos, 2);
        pos += 2;
        return v;
    };
    for (int frame = 0; frame < 3 && pos < size; ++frame) {
        saneframe::Params p;
        p.format = pos < size ? data[pos++] % 6 : 0;
        p.lastFrame = pos < size ? (data[pos++] & 1) : true;
        p.depth = pos < size ? data[pos++] % 20 : 8;
        p.bytesPerLine = take16();
        p.pixelsPerLine = take16();
        p.lines = take16();
        const size_t chunk = pos < size ? size_t(data[pos++]) * 16 : 0;
        if (!a.begin(p).isEmpty())
            return 0;
        const size_t n = chunk < size - pos ? chunk : size - pos;
        a.append(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        if (!a.end().isEmpty())
            return 0;
        if (a.complete()) {
            const QImage img = a.takeImage();
            if (!img.isNull() && img.width() != p.pixelsPerLine)
                __builtin_trap();
            return 0;
        }
    }
    return 0;
}
