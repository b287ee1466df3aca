// Drops as a file manager sends them: text/uri-list with file:// addresses, in the sender's order.
#include "platform/desktop/FileDrops.h"
#include "platform/desktop/DesktopDialogs.h"
#include "tests/support/TestEnv.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QString touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}
}

TEST(FileDrops, LocalFilesInTheSendersOrder)
{
    const QString dir = testenv::freshDir("drops");
    const QString b = touch(dir + "/b file.jpg"), a = touch(dir + "/a.png");
    QMimeData data;
    // Nautilus and Dolphin send text/uri-list; an address of another scheme and a missing file are left out.
    data.setUrls({QUrl::fromLocalFile(b), QUrl("https://example.org/x.jpg"), QUrl::fromLocalFile(dir + "/gone.jpg"),
                  QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir)});
    EXPECT_TRUE(filedrops::hasLocalFiles(&data));
    EXPECT_EQ(filedrops::localFiles(&data), QStringList({b, a, dir}));

    QMimeData text;
    text.setText("/not/a/uri/list");
    EXPECT_FALSE(filedrops::hasLocalFiles(&text));
    EXPECT_TRUE(filedrops::localFiles(&text).isEmpty());
}

TEST(FileDrops, TheFilterTakesTheDropAndHandsThePathsOver)
{
    const QString dir = testenv::freshDir("dropfilter");
    const QString a = touch(dir + "/a.png");
    QWidget target;
    QStringList got;
    new FileDropFilter(&target, [&](const QStringList& p) { got = p; });
    EXPECT_TRUE(target.acceptDrops());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(got, QStringList{a});

    // Text alone is refused.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(QPoint(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The desktop's file dialogs are asked for only where a desktop exists; Qt's own on the offscreen
// platform of the tests, or when asked for.
TEST(DesktopDialogs, ChosenByPlatformAndSetting)
{
    EXPECT_FALSE(desktopdialogs::useDesktopDialogs());  // offscreen
    qputenv("VT_QT_FILE_DIALOGS", "1");
    EXPECT_FALSE(desktopdialogs::useDesktopDialogs());
    qunsetenv("VT_QT_FILE_DIALOGS");
}
