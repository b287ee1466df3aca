// Entry points of acquisition and the preview's own save dialog. The menus and buttons already call
// them; until acquisition's concern is in place (mainwindow/acquisition, joined as frmMain.h describes)
// they do nothing visible.
#include "mainwindow/shell/frmMain.h"
#include "platform/imagebox/box/ImageBox.h"

// --- the preview's own save dialog
void frmMain::subSavePreviewAsDocument() { ibMain->ImgSaveAsDialog(this); }

// --- acquisition
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}
