/*
 * Checks the numbers of each frame, collects its bytes and turns its complete lines into a QImage.
 * A frame goes through begin(), then append() or nextBytes() with appended(), then end();
 * takeImage() hands over the picture and resets the state for the next page. Bytes take one of two
 * paths: straight into m_image when the frame's layout equals the picture's, otherwise into m_raw,
 * which convertInto() unpacks at end(). m_frames counts the frames already merged, which is how a
 * first frame is told from a later colour pass.
 */
#include "platform/sane/SaneFrame.h"
#include "platform/sane/PageBuffers.h"
#include <QRgba64>
#include <cstring>

namespace saneframe {

static int channels(int format) { return format == Rgb ? 3 : 1; }

// Rounds bits up to whole bytes: 10 Rgb pixels of depth 1 are 30 bits, so (30 + 7) / 8 = 4 bytes.
// The 64-bit product keeps large widths from overflowing.
qint64 lineBytes(const Params& p) { return (qint64(p.pixelsPerLine) * p.depth * channels(p.format) + 7) / 8; }

QString checkParameters(const Params& p)
{
    if (p.format < Gray || p.format > Blue)
        return QStringLiteral("The device sent a frame of an unknown kind (%1).").arg(p.format);
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return QStringLiteral("The device sent a bit depth that is not supported (%1).").arg(p.depth);
    if (p.pixelsPerLine <= 0)
        return QStringLiteral("The device reported %1 pixels per line.").arg(p.pixelsPerLine);
    if (p.lines < -1 || p.lines == 0)
        return QStringLiteral("The device reported %1 lines.").arg(p.lines);
    const qint64 need = lineBytes(p);
    if (p.bytesPerLine < need)
        return QStringLiteral("The device reported %1 bytes per line for %2 pixels.")
            .arg(p.bytesPerLine)
            .arg(p.pixelsPerLine);
    // Needed on its own because an unknown line count (-1) skips the size check below.
    if (p.bytesPerLine > kMaxFrameBytes)
        return QStringLiteral("The device reported %1 bytes per line.").arg(p.bytesPerLine);
    if (p.lines > 0) {
        if (qint64(p.lines) * p.bytesPerLine > kMaxFrameBytes || qint64(p.lines) * p.pixelsPerLine > kMaxPixels)
            return QStringLiteral("The page the device reported (%1 x %2) is too large.")
                .arg(p.pixelsPerLine)
                .arg(p.lines);
    }
    return {};
}

qint64 Assembler::expectedBytes() const
{
    // Uses m_params, so the answer belongs to the frame that begin() last accepted.
    return m_params.lines < 0 ? -1 : qint64(m_params.lines) * m_params.bytesPerLine;
}

QString Assembler::begin(const Params& p)
{
    QString err = checkParameters(p);
    if (!err.isEmpty())
        return err;
    if (m_frames > 0) {
        // Later frames of one picture: single colours that fit the picture begun by the first.
        if (p.format == Gray || p.format == Rgb || m_params.format == Gray || m_params.format == Rgb)
            return QStringLiteral("The device mixed whole and single-colour frames in one page.");
        // The height is compared with the picture, not with the previous frame's lines, since that
        // count may have been -1. A later frame with an unknown count passes here and is cut to
        // the picture's height in end().
        if (p.pixelsPerLine != m_params.pixelsPerLine || p.depth != m_params.depth
            || (p.lines > 0 && p.lines != m_image.height()))
            return QStringLiteral("The frames of one page differ in size.");
    }
    m_params = p;
    m_started = true;
    m_raw.clear();
    m_direct = false;
    m_directBytes = 0;
    // A single frame of 8-bit grey or colour whose lines are exactly the picture's rows goes straight into
    // the picture (no second copy of the page), when its reported size is within what may be reserved.
    const int channels = p.format == Rgb ? 3 : 1;
    const qint64 bytes = qint64(p.lines) * p.bytesPerLine;
    // QImage pads its rows to multiples of 4 bytes, so only such line lengths can match. A grey
    // line of 8 pixels (8 bytes) qualifies; an Rgb line of 5 pixels (15 bytes) goes through m_raw.
    if (m_frames == 0 && p.lastFrame && p.lines > 0 && p.depth == 8 && (p.format == Gray || p.format == Rgb)
        && p.bytesPerLine == qint64(p.pixelsPerLine) * channels && p.bytesPerLine % 4 == 0
        && bytes <= (qint64(64) << 20)) {
        m_image = pagebuffers::picture(p.pixelsPerLine, p.lines,
                                       p.format == Rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
        // The real row length decides: with any padding, consecutive device lines would land
        // shifted. A null or differing picture is dropped and the frame is collected in m_raw
        // instead.
        if (!m_image.isNull() && m_image.bytesPerLine() == p.bytesPerLine) {
            m_direct = true;
            return {};
        }
        m_image = QImage();
    }
    // Memory follows the data that arrives; a reported size only reserves up to 64 MB ahead.
    if (p.lines > 0)
        m_raw.reserve(size_t(qMin(bytes, qint64(64) << 20)));
    return {};
}

bool Assembler::append(const char* data, size_t n)
{
    if (!m_started)
        return false;
    // With an unknown line count only the general byte bound applies, together with the pixel
    // bound further down.
    const qint64 limit = m_params.lines > 0 ? expectedBytes() : kMaxFrameBytes;
    if (m_direct) {
        if (m_directBytes + qint64(n) > limit)
            return false;
        std::memcpy(m_image.bits() + m_directBytes, data, n);
        m_directBytes += qint64(n);
        return true;
    }
    if (qint64(m_raw.size()) + qint64(n) > limit)
        return false;
    // Bytes alone do not bound the picture, because at depth 1 a byte holds up to 8 pixels. With
    // 100 bytes and 800 pixels a line, 250 bytes count as 2 complete lines, or 1600 pixels.
    if (m_params.lines < 0 && qint64(m_raw.size() + n) / m_params.bytesPerLine * m_params.pixelsPerLine > kMaxPixels)
        return false;
    m_raw.insert(m_raw.end(), reinterpret_cast<const uchar*>(data), reinterpret_cast<const uchar*>(data) + n);
    return true;
}

uchar* Assembler::nextBytes(qint64& room)
{
    if (!m_direct || !m_started)
        return nullptr;
    // appended() only adds to the count and checks nothing, so the caller must write and report no
    // more than room. At the end of the frame room is 0.
    room = expectedBytes() - m_directBytes;
    return m_image.bits() + m_directBytes;
}

QString Assembler::end()
{
    if (!m_started)
        return QStringLiteral("No frame was started.");
    m_started = false;
    if (m_direct) {
        m_direct = false;
        // Integer division drops a partial last line: 1000 bytes at 300 a line give 3 rows.
        const int rows = int(m_directBytes / m_params.bytesPerLine);
        if (rows <= 0) {
            m_image = QImage();
            return QStringLiteral("The device sent no complete line.");
        }
        if (rows < m_image.height())
            m_image = m_image.copy(0, 0, m_image.width(), rows);  // the page ended early: its complete lines
        // Catches a copy() that found no memory for the shortened picture.
        if (m_image.isNull())
            return QStringLiteral("There is not enough memory for the page.");
        ++m_frames;
        if (m_params.lastFrame)
            m_complete = true;
        return {};
    }
    int rows = int(qint64(m_raw.size()) / m_params.bytesPerLine);
    if (m_params.lines > 0 && rows > m_params.lines)
        rows = m_params.lines;
    // The first frame fixes the height. A later colour with more lines is cut to it; one with
    // fewer leaves its channel at zero in the remaining rows.
    if (m_frames > 0 && m_image.height() > 0 && rows > m_image.height())
        rows = m_image.height();
    if (rows <= 0)
        return QStringLiteral("The device sent no complete line.");
    // Must run before m_frames is increased, since convertInto() creates the picture of a
    // single-colour page only while the count is 0.
    convertInto(m_params, rows);
    if (m_image.isNull())
        return QStringLiteral("There is not enough memory for the page.");
    ++m_frames;
    m_raw.clear();
    m_raw.shrink_to_fit();
    if (m_params.lastFrame)
        m_complete = true;
    return {};
}

QImage Assembler::takeImage()
{
    // Clearing m_frames makes the next begin() start a new picture instead of checking against
    // this one. m_params stays as it was until then.
    QImage out = std::move(m_image);
    m_image = QImage();
    m_frames = 0;
    m_complete = false;
    m_started = false;
    m_direct = false;
    m_raw.clear();
    return out;
}

static inline uint16_t sample16(const uchar* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);  // SANE sends 16-bit samples in the machine's own byte order
    return v;
}

// Expects rows to be complete lines held in m_raw. Rows are copied one at a time because the
// device's line length and QImage's may be padded differently. On an allocation failure m_image
// stays null, which end() reports.
void Assembler::convertInto(const Params& p, int rows)
{
    const int w = p.pixelsPerLine;
    const qsizetype bpl = p.bytesPerLine;
    const uchar* src = m_raw.data();
    if (p.format == Gray) {
        if (p.depth == 1) {
            m_image = QImage(w, rows, QImage::Format_Mono);
            if (m_image.isNull())
                return;
            m_image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // a set bit is black
            // Pixel bytes only, without the device's padding: 10 pixels take 2 bytes.
            const size_t n = size_t((w + 7) / 8);
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_image.scanLine(y), src + y * bpl, n);
        } else if (p.depth == 8) {
            m_image = QImage(w, rows, QImage::Format_Grayscale8);
            if (m_image.isNull())
                return;
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_image.scanLine(y), src + y * bpl, size_t(w));
        } else {
            m_image = QImage(w, rows, QImage::Format_Grayscale16);
            if (m_image.isNull())
                return;
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_image.scanLine(y), src + y * bpl, size_t(w) * 2);
        }
        return;
    }
    if (p.format == Rgb) {
        if (p.depth == 8) {
            m_image = QImage(w, rows, QImage::Format_RGB888);
            if (m_image.isNull())
                return;
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_image.scanLine(y), src + y * bpl, size_t(w) * 3);
        } else if (p.depth == 16) {
            m_image = QImage(w, rows, QImage::Format_RGBX64);
            if (m_image.isNull())
                return;
            for (int y = 0; y < rows; ++y) {
                const uchar* s = src + y * bpl;
                auto* d = reinterpret_cast<QRgba64*>(m_image.scanLine(y));
                // Three 2-byte samples make 6 bytes a pixel. The fourth channel is set to 65535
                // because RGBX64 expects it to be opaque.
                for (int x = 0; x < w; ++x, s += 6)
                    d[x] = QRgba64::fromRgba64(sample16(s), sample16(s + 2), sample16(s + 4), 65535);
            }
        } else {
            // Three bits a pixel (red, green, blue), leftmost in the most significant bit; a set bit is full.
            m_image = QImage(w, rows, QImage::Format_RGB888);
            if (m_image.isNull())
                return;
            for (int y = 0; y < rows; ++y) {
                const uchar* s = src + y * bpl;
                uchar* d = m_image.scanLine(y);
                // Bit 3 * x + colour holds a sample, so pixels may straddle bytes. Blue of pixel 2
                // is i = 8: byte 1, mask 0x80.
                for (qint64 i = 0; i < qint64(w) * 3; ++i)
                    d[i] = (s[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
            }
        }
        return;
    }
    // One colour of a three-pass page: the first frame makes the picture, every frame fills its channel.
    const int channel = p.format - Red;
    if (m_frames == 0) {
        m_image = QImage(w, rows, p.depth == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB888);
        if (m_image.isNull())
            return;
        // Channels whose frames are still to come read as zero. The fill also makes RGBX64 pixels
        // opaque, which the single-colour setters below leave untouched.
        m_image.fill(Qt::black);
    }
    rows = qMin(rows, m_image.height());
    for (int y = 0; y < rows; ++y) {
        const uchar* s = src + y * bpl;
        if (p.depth == 16) {
            auto* d = reinterpret_cast<QRgba64*>(m_image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint16_t v = sample16(s + 2 * x);
                if (channel == 0)
                    d[x].setRed(v);
                else if (channel == 1)
                    d[x].setGreen(v);
                else
                    d[x].setBlue(v);
            }
        } else {
            uchar* d = m_image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // At depth 1, pixel 10 is read from byte 1 with mask 0x20 and becomes 255 or 0.
                const uchar v = p.depth == 8 ? s[x] : ((s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0);
                // Writes one byte in three and keeps the other colours: green (channel 1) of pixel
                // 4 goes to byte 13.
                d[3 * x + channel] = v;
            }
        }
    }
}

}
