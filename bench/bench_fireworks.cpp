// Milliseconds per fireworks tick: every rocket updated, then the picture blended over the surface.
// Usage: bench_fireworks [ticks]   (prints one line per case)
#include "templates/payload/Fireworks.h"
#include "templates/payload/TemplateSupport.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {
double run(QSize surface, QSize picture, int ticks)
{
    templ::VbRandom rnd;
    fireworks::Engine e(fireworks::Variant::Saver, [&rnd] { return rnd.next(); });
    const bool all[5] = {true, true, true, true, true};
    e.setShapes(all);
    e.resetSurface(surface);
    QImage pic(picture, QImage::Format_RGB32);
    pic.fill(qRgb(40, 90, 160));
    // A busy sky: a launch every fifth tick (every 50 ms at the 10 ms timer).
    for (int i = 0; i < 200; ++i) {
        if (i % 5 == 0)
            e.launch(1920, 1080);
        e.tick(pic);
    }
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ticks; ++i) {
        if (i % 5 == 0)
            e.launch(1920, 1080);
        e.tick(pic);
    }
    return t.nsecsElapsed() / 1e6 / ticks;
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 500;
    std::printf("1920x1080 surface, 1920x1080 picture: %.2f ms/tick\n", run({1920, 1080}, {1920, 1080}, ticks));
    std::printf("1920x1080 surface, 6000x4000 picture (stretched): %.2f ms/tick\n",
                run({1920, 1080}, {6000, 4000}, ticks));
    std::printf("6000x4000 surface, 6000x4000 picture (first picture of 24 MP): %.2f ms/tick\n",
                run({6000, 4000}, {6000, 4000}, std::max(20, ticks / 10)));
    return 0;
}
