// The basket in the main window on a real X server: filled from a fixture folder by the add button and
// by a real drag from the file list (pointer driven by xdotool), saved, emptied and reopened; the window
// with the filled basket is saved as basket_filled.png.
#include "BasketHandlers.h"
#include "FileHelpers.h"
#include "ImageBox.h"
#include "ListView.h"
#include "MainWindowGlobals.h"
#include "ScriptedInteraction.h"
#include "StatusBar.h"
#include "Startup.h"
#include "TestEnv.h"
#include "basket_fixture.h"
#include "frmMain.h"
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {
// The main window with the basket's handlers behind its entry points.
class BasketMain : public frmMain {
public:
    BasketHostFunctions host;
    BasketHandlers* basket = nullptr;
    QString folder;

    BasketMain()
    {
        host.onResize = [this] { subResize(); };
        host.onListedFolder = [this] { return folder; };
        host.onBasketThumbSize = [] { return QSize(QueueThumbWidth, QueueThumbHeight); };
        basket = new BasketHandlers(basketControlsOf(*this), host, this);
        basket->attach();
        // The file list's focus handler of the folder browsing.
        QObject::connect(lvFolder, &ListView::GotFocus, this, [this] { strActiveList = QStringLiteral("lvFolder"); });
    }
    void cmdAddToQueue_Click() override { basket->cmdAddToQueue_Click(); }
    void cmdPages_Click(int16_t Index) override { basket->cmdPages_Click(Index); }
    void mnuContext_Click(int Index) override { basket->mnuContext_Click(Index); }
    void mnuContextFolder_Click() override { basket->mnuContextFolder_Click(); }
    void mnuSaveAs_Click(int Index) override { basket->mnuSaveAs_Click(Index); }
    void subGenerateDocument(int16_t Index) override { basket->subGenerateDocument(Index); }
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
    QTreeView* v = list.reportView();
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
    addFileRow(*w.lvFolder, dir + "/a.jpg", QStringLiteral("320 X 240 X 24"), 1);
    addFileRow(*w.lvFolder, dir + "/Holiday.png", QStringLiteral("120 X 280 X 24"), 1);
    addFileRow(*w.lvFolder, dir + "/doc.tif", QStringLiteral("400 X 300 X 24"), 3);

    // The add button.
    w.lvFolder->setSelectedItem(w.lvFolder->Item(1));
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    QCOMPARE(titles(*w.lvPages), QStringList{"a"});

    // A real drag of the two other selected rows onto the basket.
    w.lvFolder->setSelectedItem(w.lvFolder->Item(3));
    w.lvFolder->Item(2)->setSelected(true);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lvFolder->activeView()->setFocus();
    QTRY_COMPARE(w.strActiveList, QStringLiteral("lvFolder"));
    const QPoint from = globalCentre(*w.lvFolder, 3);
    const QPoint to = w.lvPages->reportView()->viewport()->mapToGlobal(QPoint(60, 120));
    const QString script = QStringLiteral("mousemove %1 %2 sleep 0.3 mousedown 1 sleep 0.3 mousemove %3 %4 sleep 0.3 "
                                          "mousemove %5 %6 sleep 0.3 mousemove %7 %8 sleep 0.5 mouseup 1")
                               .arg(from.x()).arg(from.y())
                               .arg(from.x() + 20).arg(from.y() + 5)
                               .arg((from.x() + to.x()) / 2).arg(to.y())
                               .arg(to.x()).arg(to.y());
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), script.split(u' '));
    QVERIFY(xdo.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdo.state() == QProcess::NotRunning, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 5, 5000);
    QCOMPARE(titles(*w.lvPages), (QStringList{"a", "Holiday", "doc(1)", "doc(2)", "doc(3)"}));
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
    QCOMPARE(titles(*w.lvPages), (QStringList{"a", "Holiday", "doc1", "doc2", "doc3"}));
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("5 file(s) in basket"));
    QVERIFY(si.messages.empty());

    QTest::qWait(200);
    QVERIFY(w.grab().save(QStringLiteral("basket_filled.png")));
}

VT_QTEST_MAIN(TestBasketX11)
#include "tst_basket_x11.moc"
