#pragma once
// The main window's multipage commands: the basket written as one new TIFF/PDF document (the
// dispatcher's MultiPage) or inserted into an existing one (the Append button). The basket rows, the
// task basket, the scratch boxes and the pipeline settings are handed to the multipage roads
// (MultiPageRoads.h: output dialog, status window), which pass the panel's choices to the writer.
#include "output/multipage/modMultiPage.h"
#include <QString>
#include <cstdint>

class ImageBox;
class ImageCore;
class ListView;
class QPushButton;
class QWidget;
class StatusBar;

// The main window's controls the commands read (all owned by the window).
class TaskBasket;

struct MultiPageControls {
    QWidget* owner = nullptr;           // parent of the output dialogs
    ListView* lvPages = nullptr;        // the basket
    ListView* lvEditBatch = nullptr;    // the task records
    const TaskBasket* tasks = nullptr;  // the task basket the lists show; read in place of lvEditBatch
    ImageBox* ibTemp = nullptr;         // the window's hidden work box
    QPushButton* cmdsaveAppend = nullptr;
    StatusBar* sbMain = nullptr;  // a cancelled run says there what the document holds
};

// The status text after a cancelled run ("" when the run was not cancelled); inserted: the append road.
QString fncCancelledRunText(const MultiPageOutcome& outcome, bool inserted);

// What the commands ask of the main window.
class MultiPageHost {
public:
    virtual ~MultiPageHost();
    // The scratch box of the task replay (frmFrameDummy's ibTemp); null when there is none.
    virtual ImageCore* taskScratchBox() = 0;
};

class MultiPageOutput {
public:
    MultiPageOutput(const MultiPageControls& controls, MultiPageHost& host);

    void subSaveAsMultiPage();
    // The Append button's command.
    void cmdsaveAppend_Click();
    bool fncSaveToFileDialog(int32_t& Filter);
    bool fncAppendToFileDialog(int32_t Filter);

private:
    // A cancelled run says what its document holds in the "folder" panel, until a later run ends.
    void tellOutcome(const MultiPageOutcome& outcome, bool inserted);
    MultiPageControls m_c;
    MultiPageHost& m_host;
    QString m_told;    // the text a cancelled run put there
    QString m_before;  // the panel's text before it
};
