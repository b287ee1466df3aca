// Build-time tool: writes the sound and the slideshow's button pictures that the template programs carry.
// Everything is drawn here, so the art is the project's own. Usage: make_assets <output folder>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

namespace {

// A rocket's hiss followed by a bang: mono, 11025 samples per second, 8 bits, 23,540 samples.
QByteArray soundWav()
{
    const int rate = 11025, n = 23540;
    QByteArray pcm(n, '\0');
    // The fixed seed makes the noise, and with it the sound file, the same in every build.
    uint32_t noise = 12345;
    for (int i = 0; i < n; ++i) {
        noise = noise * 1103515245u + 12345u;
        // Fifteen bits of the state are scaled to [-1, 1]: 0 gives -1, and 32767 / 16383.5 - 1
        // gives 1.
        const double white = ((noise >> 16) & 0x7FFF) / 16383.5 - 1.0;
        const double t = double(i) / rate;
        double v;
        if (t < 0.6) {
            // Because f itself grows with t, the phase grows with t squared and the pitch heard is
            // 900 + 3600 * t, rising from 900 Hz to about 3060 Hz at 0.6 s. The factor t / 0.6
            // fades the whistle in.
            const double f = 900 + 1800 * t;  // rising whistle with hiss
            v = 0.25 * std::sin(2 * M_PI * f * t) * (t / 0.6) + 0.15 * white;
        } else {
            // Time restarts at the bang, so both decays begin at full strength. Noise and the 70
            // Hz tone can add up to more than 1, which the clamp below cuts off.
            const double u = t - 0.6;
            v = white * std::exp(-u * 3.5) * 0.9 + 0.3 * std::sin(2 * M_PI * 70 * u) * std::exp(-u * 6);
        }
        v = std::clamp(v, -1.0, 1.0);
        // Eight-bit WAV samples are unsigned with silence at 128; the scale of 120 keeps them
        // between 8 and 248.
        pcm[i] = static_cast<char>(static_cast<uint8_t>(std::lround(128 + v * 120)));
    }
    QByteArray h(44, '\0');
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian<uint32_t>(v, h.data() + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian<uint16_t>(v, h.data() + at); };
    memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + 23540 - 8 = 23576. With one byte per
    // sample, the byte rate further down equals the sample rate.
    put32(4, 36 + n);
    memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    memcpy(h.data() + 36, "data", 4);
    put32(40, n);
    return h + pcm;
}

enum class Glyph { Previous, Play, Pause, Next, Exit };

QImage button(Glyph g, int width, bool grey)
{
    QImage img(width, 60, QImage::Format_RGB32);
    img.fill(grey ? QColor(150, 150, 150) : QColor(228, 232, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey ? QColor(90, 90, 90) : QColor(120, 130, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, width - 4, 56), 8, 8);
    const QColor ink = grey ? QColor(70, 70, 70) : QColor(30, 60, 140);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double cx = width / 2.0, cy = 30;
    // The base stands at x0 and the tip 20 pixels away in the direction of dir. For Next the tip
    // lands at cx + 6, just before the bar at cx + 7; Previous mirrors this.
    auto triangle = [&](double x0, double dir) {
        QPainterPath path;
        path.moveTo(x0, cy - 13);
        path.lineTo(x0 + dir * 20, cy);
        path.lineTo(x0, cy + 13);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (g) {
    case Glyph::Play: triangle(cx - 8, 1); break;
    case Glyph::Pause:
        p.drawRect(QRectF(cx - 10, cy - 13, 7, 26));
        p.drawRect(QRectF(cx + 3, cy - 13, 7, 26));
        break;
    case Glyph::Next:
        triangle(cx - 14, 1);
        p.drawRect(QRectF(cx + 7, cy - 13, 5, 26));
        break;
    case Glyph::Previous:
        triangle(cx + 14, -1);
        p.drawRect(QRectF(cx - 12, cy - 13, 5, 26));
        break;
    case Glyph::Exit:
        // The other glyphs are filled shapes drawn without a pen; lines need one, so it is
        // switched on again here.
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 11, cy - 11), QPointF(cx + 11, cy + 11));
        p.drawLine(QPointF(cx + 11, cy - 11), QPointF(cx - 11, cy + 11));
        break;
    }
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_assets <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QFile wav(dir + QStringLiteral("/sound.wav"));
    if (!wav.open(QIODevice::WriteOnly) || wav.write(soundWav()) < 0)
        return 1;
    wav.close();
    struct B {
        const char* name;
        Glyph g;
        int width;
    };
    const B buttons[] = {{"pPrevious", Glyph::Previous, 70},
                         {"pPlay", Glyph::Play, 53},
                         {"pPause", Glyph::Pause, 53},
                         {"pNext", Glyph::Next, 70},
                         {"pExit", Glyph::Exit, 66}};
    // Each button is saved twice, in colour and in grey with a "G" after the name, such as
    // pPlay.jpg and pPlayG.jpg. The first failure ends the run with code 1, which a build step can
    // notice.
    for (const B& b : buttons) {
        if (!button(b.g, b.width, false).save(dir + QLatin1Char('/') + QLatin1String(b.name) + ".jpg", "JPEG", 92))
            return 1;
        if (!button(b.g, b.width, true).save(dir + QLatin1Char('/') + QLatin1String(b.name) + "G.jpg", "JPEG", 92))
            return 1;
    }
    return 0;
}
