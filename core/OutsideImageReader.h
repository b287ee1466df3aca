#pragma once
// Qt's image reader for a picture from outside. libpng sets aside a chunk's declared length before it
// reads the chunk, and its limit on that length is only a warning when it reads: a few hundred bytes that
// declare a 1 GB text chunk make it allocate 1 GB before it learns that the file ends there. So a PNG is
// handed to Qt only when every chunk before its end (its pixel chunks aside, which libpng reads piece by
// piece) fits in the bytes that follow it; any other such file is cut short or damaged, and Qt refuses it
// anyway once it reads that far. A path that is not a regular file is refused at once, without a read
// that could block. A refused reader has no device: it reads a null image and gives no size.
#include <QByteArray>
#include <QImageReader>
#include <QString>

class QIODevice;

class OutsideImageReader : public QImageReader {
public:
    explicit OutsideImageReader(const QString& path);
    explicit OutsideImageReader(QIODevice* device, const QByteArray& format = QByteArray());
};
