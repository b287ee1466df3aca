// Qt's reader on pictures from outside: a PNG whose chunks claim more bytes than the file holds never
// reaches libpng (which would set the claimed length aside first), while every readable picture reads
// as it did.
#include "core/OutsideImageReader.h"
#include "tests/support/TestEnv.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; }

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 10));
    image.setText(QStringLiteral("Comment"), QStringLiteral("made for the test"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return buffer.data();
}

qsizetype chunkAt(const QByteArray& png, const char* type) { return png.indexOf(type) - 4; }

// A text chunk that declares 1 GB and is cut off after a few bytes, put before the chunk named.
QByteArray withOverlongText(const char* before)
{
    QByteArray png = pngBytes();
    png.insert(chunkAt(png, before), QByteArray("\x40\x00\x00\x25tEXtdate:create\0", 20));
    return png.left(chunkAt(png, "IEND") + 12);
}

QString saved(const QString& name, const QByteArray& bytes)
{
    const QString path = testenv::freshDir(QStringLiteral("outsideimage")) + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

struct Read {
    QSize size;
    QImage image;
};

Read readFile(const QString& path)
{
    Read r;
    r.size = OutsideImageReader(path).size();
    OutsideImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    r.image = reader.read();
    return r;
}

Read readBuffer(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    Read r;
    r.size = OutsideImageReader(&buffer).size();
    buffer.close();
    r.image = OutsideImageReader(&buffer, "png").read();
    return r;
}

}  // namespace

TEST(OutsideImageReader, PngClaimingMoreThanItHoldsIsRefusedBeforeLibpngSeesIt)
{
    qInstallMessageHandler(keepMessage);
    // The first case shows that the fixture reaches the allocation: Qt's own reader lets libpng warn of the
    // claimed length, and go on to set it aside.
    g_messages.clear();
    EXPECT_TRUE(QImageReader(saved(QStringLiteral("a.png"), withOverlongText("IEND"))).read().isNull());
    EXPECT_TRUE(g_messages.join(u'\n').contains(QStringLiteral("chunk data is too large")))
        << g_messages.join(u'\n').toStdString();
    for (const char* before : {"IEND", "IDAT"}) {
        SCOPED_TRACE(before);
        g_messages.clear();
        const QByteArray png = withOverlongText(before);
        const Read file = readFile(saved(QStringLiteral("b.png"), png));
        EXPECT_FALSE(file.size.isValid());
        EXPECT_TRUE(file.image.isNull());
        const Read buffer = readBuffer(png);
        EXPECT_FALSE(buffer.size.isValid());
        EXPECT_TRUE(buffer.image.isNull());
        EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(u'\n').toStdString();
    }
    qInstallMessageHandler(nullptr);
}

TEST(OutsideImageReader, ReadablePicturesReadAsWithQtsOwnReader)
{
    const QByteArray png = pngBytes();
    QImage bmp(3, 2, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    QBuffer bmpBuffer;
    bmpBuffer.open(QIODevice::WriteOnly);
    bmp.save(&bmpBuffer, "BMP");
    // name, bytes: a whole PNG, one with bytes after its end, one cut short in its pixels (the reader
    // gives what Qt gives), a picture of another format
    const std::vector<std::pair<QString, QByteArray>> cases{
        {QStringLiteral("whole.png"), png},
        {QStringLiteral("trailing.png"), png + QByteArray(64, '\xff')},
        {QStringLiteral("cut.png"), png.left(chunkAt(png, "IDAT") + 14)},
        {QStringLiteral("other.bmp"), bmpBuffer.data()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = saved(name, bytes);
        QImageReader qt(path);
        qt.setDecideFormatFromContent(true);
        const QImage expected = qt.read();
        const Read file = readFile(path);
        EXPECT_EQ(file.size, QImageReader(path).size());
        EXPECT_EQ(file.image, expected);
        if (name.endsWith(u"png")) {
            EXPECT_EQ(readBuffer(bytes).image, expected);
        }
    }
    EXPECT_EQ(readFile(saved(QStringLiteral("whole.png"), png)).image.size(), QSize(4, 4));
}

TEST(OutsideImageReader, NamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const QString path = testenv::freshDir(QStringLiteral("outsideimage-fifo")) + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening it to read would wait for a writer that never comes: the test would hang.
    const Read r = readFile(path);
    EXPECT_FALSE(r.size.isValid());
    EXPECT_TRUE(r.image.isNull());
}
