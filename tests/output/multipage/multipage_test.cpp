// The multipage writers on real files, read back by tiffinfo/libtiff, pdfinfo, pdftoppm and qpdf.
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/Interaction.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/RowPage.h"
#include "tests/output/multipage/multipage_fixture.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <sys/stat.h>
#include <tiffio.h>

using namespace mpfx;

namespace {
// Pages are compared through near(), whose default tolerance is 40, because a JPEG page does not
// give back exact values. New colours must therefore lie well apart from these. Black and white
// stand for the two pages of foreignDocument, and cyan is what the task replay paints, so neither
// can be taken for a page of the basket.
const QRgb kRed = qRgb(220, 30, 30), kGreen = qRgb(30, 200, 40), kBlue = qRgb(30, 40, 210),
           kYellow = qRgb(230, 220, 30), kMagenta = qRgb(210, 40, 200), kBlack = qRgb(0, 0, 0),
           kWhite = qRgb(255, 255, 255), kCyan = qRgb(0, 255, 255);

// The arguments are positional. As the tests below show, append 0 puts the basket before the
// file's own pages and 1 after them; output 0 changes the chosen file in place and 1 makes a copy;
// tasks 1 lets the replay run. All fields are set explicitly, so a default in the record cannot
// switch a step on unnoticed.
SaveSettingsRecord options(int compression = 0, int colorFormat = 0, int append = 0, int output = 0, int tasks = 0)
{
    SaveSettingsRecord o;
    o.compression = int16_t(compression);
    o.colorFormat = int16_t(colorFormat);
    o.AppendMode = uint8_t(append);
    o.OutputMode = uint8_t(output);
    o.ProcessEditingList = uint8_t(tasks);
    return o;
}
// The pipeline settings of a fresh installation (one worker per core).
const PipelineSettingsRecord kPipeline{};

// Ten solid pages, each a distinct colour.
QStringList tenPages(const QString& dir, QList<QRgb>& colours)
{
    QStringList rows;
    for (int i = 0; i < 10; ++i) {
        // Red climbs by 23 and green falls by 20, less than the tolerance, so blue keeps
        // neighbours apart: it moves by 77, or by 179 when it wraps. For i = 3 the page is (89,
        // 170, 231), for i = 4 it is (112, 150, 52). From i = 11 on, red would pass 255.
        const QRgb c = qRgb(20 + i * 23, 230 - i * 20, (i * 77) % 256);
        // The colour is added in the same step as its row, so colours[i] belongs to rows[i] as
        // long as the caller passes an empty list.
        colours << c;
        rows << page(dir, QStringLiteral("p%1.png").arg(i), c);
    }
    return rows;
}
}

// A basket of every kind of row: JPEG, PNG, a TIFF page file, a PCX, a PPM through LoadPic and an
// unreadable row in the middle, which is skipped.
struct MixedCase {
    // 0 asks for a TIFF and 1 for a PDF; the value also picks the checks at the end of the test.
    uint8_t kind;
    // Serves as the name of the output file and as part of the test's directory, so it has to be
    // unique among the cases.
    const char* name;
    int compression;
    int colorFormat;
    int wantCompressionTag;  // TIFF only
    int wantBits;            // TIFF only
    // False where the conversion to bilevel or gray loses the hue, so that the centre pixels could
    // not match the basket.
    bool checkColours;
};

class NewDocument : public ::testing::TestWithParam<MixedCase> {};

TEST_P(NewDocument, WritesEveryReadableRowInBasketOrder)
{
    const MixedCase c = GetParam();
    const QString dir = testenv::freshDir(QStringLiteral("mixed%1").arg(c.name));
    // The order matters: the unreadable row is fourth of six, so the yellow and magenta pages show
    // that the rows after it move up by one place and are not lost.
    const QStringList rows{
        page(dir, QStringLiteral("a.jpg"), kRed),       page(dir, QStringLiteral("b.png"), kGreen),
        page(dir, QStringLiteral("1_4711.tif"), kBlue), junk(dir, QStringLiteral("broken.dat")),
        page(dir, QStringLiteral("d.pcx"), kYellow),    page(dir, QStringLiteral("e.ppm"), kMagenta)};
    ScriptedInteraction ui;
    ImageCore work;
    Recorder progress;
    const QString out = QDir(dir).filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(fncSaveToMultiPageFile(c.kind, rows, {}, work, out, progress, options(c.compression, c.colorFormat),
                                       kPipeline));
    // A skipped row is passed over silently: the run returns true and shows no message.
    EXPECT_TRUE(ui.messages.empty());
    // Progress counts rows, not pages: the maximum and the last value are 6 although five pages
    // are written, so the skipped row still moves the bar.
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.value, 6);
    EXPECT_FALSE(progress.barVisible);
    // An assertion, not an expectation, because the tag checks below read pages 0 to 4 and need
    // them to exist.
    ASSERT_EQ(pages(out), 5);
    if (c.checkColours) {
        EXPECT_TRUE(sameColours(colours(out), {kRed, kGreen, kBlue, kYellow, kMagenta}));
    }
    if (c.kind == 0) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(tiffTag(out, i, TIFFTAG_COMPRESSION), c.wantCompressionTag) << i;
            EXPECT_EQ(tiffTag(out, i, TIFFTAG_BITSPERSAMPLE), c.wantBits) << i;
            EXPECT_EQ(tiffSoftware(out, i), pagerun::softwareStamp()) << "a new document names its maker";
        }
    } else {
        EXPECT_TRUE(qpdfCheck(out));
    }
}

// The cases tie the settings to tags: compression 0, 1 and 2 give none, PackBits and Group 4, and
// colour format 6 goes with the one bit that Group 4 needs. The tag counts bits per sample, so a
// colour page and a gray page both report 8. The PDF case leaves both expectations at 0, as they
// are not read.
INSTANTIATE_TEST_SUITE_P(Kinds, NewDocument,
                         ::testing::Values(MixedCase{0, "packbits.tif", 1, 0, COMPRESSION_PACKBITS, 8, true},
                                           MixedCase{0, "g4.tif", 2, 6, COMPRESSION_CCITTFAX4, 1, false},
                                           MixedCase{0, "gray.tif", 0, 2, COMPRESSION_NONE, 8, false},
                                           MixedCase{1, "doc.pdf", 0, 0, 0, 0, true}));

TEST(NewDocumentKind, AnotherExtensionIsWrittenAsPdf)
{
    const QString dir = testenv::freshDir(QStringLiteral("kindpdf"));
    ImageCore work;
    NullProgress progress;
    ScriptedInteraction ui;
    const QString out = QDir(dir).filePath(QStringLiteral("report.png"));
    ASSERT_TRUE(
        fncSaveToMultiPageFile(2, {page(dir, QStringLiteral("a.png"), kRed), page(dir, QStringLiteral("b.png"), kBlue)},
                               {}, work, out, progress, options(), kPipeline));
    // The first bytes are checked because the name proves nothing here: the file keeps its .png
    // name while kind 2 gives PDF content.
    EXPECT_TRUE(bytes(out).startsWith("%PDF"));
    EXPECT_TRUE(qpdfCheck(out));
}

TEST(NewDocumentTasks, ReplayRunsOncePerPageOnlyWhenAsked)
{
    const QString dir = testenv::freshDir(QStringLiteral("tasks"));
    const QStringList rows{page(dir, QStringLiteral("a.png"), kRed), page(dir, QStringLiteral("b.jpg"), kGreen)};
    int calls = 0;
    // The replay swaps the picture in the box for a cyan one, so a page that went through it can
    // be told from its source, which is red or green. The counter is a plain int and relies on the
    // replay not being called from two threads at once.
    const TaskReplay replay = [&](ImageCore& box) {
        ++calls;
        box.ImgBitmapHandle(solid(kCyan));
    };
    ImageCore work;
    NullProgress progress;
    const QString on = QDir(dir).filePath(QStringLiteral("on.tif")),
                  off = QDir(dir).filePath(QStringLiteral("off.tif"));
    ASSERT_TRUE(fncSaveToMultiPageFile(0, rows, replay, work, on, progress, options(0, 0, 0, 0, 1), kPipeline));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sameColours(colours(on), {kCyan, kCyan}));
    ASSERT_TRUE(fncSaveToMultiPageFile(0, rows, replay, work, off, progress, options(0, 0, 0, 0, 0), kPipeline));
    // The counter is not reset between the runs, so staying at 2 means that the second run did not
    // call the replay, even though it was passed in.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sameColours(colours(off), {kRed, kGreen}));
}

// Cancel after three of ten rows: three pages saved (new) or inserted (append), the flag cleared.
class CancelAfterThree : public ::testing::TestWithParam<const char*> {};

TEST_P(CancelAfterThree, KeepsThePagesMadeSoFar)
{
    const QString mode = QString::fromLatin1(GetParam());
    const QString dir = testenv::freshDir(QStringLiteral("cancel-") + mode);
    QList<QRgb> cs;
    const QStringList rows = tenPages(dir, cs);
    ImageCore work;
    Recorder progress;
    // The hook runs inside setValue, on the report that the third row is done. Setting the global
    // flag there makes the cut fall at a fixed place: rows 0 to 2 are kept and the other seven
    // dropped.
    progress.onValue = [](int v) {
        if (v == 3)
            bCancelProcess = -1;
    };
    ScriptedInteraction ui;
    // Both roads return true, since a cancelled run counts as a success with fewer pages. The new
    // document is a PDF and the append target a TIFF; with append mode 1 the three pages follow
    // the file's black and white ones.
    if (mode == u"new") {
        const QString out = QDir(dir).filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(fncSaveToMultiPageFile(1, rows, {}, work, out, progress, options(), kPipeline));
        EXPECT_TRUE(qpdfCheck(out));
        EXPECT_TRUE(sameColours(colours(out), cs.mid(0, 3)));
    } else {
        const QString target = foreignDocument(dir, QStringLiteral("doc.tif"));
        ASSERT_TRUE(fncAppendToMultiPageFile(rows, {}, work, progress, target, options(0, 0, 1, 0), kPipeline));
        EXPECT_TRUE(sameColours(colours(target), QList<QRgb>{kBlack, kWhite} + cs.mid(0, 3)));
    }
    // The flag is global, so a run that left it set would cancel the next one in the same process.
    EXPECT_EQ(bCancelProcess, 0);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, CancelAfterThree, ::testing::Values("new", "append"));

TEST(NewDocumentCancel, BeforeTheFirstPageLeavesThePreviousFileAndWritesNothing)
{
    const QString dir = testenv::freshDir(QStringLiteral("cancel0"));
    QList<QRgb> cs;
    const QStringList rows = tenPages(dir, cs);
    ImageCore work;
    Recorder progress;
    // Any message sets the flag, so the cancel is in place before a page is finished. The sink
    // serves both runs below and sets the flag afresh in each.
    progress.onMessage = [](const QString&) { bCancelProcess = -1; };
    const QString old = foreignDocument(dir, QStringLiteral("old.tif"));
    const QByteArray before = bytes(old);
    EXPECT_TRUE(fncSaveToMultiPageFile(0, rows, {}, work, old, progress, options(), kPipeline));
    // With no page made, the old document must stay byte for byte as it was, although the call was
    // told to write to its name and returns true.
    EXPECT_EQ(bytes(old), before);
    const QString fresh = QDir(dir).filePath(QStringLiteral("fresh.pdf"));
    EXPECT_TRUE(fncSaveToMultiPageFile(1, rows, {}, work, fresh, progress, options(), kPipeline));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // The listing takes in hidden files whose names begin with a dot, so a temporary file left by
    // either run would be counted.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).size(), 0) << "no temporary left";
}

// A failure in the middle of a run (here from the task step of the third page).
class FailureMidRun : public ::testing::TestWithParam<const char*> {};

TEST_P(FailureMidRun, LeavesEveryFileReadableAndShowsTheMessage)
{
    const QString mode = QString::fromLatin1(GetParam());
    const QString dir = testenv::freshDir(QStringLiteral("fail-") + mode);
    QList<QRgb> cs;
    // Five rows leave two after the failing one, so the error comes in the middle of the run and
    // not on its last page.
    const QStringList rows = tenPages(dir, cs).mid(0, 5);
    int page = 0;
    // Calls one and two return without touching the picture, and the third raises. The replay runs
    // only when the tasks option is 1, which is why both calls below set it. The local counter
    // hides the fixture's page() from here on, so page files have to be made before it.
    const TaskReplay failOnThird = [&](ImageCore&) {
        if (++page == 3)
            vbRaise(vb::errOutOfMemory);
    };
    ImageCore work;
    Recorder progress;
    ScriptedInteraction ui;
    const bool isNew = mode == u"new";
    // In the "new" mode the target exists as well, so the test can tell whether a failed save
    // spoils the document it was about to replace.
    const QString target =
        foreignDocument(dir, mode == u"pdf-overwrite" ? QStringLiteral("doc.pdf") : QStringLiteral("doc.tif"));
    const QByteArray before = bytes(target);
    bool ok;
    if (isNew)
        ok = fncSaveToMultiPageFile(0, rows, failOnThird, work, target, progress, options(0, 0, 0, 0, 1), kPipeline);
    else
        ok = fncAppendToMultiPageFile(rows, failOnThird, work, progress, target,
                                      options(0, 0, 0, mode == u"newfile" ? 1 : 0, 1), kPipeline);
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The mask keeps the icon bits of the message style, so the button bits cannot affect the
    // comparison.
    EXPECT_EQ(ui.messages[0].style & 0x70, int(vbmsg::vbCritical));
    EXPECT_EQ(ui.messages[0].prompt, isNew ? multipage::saveFailureMessage() : multipage::appendFailureMessage());
    EXPECT_FALSE(progress.barVisible);
    if (isNew || mode == u"newfile") {
        EXPECT_EQ(bytes(target), before) << "the previous or chosen file is untouched";
        // The pattern matches the target itself and would also match a "doc_new" copy, so a count
        // of one means that the copy begun in the "newfile" mode is gone again.
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("doc*")}, QDir::Files).size(), 1) << "no copy, no temporary";
    } else {
        // In place: the two pages inserted before the failure are in, the file is valid.
        EXPECT_TRUE(sameColours(colours(target), {cs[0], cs[1], kBlack, kWhite}));
        if (target.endsWith(QLatin1String(".pdf"))) {
            EXPECT_TRUE(qpdfCheck(target));
        }
    }
}

// The mode string steers the test: "new" picks the save call, "pdf-overwrite" the PDF target and
// "newfile" the copy. "tif-overwrite" is compared with nothing and gets what remains, a TIFF
// changed in place.
INSTANTIATE_TEST_SUITE_P(Roads, FailureMidRun, ::testing::Values("new", "tif-overwrite", "pdf-overwrite", "newfile"));

// Beginning and end of TIFF and PDF files, with an unreadable row in the middle of the basket.
struct AppendCase {
    // The extension decides both the format of the existing document and the checks made on the
    // result.
    const char* file;
    int appendMode;
};
class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, InsertsTheBasketInOrderAroundTheFilesOwnPages)
{
    const AppendCase c = GetParam();
    const QString dir =
        testenv::freshDir(QStringLiteral("append%1%2").arg(c.appendMode).arg(QString::fromLatin1(c.file)));
    const QString target = foreignDocument(dir, QString::fromLatin1(c.file));
    // The expected lists and the index arithmetic below assume exactly two pages of the file's
    // own.
    ASSERT_EQ(pages(target), 2);
    const QStringList rows{page(dir, QStringLiteral("a.jpg"), kRed), junk(dir, QStringLiteral("broken.xyz")),
                           page(dir, QStringLiteral("c.png"), kGreen), page(dir, QStringLiteral("d.bmp"), kBlue)};
    ImageCore work;
    Recorder progress;
    ScriptedInteraction ui;
    ASSERT_TRUE(fncAppendToMultiPageFile(rows, {}, work, progress, target, options(0, 0, c.appendMode, 0), kPipeline));
    EXPECT_TRUE(ui.messages.empty());
    const QList<QRgb> want = c.appendMode == 0 ? QList<QRgb>{kRed, kGreen, kBlue, kBlack, kWhite}
                                               : QList<QRgb>{kBlack, kWhite, kRed, kGreen, kBlue};
    EXPECT_TRUE(sameColours(colours(target), want));
    if (target.endsWith(QLatin1String(".pdf"))) {
        EXPECT_TRUE(qpdfCheck(target));
    } else {
        // Index of the first inserted page. With mode 1 it is 2, so pages 2, 3 and 4 must carry
        // the stamp and pages 0 and 1 must not. The comparison works both ways: it also fails when
        // an old page has been stamped.
        const int first = c.appendMode == 0 ? 0 : 2;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tiffSoftware(target, i) == pagerun::softwareStamp(), i >= first && i < first + 3) << i;
    }
}

// The "doc.tiff" case shows that the four-letter extension is accepted as TIFF too.
INSTANTIATE_TEST_SUITE_P(Files, Append,
                         ::testing::Values(AppendCase{"doc.tif", 0}, AppendCase{"doc.tif", 1}, AppendCase{"doc.pdf", 0},
                                           AppendCase{"doc.pdf", 1}, AppendCase{"doc.tiff", 0}));

TEST(AppendNewFile, WritesANumberedCopyWhenTheNewNameIsTakenAndLeavesTheChosenFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("newfile"));
    // The extension is in capitals while the copy is expected in small letters: "Doc.TIF" leads to
    // "Doc_new.tif", and when that is taken to "Doc_" with a number and ".tif".
    const QString chosen = foreignDocument(dir, QStringLiteral("Doc.TIF"));
    const QString taken = foreignDocument(dir, QStringLiteral("Doc_new.tif"));
    const QByteArray chosenBefore = bytes(chosen), takenBefore = bytes(taken);
    ImageCore work;
    NullProgress progress;
    ScriptedInteraction ui;
    ASSERT_TRUE(fncAppendToMultiPageFile({page(dir, QStringLiteral("a.png"), kRed)}, {}, work, progress, chosen,
                                         options(0, 0, 0, 1), kPipeline));
    EXPECT_EQ(bytes(chosen), chosenBefore);
    EXPECT_EQ(bytes(taken), takenBefore);
    const QStringList made = QDir(dir).entryList({QStringLiteral("Doc_*.tif")}, QDir::Files);
    ASSERT_EQ(made.size(), 2) << qPrintable(made.join(u','));
    // Two names match, the taken one and the new copy, and their order depends on the number, so
    // the copy is whichever is not "Doc_new.tif".
    const QString copy = QDir(dir).filePath(made.at(made.at(0) == u"Doc_new.tif" ? 1 : 0));
    // The number is not fixed, so the pattern accepts one to four digits.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Doc_\\d{1,4}\\.tif$")).match(QFileInfo(copy).fileName()).hasMatch());
    EXPECT_TRUE(sameColours(colours(copy), {kRed, kBlack, kWhite}));
}

TEST(AppendRefused, OtherExtensionsAndMissingCopiesWriteNothing)
{
    const QString dir = testenv::freshDir(QStringLiteral("refused"));
    const QStringList rows{page(dir, QStringLiteral("a.png"), kRed)};
    ImageCore work;
    NullProgress progress;
    ScriptedInteraction ui;
    // Not a TIFF or PDF name.
    const QString png = page(dir, QStringLiteral("target.png"), kBlue);
    const QByteArray before = bytes(png);
    EXPECT_FALSE(fncAppendToMultiPageFile(rows, {}, work, progress, png, options(), kPipeline));
    EXPECT_EQ(bytes(png), before);
    // "New File" of a chosen file that does not exist: no copy can be made.
    EXPECT_FALSE(fncAppendToMultiPageFile(rows, {}, work, progress, QDir(dir).filePath(QStringLiteral("gone.tif")),
                                          options(0, 0, 0, 1), kPipeline));
    // "New File" of a name without an extension.
    EXPECT_FALSE(fncAppendToMultiPageFile(rows, {}, work, progress, QDir(dir).filePath(QStringLiteral("noext")),
                                          options(0, 0, 0, 1), kPipeline));
    // One sink collects the messages of all three calls, so three entries mean one message for
    // each refusal.
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto& m : ui.messages)
        EXPECT_EQ(m.prompt, multipage::appendFailureMessage());
    // The two files are the basket's page and the PNG target. Hidden files are listed too, so a
    // leftover temporary would show.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << qPrintable(QDir(dir).entryList(QDir::Files | QDir::Hidden).join(u','));
}

TEST(Recovery, AFileTheControlCannotReadIsLoadedThroughLoadPicOncePerRun)
{
    const QString dir = testenv::freshDir(QStringLiteral("recovery"));
    // A PNG under a TIFF name: the control fails on it, LoadPic reads it by its content.
    const QString disguised = QDir(dir).filePath(QStringLiteral("disguised.tif"));
    // The explicit format overrides the one Qt would take from the .tif suffix; without it the
    // file would not be a PNG in disguise.
    solid(kGreen).save(disguised, "PNG");
    const QString a = page(dir, QStringLiteral("a.png"), kRed);
    ImageCore work;
    NullProgress progress;
    ScriptedInteraction ui;
    const QString out = QDir(dir).filePath(QStringLiteral("out.pdf"));
    // The disguised file stands between two ordinary rows, so the result also shows that a
    // recovered page keeps its place.
    ASSERT_TRUE(fncSaveToMultiPageFile(1, {a, disguised, a}, {}, work, out, progress, options(), kPipeline));
    EXPECT_TRUE(sameColours(colours(out), {kRed, kGreen, kRed}));
    // A second such row in the same run is not recovered: the error reaches the caller, nothing written.
    const QString out2 = QDir(dir).filePath(QStringLiteral("out2.pdf"));
    // This error leaves the call as an exception. It does not become a false result with a
    // message, which is why the message list is still empty below.
    EXPECT_THROW(fncSaveToMultiPageFile(1, {a, disguised, disguised}, {}, work, out2, progress, options(), kPipeline),
                 VbError);
    EXPECT_FALSE(QFileInfo::exists(out2));
    EXPECT_TRUE(ui.messages.empty());
    // The next run starts afresh, with no page of the failed one.
    ASSERT_TRUE(fncSaveToMultiPageFile(1, {a}, {}, work, out2, progress, options(), kPipeline));
    // The same control and output name are used again after the failure; pages kept from the
    // failed run would raise the count above 1.
    EXPECT_EQ(pages(out2), 1);
}

// A device, a link to one or a named pipe named as the document to insert into is refused at once, in
// place and as a "_new" copy: the append failure message, nothing copied, nothing written.
TEST(MultiPageAppend, DevicesAndPipesAreRefusedAtOnce)
{
    const QString dir = testenv::freshDir(QStringLiteral("mpdev"));
    QList<QRgb> cs;
    const QStringList rows = tenPages(dir, cs).mid(0, 1);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.pdf")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.tif")));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.tif")).constData(), 0600), 0);
    // QDir::System makes Qt list pipes and devices as well, which a plain listing leaves out. The
    // list is sorted by name, so it can be compared directly with the one taken at the end.
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const char* name : {"zero.pdf", "zero.tif", "pipe.tif"}) {
        for (int output : {0, 1}) {
            ImageCore work;
            Recorder progress;
            ScriptedInteraction ui;
            QElapsedTimer t;
            t.start();
            EXPECT_FALSE(fncAppendToMultiPageFile(rows, {}, work, progress, dir + u'/' + QLatin1String(name),
                                                  options(0, 0, 1, output), kPipeline))
                << name;
            // Reading /dev/zero has no end, and opening a pipe for reading blocks until a writer
            // comes. A quick return means that the kind of file was checked before its content was
            // touched.
            EXPECT_LT(t.elapsed(), 2000) << name;
            ASSERT_EQ(ui.messages.size(), 1u) << name;
            EXPECT_EQ(ui.messages.front().prompt, multipage::appendFailureMessage());
        }
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}
