/*
 * Walks a raw deflate stream block by block to find where its last block starts and where the data
 * ends. findEnd() reads each block header, jumps over stored bytes by their length, and passes
 * compressed blocks to skipSymbols() with either the fixed codes or those that dynamicCodes()
 * reads from the stream. Code turns code lengths into a lookup table, and BitReader keeps the
 * position in bits, which all the steps share. Distances are read but not compared with the amount
 * of output before them.
 */
#include "platform/imagebox/documents/DeflateStreamEnd.h"
#include <vector>

namespace deflatestream {
namespace {
// Bits in the order deflate packs them (the lowest first); past the end it reads zeros, and overrun() tells.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Refills by whole bytes until at least 57 bits are buffered and leaves the position alone.
    // m_next may therefore run well ahead of the position.
    uint32_t peek(int n)
    {
        while (m_count <= 56) {
            m_buf |= uint64_t(m_next < m_size ? m_data[m_next] : 0) << m_count;
            ++m_next;
            m_count += 8;
        }
        return uint32_t(m_buf & ((uint64_t(1) << n) - 1));
    }
    // Takes only bits that are already buffered, so a peek() must come first. After a decoded code
    // of up to 15 bits at least 42 remain, enough for the 13 extra bits a distance can have.
    void skip(int n)
    {
        m_buf >>= n;
        m_count -= n;
        m_pos += size_t(n);
    }
    uint32_t take(int n)
    {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // At bit 11 this skips 5 bits to reach 16; on a byte boundary it skips none.
    void align() { skip(int((8 - m_pos % 8) % 8)); }
    // From a byte boundary: n bytes further on.
    void jumpBytes(size_t n)
    {
        // The buffer has read ahead of the position, so it is dropped and refilled from the new
        // place.
        m_pos += 8 * n;
        m_next = m_pos / 8;
        m_buf = 0;
        m_count = 0;
    }
    size_t pos() const { return m_pos; }
    bool overrun() const { return m_pos > 8 * m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
    size_t m_pos = 0;
    uint64_t m_buf = 0;
    int m_count = 0;
};

// A canonical Huffman code as one table indexed by the next maxLen bits: symbol << 4 | code length.
class Code {
public:
    // Builds the table from n code lengths of 0 to 15, where 0 means an unused symbol. Too many
    // codes are refused; too few are accepted, and the gaps stay 0, which decode() reports as -1.
    bool build(const uint8_t* lengths, int n)
    {
        int count[16] = {};
        for (int i = 0; i < n; ++i)
            ++count[lengths[i]];
        // Unused symbols must not count, or they would shift the first code of every length.
        count[0] = 0;
        m_maxLen = 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            // Counts the codes still free at each length: three codes of length 1 give 2 - 3 = -1
            // and are refused.
            left = 2 * left - count[len];
            if (left < 0)
                return false;  // more codes than the lengths allow
            if (count[len])
                m_maxLen = len;
        }
        // Finds the first code of each length. Lengths 2, 1, 3, 3 start at binary 0, 10 and 110,
        // so the four symbols get 10, 0, 110 and 111.
        int next[16] = {};
        for (int len = 1, code = 0; len < 16; ++len) {
            code = (code + count[len - 1]) << 1;
            next[len] = code;
        }
        m_table.assign(size_t(1) << m_maxLen, 0);
        for (int sym = 0; sym < n; ++sym) {
            const int len = lengths[sym];
            if (!len)
                continue;
            const int code = next[len]++;
            // Deflate sends a code from its highest bit, while the reader delivers the first bit
            // lowest, so the table index is the code reversed: 110 becomes 011.
            int reversed = 0;
            for (int b = 0; b < len; ++b)
                reversed |= ((code >> b) & 1) << (len - 1 - b);
            // A short code fills each slot whose low bits match it. In a table of 3 bits, code 10
            // reverses to 01 and takes slots 1 and 5, whatever bit follows.
            for (size_t k = size_t(reversed); k < m_table.size(); k += size_t(1) << len)
                m_table[k] = uint16_t(sym << 4 | len);
        }
        return true;
    }
    // The next symbol, or -1 for bits that are no code.
    int decode(BitReader& in) const
    {
        // A code without symbols is legal as long as nothing uses it, as with the distances of a
        // block that holds only literals.
        if (m_maxLen == 0)
            return -1;
        const uint16_t e = m_table[in.peek(m_maxLen)];
        if (!(e & 15))
            return -1;
        in.skip(e & 15);
        return e >> 4;
    }

private:
    std::vector<uint16_t> m_table;
    int m_maxLen = 0;
};

// The symbols of one compressed block up to its end code; false on a malformed block.
bool skipSymbols(BitReader& in, const Code& literals, const Code& distances, size_t limitBits)
{
    for (;;) {
        const int sym = literals.decode(in);
        // 286 and 287 have places in the fixed code but stand for no length.
        if (sym < 0 || sym > 285)
            return false;
        if (sym < 256)
            continue;
        if (sym == 256)
            return true;
        const int lengthIndex = sym - 257;
        // Extra bits of a length: symbol 265 has index 8 and 1 bit, 284 has index 27 and 5 bits,
        // 285 has none.
        if (lengthIndex >= 8 && lengthIndex < 28)
            in.skip(int(lengthIndex - 4) / 4);
        const int d = distances.decode(in);
        if (d < 0 || d > 29)
            return false;
        // Distance symbols 0 to 3 have no extra bits, 4 has 1 and 29 has 13.
        if (d >= 4)
            in.skip(d / 2 - 1);
        if (in.pos() > limitBits)
            return false;
    }
}

bool fixedCodes(Code& literals, Code& distances)
{
    uint8_t l[288], d[30];
    // All 288 lengths take part in numbering the codes, although the last two symbols are invalid.
    // The 30 distances leave two 5-bit codes unassigned, which decode as -1.
    for (int i = 0; i < 288; ++i)
        l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (uint8_t& v : d)
        v = 5;
    return literals.build(l, 288) && distances.build(d, 30);
}

bool dynamicCodes(BitReader& in, Code& literals, Code& distances)
{
    // The code-length lengths arrive in this order; those not sent stay 0.
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int hlit = int(in.take(5)) + 257;
    const int hdist = int(in.take(5)) + 1;
    const int hclen = int(in.take(4)) + 4;
    if (hlit > 286 || hdist > 30)
        return false;
    uint8_t cl[19] = {};
    for (int i = 0; i < hclen; ++i)
        cl[kOrder[i]] = uint8_t(in.take(3));
    Code lengthCode;
    if (!lengthCode.build(cl, 19))
        return false;
    // Literal and distance lengths form one run, because a repeat may cross from the first group
    // into the second.
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < hlit + hdist;) {
        const int sym = lengthCode.decode(in);
        if (sym < 0)
            return false;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        // 16 repeats the previous length 3 to 6 times and so needs one before it; 17 writes 3 to
        // 10 zeros and 18 writes 11 to 138.
        if (sym == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(in.take(2));
        } else if (sym == 17) {
            repeat = 3 + int(in.take(3));
        } else {
            repeat = 11 + int(in.take(7));
        }
        // A repeat may not pass the announced total, which also keeps the writes inside the array.
        if (i + repeat > hlit + hdist)
            return false;
        for (int k = 0; k < repeat; ++k)
            lengths[i++] = value;
    }
    return lengths[256] != 0 && literals.build(lengths, hlit) && distances.build(lengths + hlit, hdist);
}
}  // namespace

bool findEnd(const uint8_t* data, size_t size, StreamEnd& out)
{
    // Built once, on the first call. ok must stay declared after the two codes, since members are
    // initialised in that order and its initialiser fills them.
    static const struct Fixed {
        Code literals, distances;
        bool ok = fixedCodes(literals, distances);
    } fixed;
    BitReader in(data, size);
    const size_t limit = 8 * size;
    for (;;) {
        const size_t start = in.pos();
        const bool last = in.take(1) != 0;
        const uint32_t type = in.take(2);
        if (type == 0) {
            in.align();
            const uint32_t len = in.take(16);
            // The length is followed by its complement: 5 must come with 0xFFFA.
            if ((in.take(16) ^ 0xFFFF) != len)
                return false;
            in.jumpBytes(len);
        } else if (type == 1) {
            if (!fixed.ok || !skipSymbols(in, fixed.literals, fixed.distances, limit))
                return false;
        } else if (type == 2) {
            Code literals, distances;
            if (!dynamicCodes(in, literals, distances) || !skipSymbols(in, literals, distances, limit))
                return false;
        } else {
            return false;
        }
        if (in.overrun())
            return false;
        if (last) {
            out.finalBlockBit = start;
            out.endBit = in.pos();
            // The last byte may be partly used: an end at bit 77 needs exactly 10 bytes. With
            // bytes left over the result is false although out has been filled.
            return (out.endBit + 7) / 8 == size;
        }
    }
}

}  // namespace deflatestream
