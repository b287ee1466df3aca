// The basket in the main window on a real X server: filled from a fixture folder by the add button and
// by a real drag from the file list (pointer driven by xdotool), saved, emptied and reopened; the window
// with the filled basket is saved as basket_filled.png.
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "tests/support/ScriptedInteraction.h"
#include "platform/statusbar/StatusBar.h"
#include "foundation/startup/Startup.h"
#include "tests/support/TestEnv.h"
#include "tests/output/basket/basket_fixture.h"
#include "mainwindow/shell/frmMain.h"
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {
// The main window as the program builds it; the listed folder is the one chosen in its folder tree.
class BasketMain : public frmMain {
public:
    QString folder;

    BasketMain()
    {
        // The file list's focus handler of the folder browsing.
        QObject::connect(lvFolder, &ListView::GotFocus, this,
                         [this] { flags.strActiveList = QStringLiteral("lvFolder"); });
    }
};

QStringList titles(const ListView& list)
{
    QStringList t;
    for (int i = 1; i <= list.Count(); ++i)
        t << list.Item(i)->Text();
    return t;
}

QPoint globalCentre(const ListView& list, int row)
{
    QAbstractItemView* v = list.activeView();
    return v->viewport()->mapToGlobal(v->visualRect(list.model()->index(row - 1, 0)).center());
}
}

class TestBasketX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { subFormInitialize(); }  // the error handler and FileSystem, as the program's start does
    void fillSaveReopenAndShow();
};

void TestBasketX11::fillSaveReopenAndShow()
{
    using namespace basketfixture;
    const QString dir = testenv::freshDir(QStringLiteral("x11basket"));
    TempPageFiles.clear();
    solid(320, 240, QColor(200, 60, 40)).save(dir + "/a.jpg");
    solid(120, 280, QColor(40, 90, 200)).save(dir + "/Holiday.png");
    writeMultipageTiff(dir + "/doc.tif", {QSize(400, 300), QSize(300, 200), QSize(200, 260)},
                       {QColor(220, 200, 40), QColor(40, 180, 90), QColor(150, 60, 170)});

    BasketMain w;
    w.folder = dir;
    w.resize(1100, 760);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.subResize();
    // The folder is listed by the window's own folder browsing, as when the user picks it in the tree.
    w.ftvBrowse->setSelectedFolder(dir);
    QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 3, 10000);
    auto row = [&](const QString& name) {
        for (int i = 1; i <= w.lvFolder->Count(); ++i)
            if (w.lvFolder->Item(i)->Tag() == dir + u'/' + name)
                return w.lvFolder->Item(i);
        return static_cast<ListItem*>(nullptr);
    };
    QVERIFY(row("a.jpg") && row("Holiday.png") && row("doc.tif"));

    // The add button.
    w.lvFolder->setSelectedItem(row("a.jpg"));
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    QCOMPARE(titles(*w.lvPages), QStringList{"a"});

    // A real drag of the two other selected rows onto the basket.
    w.lvFolder->setSelectedItem(row("doc.tif"));
    row("Holiday.png")->setSelected(true);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lvFolder->activeView()->setFocus();
    QTRY_COMPARE(w.flags.strActiveList, QStringLiteral("lvFolder"));
    const QPoint from = globalCentre(*w.lvFolder, row("doc.tif")->Index());
    const QPoint to = w.lvPages->activeView()->viewport()->mapToGlobal(QPoint(60, 120));
    const QString script = QStringLiteral("mousemove %1 %2 sleep 0.3 mousedown 1 sleep 0.3 mousemove %3 %4 sleep 0.3 "
                                          "mousemove %5 %6 sleep 0.3 mousemove %7 %8 sleep 0.5 mouseup 1")
                               .arg(from.x())
                               .arg(from.y())
                               .arg(from.x() + 20)
                               .arg(from.y() + 5)
                               .arg((from.x() + to.x()) / 2)
                               .arg(to.y())
                               .arg(to.x())
                               .arg(to.y());
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), script.split(u' '));
    QVERIFY(xdo.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdo.state() == QProcess::NotRunning, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 5, 5000);
    // Dropped rows come in the file list's order (the listing sorts by name, ignoring case).
    QCOMPARE(titles(*w.lvPages), (QStringList{"a", "doc(1)", "doc(2)", "doc(3)", "Holiday"}));
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("5 file(s) in basket"));

    // Saved as a description file, a new basket, and the file opened again by the buttons.
    ScriptedInteraction si;
    si.fileAnswers.push_back({dir + "/mine", 2});
    QTest::mouseClick(w.cmdPages[2], Qt::LeftButton);
    QVERIFY(QFile::exists(dir + "/mine.ibd"));
    const QStringList pageFiles = TempPageFiles;
    QTest::mouseClick(w.cmdPages[0], Qt::LeftButton);
    QCOMPARE(w.lvPages->Count(), 0);
    for (const QString& p : pageFiles)
        QVERIFY(!QFile::exists(p));
    si.fileAnswers.push_back({dir + "/mine.ibd", 1});
    QTest::mouseClick(w.cmdPages[1], Qt::LeftButton);
    QCOMPARE(titles(*w.lvPages), (QStringList{"a", "doc1", "doc2", "doc3", "Holiday"}));
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("5 file(s) in basket"));
    QVERIFY(si.messages.empty());

    QTest::qWait(200);
    QVERIFY(w.grab().save(QStringLiteral("basket_filled.png")));
}

VT_QTEST_MAIN(TestBasketX11)
#include "basket_x11_test.moc"
