#pragma once
// One page's pixels in the form the TIFF and PDF encoders write them: packed rows (each row starts on a
// byte), top row first.
#include <QByteArray>
#include <QList>
#include <QRgb>

struct PageRaster {
    enum Kind {
        Rgb,      // 8 bits per sample, R G B
        Gray,     // 8 or 4 bits, 0 = black
        Palette,  // 8 or 4 bit indexes into palette
        Bilevel,  // 1 bit, 1 = black (so CCITT coding and "min-is-white" TIFF take the rows as they are)
    };
    Kind kind = Rgb;
    int width = 0;
    int height = 0;
    int bits = 8;  // bits per sample
    QList<QRgb> palette;
    QByteArray data;
    int bytesPerRow = 0;

    int samples() const { return kind == Rgb ? 3 : 1; }
    const uchar* row(int y) const
    {
        return reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * bytesPerRow;
    }
    uchar* row(int y) { return reinterpret_cast<uchar*>(data.data()) + qsizetype(y) * bytesPerRow; }
    // The raster's kind and size, its row length following from them; data is left to the caller.
    void shape(Kind k, int w, int h, int b)
    {
        kind = k;
        width = w;
        height = h;
        bits = b;
        bytesPerRow = int((qint64(w) * b * samples() + 7) / 8);
    }
    // Shaped, with every byte zero.
    void allocate(Kind k, int w, int h, int b)
    {
        shape(k, w, h, b);
        data = QByteArray(qsizetype(bytesPerRow) * h, '\0');
    }
};
