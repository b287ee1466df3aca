/*
 * Turns basket entries into list rows and back, with the load path serving as row key, thumbnail
 * key and tag at once. Appending tests for the path before it touches either list, so a refused
 * duplicate leaves both unchanged. Reading a row back reverses the same column layout, and the
 * count text depends on the number of rows alone.
 */
#include "output/basket/BasketEntry.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "core/VbError.h"
#include <QPixmap>

QString basketResolutionText(int width, int height)
{
    return QString::number(width) + QStringLiteral(" X ") + QString::number(height);
}

bool basketHasPath(const ListView& basket, const QString& loadPath)
{
    // Linear, as the basket is walked in order anyway; keys are the exact load paths.
    for (int i = 1; i <= basket.Count(); ++i)
        if (basket.Item(i)->Key() == loadPath)
            return true;
    return false;
}

ListItem* appendBasketRow(ListView& basket, ImageList& thumbnails, const BasketEntry& entry, const QImage& thumbnail)
{
    if (basket.find(entry.loadPath))
        vbRaise(vb::errKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    // A picture already stored under this path is kept and the new one is dropped.
    if (!thumbnail.isNull() && !thumbnails.Exists(entry.loadPath))
        thumbnails.Add(entry.loadPath, QPixmap::fromImage(thumbnail));
    basket.setSmallIcons(&thumbnails);
    ListItem* row = basket.Add(0, entry.loadPath, entry.title, {}, entry.loadPath);
    row->setTag(entry.loadPath);
    row->setSubItem(basketcol::Resolution, entry.resolution);
    row->setSubItem(basketcol::Size, entry.size);
    row->setSubItem(basketcol::Type, entry.type);
    row->setSubItem(basketcol::Source, entry.source);
    row->setSubItem(basketcol::Description, entry.description);
    return row;
}

BasketEntry basketEntryOf(const ListItem& row)
{
    BasketEntry e;
    e.title = row.Text();
    e.resolution = row.SubItem(basketcol::Resolution);
    e.size = row.SubItem(basketcol::Size);
    e.type = row.SubItem(basketcol::Type);
    e.source = row.SubItem(basketcol::Source);
    e.description = row.SubItem(basketcol::Description);
    // The path comes from the tag, not the key: a move of rows inserts them without a key and
    // restores it from the tag.
    e.loadPath = row.Tag();
    return e;
}

QString basketCountText(const ListView& basket)
{
    return QString::number(basket.Count()) + QStringLiteral(" file(s) in basket");
}

void subShowBasketCount(StatusBar* status, const ListView& basket)
{
    // A missing status bar and a missing panel are both passed over silently.
    if (!status)
        return;
    if (StatusPanel* p = status->find(QStringLiteral("queue")))
        p->setText(basketCountText(basket));
}
