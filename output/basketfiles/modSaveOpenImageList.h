#pragma once
// Basket files: the image basket saved as paths (".ibf") or paths with descriptions (".ibd") and read
// back, and the task basket saved and read as ".tbf". The commands behind the basket buttons, with their
// file dialogs, are the basket pane's (mainwindow/basket/BasketCommands.h).
//
// Opening reads and checks the whole file first: the basket (or task basket) is replaced only when the
// file was read to its end; a file that cannot be read, is cut short or is not such a file leaves it as
// it was. Saving replaces the file only once the new one is complete.
#include "tasks/model/TaskBasket.h"
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

class ListView;
class ListItem;
class ImageList;
class ImgView;
class QProgressBar;

// What the basket's rows are made with when a basket file is read.
struct BasketRowStyle {
    QSize thumbSize{55, 40};   // QueueThumbWidth x QueueThumbHeight
    uint8_t fileSizeMode = 0;  // FolderSettings.FileSize
};

// kind 1 ".ibf", any other ".ibd"; the extension is appended to fileName when missing. uniquePaths
// receives the distinct source paths in row order. False for an empty basket or a failed write.
bool fncSaveImageBasket(int kind, QString& fileName, const ListView& basket, QStringList& uniquePaths);
// The save's failure message: text, and the reason when the place the file goes to refused it (a
// read-only file or file system, no space left: see withSystemReason).
QString fncSaveFailureText(const QString& text);

// Replaces the basket by the files an ".ibf" or ".ibd" file lists (files that no longer exist are passed
// over; a multipage TIFF is split into new page files). A file that ends inside its last record opens
// the complete records before it and says so in a message. False, with the basket unchanged, when the
// file cannot be read or is not a basket file.
bool fncOpenImageBasket(const QString& fileName, ListView& basket, ImageList& thumbnails, ImgView& workImage,
                        QProgressBar* progress, const BasketRowStyle& style = {});

// Appends the rows of one file: one row, or one row per page of a multipage TIFF. Returns the rows added.
QList<ListItem*> subAddEntryToListView(const QString& path, ListView& basket, ImgView& workImage, ImageList& thumbnails,
                                       const BasketRowStyle& style = {});

// The text without its first and last character; VbError 5 for a text shorter than two characters.
QString fncStripQuotes(const QString& text);

// Writes the task basket as ".tbf" (appended to fileName when missing). False for an empty task basket or
// a failed write.
bool fncSaveTaskBasket(QString& fileName, const TaskBasket& tasks);
// Replaces the task basket by the records of a ".tbf" file. False, with the task basket unchanged, when
// the file cannot be read, is cut short or holds a task id that is not a whole number.
bool fncOpenTaskBasket(const QString& fileName, TaskBasket& tasks);
