#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <tiffio.h>

namespace fx {

ToolResult run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAll();
    return r;
}

QImage solid(QRgb colour, int w, int h, double dpi)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    return img;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

int tiffPages(const QString& path)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return -1;
    int n = 0;
    do {
        ++n;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return n;
}

QImage tiffPage(const QString& path, int index)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return {};
    QImage out;
    if (TIFFSetDirectory(t, tdir_t(index))) {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> px(size_t(w) * h);
        if (TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 0)) {
            out = QImage(int(w), int(h), QImage::Format_RGB32);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t p = px[size_t(y) * w + x];
                    out.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
        }
    }
    TIFFClose(t);
    return out;
}

int tiffField(const QString& path, int index, int tag)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return -1;
    int v = -1;
    if (TIFFSetDirectory(t, tdir_t(index))) {
        uint16_t s = 0;
        if (TIFFGetField(t, ttag_t(tag), &s))
            v = s;
    }
    TIFFClose(t);
    return v;
}

QString tiffSoftware(const QString& path, int index)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return {};
    QString v;
    char* s = nullptr;
    if (TIFFSetDirectory(t, tdir_t(index)) && TIFFGetField(t, TIFFTAG_SOFTWARE, &s) && s)
        v = QString::fromUtf8(s);
    TIFFClose(t);
    return v;
}

QString pdfInfoField(const QString& path, const QString& key)
{
    const ToolResult r = run(QStringLiteral("pdfinfo"), {path});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith(key.toUtf8() + ':'))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}

int pdfPages(const QString& path)
{
    bool ok = false;
    const int n = pdfInfoField(path, QStringLiteral("Pages")).toInt(&ok);
    return ok ? n : -1;
}

QImage pdfPage(const QString& path, int page)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/p");
    const ToolResult r = run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), QStringLiteral("-singlefile"), path, prefix});
    if (r.exitCode != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool qpdfCheck(const QString& path)
{
    const ToolResult r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return r.exitCode == 0 && !r.out.contains("WARNING");
}

QRgb meanCentre(const QImage& img)
{
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
        for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x) {
            const QRgb p = img.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    if (n == 0)
        return 0;
    return qRgb(int(r / n), int(g / n), int(b / n));
}

bool near(QRgb a, QRgb b, int t)
{
    return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t && std::abs(qBlue(a) - qBlue(b)) <= t;
}

}  // namespace fx
