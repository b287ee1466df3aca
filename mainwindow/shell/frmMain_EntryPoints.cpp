// Entry points of the commands that belong to the baskets and output, the folder browsing, the
// preview, the task editor, the metadata panel and acquisition. The menus and buttons already call
// them; until each one's own code is in place it does nothing visible.
#include "frmMain.h"

void frmMain::subGenerateDocument(int16_t) {}
void frmMain::cmdPages_Click(int16_t) {}
void frmMain::cmdEXIFBar_Click(int16_t) {}
void frmMain::cmdIPTCBar_Click(int16_t) {}
void frmMain::cmdEditBar_Click(int16_t) {}
void frmMain::CmdPreviewEdit_Click() {}
void frmMain::cmdPreviewPrevious_Click() {}
void frmMain::cmdPreviewNext_Click() {}
void frmMain::cmdPreviewPrint_Click() {}
void frmMain::mnuPreviewFit_Click(int) {}
void frmMain::mnuPreviewType_Click(int) {}
void frmMain::mnuContextFolder_Click() {}
void frmMain::mnuContext_Click(int) {}
void frmMain::mnuSaveAs_Click(int) {}
void frmMain::cmdAddToQueue_Click() {}
void frmMain::cmdThumbnailFolder_Click() {}
void frmMain::cmdDetailFolder_Click() {}
void frmMain::cmdBatchPrint_Click() {}
void frmMain::cmdsaveAppend_Click() {}
void frmMain::cmdEditPreview_Click(int16_t) {}
void frmMain::subInitMetadataTables() {}
void frmMain::ftvBrowse_FolderSelected(const QString&) {}
void frmMain::subSavePreviewAsDocument() {}
void frmMain::subShowSettings() {}
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}
void frmMain::subShowGreetingDemo() {}
void frmMain::subShowScreensaverDemo(int16_t) {}

// The selection outline's state is reset here; erasing its drawing comes with the mouse tools.
void frmMain::subClearSelection()
{
    intSelectionState = 0;
    reset();
}
