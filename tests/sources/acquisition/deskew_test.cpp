// Straightening scanned pages: a text page written as a PDF, rendered by pdftoppm and turned by
// ImageMagick by known angles comes back straight (measured again on the result); a steep page and
// photo-like pictures are left as they are; every page format keeps its format and size.
#include "sources/acquisition/Deskew.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The folder is made on the first call and then shared, so the PDF, the turned pages and the
// photos of all the tests lie side by side and need different names.
const QString& workDir()
{
    static const QString d = testenv::freshDir(QStringLiteral("deskew"));
    return d;
}

// A page of running text at 150 dpi, grey, as a scanner of a printed page gives it.
const QImage& textPage()
{
    // Built once by the lambda and kept for the whole run, because rendering is slow and every
    // test needs the same page. Callers get a const reference and must copy the page before they
    // change it.
    static const QImage page = [] {
        const QString pdf = workDir() + QStringLiteral("/text.pdf");
        {
            // The inner block ends the painter and then the writer, in reverse order of
            // declaration. The PDF is complete only after that, so it must not be rendered before
            // the block closes.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A5));
            writer.setResolution(300);
            writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            QTextDocument doc;
            QString html;
            for (int i = 0; i < 14; ++i)
                html += QStringLiteral("<p>Paragraph %1. The quick brown fox jumps over the lazy dog, and the "
                                       "scanner reads every line of this page as it was printed.</p>")
                            .arg(i + 1);
            doc.setHtml(html);
            // The layout takes the writer's pixel size as its page. At 300 dpi the 148 mm wide
            // sheet less two margins of 15 mm leaves 118 mm, about 1390 pixels for a line.
            doc.setPageSize(QSizeF(writer.width(), writer.height()));
            QFont f(QStringLiteral("DejaVu Serif"));
            // 38 pixels at 300 dpi is about 9 point, the size of ordinary print.
            f.setPixelSize(38);
            doc.setDefaultFont(f);
            QPainter p(&writer);
            doc.drawContents(&p);
        }
        return peer::pdfPage(pdf, 1, 150).convertToFormat(QImage::Format_Grayscale8);
    }();
    return page;
}

// The page turned clockwise by degrees by ImageMagick, cut back to its own size.
QImage turnedByMagick(const QImage& page, double degrees, const QString& name)
{
    const QString in = workDir() + u'/' + name + QStringLiteral("-in.png");
    const QString out = workDir() + u'/' + name + QStringLiteral("-out.png");
    page.save(in);
    const QString size = QStringLiteral("%1x%2").arg(page.width()).arg(page.height());
    // Turning enlarges the canvas to hold the corners. The centred extent cuts it back to the old
    // size, and the white background fills the wedges, so that no dark corners disturb the
    // measurement.
    const peer::Result r = peer::run(QStringLiteral("convert"),
                                     {in, QStringLiteral("-background"), QStringLiteral("white"),
                                      QStringLiteral("-rotate"), QString::number(degrees), QStringLiteral("-gravity"),
                                      QStringLiteral("center"), QStringLiteral("-extent"), size, out});
    // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // A PNG may load in another format than it was saved from; the callers rely on getting the
    // format they passed in.
    return QImage(out).convertToFormat(page.format());
}
}

TEST(Deskew, TextPagesTurnedByKnownAnglesComeBackStraight)
{
    ASSERT_FALSE(textPage().isNull());
    // The untouched page must measure as straight first, otherwise the known angles below would
    // not be the page's true skew.
    const SkewMeasurement straight = measureSkew(textPage());
    ASSERT_TRUE(straight.reliable);
    EXPECT_LT(std::abs(straight.angle), 0.1);
    for (double a : {0.5, 1.0, 2.0, 3.0, -0.5, -1.0, -2.0, -3.0}) {
        SCOPED_TRACE(a);
        QImage page = turnedByMagick(textPage(), a, QStringLiteral("a%1").arg(a));
        const double turned = straightenPage(page);
        // The return value is the turn that was applied, so it has the opposite sign: a page
        // turned by 2 degrees gives about -2.
        EXPECT_NEAR(turned, -a, 0.15);
        EXPECT_EQ(page.size(), textPage().size());
        // Measuring the corrected pixels shows that the page really was turned, which the returned
        // angle alone would not prove.
        const SkewMeasurement again = measureSkew(page);
        EXPECT_TRUE(again.reliable);
        EXPECT_LT(std::abs(again.angle), 0.1) << again.angle;
    }
}

TEST(Deskew, SteepPagesAndPhotosAreLeftAsTheyAre)
{
    QImage steep = turnedByMagick(textPage(), 20, QStringLiteral("steep"));
    // QImage shares its pixels until one side writes, so this copy keeps the old picture even if
    // straightenPage() changes the page.
    const QImage before = steep;
    // Compared with exactly 0, not with a tolerance: 0 is the answer for a page that was not
    // turned, and the pixels must then be identical.
    EXPECT_EQ(straightenPage(steep), 0);
    EXPECT_EQ(steep, before);

    // Photo-like pictures from ImageMagick: a fractal landscape and its built-in photo, at page size.
    const QString dir = workDir();
    // The fixed seed makes the fractal the same on every run. The exclamation mark stretches the
    // small photo to exactly 870x1240 and ignores its proportions.
    const QStringList pictures[] = {
        {QStringLiteral("-size"), QStringLiteral("870x1240"), QStringLiteral("-seed"), QStringLiteral("7"),
         QStringLiteral("plasma:fractal"), QStringLiteral("-blur"), QStringLiteral("0x1")},
        {QStringLiteral("rose:"), QStringLiteral("-resize"), QStringLiteral("870x1240!")},
    };
    int n = 0;
    for (const QStringList& args : pictures) {
        const QString out = dir + QStringLiteral("/photo%1.png").arg(n++);
        ASSERT_EQ(peer::run(QStringLiteral("convert"), QStringList(args) << out).exitCode, 0);
        for (QImage::Format f : {QImage::Format_RGB888, QImage::Format_Grayscale8}) {
            QImage photo = QImage(out).convertToFormat(f);
            const QImage original = photo;
            EXPECT_EQ(straightenPage(photo), 0) << out.toStdString() << " " << measureSkew(photo).confidence;
            EXPECT_EQ(photo, original);
        }
    }
}

TEST(Deskew, EveryPageFormatKeepsFormatAndSize)
{
    const QImage grey = turnedByMagick(textPage(), 2, QStringLiteral("formats"));
    for (QImage::Format f : {QImage::Format_Grayscale8, QImage::Format_Grayscale16, QImage::Format_RGB888,
                             QImage::Format_RGBX64, QImage::Format_Mono}) {
        SCOPED_TRACE(int(f));
        // For one bit per pixel a plain threshold is used, as dithering would scatter dots over
        // the grey edges of the letters.
        QImage page = grey.convertToFormat(f, f == QImage::Format_Mono ? Qt::ThresholdDither : Qt::AutoColor);
        // 5906 dots per metre is 150 dpi (150 / 0.0254 = 5905.5). It is set by hand so that a
        // correction which builds a new image has to carry the resolution over.
        page.setDotsPerMeterX(5906);
        page.setDotsPerMeterY(5906);
        EXPECT_NEAR(straightenPage(page), -2, 0.15);
        EXPECT_EQ(page.format(), f);
        EXPECT_EQ(page.size(), grey.size());
        EXPECT_EQ(page.dotsPerMeterX(), 5906);
        EXPECT_LT(std::abs(measureSkew(page).angle), 0.1);
        // White was brought in at the corners.
        EXPECT_GT(qGray(page.pixel(0, 0)), 200);
    }
}
