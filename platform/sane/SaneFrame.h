#pragma once
// Turning the frames a SANE device sends into one picture. Depth 1, 8 and 16, grey, colour and the three
// single-colour frames of a three-pass device; lines may be padded beyond their pixels and the line count
// may be unknown (-1) until the data ends. The device's numbers are checked before any buffer is sized,
// and a frame never grows past the bound, so a device that reports nonsense cannot exhaust memory.
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace saneframe {
// SANE_Frame values.
enum Format : int { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

// The numbers of SANE_Parameters that describe one frame.
struct Params {
    int format = Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;  // -1: unknown until the frame ends
    int depth = 8;
};

// The largest frame accepted, in bytes, and the largest picture, in pixels.
constexpr qint64 kMaxFrameBytes = qint64(1) << 30;
constexpr qint64 kMaxPixels = qint64(268) * 1000 * 1000;

// "" when the numbers describe a frame we can take; otherwise what is wrong with them.
QString checkParameters(const Params& p);

class Assembler {
public:
    // Starts a frame; "" when accepted. Later frames of a three-pass picture must have the first's size.
    QString begin(const Params& p);
    // Bytes of the current frame as they arrive. False when they take the frame past its size or the bound.
    bool append(const char* data, size_t n);
    // Where the device may put the frame's next bytes itself, and how many fit there (a frame that goes
    // straight into the picture); null otherwise. appended(n) then counts the n bytes put there.
    uchar* nextBytes(qint64& room);
    void appended(size_t n) { m_directBytes += qint64(n); }
    // Ends the current frame: its complete lines go into the picture. "" when they did.
    QString end();
    // True once the last frame has ended.
    bool complete() const { return m_complete; }
    // The picture (Mono with 1 = black for grey depth 1, Grayscale8/16, RGB888, RGBX64). Resets.
    QImage takeImage();
    // Bytes expected for the current frame (-1 when the line count is unknown).
    qint64 expectedBytes() const;
    qint64 receivedBytes() const { return m_direct ? m_directBytes : qint64(m_raw.size()); }

private:
    void convertInto(const Params& p, int rows);

    Params m_params;
    bool m_started = false;
    bool m_complete = false;
    std::vector<uchar> m_raw;
    QImage m_image;
    bool m_direct = false;  // the frame's bytes go straight into m_image
    qint64 m_directBytes = 0;
    int m_frames = 0;
};

// Bytes that the pixels of one line take (without padding).
qint64 lineBytes(const Params& p);
}
