// The shared thumbnail cache against the Thumbnail Managing Standard: names, keys, modes, and what is
// not a valid entry. The keys are read back by exiftool, which knows nothing of this program.
#include "platform/desktop/ThumbnailCache.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {
QString writePicture(const QString& path, int w, int h)
{
    testenv::writeTestPicture(path, w, h, QColor(40, 90, 200), "PNG");
    return path;
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void setMtime(const QString& path, qint64 secs)
{
    utimbuf t{time_t(secs), time_t(secs)};
    ::utime(QFile::encodeName(path).constData(), &t);
}

// Writes a cache entry the way another program would, with the keys it is given.
void writeForeignEntry(const QString& thumbPath, const QString& uri, const QString& mtime)
{
    QDir().mkpath(QFileInfo(thumbPath).path());
    QImage img(128, 96, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30));
    img.setText(QStringLiteral("Thumb::URI"), uri);
    img.setText(QStringLiteral("Thumb::MTime"), mtime);
    ASSERT_TRUE(img.save(thumbPath, "PNG"));
}
}

TEST(ThumbnailCache, RoundTripFollowsTheStandard)
{
    const QString dir = testenv::freshDir("thumbs");
    const QString file = writePicture(dir + "/Ölberg photo #1.png", 800, 600);
    const QByteArray uri = thumbcache::fileUri(file);
    // Spaces, "#" and non-ASCII letters percent-encoded, as file managers hash them.
    EXPECT_TRUE(uri.startsWith("file:///"));
    EXPECT_TRUE(uri.endsWith("/%C3%96lberg%20photo%20%231.png")) << uri.constData();
    EXPECT_EQ(thumbcache::cacheRoot(), qEnvironmentVariable("XDG_CACHE_HOME") + "/thumbnails");

    QImage picture(128, 96, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    ASSERT_TRUE(thumbcache::write(file, picture, QSize(800, 600)));

    const QString expected =
        thumbcache::cacheRoot() + "/normal/" + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    EXPECT_EQ(thumbcache::normalThumbnailPath(file), expected);
    ASSERT_TRUE(QFile::exists(expected));
    EXPECT_EQ(modeOf(expected), 0600);
    EXPECT_EQ(modeOf(thumbcache::cacheRoot() + "/normal"), 0700);
    EXPECT_EQ(modeOf(thumbcache::cacheRoot()), 0700);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(thumbcache::cacheRoot() + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QJsonObject tags = peer::exiftool(expected, {QStringLiteral("-PNG:all")});
    EXPECT_EQ(tags.value("PNG:ThumbURI").toString().toUtf8(), uri);
    EXPECT_EQ(tags.value("PNG:ThumbMTime").toVariant().toLongLong(), QFileInfo(file).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(tags.value("PNG:ThumbSize").toVariant().toLongLong(), QFileInfo(file).size());
    EXPECT_EQ(tags.value("PNG:ThumbImageWidth").toInt(), 800);
    EXPECT_EQ(tags.value("PNG:ThumbImageHeight").toInt(), 600);
    EXPECT_EQ(tags.value("PNG:ThumbMimetype").toString(), "image/png");

    const thumbcache::Thumbnail t = thumbcache::read(file);
    ASSERT_FALSE(t.picture.isNull());
    EXPECT_EQ(t.picture.size(), QSize(128, 96));
    EXPECT_EQ(t.originalSize, QSize(800, 600));

    // A larger picture is stored at the normal size.
    ASSERT_TRUE(thumbcache::write(file, QImage(400, 300, QImage::Format_RGB32), {}));
    EXPECT_EQ(thumbcache::read(file).picture.size(), QSize(128, 96));
}

TEST(ThumbnailCache, StaleForeignAndMisplacedEntriesAreIgnored)
{
    const QString dir = testenv::freshDir("stale");
    const QString file = writePicture(dir + "/a.png", 300, 200);
    setMtime(file, 1600000000);
    const QString uri = QString::fromUtf8(thumbcache::fileUri(file));
    const QString entry = thumbcache::normalThumbnailPath(file);

    // Another program's valid entry is used.
    writeForeignEntry(entry, uri, "1600000000");
    EXPECT_FALSE(thumbcache::read(file).picture.isNull());
    EXPECT_FALSE(thumbcache::read(file).originalSize.isValid());

    struct Case {
        const char* what;
        QString uri, mtime;
    } cases[] = {
        {"an older version of the file", uri, "1599999999"},
        {"another file", uri + "x", "1600000000"},
        {"no MTime", uri, ""},
    };
    for (const Case& c : cases) {
        writeForeignEntry(entry, c.uri, c.mtime);
        EXPECT_TRUE(thumbcache::read(file).picture.isNull()) << c.what;
    }
    // The file changed after its thumbnail was made.
    writeForeignEntry(entry, uri, "1600000000");
    setMtime(file, 1700000000);
    EXPECT_TRUE(thumbcache::read(file).picture.isNull());
    // A large entry serves when there is no normal one.
    QFile::remove(entry);
    writeForeignEntry(thumbcache::cacheRoot() + "/large/" + QFileInfo(entry).fileName(), uri, "1700000000");
    EXPECT_FALSE(thumbcache::read(file).picture.isNull());
    // Not a PNG at all.
    QFile junk(entry);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    junk.close();
    QFile::remove(thumbcache::cacheRoot() + "/large/" + QFileInfo(entry).fileName());
    EXPECT_TRUE(thumbcache::read(file).picture.isNull());
    // Nothing is read or written for a file that is itself in the cache, nor for a missing file.
    EXPECT_FALSE(thumbcache::write(entry, QImage(8, 8, QImage::Format_RGB32), {}));
    EXPECT_FALSE(thumbcache::write(dir + "/missing.png", QImage(8, 8, QImage::Format_RGB32), {}));
}
