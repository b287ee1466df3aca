#pragma once
// Where a raw deflate stream's last block begins and where the stream ends, found by walking its blocks
// (the codes are decoded, no bytes are made). This lets streams compressed side by side be joined into
// one: each but the last loses its final-block mark and ends with an empty stored block.
#include <cstddef>
#include <cstdint>

namespace deflatestream {
struct StreamEnd {
    size_t finalBlockBit = 0;  // the bit that marks the last block (its header's first bit)
    size_t endBit = 0;         // the first bit after the last block
};
// False when data is not one complete deflate stream that ends in its last byte.
bool findEnd(const uint8_t* data, size_t size, StreamEnd& out);
}  // namespace deflatestream
