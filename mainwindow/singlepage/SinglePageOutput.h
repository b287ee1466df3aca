#pragma once
// The main window's single-page output (the dispatcher's SinglePage) and the printing of the basket
// (cmdBatchPrint_Click): the basket rows and task records handed over as plain values.
#include "output/basket/BasketEntry.h"
#include "tasks/record/TaskRecord.h"
#include <vector>

class ImageBox;
class ImageCore;
class ListItem;
class ListView;
class QWidget;

namespace mainsinglepage {
// The basket rows of lvPages, in list order.
std::vector<BasketEntry> basketRows(const ListView* lvPages);
// The task records of the hidden master list lvEditBatch (text = id, tag = key, sub-items 1..17 = p1..p17).
std::vector<TaskRecord> taskRecords(const ListView* lvEditBatch);
}

// The main window's controls the commands read (all owned by the window).
class TaskBasket;

struct SinglePageControls {
    QWidget* owner = nullptr;           // parent of the dialogs and the status window
    ListView* lvPages = nullptr;        // the basket
    ListView* lvEditBatch = nullptr;    // the task records
    const TaskBasket* tasks = nullptr;  // the task basket the lists show; read in place of lvEditBatch
    ImageBox* ibMain = nullptr;         // the preview box: shows each row while it is printed
    ImageBox* ibTemp = nullptr;         // the window's hidden work box
};

// What the commands ask of the main window.
class SinglePageHost {
public:
    virtual ~SinglePageHost();
    // The scratch box of the task replay (frmFrameDummy's ibTemp); null when there is none.
    virtual ImageCore* taskScratchBox() = 0;
    // Shows a basket row in the preview as a click on it would (subShowItem).
    virtual void showItem(ListItem* row) = 0;
};

class SinglePageOutput {
public:
    SinglePageOutput(const SinglePageControls& controls, SinglePageHost& host);

    void subSaveAsSinglePage();
    // Prints every basket row (what cmdBatchPrint_Click runs).
    void cmdBatchPrint_Click();

private:
    SinglePageControls m_c;
    SinglePageHost& m_host;
};
