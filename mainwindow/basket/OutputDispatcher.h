#pragma once
// The output dispatcher: every output made from the whole image basket, and the two windows that bring
// pages into it, start here. Outputs need at least two basket rows (pages, not files); scanning and
// capture do not. The dispatcher sits with the basket pane and hands each index straight to the main
// window's concern that does the work (OutputConcerns); tests hand it a recording OutputTargets.
#include <QStringList>
#include <cstdint>

class Acquisition;
class ExecutableBuilders;
class MultiPageOutput;
class SinglePageOutput;

// The dispatcher's indexes (the "SaveAs" menu passes 0 to 3, the "Save Batch" menu all seven).
namespace outputindex {
enum : int16_t {
    SinglePage = 0,
    MultiPage = 1,
    BasketScreensaver = 2,
    SlideShow = 3,
    Twain = 4,
    Capture = 5,
    BatchPrint = 6,
};
}

// What the dispatcher hands each index to. Each target runs to its end inside the call and reports its
// own failures.
class OutputTargets {
public:
    virtual ~OutputTargets();
    virtual void subSaveAsSinglePage() = 0;                      // SinglePage
    virtual void subSaveAsMultiPage() = 0;                       // MultiPage
    virtual void subShowScreensaverDemo(int16_t bSaveType) = 0;  // BasketScreensaver, with bSaveType 1
    virtual void subShowSlideShow() = 0;                         // SlideShow
    virtual void subShowTwain() = 0;                             // Twain
    virtual void subShowCapture() = 0;                           // Capture
    virtual void cmdBatchPrint_Click() = 0;                      // BatchPrint
};

// The targets as the main window has them: its output, builder and acquisition concerns (owned by the
// window; a missing one makes its indexes do nothing).
class OutputConcerns : public OutputTargets {
public:
    MultiPageOutput* multiPage = nullptr;
    SinglePageOutput* singlePage = nullptr;
    ExecutableBuilders* builders = nullptr;
    Acquisition* acquisition = nullptr;

    void subSaveAsSinglePage() override;
    void subSaveAsMultiPage() override;
    void subShowScreensaverDemo(int16_t bSaveType) override;
    void subShowSlideShow() override;
    void subShowTwain() override;
    void subShowCapture() override;
    void cmdBatchPrint_Click() override;
};

// The refusal shown for fewer than two rows.
QString twoImagesNeededText();

// True for the indexes that work on the basket's rows (all but Twain and Capture).
bool outputNeedsTwoRows(int16_t index);

// Runs the target of Index, or shows the refusal (information icon, default caption) when the basket
// holds fewer than two rows and the target needs them. Other indexes do nothing beyond that test; so does
// every index without targets.
void subGenerateDocument(int16_t Index, int basketRowCount, OutputTargets* targets);

// Captions of the "SaveAs" pop-up menu's entries 0 to 3; entry i passes index i.
QStringList saveAsMenuCaptions();
