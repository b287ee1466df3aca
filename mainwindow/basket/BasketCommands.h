#pragma once
// The four commands behind the basket buttons (new, open, save, remove the selected rows), with the
// question and the file dialogs of open and save; the files themselves are read and written by
// output/basketfiles.
#include "output/basketfiles/modSaveOpenImageList.h"
#include <QStringList>
#include <cstdint>

class ImageList;
class ImgView;
class ListView;
class QProgressBar;
class StatusBar;

// The controls the basket commands work on.
struct BasketCommandTarget {
    ListView* basket = nullptr;          // lvPages
    ImageList* thumbnails = nullptr;     // ilPages
    StatusBar* status = nullptr;         // sbMain ("queue" panel)
    ImgView* workImage = nullptr;        // ibMain
    QProgressBar* progress = nullptr;    // pbQueue
    QStringList* uniquePaths = nullptr;  // lstUniqueFiles
    BasketRowStyle style;
};

// 0 new basket, 1 open an image basket file, 2 save the basket to a file, 3 remove the selected rows;
// other values do nothing.
void subImageBasketCommand(int16_t Index, const BasketCommandTarget& target);
