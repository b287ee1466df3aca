#pragma once
// The main window's doors to the settings dialog and to the executable builders' dialogs (greeting,
// screensaver, slide show). Each builder dialog gets the shown file, the basket rows, the status window
// and the picture converter with the program's loader and the task replay in preview mode.
#include "sources/builderdialogs/BuilderDialogs.h"
#include <cstdint>

class ImageBox;
class ImageCore;
class ListView;
class PictureBox;
class ProgressSink;
class QWidget;

// The main window's controls the dialogs read (all owned by the window).
class TaskBasket;

struct BuilderControls {
    QWidget* owner = nullptr;           // parent of the dialogs
    PictureBox* PicTiff = nullptr;      // Tag = the shown file
    ListView* lvPages = nullptr;        // the basket
    ListView* lvEditBatch = nullptr;    // the task records
    const TaskBasket* tasks = nullptr;  // the task basket the lists show; read in place of lvEditBatch
    ListView* lvEdit = nullptr;         // the task lists of the two editor views: their selection ends
    ListView* lvEditPreview = nullptr;  // the preview-mode replay
    ImageBox* ibTemp = nullptr;         // the window's hidden work box
};

// What the dialogs ask of the main window.
class BuildersHost {
public:
    virtual ~BuildersHost();
    // The scratch box of the task replay (frmFrameDummy's ibTemp); null when there is none.
    virtual ImageCore* taskScratchBox() = 0;
    // The settings dialog's OK: the window follows the changed settings.
    virtual void subUpdateForm() = 0;
};

class ExecutableBuilders {
public:
    ExecutableBuilders(const BuilderControls& controls, BuildersHost& host);

    void subShowSettings();                          // frmSettings, modal
    void subShowGreetingDemo();                      // frmGreetingDemo, modal
    void subShowScreensaverDemo(int16_t bSaveType);  // frmScreensaverDemo, modal
    void subShowSlideShow();                         // frmSlideShow, modal
    // The shown file, the basket rows, the status window and the picture converter for a builder.
    BuilderInputs fncBuilderInputs(ProgressSink* progress);

private:
    BuilderControls m_c;
    BuildersHost& m_host;
};
