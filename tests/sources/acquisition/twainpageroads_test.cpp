// Scanned pages made ahead on the work pool while the device reads on go into the documents with the
// pixels the device sent: every page of a multipage PDF (pdfimages) and TIFF (libtiff), colour and grey.
#include "platform/imagebox/control/ImageCore.h"
#include "sources/acquisition/TwainPageRoads.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TwainPageRoads, PagesMadeAheadKeepTheDevicesPixels)
{
    sanetest::configDir();
    const QString dir = testenv::freshDir(QStringLiteral("roads"));
    // Four rounds share one folder. The mode is the stem and the format is the extension, which
    // gives Color.pdf, Color.tif, Gray.pdf and Gray.tif.
    for (const QString& mode : {QStringLiteral("Color"), QStringLiteral("Gray")})
        for (const QString& ext : {QStringLiteral("pdf"), QStringLiteral("tif")}) {
            SCOPED_TRACE((mode + ext).toStdString());
            ImageCore core;
            core.twainSource = QStringLiteral("test:0");
            core.ImgTwainFlag2 = true;
            core.ImgTwainFlag3 = true;
            core.ImgTiffCompression = 1;  // PackBits
            core.twainDeviceOptions = sanetest::resetOptions(QStringLiteral("Color pattern"), QStringLiteral("40"));
            core.twainDeviceOptions.push_back({QStringLiteral("mode"), mode});
            TwainPageRoads roads(core);
            TwainRoadChoice choice;
            choice.road = TwainRoadChoice::MultipageFile;
            choice.folder = dir;
            choice.stem = mode;
            choice.extension = ext;
            choice.overwrite = true;
            std::vector<QImage> sent;
            // Called for each page during ImgTwainAcquire(). The picture is stored before the page
            // is written, so the size of the list is already the page number, starting at 1, and
            // sent[i] belongs to page i + 1.
            core.OnAcquire = [&] {
                // Grey and colour pages are both brought to RGB32, because QImage comparison also
                // looks at the format and the files may load in another one.
                sent.push_back(core.pixels().convertToFormat(QImage::Format_RGB32));
                roads.writePage(choice, int(sent.size()));
            };
            core.ImgTwainAcquire();
            // Fatal, since the loops below index ten entries and would run past the end of a
            // shorter list.
            ASSERT_EQ(sent.size(), 10u);
            const QString doc = dir + u'/' + mode + u'.' + ext;
            if (ext == u"pdf") {
                EXPECT_TRUE(peer::qpdfCheck(doc));
                const QString images = dir + u'/' + mode + QStringLiteral("-img");
                // Takes the embedded pictures out of the PDF as they are stored, without rendering
                // the page, so the pixels can be compared exactly and no scaling comes in between.
                ASSERT_EQ(peer::run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), doc, images}).exitCode, 0);
                for (int i = 0; i < 10; ++i) {
                    // pdfimages numbers its files from 0 with three digits: page 1 of the colour
                    // document is Color-img-000.png.
                    const QImage got(images + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0')));
                    EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), sent[size_t(i)]) << "page " << i + 1;
                }
            } else {
                // The page index of the TIFF reader starts at 0 as well, in step with the list.
                for (int i = 0; i < 10; ++i)
                    EXPECT_EQ(fx::tiffPage(doc, i), sent[size_t(i)]) << "page " << i + 1;
            }
        }
}
