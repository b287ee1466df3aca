// Basket intake with its thumbnails made on the page pipeline: the rows are those of the sequential road.
#include "output/basket/BasketEntry.h"
#include "output/basket/BasketIntake.h"
#include "foundation/files/FileHelpers.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/support/TestEnv.h"
#include "tests/output/basket/basket_fixture.h"
#include <QCoreApplication>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace basketfixture;

namespace {

struct Window : IntakeWindow {
    using IntakeWindow::IntakeWindow;
    BasketIntake intake(int workers, bool drop = false)
    {
        BasketIntake in;
        in.fileList = &lvFolder;
        in.fileThumbs = &ilFolder;
        in.basket = &lvPages;
        in.basketThumbs = &ilPages;
        in.progress = &bar;
        in.status = &sb;
        in.workImage = &ibMain;
        in.listedFolder = folder;
        in.pipeline.Workers = int16_t(workers);
        if (drop)
            in.relayout = [] {};
        return in;
    }
};

// 20 files: JPEGs and PNGs of many sizes (some without a listed resolution), a BMP, a ".jpeg", a corrupt
// JPEG and a two-page TIFF.
QStringList makeFolder(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        const QString ext = i == 7 ? "bmp" : i == 11 ? "jpeg" : i == 13 ? "tif" : i % 3 == 0 ? "png" : "jpg";
        const QString path = QStringLiteral("%1/p%2.%3").arg(folder).arg(i, 2, 10, QChar('0')).arg(ext);
        if (i == 5) {
            writeBytes(path, QByteArray("\xFF\xD8 not a jpeg at all", 20));
        } else if (i == 13) {
            writeMultipageTiff(path, {QSize(40, 30), QSize(20, 50)}, {Qt::red, Qt::green});
        } else {
            QImage img(60 + 17 * i, 40 + 11 * (i % 5), QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 17 % 360, 200, 220));
            QPainter p(&img);
            p.setPen(Qt::black);
            p.drawLine(0, 0, img.width() - 1, img.height() - 1);
            p.end();
            img.save(path);
        }
        files << path;
    }
    return files;
}

void listFolder(Window& w, const QStringList& files)
{
    for (int i = 0; i < files.size(); ++i)
        addFileRow(w.lvFolder, files[i], i % 4 == 1 ? QString() : QStringLiteral("1 X 1 X 24"), i == 13 ? 2 : 1);
    w.lvFolder.setSelectedItem(w.lvFolder.Item(1));
    w.lvFolder.selectAll();
}

// Everything a basket row shows: key, texts, tags, and its thumbnail's pixels.
QStringList rowsOf(const Window& w)
{
    QStringList out;
    for (int i = 1; i <= w.lvPages.Count(); ++i) {
        const ListItem* r = w.lvPages.Item(i);
        QString line = r->Key() + u'|' + r->Text() + u'|' + r->Tag() + u'|' + r->SmallIcon();
        for (int s = 1; s < r->SubItemCount(); ++s)
            line += u'|' + r->SubItem(s);
        const QImage thumb = w.ilPages.Picture(r->SmallIcon()).toImage().convertToFormat(QImage::Format_RGB32);
        line += u'|' + QString::number(thumb.width()) + u'x' + QString::number(thumb.height()) + u'|'
                + QString::number(qHashBits(thumb.constBits(), size_t(thumb.sizeInBytes())));
        out << line;
    }
    return out;
}

QStringList fileRowsOf(const Window& w)
{
    QStringList out;
    for (int i = 1; i <= w.lvFolder.Count(); ++i)
        out << w.lvFolder.Item(i)->SubItem(1);
    return out;
}

}  // namespace

TEST(BasketIntakePipeline, EightWorkersGiveTheRowsOfOne)
{
    for (const bool drop : {false, true}) {
        Window one("intake-one"), eight("intake-eight");
        const QStringList files = makeFolder(one.folder);
        // Both baskets list the same files, so keys and tags compare as they stand.
        listFolder(one, files);
        listFolder(eight, files);
        if (drop) {
            subDragFilesToNewControl_OwnImageList(one.intake(1, true));
        } else {
            subAddSelectedFilesToBasket(one.intake(1));
        }
        const QStringList sequential = rowsOf(one);
        TempPageFiles.clear();
        if (drop)
            subDragFilesToNewControl_OwnImageList(eight.intake(8, true));
        else
            subAddSelectedFilesToBasket(eight.intake(8));
        // 18 whole files and 2 pages; the corrupt JPEG makes no row.
        ASSERT_EQ(sequential.size(), 20) << (drop ? "drop" : "add");
        QStringList pipelined = rowsOf(eight);
        // The page files of the split have names of their own on each run; everything else is the same.
        for (QStringList* rows : {const_cast<QStringList*>(&sequential), &pipelined})
            for (QString& r : *rows)
                if (r.contains(QStringLiteral("p13")))
                    r = r.section(u'|', 1, 1);
        EXPECT_EQ(pipelined, sequential) << (drop ? "drop" : "add");
        EXPECT_EQ(fileRowsOf(eight), fileRowsOf(one));
        // A row listed without its size gets the one the thumbnail's load found.
        EXPECT_EQ(fileRowsOf(eight).at(1), QStringLiteral("77 X 51"));
    }
}

// The list refilled while the add command yields at its third row: the command stops there, and the rows
// it added are whole and those of the files before.
TEST(BasketIntakePipeline, RefilledListStopsAtTheThirdRowWithEightWorkers)
{
    Window w("intake-cancel");
    const QStringList files = makeFolder(w.folder);
    listFolder(w, files);
    int yields = 0;
    std::function<void()> tick = [&] {
        if (++yields == 3)
            w.lvFolder.Clear();
        else if (yields < 3)
            QTimer::singleShot(0, tick);
    };
    QTimer::singleShot(0, tick);
    subAddSelectedFilesToBasket(w.intake(8));
    ASSERT_EQ(yields, 3);
    ASSERT_EQ(w.lvPages.Count(), 2);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(w.lvPages.Item(i)->Key(), files[i - 1]);
        EXPECT_FALSE(w.ilPages.Picture(w.lvPages.Item(i)->SmallIcon()).isNull());
    }
    EXPECT_TRUE(w.bar.isHidden());
}
