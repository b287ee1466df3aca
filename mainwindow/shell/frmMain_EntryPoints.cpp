// Entry points of the task editor, the metadata panel and acquisition. The menus and buttons already
// call them; until each concern is in place (mainwindow/taskeditor, mainwindow/metadatapanel,
// mainwindow/acquisition, joined as frmMain.h describes) they do nothing visible.
#include "mainwindow/shell/frmMain.h"

// --- the task editor
void frmMain::cmdEditBar_Click(int16_t) {}
void frmMain::CmdPreviewEdit_Click() {}
void frmMain::cmdEditPreview_Click(int16_t) {}

// --- the metadata panel
void frmMain::cmdEXIFBar_Click(int16_t) {}
void frmMain::cmdIPTCBar_Click(int16_t) {}
void frmMain::subInitMetadataTables() {}
void frmMain::subSavePreviewAsDocument() {}

// --- acquisition
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}
