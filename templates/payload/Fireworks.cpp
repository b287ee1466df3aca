/*
 * Simulates fireworks and draws them into an image. launch or launchAt prepares a rocket; each
 * tick then moves it, bursts it into particles and ages those, and finally blends the picture over
 * the surface so that drawn sparks fade. The Saver variant works on a list of reusable rockets,
 * the Card variant on one rocket. Particles in their bright phase go to windowPoints instead of
 * the surface, and are written as pixels once that phase is over. Without a surface, pixels and
 * blending are skipped.
 */
#include "templates/payload/Fireworks.h"
#include <cmath>

namespace fireworks {

namespace {
constexpr float kDegree = 57.3f;  // degrees per radian, as the shapes were designed

// Rounds by the current floating-point mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }
int whole(float v) { return static_cast<int>(std::floor(v)); }
}  // namespace

Engine::Engine(Variant variant, RandomSource random) : m_variant(variant), m_random(std::move(random))
{
    if (m_variant == Variant::Card) {
        m_speed = 50;
        m_alpha = 30;
        for (bool& a : m_allowed)
            a = true;
    }
}

void Engine::setShapes(const bool allowed[5])
{
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        m_allowed[i] = allowed[i];
        any = any || allowed[i];
    }
    // With no shape allowed a Saver rocket could not burst, so Regular is the fallback.
    if (!any)
        m_allowed[Regular] = true;
}

void Engine::resetSurface(QSize size)
{
    m_surface = QImage(size, QImage::Format_RGB32);
    m_surface.fill(Qt::black);
}

void Engine::setSurface(const QImage& image) { m_surface = image.convertToFormat(QImage::Format_RGB32); }

void Engine::launch(int windowWidth, int windowHeight)
{
    // updateRocket sets Y to exactly -1 when a burst is over, which makes the exact comparison
    // work. The first such rocket is reused, and the list grows when there is none.
    size_t slot = Rockets.size();
    for (size_t i = 0; i < Rockets.size(); ++i)
        if (Rockets[i].Y == -1.0f) {
            slot = i;
            break;
        }
    if (slot == Rockets.size())
        Rockets.emplace_back();
    Rocket& r = Rockets[slot];
    r.X = static_cast<float>(whole(rnd() * windowWidth));
    r.Y = static_cast<float>(windowHeight);
    r.TargetY = static_cast<int16_t>(roundEven(rnd() * windowHeight));
    r.Color = static_cast<uint32_t>(whole(rnd() * 16777215.0f));
    r.Exploded = false;
    r.Particles.assign(11, Particle{});
}

void Engine::launchAt(int32_t x, int32_t y)
{
    Rocket& r = CurrentRocket;
    r.X = static_cast<float>(x);
    r.Y = static_cast<float>(y);
    // With the target at the lower edge, the next tick bursts the rocket: on a surface 400 high, a
    // click at 300 moves to 250, already above the target.
    r.TargetY = static_cast<int16_t>(m_surface.height());
    r.Color = static_cast<uint32_t>(whole(rnd() * 16777215.0f));
    r.Exploded = false;
}

void Engine::setPixel(float x, float y, uint32_t ole)
{
    const int px = roundEven(x), py = roundEven(y);
    if (px < 0 || py < 0 || px >= m_surface.width() || py >= m_surface.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(m_surface.scanLine(py));
    // The colour value holds red in its low byte and QRgb holds blue there, so the bytes are taken
    // apart: 0x0000FF draws red.
    line[px] = qRgb(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF);
}

void Engine::burst(Rocket& r, int shape)
{
    auto& P = r.Particles;
    switch (shape) {
    case Regular:
    case Random: {
        // For random numbers from 0 to just under 1, n is 100 to 199, and each particle gets 20 to
        // 39 bright ticks, a speed below 5 and a free direction.
        const int n = whole(rnd() * 100) + 100;
        P.assign(n + 1, Particle{});
        for (Particle& p : P) {
            p.Life = static_cast<int16_t>(whole(rnd() * 20) + 20);
            const float s = rnd() * 5;
            const float a = rnd() * 360 / kDegree;
            p.DX = s * std::cos(a);
            p.DY = s * std::sin(a);
            p.Color = shape == Random ? static_cast<uint32_t>(whole(rnd() * 16777215.0f)) : r.Color;
        }
        break;
    }
    case Smiley:
        P.assign(53, Particle{});
        for (int i = 0; i < 53; ++i) {
            float a, s;
            // Y grows downwards. The first 36 particles form the face at speed 3, about 10.3
            // degrees apart. The next 15 run from about 25 to 169 degrees, below the centre, as
            // the mouth. The last two, at -55 and -125 degrees, lie above it as the eyes.
            if (i <= 35) {
                a = (360.0f / 35 * (i + 1)) / kDegree;
                s = 3;
            } else if (i <= 50) {
                a = (360.0f / 35 * i + 15) / kDegree;
                s = 2;
            } else {
                a = (i == 51 ? -55.0f : -125.0f) / kDegree;
                s = 2;
            }
            P[i].DX = s * std::cos(a);
            P[i].DY = s * std::sin(a);
        }
        break;
    case Star:
    case Spiral: {
        const float b = shape == Star ? static_cast<float>(whole(rnd() * 360)) : rnd() * 360;
        P.assign(51, Particle{});
        for (int i = 0; i < 51; ++i) {
            // Speed grows with i, so the particles spread along lines. Steps of 72 degrees put
            // every fifth particle on the same of five arms; steps of 14.4 degrees wind two turns
            // in 50 particles. The random b turns the whole figure.
            const float a = shape == Star ? (72.0f * (i + 1) + b) / kDegree : (360.0f / 25 * (i + 1) + b) / kDegree;
            P[i].DX = i * 0.1f * std::cos(a);
            P[i].DY = i * 0.1f * std::sin(a);
        }
        break;
    }
    default: return;
    }
    for (Particle& p : P) {
        p.X = r.X;
        p.Y = r.Y;
        if (shape != Regular && shape != Random) {
            p.Life = 50;
            p.Color = r.Color;
        }
    }
    r.Exploded = true;
}

void Engine::updateRocket(Rocket& r)
{
    if (!r.Exploded) {
        r.Y -= m_speed;
        // Y shrinks as the rocket climbs, so at or below its target it is still a white dot.
        if (r.Y >= r.TargetY) {
            setPixel(r.X, r.Y, 0xFFFFFFu);
            return;
        }
        int shape;
        if (m_variant == Variant::Saver) {
            shape = whole(rnd() * 6);
            // A draw of 5 or of a shape not allowed postpones the burst: the rocket climbs on and
            // draws again at the next tick.
            if (shape == 5 || !shapeAllowed(shape))
                return;
        } else {
            shape = whole(2 * rnd()) == 0 ? Regular : Random;
        }
        burst(r, shape);
        return;
    }
    int finished = 0;
    const int highest = static_cast<int>(r.Particles.size()) - 1;
    for (Particle& p : r.Particles) {
        // Life counts down through both phases. Starting at 50, a particle is bright for 50 ticks,
        // then drifts down as a surface pixel for 40 while Life goes from 0 to -40, and counts as
        // finished from the tick after that.
        if (p.Life < 1) {
            if (p.Life < -39) {
                p.Dead = -1;
                ++finished;
                continue;
            }
            --p.Life;
            p.X = p.X + p.DX + (0.5f - rnd());
            p.Y = p.Y + p.DY + 0.1f;
            p.DX = p.DX / 1.05f;
            setPixel(p.X, p.Y, p.Color);
        } else {
            --p.Life;
            p.X += p.DX;
            p.Y += p.DY;
            // Dividing by 1.05 slows the particle like drag, and the added 0.05 pulls it
            // downwards.
            p.DX = p.DX / 1.05f;
            p.DY = p.DY / 1.05f + 0.05f;
            windowPoints.push_back({QPointF(p.X, p.Y), p.Color});
        }
    }
    // One particle fewer than all is enough: a burst of 51 ends with 50 finished. The -1 marks the
    // slot as free for launch.
    if (finished >= highest)
        r.Y = -1;
}

void Engine::tick(const QImage& picture)
{
    // The list holds the bright points of one tick, so they have to be drawn before the next.
    windowPoints.clear();
    if (m_variant == Variant::Saver) {
        for (Rocket& r : Rockets)
            updateRocket(r);
    } else {
        updateRocket(CurrentRocket);
    }
    blend(picture);
}

void Engine::blend(const QImage& picture)
{
    if (m_surface.isNull() || picture.isNull())
        return;
    const QImage* src = &picture;
    if (picture.size() != m_surface.size() || picture.format() != QImage::Format_RGB32) {
        // The fitted copy is kept until the picture or the surface size changes, which saves
        // scaling at each tick.
        if (m_scaledKey != picture.cacheKey() || m_scaled.size() != m_surface.size()) {
            m_scaled = picture.scaled(m_surface.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB32);
            m_scaledKey = picture.cacheKey();
        }
        src = &m_scaled;
    }
    // The picture's share is a of 255: with the Card's 30, a spark loses about 12 percent of its
    // difference from the picture per tick.
    const uint32_t a = m_alpha, ia = 255 - a;
    const int w = m_surface.width(), h = m_surface.height();
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(m_surface.scanLine(y));
        const auto* s = reinterpret_cast<const uint32_t*>(src->constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Red and blue share one multiply, green takes another; each lane is divided by 255 exactly
            // (rounded), as a constant-alpha blend does.
            const uint32_t sp = s[x], dp = d[x];
            // A lane reaches at most 255 * 255 + 128 = 65153 and so cannot spill into its
            // neighbour. Picture 255 over surface 0 with a = 30 gives 7650 + 128 = 7778; adding
            // 7778 >> 8 = 30 and shifting again gives 30.
            uint32_t rb = (sp & 0xFF00FFu) * a + (dp & 0xFF00FFu) * ia + 0x800080u;
            rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
            uint32_t g = ((sp >> 8) & 0xFFu) * a + ((dp >> 8) & 0xFFu) * ia + 0x80u;
            g = ((g + (g >> 8)) >> 8) & 0xFFu;
            d[x] = 0xFF000000u | rb | (g << 8);
        }
    }
}

}  // namespace fireworks
