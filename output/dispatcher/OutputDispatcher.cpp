/*
 * Maps an output index to one of the caller's callbacks, refusing basket outputs with a message
 * when there are fewer than two rows.
 */
#include "output/dispatcher/OutputDispatcher.h"
#include "core/Interaction.h"

QString twoImagesNeededText()
{
    return QStringLiteral("You need at least 2 images in the basket to use this feature!");
}

// subGenerateDocument tests 4 and 5 itself without calling this, so a change to the exempt indexes
// must be made in both.
bool outputNeedsTwoRows(int16_t index) { return index != 4 && index != 5; }

void subGenerateDocument(int16_t Index, int basketRowCount, const OutputTargets& targets)
{
    // Calling an empty std::function throws, hence the test.
    auto run = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    if (Index == 4) {
        run(targets.showTwain);
        return;
    }
    if (Index == 5) {
        run(targets.showCapture);
        return;
    }
    // Comes after 4 and 5 have returned, so they work with an empty basket.
    if (basketRowCount < 2) {
        MsgBox(twoImagesNeededText(), vbmsg::vbInformation);
        return;
    }
    switch (Index) {
    case 0: run(targets.subSaveAsSinglePage); break;
    case 1: run(targets.subSaveAsMultiPage); break;
    case 2: run(targets.showBasketScreensaver); break;
    case 3: run(targets.showSlideShow); break;
    case 6: run(targets.cmdBatchPrint_Click); break;
    default: break;
    }
}

QStringList saveAsMenuCaptions()
{
    return {QStringLiteral("Single Page files (batch mode)"), QStringLiteral("Multi-page file "),
            QStringLiteral("Screensaver"), QStringLiteral("Slide Show")};
}
