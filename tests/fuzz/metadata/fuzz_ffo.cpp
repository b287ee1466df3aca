// The ".ffo" reader: any bytes parsed as an IPTC file, then the IPTC fields read from what it gave.
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "platform/imagebox/metadata/MetadataFiles.h"
#include "core/VbError.h"
#include <cstddef>
#include <cstdint>

namespace {
struct Box : ImgMetadata {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const mdfiles::IptcFile f =
            mdfiles::parseIptcFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        Box box;
        box.metadata.iptc = f.iptc;
        box.metadata.xmp = f.xmp;
        box.ImgHasIptc();
        box.ImgIptcHeadline();
        box.ImgIptcDateCreated();
        for (int i = 0; i < box.ImgIptcKeywordCount(); ++i)
            box.ImgIptcKeyword(i);
        box.ImgIptcCustomField1();
    } catch (const VbError&) {
    }
    return 0;
}
