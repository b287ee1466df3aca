// P5: a task basket (resize, sharpen, text, frame preset 0 with canvas space) replayed on a 24-megapixel
// page, against ImageMagick's convert doing the same operations on the same file. Both read the page from
// a PPM file and write the result as PPM; the best of three runs of each is compared.
//
//   bench_tasks [work folder]
#include "tasks/frames/FramePlacement.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

namespace {
// 6000 x 4000 is 24 million pixels; the output keeps the 3:2 shape at 0.75 of each side.
constexpr int kW = 6000, kH = 4000;
constexpr int kOutW = 4500, kOutH = 3000;

// Values fill the parameter slots from index 0 in the order given, and later slots stay as
// constructed. The list must not be longer than TaskParams holds, since the index is not checked.
TaskRecord task(int id, const QString& key, std::initializer_list<QString> params)
{
    TaskParams p;
    int i = 0;
    for (const QString& v : params)
        p[size_t(i++)] = v;
    return makeTaskRecord(id, key, p);
}

// Records where the frame layout puts each piece, to give ImageMagick the same composition.
class Layout : public FrameTarget {
public:
    Layout(int w, int h) : w(w), h(h) {}
    int width() const override { return w; }
    int height() const override { return h; }
    // The rectangle may reach outside the picture, which grows the canvas: (-30, -20, 4530, 3020)
    // on 4500 x 3000 makes width() 4560 and height() 3040. Both must change at once, because the
    // layout code asks for them again through this interface. A second call would replace the
    // recorded rectangle.
    void cropRect(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        crop = {l, t, r, b};
        w = r - l;
        h = b - t;
    }
    // Ignored, as a piece is recorded by its explicit x and y alone.
    void setMergePlacement(int) override {}
    void setMergeX(int32_t v) override { x = v; }
    void setMergeY(int32_t v) override { y = v; }
    // Takes the position set last, so setMergeX and setMergeY must come before it; the position
    // stays in force for the next piece. The order of the vector is the drawing order.
    void mergeBitmap(const QImage& piece) override { pieces.push_back({x, y, piece}); }
    struct Piece {
        int x, y;
        QImage image;
    };
    int w, h, x = 0, y = 0;
    std::array<int, 4> crop{};
    std::vector<Piece> pieces;
};

// Unlike a bool result, a failure inside run has to be reported through a variable it captures;
// its time still enters the minimum.
double bestOf3(const std::function<void()>& run)
{
    double best = 1e100;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}
}

int main(int argc, char** argv)
{
    // Runs without a display: the offscreen platform unless the caller chose one.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Qt picks its platform plugin while this object is constructed, so the environment variable
    // has to be set before it.
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/bench_tasks");
    QDir().mkpath(dir);
    const QString input = dir + QStringLiteral("/page.ppm");
    const QString oursOut = dir + QStringLiteral("/ours.ppm");
    const QString peerOut = dir + QStringLiteral("/peer.ppm");

    {
        QImage page(kW, kH, QImage::Format_RGB32);
        QPainter p(&page);
        QLinearGradient g(0, 0, kW, kH);
        g.setColorAt(0, QColor(30, 90, 160));
        g.setColorAt(1, QColor(220, 180, 60));
        p.fillRect(page.rect(), g);
        p.setPen(QPen(Qt::white, 5));
        // The lines start at x = 0, 97, 194 and so on up to 5917, 62 in all, and each crosses the
        // page centre (3000, 2000).
        for (int i = 0; i < kW; i += 97)
            p.drawLine(i, 0, kW - i, kH);
        p.end();
        page.save(input, "PPM");
    }

    const QString text = QStringLiteral("Velmora Tessivo");
    // The sizes, font, text and order here have their counterparts in the convert arguments below;
    // a change on one side needs the same change on the other, or the two no longer do equal work.
    const std::vector<TaskRecord> basket{
        task(3, "resize", {"True", QString::number(kOutW), QString::number(kOutH)}),
        task(7, "sharpen", {"4"}),
        task(10, "text",
             {"True", "False", "True", "0", "0", "DejaVu Sans", "48", "False", "False", "False", "255", "0", "0", "9",
              text, "100", "100"}),
        task(13, "frame", {"65280", "0", "0", "1"}),
    };

    ImageCore box, scratch;
    const double ours = bestOf3([&] {
        QImageReader r(input);
        // The page is read again in every pass, because the tasks change box; without this the
        // second pass would start from a finished result. Reading and saving the PPM are thus part
        // of the time.
        box.setImage(r.read());
        subProcessPages(nullptr, basket, box, nullptr, true, scratch);
        box.pixels().save(oursOut, "PPM");
    });

    // The same frame composition for ImageMagick: canvas growth by splicing, then every piece in order.
    Layout layout(kOutW, kOutH);
    // The layout starts from 4500 x 3000 because the frame task comes after the resize.
    layImageFrame(layout, borderPreset(0), 1, false, nullptr);
    QStringList pieceFiles;
    QString draw;
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        // PNG keeps the transparency of a piece. In the draw command 0,0 means the natural size of
        // the image, and later pieces cover earlier ones.
        const auto& pc = layout.pieces[i];
        const QString f = dir + QStringLiteral("/piece%1.png").arg(i);
        pc.image.save(f);
        draw += QStringLiteral("image over %1,%2 0,0 '%3' ").arg(pc.x).arg(pc.y).arg(f);
    }
    // Turns the recorded rectangle into the width of each added border: (-30, -20, 4530, 3020)
    // gives left 30, top 20, right 30 and bottom 20. This needs a layout that called cropRect, as
    // a crop still all zero would make right -4500.
    const int left = -layout.crop[0], top = -layout.crop[1];
    const int right = layout.crop[2] - kOutW, bottom = layout.crop[3] - kOutH;
    // convert applies these in order. The ! forces the exact size, and the y of drawn text is its
    // baseline. Each splice adds background colour at the corner named by the gravity, first top
    // left, then bottom right; +gravity then resets it, so that the piece positions count from the
    // top left of the grown canvas.
    const QStringList args{input,
                           QStringLiteral("-resize"),
                           QStringLiteral("%1x%2!").arg(kOutW).arg(kOutH),
                           QStringLiteral("-sharpen"),
                           QStringLiteral("0x1"),
                           QStringLiteral("-font"),
                           QStringLiteral("DejaVu-Sans"),
                           QStringLiteral("-pointsize"),
                           QStringLiteral("48"),
                           QStringLiteral("-fill"),
                           QStringLiteral("red"),
                           QStringLiteral("-draw"),
                           QStringLiteral("text 100,140 '%1'").arg(text),
                           QStringLiteral("-background"),
                           QStringLiteral("#00ff00"),
                           QStringLiteral("-gravity"),
                           QStringLiteral("northwest"),
                           QStringLiteral("-splice"),
                           QStringLiteral("%1x%2").arg(left).arg(top),
                           QStringLiteral("-gravity"),
                           QStringLiteral("southeast"),
                           QStringLiteral("-splice"),
                           QStringLiteral("%1x%2").arg(right).arg(bottom),
                           QStringLiteral("+gravity"),
                           QStringLiteral("-draw"),
                           draw,
                           peerOut};
    bool peerOk = true;
    const double peer = bestOf3([&] {
        QProcess p;
        p.start(QStringLiteral("convert"), args);
        // The limit is 600000 ms, ten minutes; a timeout and a program that cannot be started both
        // end here. One failed pass marks the whole peer result as failed.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "convert failed: %s\n", p.readAllStandardError().constData());
            peerOk = false;
        }
    });
    // The sizes are printed for comparison by eye; a file that cannot be read shows as -1x-1.
    const QSize oursSize = QImageReader(oursOut).size();
    const QSize peerSize = QImageReader(peerOut).size();
    std::printf("P5 task replay (resize %dx%d -> %dx%d, sharpen, text, frame preset 0 with canvas; %zu pieces)\n", kW,
                kH, kOutW, kOutH, layout.pieces.size());
    std::printf("  ours   %.3f s  -> %dx%d\n", ours, oursSize.width(), oursSize.height());
    std::printf("  convert %.3f s  -> %dx%d%s\n", peer, peerSize.width(), peerSize.height(), peerOk ? "" : " (failed)");
    // 0.4 s against 1.0 s prints 0.40x, which meets the goal; missing it does not change the exit
    // code.
    std::printf("  ratio  %.2fx (goal <= 0.5x)\n", ours / peer);
    return peerOk ? 0 : 1;
}
