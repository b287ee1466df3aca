#pragma once
// The main window's flags that its concerns share: the file list, the basket list, the preview with its
// mouse tools, and the task editor read and write them. frmMain owns the one object (frmMainControls::
// flags) and hands it to each concern by reference; a test of one concern gives it a WindowFlags of its own.
#include <QString>
#include <cstdint>

struct WindowFlags {
    QString strActiveList;           // "lvFolder" or "lvPages": the list that had the focus last
    int16_t intSelectedCount = 0;    // rows selected in that list
    bool bSkipPreview = false;       // while True, keys and clicks in the lists do not show the row
    bool bOptimizedPreview = false;  // the "Optimized" preview is chosen
    bool bTaskChanged = false;       // the task options changed since the last Preview
    bool bNoPreviewYet = false;      // the shown picture has no task preview to reset
    int16_t intSelectionState = 0;   // the preview's selection outline (0 none)
    int32_t lngMouseMode = 0;        // the preview mouse tool (0 none, 2 the crop outline, 4 the colour pick)
};
