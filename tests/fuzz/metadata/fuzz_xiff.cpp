// The ".xiff" reader: any bytes read field by field to the end, as the side-file loader reads them.
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quotedfields::Reader reader(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        while (!reader.atEnd()) {
            reader.readField();
            reader.readField();
        }
    } catch (const VbError&) {
    }
    return 0;
}
