/*
 * Extracts image dimensions and related values by reading header fields at fixed offsets. One
 * entry point works on a zero-padded buffer of the first 64 KB; the other opens the member file,
 * checks the signature and hands over to a TIFF, PNG or JPEG reader. These readers share m_size
 * and the cursor m_pos through readAt and readNext, so they work only while that file is open.
 * Field checks each index and signals errors by exception; the TIFF and PNG readers turn these
 * into false, while the JPEG reader skips the failing statement. Values set before a failure stay
 * in the members.
 */
#include "foundation/imaging/clsImageHeaderInfo.h"
#include "core/Conversions.h"
#include "core/VbError.h"
#include <QFileInfo>
#include <cmath>

namespace {

// A field's bytes; an index past the field is the subscript error that stops the statement using it.
struct Field {
    // A reference, so the byte array must outlive the Field.
    const QByteArray& d;
    // The declared length, which may exceed the bytes fetched: a PNG chunk can claim thousands
    // while at most 16 are held. The check in at() therefore tests both.
    qint64 length;
    uint32_t at(qint64 i) const
    {
        if (i < 0 || i >= length || i >= d.size())
            vbRaise(vb::errSubscriptOutOfRange);
        // Without the unsigned cast, bytes from 0x80 up would be sign-extended and spoil the
        // shifts below.
        return static_cast<unsigned char>(d[i]);
    }
    // Bytes 2C 01 give 0x012C, or 300; be16 reads the same number from 01 2C.
    uint32_t le16(qint64 i) const { return at(i) | (at(i + 1) << 8); }
    uint32_t le32(qint64 i) const { return le16(i) | (le16(i + 2) << 16); }
    uint32_t be16(qint64 i) const { return (at(i) << 8) | at(i + 1); }
    uint32_t be32(qint64 i) const { return (be16(i) << 16) | be16(i + 2); }
    uint32_t u16(qint64 i, bool big) const { return big ? be16(i) : le16(i); }
    uint32_t u32(qint64 i, bool big) const { return big ? be32(i) : le32(i); }
};

int16_t toInt16(int64_t v)
{
    // The wide parameter lets an unsigned 32-bit size arrive unchanged, so 40000 raises an error
    // instead of turning negative.
    if (v < -32768 || v > 32767)
        vbRaise(vb::errOverflow);
    return static_cast<int16_t>(v);
}

int16_t roundToInt16(double v)
{
    // NaN would pass both range comparisons below, since each is false for it.
    if (!std::isfinite(v))
        vbRaise(vb::errOverflow);
    const double r = conv::roundHalfEven(v);
    if (r < -32768 || r > 32767)
        vbRaise(vb::errOverflow);
    return static_cast<int16_t>(r);
}

// Runs one statement of the JPEG reader, which skips a failing statement and goes on.
template <class F> void skipOnError(F&& statement)
{
    try {
        statement();
    } catch (const VbError&) {
    }
}

}  // namespace

QByteArray clsImageHeaderInfo::readAt(qint64 pos, qint64 count)
{
    // Starts as zeros, so a short read, a failed seek or a position past the end still yields
    // count bytes, and callers can index the result without checking its size.
    QByteArray out(count, '\0');
    if (pos < m_size && m_file.seek(pos)) {
        const qint64 n = m_file.read(out.data(), std::min(count, m_size - pos));
        if (n < 0)
            out.fill('\0');
    }
    return out;
}

QByteArray clsImageHeaderInfo::readNext(qint64 count)
{
    QByteArray out = readAt(m_pos, count);
    // Advances by the full count even past the end of the file. The readers' loops depend on this
    // to finish.
    m_pos += count;
    return out;
}

void clsImageHeaderInfo::ReadGIF_BMP_Header(const QString& sFileName)
{
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    const QFileInfo info(sFileName);
    if (!info.exists())
        vbRaise(vb::errFileNotFound);
    QFile f(sFileName);
    // A directory passes the exists() test above, so it is caught here and reported as an access
    // error.
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        vbRaise(vb::errPathFileAccess);
    QByteArray buf = f.read(65536);
    f.close();
    // A short file is padded, so the offsets below stay in range and missing fields read as 0.
    buf.append(QByteArray(65536 - buf.size(), '\0'));
    const Field d{buf, 65536};
    if (buf.startsWith("GIF")) {
        m_width = toInt16(d.le16(6));
        m_height = toInt16(d.le16(8));
        // The low three bits hold the colour depth less one: 0xF7 gives 7 + 1 = 8 bits.
        m_bitsPerPixel = static_cast<uint8_t>((d.at(10) & 7) + 1);
    } else if (buf.startsWith("BM")) {
        m_width = toInt16(d.le16(18));
        m_height = toInt16(d.le16(22));
        m_bitsPerPixel = static_cast<uint8_t>(d.at(28));
    }
}

bool clsImageHeaderInfo::ReadJPEG_TIFF_PNG_Header(const QString& filename)
{
    // Returns before the reset, so the values of an earlier call survive when the name is not a
    // file.
    if (!QFileInfo(filename).isFile())
        return false;
    m_bitsPerPixel = 0;
    m_width = 0;
    m_height = 0;
    m_dpi = 0;
    m_isGray = false;
    m_file.setFileName(filename);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    bool result = false;
    if (m_size > 0) {
        m_pos = 0;
        const QByteArray sig = readNext(2);
        const auto b0 = static_cast<unsigned char>(sig[0]), b1 = static_cast<unsigned char>(sig[1]);
        // One reader, chosen by the signature.
        if ((b0 == 0x49 && b1 == 0x49) || (b0 == 0x4D && b1 == 0x4D))
            result = readTiff(b0 == 0x4D);
        else if (b0 == 0xFF && b1 == 0xD8)
            result = readJpeg();
        else if (b0 == 0x89 && b1 == 0x50)
            result = readPng();
    }
    // The file object is reused, and has to be closed before the next call can give it another
    // name and open it.
    m_file.close();
    return result;
}

bool clsImageHeaderInfo::readTiff(bool bigEndian)
{
    try {
        const QByteArray head = readAt(2, 6);
        const Field h{head, 6};
        // The head starts at file offset 2, so the number 42 fills its first two bytes. Its low
        // byte comes first in little-endian files and second in big-endian ones.
        if (h.at(bigEndian ? 1 : 0) != 42)
            return false;
        const qint64 ifd = h.u32(2, bigEndian);
        const QByteArray countBytes = readAt(ifd, 2);
        const uint32_t n = Field{countBytes, 2}.u16(0, bigEndian);
        double x = 0;
        uint8_t unit = 0;
        for (uint32_t k = 0; k < n; ++k) {
            // The directory is a two-byte count followed by entries of 12 bytes: tag at 0, type at
            // 2, value or offset at 8.
            const QByteArray entry = readAt(ifd + 2 + 12 * qint64(k), 12);
            const Field e{entry, 12};
            const uint32_t tag = e.u16(0, bigEndian);
            // A little-endian value is read as a signed 32-bit number whatever the entry's type; a big-endian
            // SHORT sits in the first two bytes of the field, so there the type decides.
            const bool shortValue = bigEndian && e.be16(2) == 3;
            // A big-endian SHORT of 640 is stored as 02 80 00 00; read as 32 bits it would be
            // 41943040.
            const auto value = static_cast<int32_t>(shortValue ? e.be16(8) : e.u32(8, bigEndian));
            switch (tag) {
            case 256: m_width = toInt16(value); break;
            case 257: m_height = toInt16(value); break;
            case 282: {
                // The entry holds only the file offset of a fraction, numerator first, such as
                // 300/1. The unsigned cast keeps offsets from 2 GB up positive.
                const QByteArray rational = readAt(static_cast<uint32_t>(value), 8);
                const Field r{rational, 8};
                const uint32_t num = r.u32(0, bigEndian), den = r.u32(4, bigEndian);
                if (den == 0)
                    vbRaise(num == 0 ? vb::errOverflow : vb::errDivisionByZero);
                x = double(num) / double(den);
                break;
            }
            case 296:
                if (value < 0 || value > 255)
                    vbRaise(vb::errOverflow);
                unit = static_cast<uint8_t>(value);
                break;
            default: break;
            }
        }
        // Done after the loop because it needs both the resolution and the unit. Unit 2 is per
        // inch and is rounded; any other value is scaled from centimetres and rounded down, so 118
        // gives 299.72 and then 299.
        if (unit == 2)
            m_dpi = roundToInt16(x);
        else
            m_dpi = toInt16(static_cast<int64_t>(std::floor(x * 2.54)));
        m_bitsPerPixel = 24;
        return true;
    } catch (const VbError&) {
        return false;
    }
}

bool clsImageHeaderInfo::readPng()
{
    try {
        // The dispatcher has consumed the first two signature bytes; these are the other six,
        // which leaves the cursor on the first chunk.
        const QByteArray rest = readNext(6);
        static const unsigned char sig[] = {0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
        for (int i = 0; i < 6; ++i)
            if (static_cast<unsigned char>(rest[i]) != sig[i])
                return false;
        for (;;) {
            // A file that ends before IDAT or IEND has no more chunks to offer.
            if (m_pos >= m_size)
                return false;
            const QByteArray head = readNext(8);
            const uint32_t length = Field{head, 8}.be32(0);
            if (length > 0x7FFFFFFFu)
                return false;
            const QByteArray type = head.mid(4, 4);
            // Only the first bytes of a chunk are ever looked at.
            const QByteArray data = readAt(m_pos, std::min<qint64>(length, 16));
            // readAt did not move the cursor, so the whole chunk is skipped here, however little
            // of it was fetched.
            m_pos += length;
            const Field d{data, length};
            if (type == "IHDR") {
                m_width = toInt16(d.be32(0));
                m_height = toInt16(d.be32(4));
                const uint32_t depth = d.at(8);
                m_bitsPerPixel = static_cast<uint8_t>(depth);
                // Depth counts bits per channel. Only 8-bit images are refined: colour types 2 and
                // 6 report 24, grey types set the flag, and a palette image stays at 8.
                if (depth == 8) {
                    const uint32_t colourType = d.at(9);
                    if (colourType == 0 || colourType == 4)
                        m_isGray = true;
                    else if (colourType == 2 || colourType == 6)
                        m_bitsPerPixel = 24;
                }
            } else if (type == "pHYs") {
                // Unit 1 means per metre: 11811 x 0.0254 = 299.9994, rounded to 300.
                if (d.at(8) == 1)
                    m_dpi = roundToInt16(double(d.be32(0)) * 0.0254);
            } else if (type == "IDAT" || type == "IEND") {
                return true;
            }
            m_pos += 4;  // the chunk's check value
        }
    } catch (const VbError&) {
        return false;
    }
}

bool clsImageHeaderInfo::readJpeg()
{
    // Starts just behind the two signature bytes. Every pass moves at least four bytes on, and
    // past the end the bytes read as 0, so the loop ends at the test for 0xFF even in a truncated
    // file.
    for (;;) {
        const QByteArray marker = readNext(4);
        const Field m{marker, 4};
        if (m.at(0) != 0xFF) {
            if (m_dpi == 0)
                m_dpi = 1;
            m_bitsPerPixel = 24;
            return true;
        }
        const uint32_t code = m.at(1);
        // The stored length includes its own two bytes: 00 10 means 14 bytes of data. With nothing
        // left, the Field is empty and reads from it are skipped as errors.
        const qint64 length = qint64(m.be16(2)) - 2;
        QByteArray data;
        if (length > 0)
            data = readNext(length);
        const Field d{data, std::max<qint64>(length, 0)};
        if (code == 0xE0) {
            skipOnError([&] {
                const uint32_t unit = d.at(7);
                if (unit == 1)
                    m_dpi = toInt16(d.be16(8));
                else if (unit == 2)
                    m_dpi = roundToInt16(d.be16(8) * 2.54);
            });
        } else if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            // Every start-of-frame layout is the same, whatever the coding (baseline, progressive, lossless).
            skipOnError([&] { m_height = toInt16(d.be16(1)); });
            skipOnError([&] { m_width = toInt16(d.be16(3)); });
            skipOnError([&] {
                if (d.at(5) == 1)
                    m_isGray = true;
            });
        }
    }
}
