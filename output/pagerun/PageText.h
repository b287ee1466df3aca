#pragma once
// The searchable text of a run that writes PDF pages: its recognisers, the recognition of each page on
// the pipeline's workers (after the task replay, at the page's own resolution), and on the window's
// thread the words handed to the page being written, or the page's failure told once at its row.
#include "foundation/settings/Settings.h"
#include "output/pagerun/PageOcr.h"
#include "output/pagerun/PagePipeline.h"
#include "output/pagerun/PipelineStart.h"
#include <QString>
#include <memory>

class ImageCore;

namespace pagerun {
class RunText {
public:
    RunText() = default;
    // Starts the recognisers when choice asks for text and the run makes PDF pages; a recogniser that
    // cannot start is told once here, and the run writes its pages without text.
    RunText(const OcrSettingsRecord& choice, bool pdf);
    explicit operator bool() const { return bool(m_engines); }

    // Counts the recognisers' memory in the pipeline's budget: in each row what the recogniser reads
    // and its working memory, and the engines, as many as the budget holds with a row each (at most one
    // per worker), taken off it. Call once start's jpegsStayUndecoded and replay are set: where JPEG rows
    // stay undecoded, such a row's recogniser reads it in grey only.
    void countIn(PipelineStart& start, const PipelineSettingsRecord& pipeline) const;
    // On a worker, after the replay: the words on box's image into out (or why there are none).
    void recognise(const ImageCore& box, PreparedPage& out) const;
    // On the window's thread, before a prepared page is added: its words go with it; a failure is told.
    void place(ImageCore& work, const PreparedPage& page, const QString& pageName) const;
    // On the window's thread for a page of the one-thread road: recognises work's image on a thread of
    // the work pool while the window keeps answering, then as place().
    void recogniseHere(ImageCore& work, const QString& pageName) const;
    // The run stops: recognitions under way end at once (call before the pipeline is dropped).
    void stop() const;

private:
    std::shared_ptr<pageocr::OcrEngines> m_engines;
};
}  // namespace pagerun
