#pragma once
// Taking files from the file list into the image basket: the add command (button, "Add to basket",
// double click or Enter in the file list) and the drop of file-list rows onto the basket. Both take the
// selected file rows in list order, leave out files the basket already holds, split a multipage TIFF
// into one page file per page, make a thumbnail for every new row and append the rows.
//
// The file list's rows are read as the folder listing makes them: Key and Tag = the file's exact path,
// Text = the file name, sub-items 1 "Resolution", 2 "Size", 3 "Pages", 4 "Type". The list is in its
// thumbnail view exactly when its thumbnail list holds a picture.
#include "foundation/settings/Settings.h"
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

class ListView;
class ImageList;
class StatusBar;
class ImgView;
class QProgressBar;

struct BasketIntake {
    ListView* fileList = nullptr;       // lvFolder
    ImageList* fileThumbs = nullptr;    // ilFolder
    ListView* basket = nullptr;         // lvPages
    ImageList* basketThumbs = nullptr;  // ilPages
    QProgressBar* progress = nullptr;   // pbAddToBasket for the add command, pbQueue for the drop
    StatusBar* status = nullptr;        // sbMain with its panels "folder" and "queue"
    ImgView* workImage = nullptr;       // ibMain: the pages of a split are loaded into it
    QString listedFolder;               // the folder the file list shows ("folder" panel at the end)
    QSize basketThumbSize{55, 40};      // QueueThumbWidth x QueueThumbHeight
    uint8_t fileSizeMode = 0;           // FolderSettings.FileSize
    std::function<void()> relayout;     // subResize, run by the drop after each page file
    // How many workers make the new rows' thumbnails ahead of the rows being added (1: all on the
    // window's thread); the rows are the same with any. The window passes the user's settings.
    PipelineSettingsRecord pipeline;
};

// The add command. Ends with every basket row deselected and the "queue" panel updated. Does nothing
// while another long operation runs.
void subAddSelectedFilesToBasket(const BasketIntake& in);

// The drop of file-list rows onto the basket. The new rows end selected (for a split file the row of its
// last page); the caller updates the "queue" panel.
void subDragFilesToNewControl_OwnImageList(const BasketIntake& in);

// A file name without its last extension; the name itself when it has none.
QString basketTitleOf(const QString& fileName);
