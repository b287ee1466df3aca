#pragma once
// Fixture files and a file list filled as the folder listing fills it, for the basket tests.
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "foundation/files/FileHelpers.h"
#include "tests/support/TestEnv.h"
#include <QProgressBar>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include "tests/support/PeerTools.h"
#include <QProcess>
#include <QString>
#include <tiffio.h>
#include <vector>

namespace basketfixture {

// The controls an intake works on, as the main window holds them, with a fresh folder for the files.
struct IntakeWindow {
    ImageList ilFolder{QSize(55, 40)}, ilPages{QSize(55, 40)};  // outlive the lists that show them
    ListView lvFolder, lvPages;
    QProgressBar bar;
    StatusBar sb;
    ImageCore ibMain;
    QString folder;

    explicit IntakeWindow(const QString& name) : folder(testenv::freshDir(name))
    {
        for (const char* c : {"File Name", "Resolution", "Size", "Type", "Path"})
            lvPages.AddColumn(QString::fromLatin1(c));
        sb.Add(0, QStringLiteral("folder"));
        sb.Add(0, QStringLiteral("queue"));
        TempPageFiles.clear();
    }
    QString file(const QString& n) const { return folder + u'/' + n; }
};

inline QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A TIFF with one LZW-compressed RGB page per size, page i filled with colours[i].
inline void writeMultipageTiff(const QString& path, const std::vector<QSize>& sizes, const std::vector<QColor>& colours)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    for (size_t p = 0; p < sizes.size(); ++p) {
        const int w = sizes[p].width(), h = sizes[p].height();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(sizes.size()));
        std::vector<unsigned char> row(size_t(w) * 3);
        const QColor c = colours[p % colours.size()];
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = uchar(c.red());
            row[size_t(x) * 3 + 1] = uchar(c.green());
            row[size_t(x) * 3 + 2] = uchar(c.blue());
        }
        for (int y = 0; y < h; ++y)
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// One file-list row as the details view lists it (no thumbnails): Key and Tag the exact path.
inline ListItem* addFileRow(ListView& list, const QString& path, const QString& resolution, int pages)
{
    ListItem* row = list.Add(0, path, QFileInfo(path).fileName());
    row->setTag(path);
    row->setSubItem(1, resolution);
    row->setSubItem(2, QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
    row->setSubItem(3, QString::number(pages));
    row->setSubItem(4, QStringLiteral("Image"));
    return row;
}

// tiffinfo's exit code and output for a file.
inline int tiffinfo(const QString& path, QString* output = nullptr)
{
    const peer::Result r = peer::tiffinfo(path);
    if (output)
        *output = QString::fromLocal8Bit(r.out);
    return r.exitCode;
}

}
