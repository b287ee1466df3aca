// What the program does to scanned pages from SANE's "test" device before they are delivered: blank
// sheets left out (white ones among patterned and black ones), also in a manual duplex scan, where a
// blank back must not spoil the pairing of the others; turned pages straightened; and the counts of the
// scan's end message.
#include "platform/imagebox/acquire/ImgAcquire.h"
#include "sources/acquisition/Deskew.h"
#include "sources/acquisition/ScannedPageFilter.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/ScriptedInteraction.h"
#include <QPainter>
#include <gtest/gtest.h>

namespace {
struct Scanner : ImgAcquire {};

// The device at 20 dpi, reading from its feeder; sheet k of the run (both passes of a manual duplex
// scan) shows pictures[k - 1] and is 20 + 2k mm wide, so the delivered pages tell which sheet they were.
void configure(Scanner& s, ScannedPageFilter& filter, const sane::ScanProfile& profile, QStringList pictures,
               int* sheet)
{
    sanetest::configDir();
    s.twainSource = QStringLiteral("test:0");
    s.ImgTwainFlag1 = false;
    s.ImgTwainFlag2 = true;
    s.ImgTwainFlag3 = true;
    s.twainDeviceOptions = sanetest::resetOptions(QStringLiteral("Color pattern"), QStringLiteral("20"));
    s.twainProfile = profile;
    s.twainProfile.set(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    filter.configure(s.twainProfile);
    s.twainAfterPage = [&filter](QImage& page) { return filter.process(page); };
    s.twainBeforePage = [pictures, sheet](sane::Device& d, int) {
        ++*sheet;
        d.setOption(QStringLiteral("test-picture"), pictures.value(*sheet - 1, QStringLiteral("Color pattern")));
        d.setOption(QStringLiteral("br-x"), QString::number(20 + 2 * *sheet));
    };
}

int widthOf(int sheet) { return int((20 + 2 * sheet) / 25.4 * 20); }
}

TEST(ScannedPageFilter, BlankSheetsAreLeftOutAndCounted)
{
    Scanner s;
    ScannedPageFilter filter;
    sane::ScanProfile profile;
    profile.leaveOutBlank = true;
    profile.pages = 6;
    int sheet = 0;
    const QStringList pictures = {QStringLiteral("Solid white"), QStringLiteral("Color pattern"),
                                  QStringLiteral("Solid white"), QStringLiteral("Grid"),
                                  QStringLiteral("Solid black"), QStringLiteral("Solid white")};
    configure(s, filter, profile, pictures, &sheet);
    std::vector<int> widths, numbers;
    s.OnAcquire = [&] {
        widths.push_back(s.pixels().width());
        numbers.push_back(s.ImgTwainPageNumber);
    };
    s.ImgTwainAcquire();
    EXPECT_EQ(widths, (std::vector<int>{widthOf(2), widthOf(4), widthOf(5)}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));  // the pages left out take no number
    EXPECT_EQ(filter.leftOut(), 3);
    EXPECT_EQ(filter.summary(), QStringLiteral("The scan has ended.\r\n\r\nBlank pages left out: 3"));

    // Off: every sheet is delivered and there is no end message.
    profile.leaveOutBlank = false;
    sheet = 0;
    configure(s, filter, profile, pictures, &sheet);
    widths.clear();
    s.ImgTwainAcquire();
    EXPECT_EQ(widths.size(), 6u);
    EXPECT_EQ(filter.summary(), QString());
}

TEST(ScannedPageFilter, ABlankBackInAManualDuplexScanKeepsThePairing)
{
    ScriptedInteraction ui;  // answers the turn of the stack with OK
    Scanner s;
    ScannedPageFilter filter;
    sane::ScanProfile profile;
    profile.leaveOutBlank = true;
    profile.manualDuplex = true;
    profile.pages = 3;
    int sheet = 0;
    // Sheets 4 to 6 are the backs of sheets 3, 2, 1: sheet 2 has nothing on its back.
    configure(s, filter, profile,
              {QStringLiteral("Grid"), QStringLiteral("Grid"), QStringLiteral("Grid"), QStringLiteral("Color pattern"),
               QStringLiteral("Solid white"), QStringLiteral("Color pattern")},
              &sheet);
    std::vector<int> widths;
    s.OnAcquire = [&] { widths.push_back(s.pixels().width()); };
    s.ImgTwainAcquire();
    EXPECT_EQ(widths, (std::vector<int>{widthOf(1), widthOf(6), widthOf(2), widthOf(3), widthOf(4)}));
    EXPECT_EQ(filter.leftOut(), 1);
}

TEST(ScannedPageFilter, TurnedPagesAreStraightenedAndCounted)
{
    // A page of lines of text, turned by 2 degrees.
    QImage text(900, 1200, QImage::Format_Grayscale8);
    text.fill(Qt::white);
    {
        QPainter p(&text);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(18);
        p.setFont(f);
        for (int y = 100; y < 1100; y += 30)
            p.drawText(QPoint(80, y), QStringLiteral("Every line of this page was printed straight across it."));
    }
    const QImage turned = turnedPage(text, 2);
    sane::ScanProfile profile;
    profile.straighten = true;
    ScannedPageFilter filter;
    filter.configure(profile);
    QImage page = turned;
    EXPECT_TRUE(filter.process(page));
    EXPECT_NE(page, turned);
    EXPECT_LT(std::abs(measureSkew(page).angle), 0.1);
    QImage straight = text;
    EXPECT_TRUE(filter.process(straight));
    EXPECT_EQ(straight, text);  // a straight page is left as it is
    EXPECT_EQ(filter.straightened(), 1);
    EXPECT_EQ(filter.summary(), QStringLiteral("The scan has ended.\r\n\r\nPages straightened: 1"));
}
