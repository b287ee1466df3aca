// Large pages are deflated in bands on the work pool and joined into one zlib stream: zlib inflates the
// stream back to the very bytes (its Adler-32 checked), for pages that give libdeflate's stored, fixed and
// dynamic blocks; the stream is the same on every call and hardly larger than one pass; a stream cut short is refused
// by the walker.
#include "platform/imagebox/documents/DeflateStreamEnd.h"
#include "platform/imagebox/documents/PdfPageImage.h"
#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

namespace {
QByteArray inflated(const QByteArray& stream, size_t size)
{
    QByteArray out(qsizetype(size) + 1, '\0');
    uLongf n = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(stream.constData()),
                   uLong(stream.size()))
        != Z_OK)
        return {};
    out.resize(qsizetype(n));
    return out;
}

// kind 0: noise (stored blocks), 1: a smooth scan-like gradient, 2: mostly one value with rare noise.
QByteArray page(int kind, size_t size)
{
    QByteArray b(qsizetype(size), '\0');
    QRandomGenerator rng(11 + kind);
    for (size_t i = 0; i < size; ++i)
        b[qsizetype(i)] = kind == 0   ? char(rng.generate())
                          : kind == 1 ? char((i % 7440) / 40 + (rng.bounded(8) == 0 ? rng.bounded(6) : 0))
                                      : char(rng.bounded(5000) == 0 ? rng.generate() : 0xFF);
    return b;
}
}  // namespace

TEST(FlateBands, OneZlibStreamOfTheSameBytes)
{
    for (int kind = 0; kind < 3; ++kind) {
        // Not a whole number of bands, so the last band is short.
        const size_t size = (size_t(9) << 20) + 12345;
        const QByteArray raw = page(kind, size);
        const QByteArray z = pdfimage::flate(reinterpret_cast<const uchar*>(raw.constData()), size);
        EXPECT_EQ(inflated(z, size), raw) << "kind " << kind;
        EXPECT_EQ(pdfimage::flate(reinterpret_cast<const uchar*>(raw.constData()), size), z);
        // Hardly larger than one pass over the page at the same level.
        libdeflate_compressor* c = libdeflate_alloc_compressor(4);
        QByteArray whole(qsizetype(libdeflate_zlib_compress_bound(c, size)), '\0');
        const size_t one = libdeflate_zlib_compress(c, raw.constData(), size, whole.data(), size_t(whole.size()));
        libdeflate_free_compressor(c);
        EXPECT_LE(double(z.size()), double(one) * 1.01 + 64) << "kind " << kind;
    }
}

TEST(FlateBands, WalkerFindsTheEndAndRefusesACutStream)
{
    const QByteArray raw = page(1, size_t(1) << 20);
    libdeflate_compressor* c = libdeflate_alloc_compressor(4);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(c, size_t(raw.size()))), '\0');
    const size_t n =
        libdeflate_deflate_compress(c, raw.constData(), size_t(raw.size()), out.data(), size_t(out.size()));
    libdeflate_free_compressor(c);
    ASSERT_GT(n, 0u);
    deflatestream::StreamEnd end;
    ASSERT_TRUE(deflatestream::findEnd(reinterpret_cast<const uint8_t*>(out.constData()), n, end));
    EXPECT_EQ((end.endBit + 7) / 8, n);
    EXPECT_LT(end.finalBlockBit, end.endBit);
    EXPECT_TRUE(out[qsizetype(end.finalBlockBit / 8)] & (1 << (end.finalBlockBit % 8)));
    EXPECT_FALSE(deflatestream::findEnd(reinterpret_cast<const uint8_t*>(out.constData()), n / 2, end));
    out[0] = char(out[0] | 6);  // block type 3 does not exist
    EXPECT_FALSE(deflatestream::findEnd(reinterpret_cast<const uint8_t*>(out.constData()), n, end));
}
