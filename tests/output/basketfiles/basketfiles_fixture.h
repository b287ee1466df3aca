#pragma once
// A basket on real files for the tests of the basket files and of the basket commands: the list, its
// thumbnails, a work box, a progress bar and a status bar with the "queue" panel.
#include "core/Globals.h"
#include "foundation/files/FileHelpers.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/output/basket/basket_fixture.h"
#include "tests/support/TestEnv.h"
#include <QProgressBar>

namespace basketfixture {
struct Basket {
    ImageList thumbs{QSize(55, 40)};
    ListView list;
    ImageCore work;
    QProgressBar bar;
    StatusBar sb;
    QString dir;
    explicit Basket(const QString& name) : dir(testenv::freshDir(name))
    {
        sb.Add(0, QStringLiteral("queue"));
        TempPageFiles.clear();
    }
    QString file(const QString& n) const { return dir + u'/' + n; }
    // a.tif (3 pages) and B.jpg in the basket, as the reader builds them.
    void fill()
    {
        writeMultipageTiff(file("a.tif"), {QSize(30, 20), QSize(40, 30), QSize(50, 10)}, {Qt::red, Qt::green});
        solid(60, 40, Qt::blue).save(file("B.jpg"));
        subAddEntryToListView(file("a.tif"), list, work, thumbs);
        subAddEntryToListView(file("B.jpg"), list, work, thumbs);
    }
    QStringList titles() const
    {
        QStringList t;
        for (int i = 1; i <= list.Count(); ++i)
            t << list.Item(i)->Text();
        return t;
    }
    QStringList keys() const
    {
        QStringList t;
        for (int i = 1; i <= list.Count(); ++i)
            t << list.Item(i)->Key();
        return t;
    }
};
}  // namespace basketfixture
