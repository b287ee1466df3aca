#pragma once
// One folder listing as the main window makes it, without the window: the file list in the thumbnail view
// (55 x 40 thumbnails) filled by a FolderBrowser. Shared by the listing benchmarks' child processes.
#include "core/LongOperation.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/windowflags/WindowFlags.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/listview/ListView.h"

namespace bench {

struct ListingRig {
    struct NullSink : ProgressSink {};
    // Set before the browser is made, as the program does at start-up.
    static bool prepared()
    {
        imaging::applyImageAllocationLimit();
        FileSystem = filesystemobject::create();
        return true;
    }
    static FolderSettingsRecord thumbnailView()
    {
        FolderSettingsRecord s;
        s.view = 0;
        return s;
    }

    bool ready = prepared();
    ListView lv;
    ImageList ilFolder{QSize(55, 40)}, illvFolder{QSize(16, 16)};
    NullSink sink;
    FolderSettingsRecord settings = thumbnailView();
    BrowseHost host;
    WindowFlags flags;
    FolderBrowser fb = FolderBrowser(lv, ilFolder, illvFolder, sink, settings, host, flags);
};

}  // namespace bench
