#pragma once
// The output dispatcher: every output made from the whole image basket, and the two windows that bring
// pages into it, start here. Outputs need at least two basket rows (pages, not files); scanning and
// capture do not.
#include <QStringList>
#include <cstdint>
#include <functional>

struct OutputTargets {
    std::function<void()> subSaveAsSinglePage;   // 0
    std::function<void()> subSaveAsMultiPage;    // 1
    std::function<void()> showBasketScreensaver; // 2: the screensaver builder with bSaveType 1
    std::function<void()> showSlideShow;         // 3
    std::function<void()> showTwain;             // 4
    std::function<void()> showCapture;           // 5
    std::function<void()> cmdBatchPrint_Click;   // 6
};

// The refusal shown for fewer than two rows.
QString twoImagesNeededText();

// True for the indexes that work on the basket's rows (all but 4 and 5).
bool outputNeedsTwoRows(int16_t index);

// Runs the target of Index, or shows the refusal (information icon, default caption) when the basket
// holds fewer than two rows and the target needs them. Other indexes do nothing beyond that test. Targets
// not given do nothing.
void subGenerateDocument(int16_t Index, int basketRowCount, const OutputTargets& targets);

// Captions of the "SaveAs" pop-up menu's entries 0 to 3; entry i passes index i.
QStringList saveAsMenuCaptions();
