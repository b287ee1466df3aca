#include "output/pagerun/WorkerRow.h"
#include "output/pagerun/PagePipeline.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"

namespace pagerun {

void finishLoadedRow(ImageCore& box, ImageCore& scratch, const std::vector<TaskRecord>* records, const RunText& text,
                     bool pdf, const PageFormat& format, PreparedPage& out)
{
    if (records)
        out.reports = subProcessPagesOffThread(*records, box, scratch, [&] { out.holdsNow(box, &scratch); });
    text.recognise(box, out);
    if (!(pdf && format.colorFormat == 0 && box.pdfPageKeepsJpeg()))
        (void)box.pixels();
    // A progressive decode's buffers are gone by now, and so is the recogniser's working memory.
    out.holdsNow(box);
    prepareDocumentPage(box, pdf, format, out);
}

}  // namespace pagerun
