// Entry points of the task editor and acquisition. The menus and buttons already call them; until each
// concern is in place (mainwindow/taskeditor, mainwindow/acquisition, joined as frmMain.h describes) they
// do nothing visible.
#include "mainwindow/shell/frmMain.h"
#include "platform/imagebox/box/ImageBox.h"

// --- the task editor
void frmMain::cmdEditBar_Click(int16_t) {}
void frmMain::CmdPreviewEdit_Click() {}
void frmMain::cmdEditPreview_Click(int16_t) {}

// --- the preview's own save dialog
void frmMain::subSavePreviewAsDocument() { ibMain->ImgSaveAsDialog(this); }

// --- acquisition
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}
