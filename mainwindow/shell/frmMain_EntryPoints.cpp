// The preview's own save dialog.
#include "mainwindow/shell/frmMain.h"
#include "platform/imagebox/box/ImageBox.h"

// --- the preview's own save dialog
void frmMain::subSavePreviewAsDocument() { ibMain->ImgSaveAsDialog(this); }
