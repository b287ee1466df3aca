// An image basket file opened into a basket (byte 0 picks ".ibf" or ".ibd"), through to the rows it adds.
// The records name files of a small folder (the working folder of the run): a PNG, a JPEG, a 3-page TIFF
// that is split into page files, and the basket file itself. Afterwards:
// - a refused file leaves the basket as it was (its one row);
// - an opened file leaves only rows of files that exist, each with its thumbnail, a multipage TIFF's
//   rows naming page files that exist;
// - the only errors reported are the reader's own (13: not a basket file; 62: cut short).
#include "core/ErrorTrap.h"
#include "core/VbError.h"
#include "foundation/files/FileHelpers.h"
#include "output/basket/BasketEntry.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <tiffio.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

struct Basket {
    ImageList thumbs{QSize(55, 40)};
    ListView list;
    ImageCore work;
};

Basket* g_basket = nullptr;
ScriptedInteraction* g_ui = nullptr;
int g_unexpectedError = 0;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "basket file check failed: %s\n", what);
    std::abort();
}

void writeTiffPages(const char* path)
{
    TIFF* t = TIFFOpen(path, "w");
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 6 + page);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, page, 3);
        unsigned char row[8] = {0, 40, 80, 120, 160, 200, 240, 255};
        for (uint32_t y = 0; y < 4; ++y)
            TIFFWriteScanline(t, row, y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// The basket before each file: one row, a.png.
void resetBasket()
{
    g_basket->list.Clear();
    g_basket->thumbs.Clear();
    subDeleteTempPageFiles();
    subAddEntryToListView(QStringLiteral("a.png"), g_basket->list, g_basket->work, g_basket->thumbs);
    if (g_basket->list.Count() != 1)
        fail("the fixture row could not be added");
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(64);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The records' relative paths name the files of this folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/vt-fuzz-basket-%1").arg(getpid());
    QDir().mkpath(folder);
    if (!QDir::setCurrent(folder))
        std::abort();
    static QString made = folder;
    std::atexit([] {
        subDeleteTempPageFiles();
        QDir(made).removeRecursively();
    });
    QImage a(8, 6, QImage::Format_RGB32);
    a.fill(Qt::red);
    a.save(QStringLiteral("a.png"));
    QImage b(5, 7, QImage::Format_RGB32);
    b.fill(Qt::blue);
    b.save(QStringLiteral("b.jpg"));
    writeTiffPages("pages.tif");
    g_ui = new ScriptedInteraction;
    g_basket = new Basket;
    setGlobalErrorHandlerHook([](const QString&, int32_t number, int32_t, const QString&) {
        if (number != vb::errTypeMismatch && number != vb::errInputPastEndOfFile)
            g_unexpectedError = number;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString name = (data[0] & 1) ? QStringLiteral("basket.ibd") : QStringLiteral("basket.ibf");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }
    resetBasket();
    const QString before = g_basket->list.Item(1)->Key();
    g_unexpectedError = 0;
    g_ui->messages.clear();
    const bool opened = fncOpenImageBasket(name, g_basket->list, g_basket->thumbs, g_basket->work, nullptr);
    if (g_unexpectedError != 0) {
        std::fprintf(stderr, "error %d reported\n", g_unexpectedError);
        fail("an error other than the reader's own was reported");
    }
    ListView& list = g_basket->list;
    if (!opened) {
        if (list.Count() != 1 || list.Item(1)->Key() != before)
            fail("a refused file changed the basket");
    } else {
        if (list.Count() != g_basket->thumbs.Count())
            fail("the rows and their thumbnails differ in number");
        for (int i = 1; i <= list.Count(); ++i) {
            const ListItem* row = list.Item(i);
            if (!QFileInfo(row->Key()).isFile() || !QFileInfo(row->SubItem(basketcol::Source)).isFile())
                fail("a row names a file that does not exist");
        }
    }
    QFile::remove(name);
    return 0;
}
