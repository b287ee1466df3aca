/*
 * Prints through ImgPrinting into PDF files and checks the result with outside tools. Settings are
 * stored first, then ImgPrint optionally shows the print dialog, takes over what was chosen there
 * and draws the picture. It returns 1 when something was printed and 0 when the dialog was
 * cancelled, and raises an error for an empty box. ScriptedInteraction plays the user, so no real
 * dialog waits for input. Printer and options stay in the box between prints, which lets a second
 * page follow without a dialog.
 */
#include "platform/imagebox/printing/ImgPrinting.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include "tests/support/PeerTools.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
struct PrintBox : ImgPrinting {};

QString pdfinfo(const QString& path) { return QString::fromUtf8(peer::run(QStringLiteral("pdfinfo"), {path}).stdOut); }

QImage picture(QColor c)
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
}

// Settings travel both ways: the stored ones must be preset in the dialog, and what the user
// changes there must be readable from the box afterwards and hold for the next print.
TEST(ImgPrinting, PrintsTwoImagesWithTheSettingsOfTheDialog)
{
    const QString dir = testenv::freshDir("print");
    ScriptedInteraction script;
    PrintBox box;
    // The settings handed in, in the order the basket print hands them over.
    box.ImgPrintCentre(true);
    box.ImgPrintFit(true);
    box.ImgPrintCopies(2);
    box.ImgPrinterIndex(-1);
    box.ImgPrintLeft(1.5);
    box.ImgPrintTop(2);
    box.ImgPrintOrientation(printcodes::Landscape);
    box.ImgPrintPaperSize(9);  // A4
    box.ImgPrintScale(50);
    box.ImgPrintUnits(printcodes::Centimetres);

    int presetCopies = 0;
    bool presetLandscape = false;
    // Runs while ImgPrint waits for the dialog. The presets are read before anything is changed,
    // and casting to a reference throws if some other dialog comes up.
    script.modalHandlers.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        presetCopies = dialog.printer()->copyCount();
        presetLandscape = dialog.printer()->pageLayout().orientation() == QPageLayout::Landscape;
        dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));  // the user picks Letter
        dialog.printer()->setCopyCount(3);
        return int(QDialog::Accepted);
    });
    box.setImage(picture(Qt::red));
    // QPrinter writes a PDF instead of using a device once it has an output file name ending in
    // .pdf.
    box.printer().setOutputFileName(dir + "/one.pdf");
    box.ImgPrintDocName("first");
    box.ImgPrintShowDialog(true);
    EXPECT_EQ(box.ImgPrint(), 1);
    EXPECT_EQ(presetCopies, 2);
    EXPECT_TRUE(presetLandscape);
    // Taken back from the dialog.
    EXPECT_EQ(box.ImgPrintCopies(), 3);
    // Code 1 is the Letter size picked in the dialog, replacing the 9 set before. Orientation,
    // units and scale were not touched there and must come back unchanged.
    EXPECT_EQ(box.ImgPrintPaperSize(), 1);
    EXPECT_EQ(box.ImgPrintOrientation(), printcodes::Landscape);
    EXPECT_EQ(box.ImgPrintUnits(), printcodes::Centimetres);
    EXPECT_DOUBLE_EQ(box.ImgPrintScale(), 50);

    // The second page: same printer and options, no dialog.
    box.setImage(picture(Qt::blue));
    box.printer().setOutputFileName(dir + "/two.pdf");
    box.ImgPrintDocName("second");
    box.ImgPrintShowDialog(false);
    // The only handler was used up by the first print. A dialog shown now would be rejected and
    // ImgPrint would return 0.
    EXPECT_EQ(box.ImgPrint(), 1);
    EXPECT_EQ(script.modalHandlers.size(), 0u);

    for (const char* name : {"one.pdf", "two.pdf"}) {
        const QString info = pdfinfo(dir + "/" + name);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        // Letter is 612 x 792 points upright, so the swapped numbers prove that landscape still
        // holds on both pages.
        EXPECT_TRUE(info.contains("792 x 612 pts")) << info.toStdString();  // Letter, landscape
    }
    EXPECT_TRUE(pdfinfo(dir + "/two.pdf").contains(QRegularExpression("Title:\\s+second")));
}

TEST(ImgPrinting, CancelledDialogPrintsNothing)
{
    const QString dir = testenv::freshDir("cancel");
    ScriptedInteraction script;  // no handler: the dialog is rejected
    PrintBox box;
    box.setImage(picture(Qt::green));
    box.printer().setOutputFileName(dir + "/none.pdf");
    box.ImgPrintShowDialog(true);
    EXPECT_EQ(box.ImgPrint(), 0);
    // One recorded title shows that the dialog did appear, so the 0 comes from the cancel and not
    // from an earlier failure.
    EXPECT_EQ(script.modalTitles.size(), 1);
    EXPECT_FALSE(QFile::exists(dir + "/none.pdf"));
}

TEST(ImgPrinting, RefusesBadValuesAndEmptyBox)
{
    PrintBox box;
    // Gives the number of the error that a call raises, or 0 if it raises none, so a value wrongly
    // accepted shows up as 0 against 380.
    auto number = [](auto f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { box.ImgPrintCopies(0); }), 380);
    EXPECT_EQ(number([&] { box.ImgPrintOrientation(2); }), 380);
    EXPECT_EQ(number([&] { box.ImgPrintPaperSize(2); }), 380);
    EXPECT_EQ(number([&] { box.ImgPrintUnits(4); }), 380);
    EXPECT_EQ(number([&] { box.ImgPrintScale(0); }), 380);
    // Printing without a picture is an error and not a 0, which would look like a cancelled
    // dialog.
    EXPECT_EQ(number([&] { box.ImgPrint(); }), vb::errUnexpected);
    box.ImgPrinterIndex(99);  // a printer that is gone prints on the default one
    EXPECT_EQ(box.ImgPrinterIndex(), 99);
}

namespace {
// Where the non-white pixels of a rendered page are.
QRect inkBox(const QImage& page)
{
    // Starts as a null rectangle, which the first dark pixel replaces and later ones widen. The
    // limit of 235 leaves out nearly white pixels from smoothing at the edges. A blank page
    // returns an invalid rectangle, which the caller has to check.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 235)
                box |= QRect(x, y, 1, 1);
    return box;
}
}

// A picture larger than the printable area is printed whole, fitted with its proportions (a 1200 x 900
// photo at 72 dpi is 16.7 inches wide); a small one keeps its own size, and the fit and scale settings
// keep their meaning.
TEST(ImgPrinting, APictureLargerThanThePaperIsFittedOntoIt)
{
    const QString dir = testenv::freshDir("printfit");
    struct Case {
        const char* name;
        QSize pixels;
        bool centre;
        double scale;
        // -1: as high as the printable area. The 900 x 1800 picture is narrower than the paper in
        // proportion, so its height is what limits it.
        double expectWidthInches;  // 0: as wide as the printable area
    } cases[] = {
        {"large at the corner", {1200, 900}, false, 100, 0},   {"large centred", {1200, 900}, true, 100, 0},
        {"large portrait", {900, 1800}, false, 100, -1},       {"small keeps its size", {144, 108}, false, 100, 2.0},
        {"small at 200 percent", {144, 108}, false, 200, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, so that no scale or centring carries over from the one before.
        PrintBox box;
        QImage img(c.pixels, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        // 2835 dots per metre is 72 per inch, so 144 x 108 pixels measure 2 x 1.5 inches, and 4 x
        // 3 at 200 percent.
        img.setDotsPerMeterX(2835);  // 72 dpi
        img.setDotsPerMeterY(2835);
        box.setImage(img);
        box.ImgPrintPaperSize(9);  // A4
        box.ImgPrintCentre(c.centre);
        box.ImgPrintScale(c.scale);
        const QString out = dir + "/" + QString::fromLatin1(c.name) + ".pdf";
        box.printer().setOutputFileName(out);
        ASSERT_EQ(box.ImgPrint(), 1);
        // Rendered at 36 pixels per inch: dividing by 36 gives inches, and the two pixels allowed
        // below are about 0.06 inch for rounding at the edges.
        const QImage page = peer::pdfPage(out, 1, 36);
        ASSERT_FALSE(page.isNull());
        const QRect ink = inkBox(page);
        ASSERT_TRUE(ink.isValid());
        // Read from the printer after printing, so the limits are those of the paper actually
        // used.
        const QRectF paint = box.printer().pageLayout().paintRect(QPageLayout::Inch);
        // Whole picture on the paper, inside the printable area, with its proportions.
        EXPECT_GE(ink.left(), int(paint.left() * 36) - 2);
        EXPECT_GE(ink.top(), int(paint.top() * 36) - 2);
        EXPECT_LE(ink.right(), int(paint.right() * 36) + 2);
        EXPECT_LE(ink.bottom(), int(paint.bottom() * 36) + 2);
        // Compares width to height, 1.33 for the 1200 x 900 picture. Squeezing it to fill the page
        // would fail here even if all edges fit.
        EXPECT_NEAR(double(ink.width()) / ink.height(), double(c.pixels.width()) / c.pixels.height(), 0.03);
        if (c.expectWidthInches > 0)
            EXPECT_NEAR(ink.width() / 36.0, c.expectWidthInches, 0.1);
        else if (c.expectWidthInches == 0)
            EXPECT_NEAR(ink.width() / 36.0, paint.width(), 0.1);
        else
            EXPECT_NEAR(ink.height() / 36.0, paint.height(), 0.1);
    }
}
