/*
 * Describes a saved page file as a basket entry, with its thumbnail, title, resolution, type and
 * size, and appends it to the basket's list.
 */
#include "sources/acquisition/AcquiredBasketRow.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/imaging/LoadPic.h"
#include "output/basket/BasketEntry.h"
#include "platform/filesystem/FileSystemObject.h"
#include <QFileInfo>

ListItem* fncAddAcquiredFileToBasket(const AcquiredBasket& b, const QString& path, int width, int height)
{
    // The thumbnail comes first so that an unreadable picture ends the call before CurrentFile or
    // the basket is touched.
    const QImage thumb = LoadPic(path, 2, b.thumbSize.width(), b.thumbSize.height(), 0xFFFFFF);
    if (thumb.isNull())
        return nullptr;
    BasketEntry e;
    e.title = fncGetFileTitle(path);
    e.resolution = basketResolutionText(width, height);
    if (FileSystem) {
        // This replaces the shared CurrentFile, so code that still needs its former value has to
        // keep a copy.
        CurrentFile = FileSystem->GetFile(path);
        e.type = CurrentFile->Type();
    } else {
        e.type = FileObject(path).Type();
    }
    e.size = fncFormatFileSize(QFileInfo(path).size(), b.fileSizeMode);
    e.source = path;
    e.loadPath = path;
    return appendBasketRow(*b.basket, *b.thumbnails, e, thumb);
}
