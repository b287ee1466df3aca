#pragma once
// Program-wide values kept by the main window while it runs.
#include <QString>
#include <cstdint>

// Working copies of the thumbnail sizes: copied from the settings records at set-up (and by
// subUpdateForm), back into them at shutdown.
extern int32_t FolderThumbWidth, FolderThumbHeight;  // file list, capture and scanner rows
extern int32_t QueueThumbWidth, QueueThumbHeight;    // basket
// 0 while the EXIF list is the active metadata list, 1 while the IPTC list is.
extern uint8_t bytMetadataTab;
// The application's help file, set at start-up.
extern QString strHelpFile;
