// Entry points of the task editor. The menus and buttons already call them; until its concern is in
// place (mainwindow/taskeditor, joined as frmMain.h describes) they do nothing visible.
#include "mainwindow/shell/frmMain.h"
#include "platform/imagebox/box/ImageBox.h"

// --- the task editor
void frmMain::cmdEditBar_Click(int16_t) {}
void frmMain::CmdPreviewEdit_Click() {}
void frmMain::cmdEditPreview_Click(int16_t) {}

// --- the preview's own save dialog
void frmMain::subSavePreviewAsDocument() { ibMain->ImgSaveAsDialog(this); }
