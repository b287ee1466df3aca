#pragma once
// One page of the image basket, as a row of the basket list lvPages: Text = title, sub-items 1 to 5 =
// resolution, size, type, source path and description, Tag = the file every output loads. The row's Key
// and its thumbnail key are that load path exactly as it stands (file names compare exactly here), so one
// file stands in the basket at most once and each page file of a split document has its own row.
#include <QImage>
#include <QString>

class ListView;
class ListItem;
class ImageList;
class StatusBar;

namespace basketcol {
enum SubItem : int { Resolution = 1, Size = 2, Type = 3, Source = 4, Description = 5 };
}

struct BasketEntry {
    QString title;
    QString resolution;
    QString size;
    QString type;
    QString source;
    QString description;
    QString loadPath;
};

// "<width> X <height>", the resolution text of a page.
QString basketResolutionText(int width, int height);

// True when a row of the basket already loads this path.
bool basketHasPath(const ListView& basket, const QString& loadPath);

// Appends the row: its thumbnail goes into the thumbnail list under the load path first and the list is
// (re)bound to the basket; then the row. A null thumbnail leaves the row without a picture. Raises 35602
// when the basket already holds the path. Returns the new row.
ListItem* appendBasketRow(ListView& basket, ImageList& thumbnails, const BasketEntry& entry, const QImage& thumbnail);

// The row's fields back as an entry.
BasketEntry basketEntryOf(const ListItem& row);

// The "queue" panel text: "<n> file(s) in basket".
QString basketCountText(const ListView& basket);
// Sets the "queue" panel of the status bar (nothing when it has none).
void subShowBasketCount(StatusBar* status, const ListView& basket);
