// Camera RAW files through LibRaw and exiv2 in the decoder process (fuzz_camera_common.h).
#include "tests/fuzz/fuzz_camera_common.h"

namespace {
const char* const kExtensions[] = {"dng", "cr2", "cr3", "nef", "arw", "orf", "rw2", "raf", "pef"};
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcamera::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzcamera::run(data, size, kExtensions, sizeof kExtensions / sizeof kExtensions[0]);
}
