#pragma once
#include "output/pagerun/PageText.h"
#include "output/pagerun/RowPage.h"
#include <vector>

class ImageCore;
struct TaskRecord;

namespace pagerun {

// What a worker does with a row once its page is loaded on box: the task replay (records null: none; the
// row's held memory follows each task), the text recognition, the decode where the page needs its pixels
// (a JPEG going into a PDF as it is, or turned losslessly, needs none), and the document page's encoding,
// which the writer then takes as it is. At the end the row holds what its page holds.
void finishLoadedRow(ImageCore& box, ImageCore& scratch, const std::vector<TaskRecord>* records, const RunText& text,
                     bool pdf, const PageFormat& format, PreparedPage& out);

}  // namespace pagerun
