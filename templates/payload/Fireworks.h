#pragma once
// The fireworks of the screensaver and the greeting: rockets rise, burst into sparks, and every tick the
// picture is laid over the drawing surface with a constant opacity, so each trail fades back into it.
// Widget-free: the surface is a QImage, and the sparks of the bright phase (drawn straight onto the window,
// not the surface) are handed to the caller for that tick.
#include <QImage>
#include <QPointF>
#include <cstdint>
#include <functional>
#include <vector>

namespace fireworks {

struct Particle {
    float X = 0, Y = 0;
    float DX = 0, DY = 0;
    int16_t Life = 0;
    int16_t Dead = 0;
    uint32_t Color = 0;  // 0x00BBGGRR
};

struct Rocket {
    float X = 0;
    float Y = 0;  // -1 marks a free slot (screensaver)
    int16_t TargetY = 0;
    uint32_t Color = 0;
    bool Exploded = false;
    std::vector<Particle> Particles;
};

enum class Variant { Saver, Card };
enum Shape { Regular = 0, Smiley = 1, Star = 2, Spiral = 3, Random = 4 };

struct WindowPoint {
    QPointF pos;
    uint32_t color;
};

class Engine {
public:
    using RandomSource = std::function<float()>;  // numbers in [0, 1)
    Engine(Variant variant, RandomSource random);

    // Screensaver settings. With no shape allowed the regular one counts as allowed, so rockets still burst.
    void setShapes(const bool allowed[5]);
    bool shapeAllowed(int shape) const { return shape >= 0 && shape < 5 && m_allowed[shape]; }
    void setSpeed(int16_t pixelsPerTick) { m_speed = pixelsPerTick; }
    void setTailLength(uint8_t alpha) { m_alpha = alpha; }
    uint8_t tailLength() const { return m_alpha; }

    // The drawing surface (its back buffer), black at first.
    void resetSurface(QSize size);
    void setSurface(const QImage& image);
    const QImage& surface() const { return m_surface; }

    // Screensaver: launch from the bottom of a window of this inner size into the first free slot.
    void launch(int windowWidth, int windowHeight);
    // Greeting: the one rocket starts at the click point and bursts on the next tick, 50 pixels above it.
    void launchAt(int32_t x, int32_t y);

    void updateRocket(Rocket& r);
    // One animation tick: every rocket, then the picture blended over the surface.
    void tick(const QImage& picture);
    // Blends the picture (stretched to the surface when the sizes differ) with the tail opacity.
    void blend(const QImage& picture);

    std::vector<Rocket> Rockets;  // screensaver; RocketCount is Rockets.size() - 1
    int RocketCount() const { return static_cast<int>(Rockets.size()) - 1; }
    Rocket CurrentRocket;  // greeting
    // Sparks of the bright phase in this tick, in window coordinates.
    std::vector<WindowPoint> windowPoints;

private:
    float rnd() { return m_random(); }
    void setPixel(float x, float y, uint32_t oleColor);
    void burst(Rocket& r, int shape);

    Variant m_variant;
    RandomSource m_random;
    bool m_allowed[5] = {true, false, false, false, true};
    int16_t m_speed = 20;
    uint8_t m_alpha = 30;
    QImage m_surface;
    QImage m_scaled;  // the picture stretched to the surface, kept while both stay the same
    qint64 m_scaledKey = 0;
};

}  // namespace fireworks
