// The basket writers with their pictures converted on the page pipeline's workers: the same payload,
// messages and cancel as with one worker.
#include "core/Globals.h"
#include "foundation/settings/Settings.h"
#include "sources/builders/modScreensaver.h"
#include "templates/payload/Payload.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers must
// check for content before they compare two results.
QByteArray slurp(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 20 rows: PNG, JPEG, BMP and TIFF pictures of many sizes, a missing file and a PNG that is not one.
QVector<BuilderEntry> makeRows(const QString& dir)
{
    QVector<BuilderEntry> rows;
    const char* formats[] = {"png", "jpg", "bmp", "tif"};
    for (int i = 0; i < 20; ++i) {
        const QString ext = QString::fromLatin1(formats[i % 4]);
        const QString path = QStringLiteral("%1/p%2.%3").arg(dir).arg(i).arg(ext);
        // Two rows are bad on purpose. Row 6 (6 % 4 = 2, so p6.bmp) holds plain text, and row 9
        // (p9.jpg) is never written. Both are still listed, so the writer is given 20 rows and has
        // to drop them itself.
        if (i == 6) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("not a picture at all");
        } else if (i != 9) {
            // Width and height vary from 50x30 for row 0 to 297x37 for row 19, so the conversions
            // differ in cost and workers may finish out of order.
            QImage img(50 + 13 * i, 30 + 7 * (i % 6), QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 23 % 360, 180, 230));
            QPainter p(&img);
            p.drawEllipse(img.rect().adjusted(3, 3, -3, -3));
            p.end();
            EXPECT_TRUE(img.save(path));
        }
        rows.push_back({QStringLiteral("row %1").arg(i), path});
    }
    return rows;
}

// Plays a user who cancels when a certain row comes up. The message is recorded before the flag is
// set, so the row that was cancelled is the last one in seen.
struct CancelAtRow : ProgressSink {
    QString title;
    QStringList seen;
    void setMessage(const QString& m) override
    {
        seen << m;
        if (m == title)
            bCancelProcess = -1;
    }
};

struct Built {
    QByteArray bytes;
    QStringList prompts;
};

Built build(const QString& dir, const QString& name, const QVector<BuilderEntry>& rows, int workers,
            ProgressSink& progress)
{
    const QString tpl = dir + "/template.bin";
    QFile f(tpl);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(333, 'T'));
    // Closing writes out the buffered bytes; the generator opens the template by its path and
    // would otherwise find it short.
    f.close();
    ScriptedInteraction si;
    const QString out = dir + u'/' + name;
    JpegConverter convert = defaultJpegConverter();
    // The number of workers is the only setting that differs between two builds of the same rows.
    convert.pipeline.Workers = int16_t(workers);
    subGenerateScreenSaver(tpl, out, false, rows, 85, 0, convert, progress);
    return {slurp(out), si.messagePrompts()};
}

}  // namespace

TEST(BuildersPipeline, EightWorkersWriteThePayloadOfOne)
{
    const QString dir = testenv::freshDir("builders-pipeline");
    const QVector<BuilderEntry> rows = makeRows(dir);
    NullProgress progress;
    const Built one = build(dir, "one.scr", rows, 1, progress);
    const Built eight = build(dir, "eight.scr", rows, 8, progress);
    // Without this, two builds that both failed would compare as equal empty arrays.
    ASSERT_FALSE(one.bytes.isEmpty());
    // Compared inside EXPECT_TRUE so that a failure does not print both files byte by byte.
    EXPECT_TRUE(one.bytes == eight.bytes);
    EXPECT_EQ(eight.prompts, one.prompts);
    const payload::ReadResult r = payload::readPayloadFile(dir + "/eight.scr", payload::ReaderKind::Plain);
    ASSERT_EQ(r.status, payload::ReadStatus::Ok);
    EXPECT_EQ(r.Entries.size(), 18);  // the missing file and the false PNG are left out
}

TEST(BuildersPipeline, CancelAtTheThirdRowWithEightWorkersKeepsTwoWholeEntries)
{
    const QString dir = testenv::freshDir("builders-pipeline-cancel");
    const QVector<BuilderEntry> rows = makeRows(dir);
    CancelAtRow progress;
    progress.title = rows[2].title;
    const Built eight = build(dir, "eight.scr", rows, 8, progress);
    // The flag is global and stays set after the build, so it is cleared before anything else in
    // this process can see it.
    bCancelProcess = 0;
    // Rows are announced in their own order and none after the cancelled one, even though eight
    // workers may have been converting later pictures by then.
    EXPECT_EQ(progress.seen, (QStringList{"row 0", "row 1", "row 2"}));
    const payload::ReadResult r = payload::readPayloadFile(dir + "/eight.scr", payload::ReaderKind::Plain);
    ASSERT_EQ(r.status, payload::ReadStatus::Ok) << r.description.toStdString();
    // Two entries, because the cancel came with the message for the third row, before that row was
    // written. The file must still read as a complete payload.
    ASSERT_EQ(r.Entries.size(), 2);
    EXPECT_EQ(r.Entries[0].Name, "row 0");
    EXPECT_EQ(r.Entries[1].Name, "row 1");
}
