/*
 * Routes an output index to the matching call on the targets, after checking that the basket has
 * enough rows for it. OutputConcerns then forwards that call to the window's own objects, and a
 * null pointer there makes the call do nothing.
 */
#include "mainwindow/basket/OutputDispatcher.h"
#include "core/Interaction.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/builders/ExecutableBuilders.h"
#include "mainwindow/multipage/MultiPageOutput.h"
#include "mainwindow/singlepage/SinglePageOutput.h"

OutputTargets::~OutputTargets() = default;

void OutputConcerns::subSaveAsSinglePage()
{
    if (singlePage)
        singlePage->subSaveAsSinglePage();
}

void OutputConcerns::subSaveAsMultiPage()
{
    if (multiPage)
        multiPage->subSaveAsMultiPage();
}

void OutputConcerns::subShowScreensaverDemo(int16_t bSaveType)
{
    if (builders)
        builders->subShowScreensaverDemo(bSaveType);
}

void OutputConcerns::subShowSlideShow()
{
    if (builders)
        builders->subShowSlideShow();
}

void OutputConcerns::subShowTwain()
{
    if (acquisition)
        acquisition->subShowTwain();
}

void OutputConcerns::subShowCapture()
{
    if (acquisition)
        acquisition->subShowCapture();
}

void OutputConcerns::cmdBatchPrint_Click()
{
    if (singlePage)
        singlePage->cmdBatchPrint_Click();
}

QString twoImagesNeededText()
{
    return QStringLiteral("You need at least 2 images in the basket to use this feature!");
}

// Answers the question without running anything; subGenerateDocument reaches the same split by
// handling Twain and Capture before its row test.
bool outputNeedsTwoRows(int16_t index) { return index != outputindex::Twain && index != outputindex::Capture; }

void subGenerateDocument(int16_t Index, int basketRowCount, OutputTargets* targets)
{
    // These two come ahead of the row test because they bring pages in and must work with an empty
    // basket.
    if (Index == outputindex::Twain) {
        if (targets)
            targets->subShowTwain();
        return;
    }
    if (Index == outputindex::Capture) {
        if (targets)
            targets->subShowCapture();
        return;
    }
    // Tested before targets and index: with one row even an unknown index shows the message, with
    // two it does nothing.
    if (basketRowCount < 2) {
        MsgBox(twoImagesNeededText(), vbmsg::vbInformation);
        return;
    }
    if (!targets)
        return;
    switch (Index) {
    case outputindex::SinglePage: targets->subSaveAsSinglePage(); break;
    case outputindex::MultiPage: targets->subSaveAsMultiPage(); break;
    case outputindex::BasketScreensaver: targets->subShowScreensaverDemo(1); break;
    case outputindex::SlideShow: targets->subShowSlideShow(); break;
    case outputindex::BatchPrint: targets->cmdBatchPrint_Click(); break;
    default: break;
    }
}

// The position in the list is the output index, "Slide Show" at 3 being outputindex::SlideShow, so
// reordering entries would start the wrong output.
QStringList saveAsMenuCaptions()
{
    return {QStringLiteral("Single Page files (batch mode)"), QStringLiteral("Multi-page file "),
            QStringLiteral("Screensaver"), QStringLiteral("Slide Show")};
}
