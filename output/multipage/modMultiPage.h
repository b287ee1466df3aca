#pragma once
// The multipage writers: the basket's pages, in basket order, into one new TIFF or PDF document, or
// inserted at the beginning or the end of an existing one (in place, or into a "_new" copy).
//
// What callers may rely on:
// - A new document is collected in the work box and written in one step beside the target and renamed
//   over it: a failed run, or one cancelled before its first page, leaves a previous file of that name
//   exactly as it was and writes no empty document. A run cancelled later saves the pages added so far.
// - Appending writes into the target page by page; each insertion leaves the file valid (as before, or
//   with the page in it). "New File" never touches the chosen file; a copy that cannot be made stops the
//   run before anything is written. A target that is not tif, tiff or pdf is refused.
// - "Beginning of file" puts the inserted pages first in basket order, also when rows were skipped.
// - A row the control does not load itself and LoadPic cannot load is skipped silently.
// - When a step raises 0x8000FFFF the row is loaded again through LoadPic and the run goes on; this
//   happens once per run. An error after that reaches the caller (the dialog functions report it).
// - Any other failure shows the writer's critical message and returns False. Cancel returns True.
// - The writer reads no program-wide record: options and pipeline are what the run uses, so runs with
//   different options can follow each other in one process.
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "output/pagerun/TaskReplay.h"
#include <QString>
#include <QStringList>
#include <cstdint>

class ImageCore;

namespace multipage {
// Failure messages (critical, captioned with the application title).
QString saveFailureMessage();
QString appendFailureMessage();
}

// What a run did, for the caller to tell: the pages it placed of the basket's, and whether it was cancelled.
struct MultiPageOutcome {
    QString document;  // the file written or inserted into ("_new" copy included)
    int pagesPlaced = 0;
    int basketPages = 0;
    bool cancelled = false;
    // The page pipeline's figures (0 on the one-thread road): the most bytes counted at once, and the
    // most rows prepared at once.
    qint64 pipelineHighWater = 0;
    int pipelineMostRunning = 0;
};

// kind 0 TIFF, any other PDF. pages are the basket rows' load paths in basket order. options are the
// choices of the output dialog's panel; pipeline sets how many workers prepare rows ahead of the writer
// (the output is the same, byte for byte, with any number).
bool fncSaveToMultiPageFile(uint8_t kind, const QStringList& pages, const TaskReplay& tasks, ImageCore& work,
                            const QString& path, ProgressSink& progress, const SaveSettingsRecord& options,
                            const PipelineSettingsRecord& pipeline, MultiPageOutcome* outcome = nullptr);
// options.OutputMode 0 "Overwrite", 1 "New File"; options.AppendMode 0 "Beginning of file", 1 "End of file".
// The document must be a regular file of at most kMaxInsertTargetBytes (a device, a link to one or a
// pipe is refused at once with the append failure message, before anything is copied or written).
constexpr int64_t kMaxInsertTargetBytes = int64_t(16) * 1024 * 1024 * 1024;
bool fncAppendToMultiPageFile(const QStringList& pages, const TaskReplay& tasks, ImageCore& work,
                              ProgressSink& progress, const QString& path, const SaveSettingsRecord& options,
                              const PipelineSettingsRecord& pipeline, MultiPageOutcome* outcome = nullptr);
