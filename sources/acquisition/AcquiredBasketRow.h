#pragma once
// The basket row of a capture or a scanned page: thumbnail at the file list's thumbnail size on white,
// title = the file name without its extension, resolution of the page, size and type of the file.
#include <QSize>
#include <QString>
#include <cstdint>

class ListView;
class ImageList;
class ListItem;

struct AcquiredBasket {
    ListView* basket = nullptr;       // lvPages
    ImageList* thumbnails = nullptr;  // ilPages
    QSize thumbSize{55, 40};          // FolderThumbWidth x FolderThumbHeight
    uint8_t fileSizeMode = 0;         // FolderSettings.FileSize
};

// Appends the row; nullptr (and no row) when the file gives no thumbnail. Raises 35602 for a path the
// basket already holds.
ListItem* fncAddAcquiredFileToBasket(const AcquiredBasket& basket, const QString& path, int width, int height);
