// SANE frames into pictures (synthetic frames of every kind), and the acquisition family against SANE's
// "test" device with a private configuration, its pixels compared with what scanimage reads.
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/imagebox/acquire/ImgAcquire.h"
#include "platform/sane/SaneFrame.h"
#include "platform/sane/SourceSelectDialog.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/ScriptedInteraction.h"
#include <QFile>
#include <QListWidget>
#include <cstring>
#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

using saneframe::Assembler;
using saneframe::Params;

namespace {
// Runs one frame through begin, append and end, and stops at the first step that fails: append is
// not called after a refused begin, nor end after a refused append. On failure the reason goes to
// err, if given, and the result is a null image.
QImage assemble(const Params& p, const QByteArray& data, QString* err = nullptr)
{
    Assembler a;
    QString e = a.begin(p);
    if (e.isEmpty() && !a.append(data.constData(), size_t(data.size())))
        e = QStringLiteral("append refused");
    if (e.isEmpty())
        e = a.end();
    if (err)
        *err = e;
    return e.isEmpty() ? a.takeImage() : QImage();
}
}

TEST(SaneFrame, ConvertsEveryDepthAndKindWithPaddedLines)
{
    // 3 pixels a line, 2 lines, 2 bytes of padding at the end of every line.
    {
        // The fields run: frame kind, last-frame flag, bytes per line, pixels per line, lines,
        // depth. The 3 bytes a line given here are replaced by 5 below, so each line carries three
        // samples and two 0xee bytes that must not show up in the picture.
        Params p{saneframe::Gray, true, 3, 3, 2, 8};
        p.bytesPerLine = 5;
        // The length is passed explicitly because the data holds a zero byte at the start; without
        // it the array would end there.
        const QImage img = assemble(p, QByteArray("\x00\x80\xff\xee\xee\x10\x20\x30\xee\xee", 10));
        ASSERT_EQ(img.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(img.size(), QSize(3, 2));
        EXPECT_EQ(qGray(img.pixel(1, 0)), 0x80);
        EXPECT_EQ(qGray(img.pixel(2, 1)), 0x30);
    }
    {
        // Depth 1: a set bit is black, the leftmost pixel in the top bit.
        Params p{saneframe::Gray, true, 2, 10, 2, 1};
        const QImage img = assemble(p, QByteArray("\x80\x40\x01\x00", 4));
        ASSERT_EQ(img.depth(), 1);
        EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(9, 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(7, 1), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(0, 1), qRgb(255, 255, 255));
    }
    {
        Params p{saneframe::Gray, true, 4, 2, 1, 16};
        // The samples go in as the machine's own 16-bit words and are read back the same way, so
        // the expected value holds whatever the byte order.
        const uint16_t s[2] = {0x1234, 0xfedc};
        const QImage img = assemble(p, QByteArray(reinterpret_cast<const char*>(s), 4));
        ASSERT_EQ(img.format(), QImage::Format_Grayscale16);
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(img.constScanLine(0))[1], 0xfedc);
    }
    {
        Params p{saneframe::Rgb, true, 7, 2, 1, 8};
        // Two pixels take 6 bytes and the seventh, 0xaa, is padding. Pixel 1 is made of bytes 3 to
        // 5.
        const QImage img = assemble(p, QByteArray("\x01\x02\x03\x04\x05\x06\xaa", 7));
        EXPECT_EQ(img.pixel(1, 0), qRgb(4, 5, 6));
    }
    {
        Params p{saneframe::Rgb, true, 6, 1, 1, 16};
        const uint16_t s[3] = {0xffff, 0x0000, 0x8080};
        const QImage img = assemble(p, QByteArray(reinterpret_cast<const char*>(s), 6));
        // Compared at 16 bits a channel, because qRgb would lose the low byte. A source without
        // alpha must come out fully opaque, hence the last 0xffff.
        EXPECT_EQ(img.pixelColor(0, 0).rgba64(), QRgba64::fromRgba64(0xffff, 0, 0x8080, 0xffff));
    }
    {
        // Colour depth 1: three bits a pixel; pixel 0 red+blue (101), pixel 1 green (010).
        Params p{saneframe::Rgb, true, 1, 2, 1, 1};
        // 0xa8 is 10101000 in binary: 101 for pixel 0, 010 for pixel 1, and two unused bits.
        const QImage img = assemble(p, QByteArray("\xa8", 1));
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 255));
        EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
    }
}

TEST(SaneFrame, ThreePassAndUnknownLineCount)
{
    // One assembler takes all three passes: each begin, append and end adds a colour plane to the
    // same picture, so it must not be recreated inside the loop.
    Assembler a;
    const char* planes[3] = {"\x10\x11", "\x20\x21", "\x30\x31"};
    for (int c = 0; c < 3; ++c) {
        // Red + c relies on the red, green and blue kinds having consecutive values. The
        // last-frame flag is set on the third pass alone, and -1 lines means the height comes from
        // the data: 2 bytes at 1 byte a line give 2 lines.
        Params p{saneframe::Red + c, c == 2, 1, 1, -1, 8};
        ASSERT_EQ(a.begin(p), QString());
        ASSERT_TRUE(a.append(planes[c], 2));
        ASSERT_EQ(a.end(), QString());
    }
    ASSERT_TRUE(a.complete());
    const QImage img = a.takeImage();
    EXPECT_EQ(img.size(), QSize(1, 2));
    // Row 1 takes the second byte of each plane, which shows that the planes are joined by
    // position and land in the right channels.
    EXPECT_EQ(img.pixel(0, 1), qRgb(0x11, 0x21, 0x31));

    // Unknown lines: as many as arrived; a partial last line is dropped.
    Params p{saneframe::Gray, true, 2, 2, -1, 8};
    // Five bytes at 2 a line make two whole lines, and the fifth byte is left over.
    const QImage u = assemble(p, QByteArray("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(u.size(), QSize(2, 2));
}

TEST(SaneFrame, RefusesNonsenseBeforeSizingAnything)
{
    struct Case {
        Params p;
    } cases[] = {
        {{saneframe::Gray, true, 10, 10, 10, 4}},                 // depth
        {{9, true, 10, 10, 10, 8}},                               // kind
        {{saneframe::Rgb, true, 29, 10, 10, 8}},                  // line shorter than its pixels
        {{saneframe::Gray, true, 10, 0, 10, 8}},                  // no pixels
        {{saneframe::Gray, true, 10, 10, -5, 8}},                 // lines
        {{saneframe::Gray, true, 1 << 20, 1 << 20, 1 << 20, 8}},  // a terabyte page
    };
    // Each case breaks one rule and must be turned down by begin itself, before a byte of data is
    // offered. For the short colour line, 10 pixels of 3 bytes need 30 bytes and 29 are declared.
    for (const Case& c : cases) {
        Assembler a;
        EXPECT_FALSE(a.begin(c.p).isEmpty()) << c.p.depth << " " << c.p.bytesPerLine;
    }
    // More data than the reported page is refused.
    Assembler a;
    // A page of one 2-byte line has room for 2 bytes, so the append of 3 goes past the end by one.
    ASSERT_EQ(a.begin(Params{saneframe::Gray, true, 2, 2, 1, 8}), QString());
    EXPECT_FALSE(a.append("abc", 3));
}

// --- the test device

// A PNM file as scanimage writes it (P4, P5, P6; 16-bit samples big-endian), read here so that the
// reference keeps every bit of 16-bit samples.
QImage readPnm(const QString& path)
{
    // A file that cannot be opened gives a null image, which the caller asserts against before
    // comparing anything.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    int pos = 0;
    // Returns the next header word, skipping white space and # comments in any mix. It leaves pos
    // on the character after the word, and the step from header to pixels depends on that.
    auto token = [&]() {
        for (;;) {
            while (pos < all.size() && isspace(uchar(all[pos])))
                ++pos;
            if (pos < all.size() && all[pos] == '#') {
                while (pos < all.size() && all[pos] != '\n')
                    ++pos;
                continue;
            }
            break;
        }
        const int start = pos;
        while (pos < all.size() && !isspace(uchar(all[pos])))
            ++pos;
        return all.mid(start, pos - start);
    };
    const QByteArray magic = token();
    // The two calls run left to right, as separate declarators do, so the width is read before the
    // height.
    const int w = token().toInt(), h = token().toInt();
    // A P4 header has no maximum value; asking for one more word there would eat into the pixels.
    const int maxval = magic == "P4" ? 1 : token().toInt();
    // Exactly one white-space byte separates header and pixels. The token reader must not be used
    // to skip it, since pixel bytes with the value of a space or newline would be swallowed too.
    ++pos;
    const uchar* d = reinterpret_cast<const uchar*>(all.constData()) + pos;
    if (magic == "P4") {
        QImage img(w, h, QImage::Format_Mono);
        // In P4 a set bit is black, so index 1 has to map to black.
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Copied line by line because the file packs lines to whole bytes while QImage aligns them
        // to 4 bytes: 10 pixels take 2 bytes in the file and 4 in the image.
        for (int y = 0; y < h; ++y)
            memcpy(img.scanLine(y), d + y * ((w + 7) / 8), size_t((w + 7) / 8));
        return img;
    }
    const int ch = magic == "P6" ? 3 : 1;
    const int bytes = maxval > 255 ? 2 : 1;
    QImage img(w, h, QImage::Format_RGBX64);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t v[3];
            for (int c = 0; c < ch; ++c) {
                // The offset is widened before multiplying, so that a large page does not overflow
                // int.
                const uchar* s = d + (qsizetype(y) * w * ch + x * ch + c) * bytes;
                // 16-bit samples are put together high byte first. 8-bit samples are spread over
                // the full range by 257, so 0x80 becomes 0x8080 and 0xff becomes 0xffff, and going
                // back to 8 bits gives the same value.
                v[c] = bytes == 2 ? uint16_t(s[0] << 8 | s[1]) : uint16_t(s[0] * 257);
            }
            // Grey files fill one channel; the other two are copied from it so that the pixel is a
            // neutral grey.
            if (ch == 1)
                v[1] = v[2] = v[0];
            img.setPixelColor(x, y, QColor(QRgba64::fromRgba64(v[0], v[1], v[2], 65535)));
        }
    return img;
}

class SaneDeviceTest : public ::testing::Test {
protected:
    // Runs before every test, so the private configuration is in place before a device is opened.
    void SetUp() override { sanetest::configDir(); }
    struct Scanner : ImgAcquire {};
    // Sets up a feeder scan without windows. A test that wants the flatbed clears ImgTwainFlag2
    // afterwards, because this call sets it.
    static void configure(Scanner& s, std::vector<std::pair<QString, QString>> options)
    {
        // The test device keeps its options from one opening to the next: start from its defaults.
        const auto defaults = sanetest::resetOptions(QStringLiteral("Solid black"), QStringLiteral("50"));
        // The defaults go in front and the test's own options follow, so that a setting named in
        // both ends with the test's value.
        options.insert(options.begin(), defaults.begin(), defaults.end());
        s.twainSource = QStringLiteral("test:0");
        s.ImgTwainFlag1 = false;  // no window in these tests
        s.ImgTwainFlag2 = true;
        s.ImgTwainFlag3 = true;
        s.twainDeviceOptions = std::move(options);
    }
};

TEST_F(SaneDeviceTest, FeederGivesTenPagesInOrderOnTheCallersThread)
{
    Scanner s;
    configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
    std::vector<int> numbers;
    bool onWindowThread = true;
    // Runs once for each delivered page. The thread check is accumulated with &&, so one page on a
    // wrong thread is enough to fail the test.
    s.OnAcquire = [&] {
        numbers.push_back(s.ImgTwainPageNumber);
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        EXPECT_TRUE(s.hasImage());
    };
    // Returns after the last page has been handed over, so the lists filled by the callback can be
    // checked straight away.
    s.ImgTwainAcquire();
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(onWindowThread);
    // The device was released, so the next acquisition has a full feeder and numbers from 1 again.
    numbers.clear();
    s.ImgTwainAcquire();
    EXPECT_EQ(numbers.size(), 10u);
    EXPECT_EQ(numbers.front(), 1);
}

TEST_F(SaneDeviceTest, PixelsEqualWhatScanimageReads)
{
    struct Case {
        QString mode;
        QString depth;
        int colorFormat;
        QImage::Format format;
    } cases[] = {
        {QStringLiteral("Gray"), QStringLiteral("1"), 6, QImage::Format_Mono},
        {QStringLiteral("Gray"), QStringLiteral("8"), 2, QImage::Format_Grayscale8},
        {QStringLiteral("Gray"), QStringLiteral("16"), 2, QImage::Format_Grayscale16},
        {QStringLiteral("Color"), QStringLiteral("8"), 0, QImage::Format_RGB888},
        {QStringLiteral("Color"), QStringLiteral("16"), 0, QImage::Format_RGBX64},
    };
    const QString dir = testenv::freshDir(QStringLiteral("scanimage"));
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mode + c.depth).toStdString());
        Scanner s;
        // These options must match the scanimage arguments below, or the two pictures differ for
        // reasons that have nothing to do with the code under test.
        configure(s, {{QStringLiteral("mode"), c.mode},
                      {QStringLiteral("depth"), c.depth},
                      {QStringLiteral("resolution"), QStringLiteral("30")},
                      {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}});
        s.ImgTwainFlag2 = false;  // one page from the flatbed
        QImage got;
        int format = -1;
        s.OnAcquire = [&] {
            got = s.pixels();
            format = s.ImgColorFormat;
        };
        s.ImgTwainAcquire();
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got.format(), c.format);
        EXPECT_EQ(format, c.colorFormat);

        const QString out = dir + u'/' + c.mode + c.depth + QStringLiteral(".pnm");
        const peer::Result r = sanetest::scanimage({QStringLiteral("-d"), QStringLiteral("test:0"),
                                                    QStringLiteral("--mode"), c.mode, QStringLiteral("--depth"),
                                                    c.depth, QStringLiteral("--resolution"), QStringLiteral("30"),
                                                    QStringLiteral("--test-picture"), QStringLiteral("Color pattern"),
                                                    QStringLiteral("--format=pnm"), QStringLiteral("-o"), out});
        const bool finished = r.exitCode != -1;  // ended within its time, and not by a crash
        ASSERT_TRUE(finished);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        const QImage ref = readPnm(out);
        ASSERT_FALSE(ref.isNull());
        ASSERT_EQ(ref.size(), got.size());
        // Both sides are brought to one format before comparing. 16-bit pages need RGBX64, as
        // RGB32 would hide errors in the low byte; for depths 1 and 8 RGB32 loses nothing and
        // evens out the differences between mono, grey and colour storage.
        const QImage::Format cmp = c.depth == u"16" ? QImage::Format_RGBX64 : QImage::Format_RGB32;
        EXPECT_EQ(ref.convertToFormat(cmp), got.convertToFormat(cmp));
    }
}

TEST_F(SaneDeviceTest, UnknownLineCountAndThreePassAndPaddedLines)
{
    struct Case {
        std::vector<std::pair<QString, QString>> options;
    } cases[] = {
        {{{QStringLiteral("hand-scanner"), QStringLiteral("yes")}}},
        {{{QStringLiteral("mode"), QStringLiteral("Color")},
          {QStringLiteral("three-pass"), QStringLiteral("yes")},
          {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}}},
        {{{QStringLiteral("enable-test-options"), QStringLiteral("yes")},
          {QStringLiteral("ppl-loss"), QStringLiteral("3")}}},
    };
    for (auto& c : cases) {
        Scanner s;
        // The low resolution goes in front of the case's options, and configure then puts the
        // defaults before both.
        c.options.insert(c.options.begin(), {QStringLiteral("resolution"), QStringLiteral("25")});
        configure(s, c.options);
        s.ImgTwainFlag2 = false;
        QImage got;
        s.OnAcquire = [&] { got = s.pixels(); };
        s.ImgTwainAcquire();
        ASSERT_FALSE(got.isNull());
        // The exact height is not fixed here; the check is that a real page came out and not an
        // empty or cut-off one.
        EXPECT_GT(got.height(), 10);
    }
}

TEST_F(SaneDeviceTest, JamMidFeedKeepsThePagesSoFarAndRaisesOnceWithSanesText)
{
    Scanner s;
    configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
    // Called before each page with its number, counted from 1. Making the read fail from page 4
    // leaves exactly three good pages.
    s.twainBeforePage = [](sane::Device& d, int page) {
        if (page == 4)
            d.setOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED"));
    };
    int pages = 0;
    s.OnAcquire = [&] { ++pages; };
    try {
        s.ImgTwainAcquire();
        // Reached if no error was raised. It records a failure and returns without throwing, so
        // the handler below does not catch it.
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 57);
        EXPECT_EQ(e.description(), sane::statusText(6 /* SANE_STATUS_JAMMED */));
    }
    // The pages handed over before the jam stay delivered although the call ended in an error.
    EXPECT_EQ(pages, 3);
}

TEST_F(SaneDeviceTest, DeviceErrorsBeforeTheFirstPageAndCancel)
{
    for (const char* code :
         {"SANE_STATUS_NO_DOCS", "SANE_STATUS_DEVICE_BUSY", "SANE_STATUS_IO_ERROR", "SANE_STATUS_ACCESS_DENIED"}) {
        Scanner s;
        // The failure is set among the starting options, so the very first read returns it and no
        // page can be delivered.
        configure(s, {{QStringLiteral("read-return-value"), QString::fromLatin1(code)}});
        int pages = 0;
        s.OnAcquire = [&] { ++pages; };
        EXPECT_THROW(s.ImgTwainAcquire(), VbError) << code;
        EXPECT_EQ(pages, 0);
    }
    // Cancel during page 2: the two pages stay, no error.
    Scanner s;
    configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
    int pages = 0;
    // The cancel is asked for from inside the page callback, after the page has been counted, so
    // the count stops at 2 and the call returns normally.
    s.OnAcquire = [&] {
        if (++pages == 2)
            s.twainCancel();
    };
    EXPECT_NO_THROW(s.ImgTwainAcquire());
    EXPECT_EQ(pages, 2);
}

TEST_F(SaneDeviceTest, SourceSelectionListsTheDevicesThroughTheSeam)
{
    ScriptedInteraction ui;
    Scanner s;
    // One handler is scripted for two selections: the first call chooses a row and accepts, and
    // the second finds no handler and counts as declined.
    ui.modalHandlers.push_back([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lstSources"));
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(s.ImgTwainSelectSource());
    // Rows count from 0, so row 1 is the second device, test:1.
    EXPECT_EQ(s.twainSource, QStringLiteral("test:1"));
    // Declined: False, the choice stays.
    EXPECT_FALSE(s.ImgTwainSelectSource());
    EXPECT_EQ(s.twainSource, QStringLiteral("test:1"));
}

// --- the user's settings for the device: sheets, source, manual duplex

namespace {
// A hook that makes every sheet read a different width (br-x 22, 24, 26, ... mm at 20 dpi), so the
// delivered pages tell which sheet read they were; sheet k of the whole run (both passes) is width(k).
struct SheetMarks {
    int sheets = 0;
    std::function<void(sane::Device&, int)> hook()
    {
        // The hook counts sheets itself and ignores the page number it is given. It keeps a
        // pointer to this object, which must therefore outlive the scans that use it.
        return [this](sane::Device& d, int) {
            ++sheets;
            d.setOption(QStringLiteral("br-x"), QString::number(20 + 2 * sheets));
        };
    }
    // Millimetres to pixels at 20 dpi, cut to a whole number: sheet 1 is 22 / 25.4 * 20 = 17.3, so
    // 17, and sheet 2 is 18. Each sheet adds about 1.6 pixels, more than one, so no two sheets
    // share a width.
    static int width(int sheet) { return int((20 + 2 * sheet) / 25.4 * 20); }
};
}

TEST_F(SaneDeviceTest, SheetCountAndTheChosenSourceDecideHowManyPages)
{
    struct Case {
        QString source;
        int pages;
        int expected;
    } cases[] = {
        {QStringLiteral("Automatic Document Feeder"), 4, 4},
        {QStringLiteral("Automatic Document Feeder"), 0, 10},
        {QStringLiteral("Flatbed"), 4, 1},  // the flatbed is chosen although the feeder flag is set
        {QString(), 3, 3},                  // no source chosen: the feeder flag takes the feeder
    };
    for (const Case& c : cases) {
        Scanner s;
        configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
        // With an empty name the profile is left without a source entry, which is the case where
        // the feeder flag decides.
        if (!c.source.isEmpty())
            s.twainProfile.set(QStringLiteral("source"), c.source);
        // Zero sets no limit, so the feeder runs until its ten sheets are used up.
        s.twainProfile.pages = c.pages;
        int pages = 0;
        s.OnAcquire = [&] { ++pages; };
        s.ImgTwainAcquire();
        EXPECT_EQ(pages, c.expected) << c.source.toStdString() << " " << c.pages;
    }
}

TEST_F(SaneDeviceTest, ManualDuplexInterleavesFrontsAndReversedBacks)
{
    ScriptedInteraction ui;
    Scanner s;
    configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
    s.twainProfile.set(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    s.twainProfile.pages = 3;
    s.twainProfile.manualDuplex = true;
    SheetMarks marks;
    s.twainBeforePage = marks.hook();
    std::vector<int> widths, numbers;
    s.OnAcquire = [&] {
        widths.push_back(s.pixels().width());
        numbers.push_back(s.ImgTwainPageNumber);
    };
    s.ImgTwainAcquire();
    // Sheets 1-3 are the fronts, 4-6 the backs of the turned stack: back 1 is the last read.
    const std::vector<int> expected = {SheetMarks::width(1), SheetMarks::width(6), SheetMarks::width(2),
                                       SheetMarks::width(5), SheetMarks::width(3), SheetMarks::width(4)};
    // In pixels the widths are 17, 25, 18, 23, 20, 22: front 1 with the last sheet read, front 2
    // with the one before it, and so on.
    EXPECT_EQ(widths, expected);
    // Page numbers follow the order of delivery, not the order in which the sheets were read.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(ui.messages.size(), 1u);  // the turn of the stack
    EXPECT_TRUE(ui.messages[0].prompt.contains(QStringLiteral("Turn the stack")));

    // Declining the turn keeps the fronts, in order.
    ScriptedInteraction declined;
    declined.messageAnswers.push_back(vbmsg::vbCancel);
    // A fresh counter makes the second run start at sheet 1 again. The page callback from above
    // stays in place, so the widths are cleared before the scan.
    SheetMarks again;
    s.twainBeforePage = again.hook();
    widths.clear();
    s.ImgTwainAcquire();
    EXPECT_EQ(widths, (std::vector<int>{SheetMarks::width(1), SheetMarks::width(2), SheetMarks::width(3)}));
}

TEST_F(SaneDeviceTest, ManualDuplexKeepsThePagesOfAJamAndReportsIt)
{
    ScriptedInteraction ui;
    Scanner s;
    configure(s, {{QStringLiteral("resolution"), QStringLiteral("20")}});
    s.twainProfile.set(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    s.twainProfile.pages = 3;
    s.twainProfile.manualDuplex = true;
    // Counts sheets over both passes: 1 to 3 are fronts, 4 and 5 are backs that read well, and 6
    // jams.
    int sheet = 0;
    s.twainBeforePage = [&](sane::Device& d, int) {
        if (++sheet == 6)  // the last back jams
            d.setOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED"));
    };
    int pages = 0;
    s.OnAcquire = [&] { ++pages; };
    // The error must reach the caller, but not before the held pages have been delivered; the
    // count below checks that second half.
    EXPECT_THROW(s.ImgTwainAcquire(), VbError);
    EXPECT_EQ(pages, 5);  // three fronts and the two backs read, nothing lost
}
