// Entry points of the commands that belong to the baskets and output, the folder browsing, the
// preview, the task editor, the metadata panel and acquisition. The menus and buttons already call
// them; until each one's own code is in place it does nothing visible.
#include "mainwindow/shell/frmMain.h"
#include "platform/imagebox/box/ImageBox.h"

void frmMain::cmdEXIFBar_Click(int16_t) {}
void frmMain::cmdIPTCBar_Click(int16_t) {}
void frmMain::cmdEditBar_Click(int16_t) {}
void frmMain::CmdPreviewEdit_Click() {}
void frmMain::cmdPreviewPrevious_Click() { subBrowsePreviewCommand(BrowsePreviewCommand::Previous); }
void frmMain::cmdPreviewNext_Click() { subBrowsePreviewCommand(BrowsePreviewCommand::Next); }
void frmMain::cmdPreviewPrint_Click() { subBrowsePreviewCommand(BrowsePreviewCommand::Print); }
void frmMain::mnuPreviewFit_Click(int Index) { subBrowsePreviewCommand(BrowsePreviewCommand::Fit, Index); }
void frmMain::mnuPreviewType_Click(int Index) { subBrowsePreviewCommand(BrowsePreviewCommand::Type, Index); }
void frmMain::cmdThumbnailFolder_Click() { subBrowsePreviewCommand(BrowsePreviewCommand::ThumbnailView); }
void frmMain::cmdDetailFolder_Click() { subBrowsePreviewCommand(BrowsePreviewCommand::DetailView); }
void frmMain::cmdEditPreview_Click(int16_t) {}
void frmMain::subInitMetadataTables() {}
void frmMain::ftvBrowse_FolderSelected(const QString& path)
{
    subBrowsePreviewCommand(BrowsePreviewCommand::FolderSelected, 0, path);
}
void frmMain::subSavePreviewAsDocument() { ibMain->ImgSaveAsDialog(this); }
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}

void frmMain::subClearSelection() { subBrowsePreviewCommand(BrowsePreviewCommand::ClearSelection); }
