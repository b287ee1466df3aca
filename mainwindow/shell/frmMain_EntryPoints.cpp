// Entry points of the metadata panel and acquisition. The menus and buttons already call them; until
// each concern is in place (mainwindow/metadatapanel, mainwindow/acquisition, joined as frmMain.h
// describes) they do nothing visible.
#include "mainwindow/shell/frmMain.h"

// --- the metadata panel
void frmMain::cmdEXIFBar_Click(int16_t) {}
void frmMain::cmdIPTCBar_Click(int16_t) {}
void frmMain::subInitMetadataTables() {}
void frmMain::subSavePreviewAsDocument() {}

// --- acquisition
void frmMain::subShowCapture() {}
void frmMain::subShowTwain() {}
