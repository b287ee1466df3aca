// HEIF (HEIC) and AVIF files through libheif in the decoder process (fuzz_camera_common.h).
#include "tests/fuzz/fuzz_camera_common.h"

namespace {
const char* const kExtensions[] = {"heic", "heif", "hif", "avif"};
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
