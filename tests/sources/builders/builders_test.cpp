// The three writers, read back by the templates' reader: pictures, names, cancel, replacement and the
// conversion of each picture.
#include "core/Globals.h"
#include "templates/payload/Payload.h"
#include "tests/support/ScriptedInteraction.h"
#include "core/TempFolder.h"
#include "tests/support/TestEnv.h"
#include "sources/builders/modScreensaver.h"
#include "foundation/imaging/LoadPic.h"
#include "tests/support/CameraSamples.h"
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A failed save is only recorded as a test failure; the path is returned anyway, so the caller
// carries on with a file that may not exist.
QString picture(const QString& dir, const QString& name, QColor c, const char* format = "PNG")
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    const QString p = dir + "/" + name;
    EXPECT_TRUE(img.save(p, format));
    return p;
}

// Stands in for a program template with 777 bytes that are easy to recognise. Leaving the function
// closes the file, so a builder that opens the path afterwards sees all of it.
QString templateFile(const QString& dir)
{
    const QString p = dir + "/template.bin";
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(777, 'T'));
    return p;
}

// An unreadable or absent file gives an empty array, so a comparison with expected content fails
// for it as well.
QByteArray slurp(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Builders, RoundTripOverTheThreeWriters)
{
    const QString dir = testenv::freshDir("roundtrip");
    const QString tpl = templateFile(dir);
    // The first two names are chosen for how they change: the semicolon comes back as an
    // underscore in the plain program, and "OPTIONS" stays as it is there but becomes "OPTIONS_"
    // in a slideshow, which also carries an options record.
    const QVector<BuilderEntry> all = {{"first;one", picture(dir, "a.png", Qt::red)},
                                       {"OPTIONS", picture(dir, "b.bmp", Qt::green, "BMP")},
                                       {"third", picture(dir, "c.png", Qt::blue)}};
    struct Case {
        int pictures;
        bool cancelAtSecond;
    };
    // No pictures, one, all three, and all three with a cancel during the second conversion.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{3, true}}) {
        const QVector<BuilderEntry> rows = all.mid(0, c.pictures);
        int converted = 0;
        JpegConverter convert = [&](const QString& p, int16_t n, int16_t q, uint8_t t) {
            // The count goes up only in the cancel case, because the left side of the condition is
            // tested first. The flag is raised while the second picture is in work, and that
            // picture is still converted and returned.
            if (c.cancelAtSecond && ++converted == 2)
                bCancelProcess = -1;
            return SaveTempJPEG(p, n, q, t);
        };
        // A cancel keeps what was converted so far: pictures 1 and 2 are in the program, the third
        // is not, so 2 entries are expected out of 3 rows.
        const int expected = c.cancelAtSecond ? 2 : c.pictures;
        NullProgress progress;
        ScriptedInteraction si;

        // The cancel flag is part of the name, giving s30.scr and s31.scr for the two cases with
        // three pictures. Each case so writes a new file and no question about replacing one comes
        // up.
        const QString scr = dir + QString("/s%1%2.scr").arg(c.pictures).arg(c.cancelAtSecond);
        subGenerateScreenSaver(tpl, scr, true, rows, 80, 0, convert, progress);
        payload::ReadResult r = payload::readPayloadFile(scr, payload::ReaderKind::Plain);
        ASSERT_EQ(r.status, payload::ReadStatus::Ok) << r.description.toStdString();
        ASSERT_EQ(r.Entries.size(), expected);
        EXPECT_EQ(slurp(scr).left(777), QByteArray(777, 'T'));
        if (expected > 0) {
            EXPECT_EQ(r.Entries[0].Name, "first_one");
            // 778 is the template's 777 bytes plus one; a template of another length moves this
            // number with it.
            EXPECT_EQ(r.Entries[0].Offset, 778);
            QFile f(scr);
            f.open(QIODevice::ReadOnly);
            QImage first = QImage::fromData(payload::readEntryBytes(f, r.Entries[0]));
            EXPECT_EQ(first.size(), QSize(40, 30));
            // Only roughly red, since the picture went through a lossy JPEG.
            EXPECT_GT(qRed(first.pixel(20, 15)), 200);
        }
        if (expected > 1) {
            EXPECT_EQ(r.Entries[1].Name, "OPTIONS");
        }

        // The same converter serves the slideshow too, so the count restarts; otherwise its second
        // conversion would be number 4 and the cancel would not happen.
        converted = 0;
        // MkSlideShow takes no options argument. They travel through this global, which must be
        // set before the call and is read back from the built file below.
        SlideShowPayloadOptions = {static_cast<int32_t>(0x00336699), 7};
        const QString exe = dir + QString("/slides%1%2").arg(c.pictures).arg(c.cancelAtSecond);
        // The answer has no extension; the slideshow is then found under the same name with ".exe"
        // added.
        si.fileAnswers.push_back({exe, 1});
        MkSlideShow(60, 0, rows, convert, progress);
        r = payload::readPayloadFile(exe + ".exe", payload::ReaderKind::Slideshow);
        ASSERT_EQ(r.status, payload::ReadStatus::Ok) << r.description.toStdString();
        ASSERT_EQ(r.Entries.size(), expected);
        if (expected > 1) {
            EXPECT_EQ(r.Entries[1].Name, "OPTIONS_");
        }
        ASSERT_TRUE(r.Options);
        EXPECT_EQ(r.Options->BackColor, 0x00336699);
        EXPECT_EQ(r.Options->Interval, 7);
        EXPECT_TRUE(si.messages.empty());
        // The extracted template is a working copy and must be gone once the slideshow is built.
        EXPECT_FALSE(QFile::exists(tempfolder::path() + "/plugin.tmp"));
        // The slideshow starts from the real "SLIDESHOW" template.
        EXPECT_EQ(slurp(exe + ".exe").left(4), QByteArray("\x7f"
                                                          "ELF"));
    }
    // Nothing in this test sets the flag back after the cancel case, so a finished build has to
    // leave it at 0 for the next one.
    EXPECT_EQ(bCancelProcess, 0);
    // No temporary picture is left behind.
    EXPECT_FALSE(QFile::exists(tempfolder::path() + "/temp0001.jpg"));
    // Unlike the pictures, this list stays in the temporary folder.
    EXPECT_TRUE(QFile::exists(tempfolder::path() + "/Saver.lst"));
}

TEST(Builders, SingleImageProgramHasOneEntryNamedSingle)
{
    const QString dir = testenv::freshDir("single");
    const QString out = dir + "/card.exe";
    subMakeSingleScreensaver(templateFile(dir), out, picture(dir, "p.jpg", Qt::yellow, "JPEG"), 90, 1, true,
                             defaultJpegConverter());
    const payload::ReadResult r = payload::readPayloadFile(out, payload::ReaderKind::Plain);
    ASSERT_EQ(r.Entries.size(), 1);
    // The entry's name is fixed and does not come from the picture's file name, "p".
    EXPECT_EQ(r.Entries[0].Name, "Single");
    EXPECT_EQ(r.Entries[0].Offset, 778);
}

TEST(Builders, ReplacingAsksAndAFailedBuildKeepsTheOldFile)
{
    const QString dir = testenv::freshDir("replace");
    const QString out = dir + "/saver.scr";
    QFile old(out);
    old.open(QIODevice::WriteOnly);
    // Longer than the program built later, so a file overwritten without being cut would still end
    // in these bytes.
    old.write(QByteArray(5000, 'O'));
    old.close();
    ScriptedInteraction si;
    NullProgress progress;
    const QVector<BuilderEntry> rows = {{"a", picture(dir, "a.png", Qt::red)}};
    // Answers are queued before the call, because the builder asks while it runs.
    si.messageAnswers.push_back(vbmsg::vbNo);
    subGenerateScreenSaver(templateFile(dir), out, true, rows, 80, 0, defaultJpegConverter(), progress);
    ASSERT_EQ(si.messages.size(), 1u);
    EXPECT_EQ(si.messages[0].prompt, "This File ('" + out + "') Already Exists!\r\nWould You Like To Replace It?");
    // After No, the old program is still there byte for byte.
    EXPECT_EQ(slurp(out), QByteArray(5000, 'O'));
    // A template that cannot be read: error report, old file untouched.
    subGenerateScreenSaver(dir + "/missing.bin", out, false, rows, 80, 0, defaultJpegConverter(), progress);
    EXPECT_EQ(slurp(out), QByteArray(5000, 'O'));
    // A single picture that cannot be converted writes nothing.
    QFile bad(dir + "/bad.png");
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    subMakeSingleScreensaver(templateFile(dir), out, dir + "/bad.png", 80, 0, false, defaultJpegConverter());
    EXPECT_EQ(slurp(out), QByteArray(5000, 'O'));
    // Yes replaces it; the new, shorter program keeps nothing of the old one.
    si.messageAnswers.push_back(vbmsg::vbYes);
    // The third argument is true again, so the question is asked and takes the Yes queued above;
    // the call with false ran without an answer in the queue.
    subGenerateScreenSaver(templateFile(dir), out, true, rows, 80, 0, defaultJpegConverter(), progress);
    const QByteArray now = slurp(out);
    EXPECT_EQ(now.left(777), QByteArray(777, 'T'));
    EXPECT_FALSE(now.contains('O'));
}

TEST(Builders, SlideshowAsksAgainForANameOnNo)
{
    const QString dir = testenv::freshDir("again");
    // The upper-case extension counts as one: the name is used as it stands, with no second ".exe"
    // behind it.
    QFile old(dir + "/show.EXE");
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();
    ScriptedInteraction si;
    // The two file answers are used in turn: show.EXE is refused by the No, then the dialog opens
    // again and gets "other", which does not exist and so raises no question.
    si.fileAnswers.push_back({dir + "/show.EXE", 1});
    si.messageAnswers.push_back(vbmsg::vbNo);
    si.fileAnswers.push_back({dir + "/other", 1});
    NullProgress progress;
    MkSlideShow(80, 0, {{"a", picture(dir, "a.png", Qt::red)}}, defaultJpegConverter(), progress);
    ASSERT_EQ(si.fileRequests.size(), 2u);
    EXPECT_EQ(si.fileRequests[0].title, "Save Slide As...");
    // The second dialog starts from the name that was just refused.
    EXPECT_EQ(si.fileRequests[1].fileName, dir + "/show.EXE");
    EXPECT_EQ(si.messages[0].prompt,
              "This File ('" + dir + "/show.EXE') Already Exists!\r\nWould You Like To Overwrite It?");
    EXPECT_EQ(slurp(dir + "/show.EXE"), "old");
    EXPECT_EQ(payload::readPayloadFile(dir + "/other.exe", payload::ReaderKind::Slideshow).Entries.size(), 1);
}

TEST(Builders, SaveTempJpegNamesFallsBackOnceAndReplays)
{
    const QString dir = testenv::freshDir("jpeg");
    // Files the direct load cannot open come in through the program's own loader, once.
    for (const char* name : {"x.tif", "y.tif"}) {
        QFile junk(dir + "/" + name);
        junk.open(QIODevice::WriteOnly);
        junk.write("not for the imaging control");
    }
    int ownLoads = 0, replays = 0;
    JpegHooks hooks;
    // Only x.tif gives a picture. For y.tif the null image tells SaveTempJPEG that this loader
    // failed too.
    hooks.loadPic = [&](const QString& p) {
        ++ownLoads;
        QImage img;
        if (p.endsWith("x.tif")) {
            img = QImage(8, 6, QImage::Format_RGB32);
            img.fill(Qt::red);
        }
        return img;
    };
    // Halves the 8 x 6 picture, so a saved size of 4 x 3 proves that the replay ran before the
    // file was written.
    hooks.replayTasks = [&](QImage& img) {
        ++replays;
        img = img.scaled(4, 3);
    };
    const QString out = SaveTempJPEG(dir + "/x.tif", 12, 50, 1, hooks);
    // The number follows a fixed "temp000" without padding to a width: 12 gives temp00012.jpg, 2
    // gives temp0002.jpg.
    EXPECT_TRUE(out.endsWith("/temp00012.jpg"));
    EXPECT_EQ(ownLoads, 1);
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(QImageReader(out).format(), "jpeg");
    EXPECT_EQ(QImage(out).size(), QSize(4, 3));
    // A file nobody can load: the own loader is asked once, nothing is written, nothing is reported.
    ownLoads = 0;
    // Failure is reported by an empty path, which callers have to test for.
    EXPECT_EQ(SaveTempJPEG(dir + "/y.tif", 2, 50, 0, hooks), "");
    EXPECT_EQ(ownLoads, 1);
    EXPECT_FALSE(QFile::exists(tempfolder::path() + "/temp0002.jpg"));
    // Process tasks other than 1 does not replay.
    replays = 0;
    EXPECT_NE(SaveTempJPEG(dir + "/x.tif", 3, 50, 2, hooks), "");
    EXPECT_EQ(replays, 0);
}

TEST(Builders, ExtractsEachTemplateFromTheResources)
{
    // Every template is extracted to the same plugin.tmp, so each must be checked before the next
    // one replaces it.
    for (const char* name : {"SCREENSAVER", "GREETING", "SLIDESHOW"}) {
        const QString p = fncGetExtractPluginPath(name);
        ASSERT_EQ(p, fncGetTempFolder() + "plugin.tmp") << name;
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // E of "ELF" is one.
        EXPECT_EQ(slurp(p).left(4), QByteArray("\x7f"
                                               "ELF"));
    }
    // An unknown template name gives an empty path.
    EXPECT_EQ(fncGetExtractPluginPath("NOTHING"), "");
}

TEST(Builders, PicturesComeThroughTheImagingControlsOwnLoad)
{
    // Formats only the imaging control reads (PSD and PCX through its own decoders): a built program
    // shows them as a document made from the same basket would.
    const QString dir = testenv::freshDir("ownload");
    const QString png = picture(dir, "src.png", QColor(200, 30, 30));
    for (const char* ext : {"pcx", "psd"}) {
        SCOPED_TRACE(ext);
        const QString file = dir + "/p." + ext;
        // Needs the ImageMagick "convert" program on the path; if it cannot be started the result
        // is negative and the test fails here.
        ASSERT_EQ(QProcess::execute("convert", {png, file}), 0);
        const QString out = SaveTempJPEG(file, 7, 90, 0);
        ASSERT_FALSE(out.isEmpty());
        const QImage jpeg(out);
        ASSERT_EQ(jpeg.size(), QSize(40, 30));
        const QRgb c = jpeg.pixel(20, 15);
        // JPEG shifts colours a little, so red may lie between 180 and 220 and green between 10
        // and 50.
        EXPECT_NEAR(qRed(c), 200, 20);
        EXPECT_NEAR(qGreen(c), 30, 20);
        // Both formats use number 7 and so the same output name; without this, a file left from
        // the first could pass for the second.
        QFile::remove(out);
    }
}

TEST(Builders, PhoneAndCameraPhotosComeThroughLoadPic)
{
    // The picture loader the main window hands the builders: a HEIC and a turned DNG become upright JPEGs.
    const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir("camera-builders"));
    // False when any sample could not be written, including when exiftool or heif-enc fails.
    ASSERT_TRUE(s.ok);
    JpegHooks hooks;
    hooks.loadPic = [](const QString& path) { return LoadPic(path, 0, -1, -1, 0xFFFFFF); };
    // The number is the orientation stored with each sample: 1 needs no turn, 6 needs a quarter
    // turn clockwise, which swaps width and height.
    for (const auto& [path, orientation] : {std::pair{s.heic, 1}, std::pair{s.turnedDng, 6}}) {
        SCOPED_TRACE(path.toStdString());
        const QString out = SaveTempJPEG(path, 9, 90, 0, hooks);
        ASSERT_FALSE(out.isEmpty());
        const QImage jpeg(out);
        const QImage want = camerasamples::upright(s.picture, orientation);
        // This has to come before the comparison: meanDifference scales the second picture to the
        // first one's size, which would hide a wrong size, and returns -1 for a null picture,
        // which would pass as less than 6.
        ASSERT_EQ(jpeg.size(), want.size());
        EXPECT_LT(camerasamples::meanDifference(want, jpeg), 6);
        QFile::remove(out);
    }
}
