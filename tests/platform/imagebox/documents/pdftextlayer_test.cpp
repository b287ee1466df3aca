// The invisible text layer on its own: words laid over a blank page, read back by pdftotext -bbox and
// pdffonts. Each word lands at its box (also along a sloped line), non-ASCII letters come back as they
// were, the text is never painted, and the font is embedded, glyphless and maps to Unicode.
#include "platform/imagebox/documents/PdfDocument.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <gtest/gtest.h>

namespace {
// A white page of 600 x 300 pixels at 150 dpi (288 x 144 points) with the words over it.
QString pageWith(const RecognisedText& text, const QString& name)
{
    QImage white(600, 300, QImage::Format_Grayscale8);
    white.fill(255);
    PageRaster raster;
    raster.kind = PageRaster::Gray;
    raster.width = white.width();
    raster.height = white.height();
    raster.bytesPerRow = int(white.bytesPerLine());
    raster.data = QByteArray(reinterpret_cast<const char*>(white.constBits()), int(white.sizeInBytes()));
    PdfDocument doc;
    doc.addRaster(raster, 150, 150, &text);
    const QString path = testenv::freshDir(name) + QStringLiteral("/page.pdf");
    doc.save(path, QStringLiteral("test"), QStringLiteral("test"));
    return path;
}

RecognisedLine lineOf(const std::vector<std::pair<QString, QRect>>& words, QPointF from, QPointF to)
{
    RecognisedLine l;
    QRect box;
    for (const auto& [t, r] : words) {
        l.words.push_back({t, r});
        box = box.united(r);
    }
    l.box = box;
    l.baselineFrom = from;
    l.baselineTo = to;
    return l;
}
}  // namespace

TEST(PdfTextLayer, WordsLandOnTheirBoxesWithTheirLetters)
{
    RecognisedText text;
    text.imageSize = QSize(600, 300);
    // A level line, and one that climbs 20 pixels over its length.
    text.lines.push_back(lineOf({{QStringLiteral("Grüße"), QRect(40, 40, 120, 30)},
                                 {QStringLiteral("€100"), QRect(200, 40, 90, 30)},
                                 {QStringLiteral("naïve"), QRect(320, 40, 110, 30)}},
                                QPointF(40, 64), QPointF(430, 64)));
    text.lines.push_back(lineOf(
        {{QStringLiteral("climbing"), QRect(40, 150, 150, 40)}, {QStringLiteral("slope"), QRect(300, 140, 100, 40)}},
        QPointF(40, 184), QPointF(400, 164)));
    const QString pdf = pageWith(text, QStringLiteral("layer"));
    EXPECT_TRUE(peer::qpdfCheck(pdf));
    const std::vector<textfx::Word> found = textfx::words(pdf);
    struct Want {
        const char* text;
        int left, right;  // pixels
    };
    const Want want[] = {
        {"Grüße", 40, 160}, {"€100", 200, 290}, {"naïve", 320, 430}, {"climbing", 40, 190}, {"slope", 300, 400}};
    ASSERT_EQ(found.size(), std::size(want));
    const double k = 72.0 / 150;  // points per pixel
    for (const Want& w : want) {
        const auto at = std::find_if(found.begin(), found.end(),
                                     [&](const textfx::Word& f) { return f.text == QString::fromUtf8(w.text); });
        ASSERT_NE(at, found.end()) << w.text;
        EXPECT_NEAR(at->box.left(), w.left * k, 1.0) << w.text;
        EXPECT_NEAR(at->box.right(), w.right * k, 1.5) << w.text;
    }
    // The text is not painted: the page renders white.
    const QImage shown = peer::pdfPage(pdf, 1, 72);
    ASSERT_FALSE(shown.isNull());
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 3)
            ASSERT_GE(qGray(shown.pixel(x, y)), 250) << x << "," << y;
    const QString fonts = textfx::fonts(pdf);
    EXPECT_TRUE(fonts.contains(
        QRegularExpression(QStringLiteral("GlyphLessFont\\s+CID TrueType\\s+Identity-H\\s+yes\\s+no\\s+yes"))))
        << fonts.toStdString();
}

TEST(PdfTextLayer, NoWordsNoLayer)
{
    RecognisedText none;
    none.imageSize = QSize(600, 300);
    EXPECT_TRUE(pdftext::encodeOperators(none, 288, 144).isEmpty());
    const QString pdf = pageWith(none, QStringLiteral("none"));
    EXPECT_TRUE(textfx::words(pdf).empty());
    EXPECT_FALSE(textfx::fonts(pdf).contains(QStringLiteral("GlyphLessFont")));
}
