#pragma once
// The single-page writer: every basket row becomes a TIFF or PDF file of its own, named by the naming
// template, with the task basket applied and, for TIFF, EXIF and IPTC template files imported.
//
// What callers may rely on beyond the options:
// - Nothing is written when the output folder (or, for "source folder", the folder of any row) does not
//   exist, or when the generic counter cannot number every row: a message says so and the result is False.
// - A run never writes over a file of the basket (a row's own file or its "Path" source) nor over a file
//   it wrote itself: such a name gets the "_new" (then "_n") copy name, whatever "Overwrite" says.
// - Every part of a name is cleaned of path and control characters, so no file leaves its folder.
// - A page split out of a multipage file goes into the folder of that file under "source folder".
#include "foundation/settings/Settings.h"
#include "output/basket/BasketEntry.h"
#include "output/pagerun/PageRun.h"
#include <QImage>
#include <QStringList>
#include <vector>

class ImageCore;

// True when it went through all rows or stopped on a cancel request; False after an error (reported as
// "fncSaveSinglePage") or a refused start. written, when given, receives the paths written, in order.
// settings are the choices of the options dialog; pipeline sets how many workers prepare rows ahead (the
// files are the same, byte for byte, with any). The writer reads no program-wide record.
bool fncSaveSinglePage(const std::vector<BasketEntry>& rows, const TaskReplay& tasks, ImageCore& workBox,
                       ProgressSink& progress, QImage* picTiff, const SaveSingleSettingsRecord& settings,
                       const PipelineSettingsRecord& pipeline, QStringList* written = nullptr);
