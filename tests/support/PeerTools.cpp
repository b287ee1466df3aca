/*
 * Runs outside command-line tools as child processes and turns what they print or write into
 * values a test can compare. The tool wrappers reach run() directly or through one another, and
 * pass failure on as an empty value, -1 or false, so a missing tool shows up as a failed
 * comparison. pdftoppm and pdfimages write into a QTemporaryDir that is deleted when the wrapper
 * returns, so their files are loaded into memory first. The last three functions start no process:
 * they compare bytes and colours already in memory.
 */
#include "tests/support/PeerTools.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>

namespace peer {

Result run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    Result r;
    // A program that cannot be started leaves the default Result, with exitCode -1 and no output.
    if (!p.waitForStarted(10000))
        return r;
    const bool finished = p.waitForFinished(timeoutMs);
    // Reading drains the channel, so standard output is taken once and reused for the combined
    // text. Both are read before the time-out check, which keeps what a hanging tool had printed
    // so far.
    r.stdOut = p.readAllStandardOutput();
    r.out = r.stdOut + p.readAllStandardError();
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() means nothing after a crash, so -1 stands in for it and cannot be taken for
    // success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

bool qpdfCheck(const QString& path)
{
    const Result r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    return r.exitCode == 0 && !r.out.contains("WARNING");
}

QString pdfInfoField(const QString& path, const QString& key)
{
    const Result r = run(QStringLiteral("pdfinfo"), {path});
    if (r.exitCode != 0)
        return {};
    // The colon is part of the match, so "Pages" finds the line "Pages: 3" but not "Page size:
    // ...".
    for (const QByteArray& line : r.stdOut.split('\n'))
        if (line.startsWith(key.toUtf8() + ':'))
            return QString::fromUtf8(line.mid(key.toUtf8().size() + 1)).trimmed();
    return {};
}

int pdfPages(const QString& path)
{
    bool ok = false;
    const int n = pdfInfoField(path, QStringLiteral("Pages")).toInt(&ok);
    return ok ? n : -1;
}

QSizeF pdfPageSize(const QString& path, int page)
{
    const QString n = QString::number(page);
    const Result r = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path});
    // With -f and -l pdfinfo puts the page number into the line: "Page    2 size: 595 x 842 pts"
    // gives 595 x 842. The plain "Page size:" line does not match.
    static const QRegularExpression re(QStringLiteral("Page\\s+\\d+\\s+size:\\s+([0-9.]+)\\s+x\\s+([0-9.]+)\\s+pts"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(r.stdOut));
    if (r.exitCode != 0 || !m.hasMatch())
        return {};
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

namespace {
QImage render(const QString& path, int page, const QStringList& size)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("p"));
    const QString n = QString::number(page);
    // -singlefile keeps the page number out of the output name, so the result is exactly stem +
    // ".png" whatever the page.
    const Result r = run(QStringLiteral("pdftoppm"),
                         size
                             + QStringList{QStringLiteral("-png"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                           QStringLiteral("-singlefile"), path, stem});
    if (r.exitCode != 0)
        return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}
}  // namespace

QImage pdfPage(const QString& path, int page, int dpi)
{
    return render(path, page, {QStringLiteral("-r"), QString::number(dpi)});
}

QImage pdfPageScaled(const QString& path, int page, QSize pixels)
{
    // Both scales are given, so the picture has exactly these pixels even if that changes the
    // page's proportions.
    return render(path, page,
                  {QStringLiteral("-scale-to-x"), QString::number(pixels.width()), QStringLiteral("-scale-to-y"),
                   QString::number(pixels.height())});
}

Result tiffinfo(const QString& path) { return run(QStringLiteral("tiffinfo"), {path}); }

int tiffinfoPages(const QString& path)
{
    const Result r = tiffinfo(path);
    // The text is searched too, so a complaint from the library counts as a rejection even when
    // the exit code is 0.
    if (r.exitCode != 0 || r.out.contains("Error") || r.out.contains("Cannot"))
        return -1;
    return int(r.out.count("TIFF Directory at offset"));
}

QJsonObject exiftool(const QString& path, const QStringList& extra, int* exitCode)
{
    const Result r = run(QStringLiteral("exiftool"), QStringList{"-j", "-a", "-G1"} + extra + QStringList{path});
    if (exitCode)
        *exitCode = r.exitCode;
    // exiftool prints an array with one object per file. Without valid JSON the array is empty,
    // at(0) is undefined and the caller gets an empty object.
    return QJsonDocument::fromJson(r.stdOut).array().at(0).toObject();
}

bool exiftoolWrite(const QString& path, const QStringList& assignments)
{
    return run(QStringLiteral("exiftool"), QStringList{"-q", "-overwrite_original"} + assignments + QStringList{path})
               .exitCode
           == 0;
}

QList<QByteArray> pdfJpegs(const QString& pdf)
{
    QTemporaryDir dir;
    if (!dir.isValid()
        || run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, dir.filePath("i")}).exitCode != 0)
        return {};
    QList<QByteArray> out;
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        const bool jpeg = name.endsWith(QLatin1String(".jpg")) && f.open(QIODevice::ReadOnly);
        // An image in another encoding still takes a place in the list, so an index here matches
        // the image's number in pdfimages.
        out << (jpeg ? f.readAll() : QByteArray());
    }
    return out;
}

QList<QSize> pdfImageSizes(const QString& pdf)
{
    QList<QSize> sizes;
    for (const QByteArray& line : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).stdOut.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        bool page = false;
        // Column 0 is a number on image rows only, which drops the heading and the dashed line.
        // Type "image" then leaves out masks such as "smask".
        f.value(0).toInt(&page);
        if (page && f.size() > 4 && f.at(2) == "image")
            sizes << QSize(f.at(3).toInt(), f.at(4).toInt());
    }
    return sizes;
}

QByteArray jpegtran(const QString& path, const QStringList& args)
{
    const Result r =
        run(QStringLiteral("jpegtran"), args + QStringList{QStringLiteral("-copy"), QStringLiteral("all"), path});
    return r.exitCode == 0 ? r.stdOut : QByteArray();
}

int exifOrientation(const QByteArray& jpeg)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("o.jpg"));
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return -1;
    // Closing flushes the bytes to disk before exiftool opens the file.
    f.close();
    const Result r = run(QStringLiteral("exiftool"), {"-n", "-s3", "-EXIF:Orientation", f.fileName()});
    return r.exitCode == 0 ? r.stdOut.trimmed().toInt() : -1;
}

bool sameApartFromOneShort(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (first < 0)
                first = i;
            last = i;
        }
    // Differences at offsets 40 and 41 pass, 40 and 42 do not. Identical arrays pass with first
    // still -1.
    return first < 0 || last - first <= 1;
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
    // Images too small to have a central half, such as 1 x 1 (0 to 0), and null images end here
    // instead of dividing by zero.
    if (n == 0)
        return 0;
    return qRgb(int(r / n), int(g / n), int(b / n));
}

bool near(QRgb a, QRgb b, int t)
{
    return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t
           && std::abs(qBlue(a) - qBlue(b)) <= t;
}

}  // namespace peer
