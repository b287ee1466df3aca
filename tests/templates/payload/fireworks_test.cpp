// The fireworks engine with a scripted random source: launches, slot reuse, burst shapes and the blend.
#include "templates/payload/Fireworks.h"
#include <cmath>
#include <deque>
#include <gtest/gtest.h>

using namespace fireworks;

namespace {
// Hands out the scripted numbers, then a constant.
struct Script {
    // Taken from the front, one per draw, so the entries must stand in the order in which the
    // engine asks for them.
    std::deque<float> values;
    float rest = 0.5f;
    float operator()()
    {
        if (values.empty())
            return rest;
        const float v = values.front();
        values.pop_front();
        return v;
    }
};
}  // namespace

TEST(Fireworks, LaunchTakesTheLowestFreeSlotAndGrowsOnlyWhenNoneIsFree)
{
    // Shared with the engine's callback, so that a test can refill the script after the engine has
    // been built.
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    // The draws are start x, target height and colour: 0.25 * 800 = 200 and 0.5 * 600 = 300.
    script->values = {0.25f, 0.5f, 0.1f};
    e.launch(800, 600);
    // RocketCount is the highest index in use, not a number of rockets: 0 here means one rocket,
    // and 2 below means three.
    ASSERT_EQ(e.RocketCount(), 0);
    EXPECT_EQ(e.Rockets[0].X, 200.0f);
    EXPECT_EQ(e.Rockets[0].Y, 600.0f);
    EXPECT_EQ(e.Rockets[0].TargetY, 300);
    EXPECT_EQ(e.Rockets[0].Color, static_cast<uint32_t>(std::floor(0.1f * 16777215.0f)));
    EXPECT_EQ(e.Rockets[0].Particles.size(), 11u);
    e.launch(800, 600);
    e.launch(800, 600);
    ASSERT_EQ(e.RocketCount(), 2);
    // A Y of -1 marks a slot as free. Two are freed so that the next launch has a choice.
    e.Rockets[1].Y = -1;
    e.Rockets[2].Y = -1;
    e.launch(800, 600);
    EXPECT_EQ(e.RocketCount(), 2);
    EXPECT_EQ(e.Rockets[1].Y, 600.0f);
    EXPECT_EQ(e.Rockets[2].Y, -1.0f);
}

TEST(Fireworks, RisingRocketIsAWhitePixelUntilItPassesItsTarget)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    e.resetSurface(QSize(100, 100));
    e.setSpeed(20);
    Rocket r;
    r.X = 10;
    r.Y = 90;
    r.TargetY = 50;
    e.updateRocket(r);
    // Y grows downward, so one step of 20 lifts the rocket from 90 to 70, still short of the
    // target at 50.
    EXPECT_EQ(r.Y, 70.0f);
    EXPECT_EQ(e.surface().pixel(10, 70), qRgb(255, 255, 255));
    EXPECT_FALSE(r.Exploded);
}

TEST(Fireworks, ForbiddenShapeKeepsTheRocketRisingAndNoShapeAllowedMeansRegular)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    // Indexed by shape number; only shape 2, the star, may burst.
    const bool onlyStar[5] = {false, false, true, false, false};
    e.setShapes(onlyStar);
    Rocket r;
    r.Y = 10;
    // Y is already above the target, so each update below draws a shape and tries to burst.
    r.TargetY = 50;
    script->values = {0.1f};  // shape 0, not allowed
    e.updateRocket(r);
    EXPECT_FALSE(r.Exploded);
    // The shape is the whole part of the draw times 6: 0.1 gives 0 and 0.9 gives 5. Six results
    // for five shapes leave one that keeps the rocket rising.
    script->values = {0.9f};  // shape 5: never a burst
    e.updateRocket(r);
    EXPECT_FALSE(r.Exploded);
    const bool none[5] = {};
    e.setShapes(none);
    EXPECT_TRUE(e.shapeAllowed(Regular));
    // The same draw that was refused above now bursts, because the empty choice has switched shape
    // 0 on.
    script->values = {0.1f};
    e.updateRocket(r);
    EXPECT_TRUE(r.Exploded);
}

TEST(Fireworks, StarHasFiveArmsAndSpiralTurnsBy14Degrees)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    const bool all[5] = {true, true, true, true, true};
    e.setShapes(all);
    Rocket star;
    star.X = 40;
    star.Y = 10;
    star.TargetY = 50;
    // 2.5 / 6 aims at the middle of shape 2's range, so float rounding can't tip it into a
    // neighbour.
    script->values = {2.5f / 6, 0.0f};  // shape 2, base angle 0
    e.updateRocket(star);
    ASSERT_TRUE(star.Exploded);
    ASSERT_EQ(star.Particles.size(), 51u);
    for (int i = 0; i < 51; ++i) {
        const Particle& p = star.Particles[i];
        // Speed grows with the index, from 0 for spark 0 to 5 for spark 50, which stretches each
        // arm outward.
        EXPECT_NEAR(std::hypot(p.DX, p.DY), i * 0.1, 1e-4);
        EXPECT_EQ(p.Life, 50);
        EXPECT_EQ(p.X, star.X);
        // The rocket moves before it bursts: 10 less the step of 20 in force without setSpeed is
        // -10, and the sparks start there.
        EXPECT_EQ(p.Y, -10.0f);
    }
    // Sparks 0 and 5 leave in the same direction (five arms, 72 degrees apart).
    const auto angle = [](const Particle& p) { return std::atan2(p.DY, p.DX); };
    // Spark 0 has speed 0 and so no direction to measure, which is why the pair one further on is
    // compared.
    EXPECT_NEAR(angle(star.Particles[1]), angle(star.Particles[6]), 1e-3);
    Rocket spiral;
    spiral.Y = 10;
    spiral.TargetY = 50;
    script->values = {3.5f / 6, 0.0f};
    e.updateRocket(spiral);
    ASSERT_EQ(spiral.Particles.size(), 51u);
    const double turn = angle(spiral.Particles[3]) - angle(spiral.Particles[2]);
    // Angles are turned into radians by dividing by 57.3, not by the exact factor, so the expected
    // values do the same.
    EXPECT_NEAR(turn, 14.4 / 57.3, 1e-3);
    Rocket smiley;
    smiley.Y = 10;
    smiley.TargetY = 50;
    script->values = {1.5f / 6};
    e.updateRocket(smiley);
    ASSERT_EQ(smiley.Particles.size(), 53u);
    EXPECT_NEAR(std::hypot(smiley.Particles[0].DX, smiley.Particles[0].DY), 3, 1e-4);
    EXPECT_NEAR(std::atan2(smiley.Particles[51].DY, smiley.Particles[51].DX), -55 / 57.3, 1e-4);
}

TEST(Fireworks, RegularBurstDrawsLifeSpeedAngleInOrder)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    Rocket r;
    r.Color = 0x123456;
    r.Y = 10;
    r.TargetY = 50;
    // The first 0 picks the shape, the second gives the smallest spark count, 100; the list runs
    // from 0 to 100 inclusive.
    script->values = {0.0f, 0.0f};  // shape 0; 100 + 1 sparks
    // Each spark takes three draws, and their order matters: 0.5 read as the angle would point it
    // at 180 degrees instead of 90.
    for (int i = 0; i < 101; ++i) {
        script->values.push_back(0.5f);   // Life 30
        script->values.push_back(0.2f);   // speed 1
        script->values.push_back(0.25f);  // 90 degrees by 57.3
    }
    e.updateRocket(r);
    ASSERT_EQ(r.Particles.size(), 101u);
    // The last spark is checked because one draw too many or too few in any earlier spark would
    // shift its numbers.
    EXPECT_EQ(r.Particles[100].Life, 30);
    EXPECT_NEAR(r.Particles[100].DX, std::cos(90 / 57.3), 1e-5);
    EXPECT_NEAR(r.Particles[100].DY, std::sin(90 / 57.3), 1e-5);
    EXPECT_EQ(r.Particles[100].Color, 0x123456u);
}

TEST(Fireworks, SparksFadeThenFreeTheSlot)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Saver, [script] { return (*script)(); });
    e.resetSurface(QSize(200, 200));
    Rocket r;
    r.Exploded = true;
    r.Y = 100;
    r.Particles.assign(3, Particle{});
    for (auto& p : r.Particles) {
        p.X = 100;
        p.Y = 100;
        p.Life = 2;
        // Red sits in the low byte here, the reverse of Qt's own RGB values.
        p.Color = 0x0000FF;  // red
    }
    e.updateRocket(r);  // bright: drawn on the window, not on the surface
    EXPECT_EQ(e.windowPoints.size(), 3u);
    EXPECT_EQ(e.surface().pixel(100, 100), qRgb(0, 0, 0));
    e.windowPoints.clear();
    e.updateRocket(r);
    e.updateRocket(r);  // Life 0: fading, set on the surface
    // Looked up at the spark's present position, rounded to a pixel, so the test holds even if the
    // spark has moved.
    EXPECT_EQ(qRed(e.surface().pixel(qRound(r.Particles[0].X), qRound(r.Particles[0].Y))), 255);
    // The bound of 40 ends the loop if the slot is never freed; the check after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 40 && r.Y != -1; ++i)
        e.updateRocket(r);
    EXPECT_EQ(r.Y, -1.0f);
    EXPECT_EQ(r.Particles[0].Dead, -1);
}

TEST(Fireworks, GreetingBurstsFiftyPixelsAboveTheClick)
{
    auto script = std::make_shared<Script>();
    Engine e(Variant::Card, [script] { return (*script)(); });
    e.resetSurface(QSize(400, 300));
    e.launchAt(100, 200);
    // The target lies below the click at 200, so the rocket counts as past it and bursts on the
    // first tick.
    EXPECT_EQ(e.CurrentRocket.TargetY, 300);
    script->values = {0.0f, 0.1f};  // colour, then shape 0
    e.tick(QImage());
    ASSERT_TRUE(e.CurrentRocket.Exploded);
    EXPECT_EQ(e.CurrentRocket.Particles.front().X, 100.0f);
    // 200 - 50 = 150: the burst is centred above the clicked point, while x stays as clicked.
    EXPECT_EQ(e.CurrentRocket.Particles.front().Y, 150.0f);
}

TEST(Fireworks, BlendKeepsTheRightShareOfTheDifference)
{
    Engine e(Variant::Saver, [] { return 0.5f; });
    e.resetSurface(QSize(4, 2));
    e.setTailLength(30);
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 100, 0));
    e.blend(picture);
    // The surface starts black, so the difference is the picture's full value: 100 * 30 / 255 =
    // 11.76, which rounds to 12.
    EXPECT_EQ(e.surface().pixel(0, 0), qRgb(30, 12, 0));  // 255*30/255, 100*30/255 rounded
    e.setTailLength(255);
    e.blend(picture);
    // At 255 the whole difference is added, so the surface equals the picture whatever it held
    // before.
    EXPECT_EQ(e.surface().pixel(3, 1), qRgb(255, 100, 0));
    // A picture of another size is stretched over the surface.
    QImage small(2, 1, QImage::Format_RGB32);
    small.fill(qRgb(0, 0, 200));
    e.blend(small);
    // This pixel lies outside a 2 by 1 picture, so it can turn blue only if the picture was
    // stretched.
    EXPECT_EQ(e.surface().pixel(3, 1), qRgb(0, 0, 200));
}
