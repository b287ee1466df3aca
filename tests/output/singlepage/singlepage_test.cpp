// The single-page writer on real files, read back by tiffinfo, exiftool and pdfimages.
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "output/singlepage/modSaveSinglePage.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include "tests/support/PeerTools.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each test makes small pictures, sets the options in the fixture's record and calls write(),
// which runs fncSaveSinglePage and collects the paths it reports as written. The results are
// judged from outside: by folder listings, file bytes and the output of command-line tools.
// Messages to the user and reports of the error handler are recorded apart, so a test can tell a
// refusal that was explained from an unexpected error. The naming rules, the protection of source
// files and the cancel flag are what most of the cases turn on.
QString run(const QString& program, const QStringList& args) { return QString::fromUtf8(peer::run(program, args).out); }

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// EXPECT_TRUE is used since ASSERT_TRUE cannot stand in a function that returns a value. The path
// comes back even if saving failed, and the failure is on record.
QString writeImage(const QString& path, int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

// The load path is the file the pixels come from, the source is the file the user put in the
// basket. They are the same unless a third argument is given, as for a page split from a multipage
// file.
BasketEntry row(const QString& loadPath, const QString& title, const QString& source = {})
{
    BasketEntry e;
    e.title = title;
    e.loadPath = loadPath;
    e.source = source.isEmpty() ? loadPath : source;
    return e;
}

// Hidden files are listed too, so a temporary file left by the writer breaks the comparison.
// Sorting by name makes the list comparable with a literal one.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Both numbers start at -1, which keeps "never called" apart from a reported 0.
struct RecordingProgress : ProgressSink {
    int maximum = -1, value = -1;
    bool visible = false;
    std::function<void(int)> onValue;
    void setRange(int m) override { maximum = m; }
    void setValue(int v) override
    {
        value = v;
        if (onValue)
            onValue(v);
    }
    void setBarVisible(bool v) override { visible = v; }
};

struct SinglePageFixture : ::testing::Test {
    void SetUp() override
    {
        // The hook holds a pointer to the fixture and is taken out again in TearDown.
        setGlobalErrorHandlerHook([this](const QString& d, int32_t n, int32_t l, const QString& r) {
            reports.append(QStringLiteral("%1:%2:%3 %4").arg(r).arg(n).arg(l).arg(d));
        });
        dir = testenv::freshDir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        out = dir + QStringLiteral("/out");
        QDir().mkpath(out);
        // Every test starts from the same options: PDF files, named by the titles, in the out
        // folder. A test changes what it needs before it calls write().
        s = SaveSingleSettingsRecord{};
        s.OptionDestinationFolder = 1;
        s.DestinationFolderPath = out + QLatin1Char('/');
        s.FileType = 1;
        s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
        s.Separator1 = s.Separator2 = QStringLiteral("_");
        s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    }
    void TearDown() override { setGlobalErrorHandlerHook({}); }

    bool write(const std::vector<BasketEntry>& rows, const TaskReplay& tasks = {})
    {
        // The list is cleared first, so after a second write() in one test it holds that call's
        // files alone.
        written.clear();
        return fncSaveSinglePage(rows, tasks, box, progress, nullptr, s, PipelineSettingsRecord{}, &written);
    }

    ScriptedInteraction answers;
    ImageCore box;
    RecordingProgress progress;
    SaveSingleSettingsRecord s;
    QString dir, out;
    QStringList reports, written;
};

}  // namespace

// The number belongs to the row and not to the file. Row 1 takes 1001, the unreadable row 2 uses
// up 1002 without writing anything, and row 3 gets 1003.
TEST_F(SinglePageFixture, GenericCountersKeepTheNumberOfASkippedRow)
{
    const QString a = writeImage(dir + QStringLiteral("/a.jpg"), 40, 30, Qt::red);
    const QString bad = dir + QStringLiteral("/b.xyz");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture in here");
    f.close();
    const QString c = writeImage(dir + QStringLiteral("/c.png"), 40, 30, Qt::blue);
    s.OptionNaming = 2;
    s.GenericName = QStringLiteral("Sample");
    s.GenericIdentityToken = QStringLiteral("[Starting 1001]");
    // A row that cannot be loaded is passed over and the run still counts as a success. The
    // progress value of 3 below includes that row.
    EXPECT_TRUE(write({row(a, "a"), row(bad, "b"), row(c, "c")}));
    EXPECT_EQ(filesIn(out), (QStringList{"Sample1001.pdf", "Sample1003.pdf"}));
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.value, 3);
    EXPECT_FALSE(progress.visible);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_TRUE(peer::qpdfCheck(out + "/Sample1003.pdf"));
}

TEST_F(SinglePageFixture, CounterThatDoesNotConvertStopsBeforeTheFirstPage)
{
    const QString a = writeImage(dir + QStringLiteral("/a.png"), 8, 8, Qt::red);
    s.OptionNaming = 2;
    // Neither a plain number nor a bracketed start value. The user is told the offending text in
    // one message, and the error handler is not involved.
    s.GenericIdentityToken = QStringLiteral("12x");
    EXPECT_FALSE(write({row(a, "a")}));
    EXPECT_TRUE(filesIn(out).isEmpty());
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].prompt.contains(QStringLiteral("\"12x\"")));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SinglePageFixture, MissingOutputFolderIsReportedAndNothingIsWritten)
{
    const QString a = writeImage(dir + QStringLiteral("/a.png"), 8, 8, Qt::red);
    // This folder is never created. The writer must say so in a message that names the path, and
    // must not put the file somewhere else.
    s.DestinationFolderPath = dir + QStringLiteral("/nowhere/");
    EXPECT_FALSE(write({row(a, "a")}));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].prompt.contains(dir + QStringLiteral("/nowhere")));
    EXPECT_EQ(filesIn(dir), QStringList{"a.png"});
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SinglePageFixture, OverwriteReplacesOtherFilesOnlyWhenAsked)
{
    s.FileType = 0;
    const QString a = writeImage(dir + QStringLiteral("/a.png"), 16, 16, Qt::green);
    const QString target = out + QStringLiteral("/a.tif");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three bytes that are no TIFF, so a replaced file is told from an untouched one at once.
    f.write("old");
    f.close();
    s.Overwrite = 0;
    // Leaving an existing file alone is not a failure: the call returns true, and the empty list
    // of written files is the sign that the row was passed over.
    EXPECT_TRUE(write({row(a, "a")}));
    EXPECT_EQ(bytesOf(target), QByteArray("old"));
    EXPECT_TRUE(written.isEmpty());
    s.Overwrite = 1;
    EXPECT_TRUE(write({row(a, "a")}));
    EXPECT_EQ(written, QStringList{target});
    EXPECT_TRUE(run("tiffinfo", {target}).contains("Image Width: 16"));
    // One file only, so the replacement left neither a temporary file nor a second copy under
    // another name.
    EXPECT_EQ(filesIn(out), QStringList{"a.tif"});
}

TEST_F(SinglePageFixture, NeverWritesOverASourceOfTheBasket)
{
    s.FileType = 0;
    s.OptionDestinationFolder = 0;  // the source's own folder: the name is the source itself
    // Overwriting applies to other files only; a source in the basket has to survive with either
    // setting.
    for (uint8_t overwrite : {uint8_t(0), uint8_t(1)}) {
        const QString src = writeImage(dir + QStringLiteral("/src.tif"), 20, 10, Qt::yellow);
        const QByteArray before = bytesOf(src);
        // Taken away so that the second pass finds the "_new" name free again, as the first did.
        // If it stayed, the second pass would meet a file that already exists and the expected
        // name would no longer be certain.
        QFile::remove(dir + QStringLiteral("/src_new.tif"));
        s.Overwrite = overwrite;
        EXPECT_TRUE(write({row(src, "src")}));
        EXPECT_EQ(bytesOf(src), before) << int(overwrite);
        EXPECT_EQ(written, QStringList{dir + QStringLiteral("/src_new.tif")}) << int(overwrite);
    }
    // A second run finds "_new" taken by an ordinary file and draws a numbered copy name.
    const QString src = dir + QStringLiteral("/src.tif");
    s.Overwrite = 1;
    // Both rows carry the title "src" and so both ask for src.tif, which is a source. src_new.tif
    // is a source here as well, so even with overwriting on it is no way out for the first row.
    EXPECT_TRUE(write({row(src, "src"), row(dir + QStringLiteral("/src_new.tif"), "src")}));
    ASSERT_EQ(written.size(), 2);
    // The number cannot be foretold, so the pattern accepts one to four digits.
    EXPECT_TRUE(written[0].contains(QRegularExpression(QStringLiteral("/src_\\d{1,4}\\.tif$"))))
        << written[0].toStdString();
    // The second row asks for the same name, and must not land on the file the first row has just
    // written.
    EXPECT_NE(written[0], written[1]);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(SinglePageFixture, TwoRowsWithTheSameTitleBothSurvive)
{
    QDir().mkpath(dir + QStringLiteral("/d1"));
    QDir().mkpath(dir + QStringLiteral("/d2"));
    const QString p1 = writeImage(dir + QStringLiteral("/d1/p.png"), 11, 11, Qt::red);
    const QString p2 = writeImage(dir + QStringLiteral("/d2/p.png"), 22, 22, Qt::blue);
    for (uint8_t overwrite : {uint8_t(1), uint8_t(0)}) {
        // The out folder is emptied before each pass. A p.pdf left from the first pass would count
        // as an existing file in the second, where overwriting is off, and its row would be
        // treated differently.
        for (const QString& f : filesIn(out))
            QFile::remove(out + '/' + f);
        s.Overwrite = overwrite;
        EXPECT_TRUE(write({row(p1, "p"), row(p2, "p")}));
        EXPECT_EQ(filesIn(out), (QStringList{"p.pdf", "p_new.pdf"})) << int(overwrite);
        // The pictures are 11 and 22 pixels wide and high, so the size shows that p_new.pdf holds
        // the second row's picture and that the first was not replaced.
        EXPECT_TRUE(run("pdfimages", {"-list", out + "/p_new.pdf"})
                        .contains(QRegularExpression(QStringLiteral("\\s22\\s+22\\s"))));
    }
}

TEST_F(SinglePageFixture, OutsideTextStaysInsideTheChosenFolder)
{
    const QString jpg = writeImage(dir + QStringLiteral("/photo.jpg"), 12, 12, Qt::gray);
    // The tag holds a slash and a colon, so text from inside the picture is tried as well as text
    // from the options and the title.
    run("exiftool", {"-overwrite_original", "-Artist=A/B: C", jpg});
    s.OptionNaming = 1;
    s.Prefix = QStringLiteral("../up");
    s.Suffix = QStringLiteral("[EXIF Artist]");
    // The prefix, title and suffix are joined by "_" and lose their slashes and the colon:
    // "../up", "../x" and "A/B: C" become "..up_..x_AB C".
    EXPECT_TRUE(write({row(jpg, "../x")}));
    s.OptionNaming = 0;
    EXPECT_TRUE(write({row(jpg, "../x")}));
    EXPECT_EQ(filesIn(out), (QStringList{"..up_..x_AB C.pdf", "..x.pdf"}));
    // The folder above out still has only the photo, so no ".." in a name led a file there.
    EXPECT_EQ(filesIn(dir), QStringList{"photo.jpg"});
}

TEST_F(SinglePageFixture, TiffPagesCarryTheImportedExifAndIptc)
{
    s.FileType = 0;
    const QString src = writeImage(dir + QStringLiteral("/m.png"), 30, 20, Qt::darkCyan);
    const QString xiff = dir + QStringLiteral("/template.xiff");
    QFile x(xiff);
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    // One tag per line: the quoted name, a comma, the quoted value, and a carriage return with
    // line feed at the end.
    x.write("\"Artist\",\"Jane Roe\"\r\n\"ImageDescription\",\"Harbour\"\r\n");
    x.close();
    const QString ffo = dir + QStringLiteral("/template.ffo");
    {
        // A control of its own in its own scope makes the IPTC template. The test's box never
        // holds this headline, so finding it in the output proves that it was read from the file.
        ImageCore maker;
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::white);
        // The tiny white picture only gives the control an image to which the IPTC fields can
        // belong.
        maker.ImgBitmapHandle(one);
        maker.ImgIptcHeadline(QStringLiteral("Evening tide"));
        maker.ImgIptcSaveToFile(ffo);
    }
    s.ImportEXIF = 1;
    s.EXIFFile = xiff;
    s.ImportIPTC = 1;
    s.IPTCFile = ffo;
    EXPECT_TRUE(write({row(src, "m")}));
    const QString info =
        run("exiftool", {"-s", "-Artist", "-ImageDescription", "-Software", "-Headline", out + "/m.tif"});
    EXPECT_TRUE(info.contains(QStringLiteral("Jane Roe"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Harbour")));
    EXPECT_TRUE(info.contains(QStringLiteral("Velmora Tessivo")));
    EXPECT_TRUE(info.contains(QStringLiteral("Evening tide")));

    // PDF output applies neither template but still carries the program's name.
    s.FileType = 1;
    // Both import options are still on, so the missing artist is due to the file type and not to
    // the settings.
    EXPECT_TRUE(write({row(src, "m")}));
    const QString pdf = run("exiftool", {"-s", "-Creator", "-Producer", "-Artist", "-Headline", out + "/m.pdf"});
    EXPECT_TRUE(pdf.contains(QStringLiteral("Velmora Tessivo"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("Jane Roe")));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(SinglePageFixture, PdfPagesKeepTheJpegBytes)
{
    QImage img(64, 48, QImage::Format_RGB32);
    // A gradient in two colours gives the JPEG real content. The factors keep the values in a
    // byte: 63 * 4 = 252 and 47 * 5 = 235.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QString jpg = dir + QStringLiteral("/photo.jpg");
    ASSERT_TRUE(img.save(jpg, "JPG", 90));
    EXPECT_TRUE(write({row(jpg, "photo")}));
    // With -j, pdfimages writes JPEG data out as it is stored, under the given prefix and a
    // number, here extracted-000.jpg. A picture that was decoded and compressed again would not
    // match byte for byte.
    run("pdfimages", {"-j", out + "/photo.pdf", dir + "/extracted"});
    EXPECT_EQ(bytesOf(dir + QStringLiteral("/extracted-000.jpg")), bytesOf(jpg));
}

TEST_F(SinglePageFixture, CancelDuringRowThreeFinishesThatRowOnly)
{
    std::vector<BasketEntry> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back(
            row(writeImage(dir + QStringLiteral("/p%1.png").arg(i), 8, 8, Qt::red), QStringLiteral("p%1").arg(i)));
    // Turns on the replay of tasks, which the writer then calls for each row. The test uses that
    // call as its hook into the middle of a run.
    s.ProcessEditingList = 1;
    int replays = 0;
    bCancelProcess = -1;  // left over from before the run: cleared at its start
    // The third call raises the flag while row three is being worked on. That row is still
    // written, so p3.pdf exists and the progress ends at 3 of 10. A cancelled run returns true.
    EXPECT_TRUE(write(rows, [&](ImageCore&) {
        if (++replays == 3)
            bCancelProcess = -1;
    }));
    EXPECT_EQ(filesIn(out), (QStringList{"p1.pdf", "p2.pdf", "p3.pdf"}));
    // Put back to 0 at the end, so the next operation does not start cancelled.
    EXPECT_EQ(bCancelProcess, 0);
    EXPECT_EQ(progress.value, 3);
    EXPECT_FALSE(progress.visible);
}

TEST_F(SinglePageFixture, SplitPageGoesBesideItsMultipageFile)
{
    // The page file lies in a temporary folder, as a page split from a multipage document does,
    // while the basket's source is multi.tif in the test's folder.
    const QString tmp = testenv::freshDir(QStringLiteral("pagefiles"));
    const QString page = writeImage(tmp + QStringLiteral("/multi1_42.tif"), 9, 9, Qt::red);
    const QString multi = dir + QStringLiteral("/multi.tif");
    QFile::copy(page, multi);
    // With this option the target folder comes from the row's source and not from the path it is
    // loaded from. The file name comes from the title, so "multi1_42" appears nowhere in the
    // result.
    s.OptionDestinationFolder = 0;
    EXPECT_TRUE(write({row(page, "multi_page1", multi)}));
    EXPECT_EQ(written, QStringList{dir + QStringLiteral("/multi_page1.pdf")});
    // Nothing was written beside the temporary page file.
    EXPECT_EQ(filesIn(tmp), QStringList{"multi1_42.tif"});
}
