#include "platform/imagebox/documents/JpegLosslessTurn.h"
#include "platform/imagebox/state/PixelLimit.h"
#include <QFile>
#include <turbojpeg.h>
#include <algorithm>
#include <array>
#include <memory>

namespace jpegturn {

namespace {
static_assert(int(Op::Rot270) == TJXOP_ROT270 && int(Op::Transpose) == TJXOP_TRANSPOSE
              && int(Op::HFlip) == TJXOP_HFLIP);

// Each op as the matrix (a b; c d) that takes a point, measured from the picture's centre with y down,
// to where it lands: x' = a x + b y, y' = c x + d y.
struct Matrix {
    int a, b, c, d;
    bool operator==(const Matrix&) const = default;
};
constexpr std::array<Matrix, 8> kMatrix{{
    {1, 0, 0, 1},    // None
    {-1, 0, 0, 1},   // HFlip
    {1, 0, 0, -1},   // VFlip
    {0, 1, 1, 0},    // Transpose
    {0, -1, -1, 0},  // Transverse
    {0, -1, 1, 0},   // Rot90 (clockwise)
    {-1, 0, 0, -1},  // Rot180
    {0, 1, -1, 0},   // Rot270
}};

Matrix matrixOf(Op op) { return kMatrix[size_t(op)]; }

Op opOf(const Matrix& m)
{
    for (size_t i = 0; i < kMatrix.size(); ++i)
        if (kMatrix[i] == m)
            return Op(i);
    return Op::None;
}

bool transposes(Op op) { return matrixOf(op).a == 0; }

// `after` done on the result of `before`.
Op then(Op before, Op after)
{
    const Matrix s = matrixOf(after), m = matrixOf(before);
    return opOf({s.a * m.a + s.b * m.c, s.a * m.b + s.b * m.d, s.c * m.a + s.d * m.c, s.c * m.b + s.d * m.d});
}

// Where a rectangle of a picture of that size lands when op turns the whole picture.
QRect mappedRect(const QRect& r, QSize size, Op op)
{
    const Matrix m = matrixOf(op);
    const QSize out = transposes(op) ? size.transposed() : size;
    // Twice the coordinates, measured from the centre, keep the arithmetic whole.
    auto land = [&](int x, int y) {
        const int cx = 2 * x - size.width(), cy = 2 * y - size.height();
        return QPoint((m.a * cx + m.b * cy + out.width()) / 2, (m.c * cx + m.d * cy + out.height()) / 2);
    };
    const QPoint p = land(r.left(), r.top()), q = land(r.left() + r.width(), r.top() + r.height());
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QSize(std::abs(q.x() - p.x()), std::abs(q.y() - p.y())));
}

Op opOfStep(const PendingTurnStep& s)
{
    if (s.kind == PendingTurnStep::Mirror)
        return s.leftRight ? Op::HFlip : Op::VFlip;
    switch (s.quarters) {
    case 1: return Op::Rot270;  // counter-clockwise
    case 2: return Op::Rot180;
    case 3: return Op::Rot90;
    default: return Op::None;
    }
}

// jpegtran's -perfect: no edge block group may have to be dropped.
bool perfect(Op op, QSize size, int mcuW, int mcuH)
{
    const bool wholeW = size.width() % mcuW == 0, wholeH = size.height() % mcuH == 0;
    switch (op) {
    case Op::HFlip:
    case Op::Rot270: return wholeW;
    case Op::VFlip:
    case Op::Rot90: return wholeH;
    case Op::Rot180:
    case Op::Transverse: return wholeW && wholeH;
    case Op::None:
    case Op::Transpose: return true;
    }
    return false;
}

struct TjHandle {
    tjhandle h = tjInitTransform();
    ~TjHandle()
    {
        if (h)
            tjDestroy(h);
    }
};
}  // namespace

Op uprightOp(int orientation)
{
    switch (orientation) {
    case 2: return Op::HFlip;
    case 3: return Op::Rot180;
    case 4: return Op::VFlip;
    case 5: return Op::Transpose;
    case 6: return Op::Rot90;
    case 7: return Op::Transverse;
    case 8: return Op::Rot270;
    default: return Op::None;
    }
}

std::optional<Plan> planFor(const JpegInfo& info, const std::vector<PendingTurnStep>& steps)
{
    const QSize stored(info.width, info.height);
    if (stored.isEmpty() || info.mcuWidth <= 0 || info.mcuHeight <= 0
        || qint64(info.width) * info.height > imgpixels::kMaxPixels)
        return std::nullopt;
    const int orientation = info.orientation >= 1 && info.orientation <= 8 ? info.orientation : 1;
    if (orientation == 1 && steps.empty())
        return std::nullopt;
    Plan p;
    p.op = uprightOp(orientation);
    p.resetOrientation = orientation != 1;
    p.transformed = transposes(p.op) ? stored.transposed() : stored;
    p.region = QRect(QPoint(0, 0), p.transformed);
    for (const PendingTurnStep& s : steps) {
        if (s.kind == PendingTurnStep::Crop) {
            // The cut is measured in the picture kept so far.
            if (!QRect(QPoint(0, 0), p.region.size()).contains(s.rect))
                return std::nullopt;
            p.region = s.rect.translated(p.region.topLeft());
            continue;
        }
        const Op step = opOfStep(s);
        p.region = mappedRect(p.region, p.transformed, step);
        p.op = then(p.op, step);
        p.transformed = transposes(p.op) ? stored.transposed() : stored;
    }
    if (!perfect(p.op, stored, info.mcuWidth, info.mcuHeight))
        return std::nullopt;
    // A cut starts on a block group of the file (TurboJPEG's own check) and of the turned picture.
    const int outW = transposes(p.op) ? info.mcuHeight : info.mcuWidth;
    const int outH = transposes(p.op) ? info.mcuWidth : info.mcuHeight;
    const QPoint at = p.region.topLeft();
    if (at.x() % info.mcuWidth || at.y() % info.mcuHeight || at.x() % outW || at.y() % outH)
        return std::nullopt;
    return p;
}

QByteArray transformed(const char* jpeg, qint64 size, const Plan& plan)
{
    if (!jpeg || size <= 0)
        return {};
    const TjHandle tj;
    if (!tj.h)
        return {};
    // TurboJPEG holds the whole picture's coefficients, by the size its header declares: a picture beyond
    // the program's limit is refused before anything is allocated for it.
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.h, reinterpret_cast<const unsigned char*>(jpeg), static_cast<unsigned long>(size),
                            &width, &height, &subsampling, &colorspace)
            != 0
        || width <= 0 || height <= 0 || qint64(width) * height > imgpixels::kMaxPixels)
        return {};
    tjtransform t{};
    t.op = int(plan.op);
    t.options = TJXOPT_PERFECT;
    if (plan.cropped()) {
        t.options |= TJXOPT_CROP;
        t.r = {plan.region.x(), plan.region.y(), plan.region.width(), plan.region.height()};
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // A warning (a cut-short or damaged file) counts as a failure: such a file is decoded instead.
    const int rc = tjTransform(tj.h, reinterpret_cast<const unsigned char*>(jpeg), static_cast<unsigned long>(size), 1,
                               &out, &outSize, &t, TJFLAG_LIMITSCANS);
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
    if (rc != 0 || !out || outSize == 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    if (plan.resetOrientation)
        resetOrientation(bytes);
    return bytes;
}

bool resetOrientation(QByteArray& jpeg)
{
    auto* p = reinterpret_cast<uchar*>(jpeg.data());
    const qsizetype n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    // The Orientation entry of one EXIF block's first directory, set where the readers take its value.
    auto resetIn = [](uchar* t, qsizetype size) {
        const bool be = t[0] == 'M';
        if (!(be ? t[1] == 'M' : (t[0] == 'I' && t[1] == 'I')))
            return false;
        auto u16 = [&](qsizetype o) -> quint32 {
            return o < 0 || o + 2 > size ? 0 : be ? quint32(t[o] << 8 | t[o + 1]) : quint32(t[o + 1] << 8 | t[o]);
        };
        auto u32 = [&](qsizetype o) -> quint32 {
            return be ? (u16(o) << 16 | u16(o + 2)) : (u16(o + 2) << 16 | u16(o));
        };
        const qsizetype ifd = qsizetype(u32(4));
        const quint32 count = u16(ifd);
        for (quint32 k = 0; k < count && k < 1000; ++k) {
            const qsizetype e = ifd + 2 + qsizetype(k) * 12;
            if (e + 12 > size)
                return false;
            if (u16(e) == 0x0112) {
                t[e + 8] = be ? 0 : 1;
                t[e + 9] = be ? 1 : 0;
                return true;
            }
        }
        return false;
    };
    bool reset = false;
    qsizetype i = 2;
    while (i + 4 <= n && p[i] == 0xFF) {
        const uchar marker = p[i + 1];
        const qsizetype len = qsizetype(p[i + 2]) << 8 | p[i + 3];
        if (marker == 0xDA || marker == 0xD9 || len < 2 || i + 2 + len > n)
            break;
        const qsizetype seg = i + 4, segLen = len - 2;
        if (marker == 0xE1 && segLen >= 14 && std::equal(p + seg, p + seg + 6, "Exif\0\0"))
            reset = resetIn(p + seg + 6, segLen - 6) || reset;
        i += 2 + len;
    }
    return reset;
}

namespace {
// The image's JPEG file, its header and the plan that turns it into the image without loss; none when
// there is no such plan.
struct ImagePlan {
    QString path;
    JpegInfo info;
    Plan plan;
};
std::optional<ImagePlan> planOfImage(const ImageState& image)
{
    ImagePlan p;
    p.path = image.jpegBytesSource();
    if (p.path.isEmpty() || !jpeginfo::read(p.path, p.info) || !p.info.embeddable())
        return std::nullopt;
    const std::optional<Plan> plan = planFor(p.info, image.pendingTurnSteps());
    if (!plan || plan->region.size() != image.imageSize())
        return std::nullopt;
    p.plan = *plan;
    return p;
}
}  // namespace

bool turnsLosslessly(const ImageState& image) { return planOfImage(image).has_value(); }

std::optional<EncodedPdfPage> losslessPdfPage(const ImageState& image, double dpiX, double dpiY)
{
    const std::optional<ImagePlan> found = planOfImage(image);
    if (!found)
        return std::nullopt;
    const QString& path = found->path;
    const JpegInfo& info = found->info;
    const Plan& plan = found->plan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return std::nullopt;
    const uchar* view = file.map(0, file.size());
    const QByteArray read = view ? QByteArray() : file.readAll();
    const char* src = view ? reinterpret_cast<const char*>(view) : read.constData();
    EncodedPdfPage e;
    e.bytes = transformed(src, view ? file.size() : read.size(), plan);
    if (e.bytes.isEmpty())
        return std::nullopt;
    // The file's own density follows its stored axes.
    JpegInfo turned = info;
    if (transposes(plan.op))
        std::swap(turned.dpiX, turned.dpiY);
    turned.width = plan.region.width();
    turned.height = plan.region.height();
    turned.orientation = 1;
    e.page = pdfimage::fromJpeg(QString(), turned, dpiX, dpiY);
    e.page.dataModified = QDateTime();
    e.page.length = e.bytes.size();
    return e;
}

}  // namespace jpegturn
