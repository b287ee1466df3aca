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
    script.modalHandlers.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        presetCopies = dialog.printer()->copyCount();
        presetLandscape = dialog.printer()->pageLayout().orientation() == QPageLayout::Landscape;
        dialog.printer()->setPageSize(QPageSize(QPageSize::Letter));  // the user picks Letter
        dialog.printer()->setCopyCount(3);
        return int(QDialog::Accepted);
    });
    box.setImage(picture(Qt::red));
    box.printer().setOutputFileName(dir + "/one.pdf");
    box.ImgPrintDocName("first");
    box.ImgPrintShowDialog(true);
    EXPECT_EQ(box.ImgPrint(), 1);
    EXPECT_EQ(presetCopies, 2);
    EXPECT_TRUE(presetLandscape);
    // Taken back from the dialog.
    EXPECT_EQ(box.ImgPrintCopies(), 3);
    EXPECT_EQ(box.ImgPrintPaperSize(), 1);
    EXPECT_EQ(box.ImgPrintOrientation(), printcodes::Landscape);
    EXPECT_EQ(box.ImgPrintUnits(), printcodes::Centimetres);
    EXPECT_DOUBLE_EQ(box.ImgPrintScale(), 50);

    // The second page: same printer and options, no dialog.
    box.setImage(picture(Qt::blue));
    box.printer().setOutputFileName(dir + "/two.pdf");
    box.ImgPrintDocName("second");
    box.ImgPrintShowDialog(false);
    EXPECT_EQ(box.ImgPrint(), 1);
    EXPECT_EQ(script.modalHandlers.size(), 0u);

    for (const char* name : {"one.pdf", "two.pdf"}) {
        const QString info = pdfinfo(dir + "/" + name);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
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
    EXPECT_EQ(script.modalTitles.size(), 1);
    EXPECT_FALSE(QFile::exists(dir + "/none.pdf"));
}

TEST(ImgPrinting, RefusesBadValuesAndEmptyBox)
{
    PrintBox box;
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
    EXPECT_EQ(number([&] { box.ImgPrint(); }), vb::errUnexpected);
    box.ImgPrinterIndex(99);  // a printer that is gone prints on the default one
    EXPECT_EQ(box.ImgPrinterIndex(), 99);
}
