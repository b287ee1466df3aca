#pragma once
// The program's file, colour and folder choosers, all through the user-interaction seam (ui()).
// Open and save dialogs are driven by the request globals below: the caller sets them, calls, and reads
// strDialogFileName back ("" after a Cancel, since callers set it to "" first).
#include <QString>
#include <array>
#include <cstdint>

class QWidget;

// Request globals of the open and save dialogs, in their order of declaration.
extern int32_t lngDialogOwner;        // never set by callers; the dialogs have no owner window
extern QString strDialogFilter;       // "Description|pattern|Description|pattern", a trailing bar allowed
extern QString strDialogFileTitle;    // out: the chosen file's name without folder
extern int32_t lngDialogFilterIndex;  // in: 1-based pair shown first (0 = first); out: the pair left selected
extern QString strDialogFileName;     // out: the chosen full path; unchanged on Cancel
extern QString strDialogInitDir;      // initial folder ("" = the platform's default)
extern QString strDialogTitle;
extern int32_t lngDialogFlags;

// Neither dialog asks before an existing file is replaced: callers that care ask themselves.
void fncShowOpenDialog();
void fncShowSaveDialog();

struct ColorDialogResult {
    int32_t lngColor = 0;  // 0x00BBGGRR; 0 when cancelled
    bool blnCancelled = false;
};

// Colour chooser starting at the colour chosen last (black at first) with the run's custom colours
// (each 254, 254, 254 at first). centring -1 centres it over the owner, anything else over the screen.
ColorDialogResult fncShowColorDialog(QWidget* owner, int16_t centring);

namespace colorchooser {
// The run's custom colours (OLE colours) and the last chosen colour, kept between calls.
std::array<uint32_t, 16>& customColors();
uint32_t lastColor();
}

// Folder picker: the chosen folder, or "" when cancelled or on an error (reported as
// "modBrowseForFolder.Folder_Browse").
QString Folder_Browse(QWidget* owner, const QString& prompt, int32_t flags);
// The destination-folder picker, pre-selecting startFolder when it exists; "" when nothing usable was
// chosen.
QString fncBrowseDestinationFolder(QWidget* owner, const QString& startFolder);
