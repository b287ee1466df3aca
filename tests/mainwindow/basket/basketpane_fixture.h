/*
 * Builds a basket pane from real lists, buttons, progress bars and a status bar in a plain widget,
 * so that a test can drive it with clicks, drops and direct calls. The PaneWindow constructor lays
 * out the controls, passes pointers to them to a BasketHandlers, attaches it and then connects the
 * button clicks. One RecordingHost serves as both the window and the output targets, and what it
 * records goes into a single list in call order. The folder starts empty: a test calls fillFolder
 * to write the images and list them before it adds or drops rows.
 */
#pragma once
// A stand-in for the main window's basket pane: the real controls, composed as the window composes them,
// and a host that records what the pane asked of the window.
#include "mainwindow/basket/BasketHandlers.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/TestEnv.h"
#include "tests/output/basket/basket_fixture.h"
#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

// Plays two roles in one object, so calls made through either interface end up in the same list
// and their order can be compared.
struct RecordingHost : BasketHost, OutputTargets {
    QStringList calls;
    QString folder;
    // A null row is recorded as "show " with nothing after the space, which keeps it apart from a
    // row with a title.
    void showItem(ListItem* row) override { calls << QStringLiteral("show ") + (row ? row->Text() : QString()); }
    void resize() override { calls << QStringLiteral("resize"); }
    void savePreviewAs(int index) override { calls << QStringLiteral("save %1").arg(index); }
    QString listedFolder() override { return folder; }
    void subSaveAsMultiPage() override { calls << QStringLiteral("multipage"); }
    // From here down the targets leave no trace in calls, so an empty list does not prove that
    // none of them ran.
    void subSaveAsSinglePage() override {}
    void subShowScreensaverDemo(int16_t) override {}
    void subShowSlideShow() override {}
    void subShowTwain() override {}
    void subShowCapture() override {}
    void cmdBatchPrint_Click() override {}
};

struct PaneWindow {
    // Declared before window, so the image lists are destroyed after it and after the two list
    // views, which are its children.
    ImageList ilFolder{QSize(55, 40)}, ilPages{QSize(55, 40)};
    QWidget window;
    ListView* lvFolder;
    ListView* lvPages;
    QPushButton* cmdAddToQueue;
    QList<QPushButton*> cmdPages;
    QProgressBar* pbAddToBasket;
    QProgressBar* pbQueue;
    StatusBar* sbMain;
    ImageBox ibMain;
    QListWidget lstUniqueFiles;
    QMenu mnuContextBasket;
    QList<QAction*> mnuContext;
    WindowFlags flags;
    RecordingHost host;
    BasketHandlers* pane;
    QString folder;

    explicit PaneWindow(const QString& name) : folder(testenv::freshDir(name))
    {
        // The list is shared by the whole process. Clearing it drops names left by an earlier
        // test; it deletes no files.
        TempPageFiles.clear();
        window.resize(900, 600);
        auto* v = new QVBoxLayout(&window);
        auto* lists = new QHBoxLayout;
        lvFolder = new ListView(&window);
        lvPages = new ListView(&window);
        for (const char* c : {"Name", "Resolution", "Size", "Pages", "Type"})
            lvFolder->AddColumn(QString::fromLatin1(c), 90);
        for (const char* c : {"File Name", "Resolution", "Size", "Type", "Path"})
            lvPages->AddColumn(QString::fromLatin1(c), 90);
        lists->addWidget(lvFolder);
        lists->addWidget(lvPages);
        v->addLayout(lists);
        auto* buttons = new QHBoxLayout;
        cmdAddToQueue = new QPushButton(QStringLiteral("Add to basket"), &window);
        buttons->addWidget(cmdAddToQueue);
        // The position in cmdPages is the command number that the button sends, so the buttons
        // must be created in command order.
        for (int i = 0; i < 4; ++i) {
            cmdPages << new QPushButton(QStringLiteral("cmdPages %1").arg(i), &window);
            buttons->addWidget(cmdPages.last());
        }
        v->addLayout(buttons);
        pbAddToBasket = new QProgressBar(&window);
        pbQueue = new QProgressBar(&window);
        pbAddToBasket->hide();
        pbQueue->hide();
        v->addWidget(pbAddToBasket);
        v->addWidget(pbQueue);
        sbMain = new StatusBar(&window);
        sbMain->Add(0, QStringLiteral("folder"), {}, sbr::sbrSpring);
        sbMain->Add(0, QStringLiteral("queue"), QStringLiteral("No files in basket"), sbr::sbrContents);
        v->addWidget(sbMain);
        for (const char* c : {"Save as image document", "Save as greeting image", "Save as single-image screensaver",
                              "-", "Rename title", "Remove from basket"})
            mnuContext << mnuContextBasket.addAction(QString::fromLatin1(c));

        // Carries plain pointers. The controls stay owned by the window widget or by this struct,
        // and pbAddToBasket and pbQueue are two separate bars.
        BasketControls c;
        c.lvFolder = lvFolder;
        c.ilFolder = &ilFolder;
        c.lvPages = lvPages;
        c.ilPages = &ilPages;
        c.pbAddToBasket = pbAddToBasket;
        c.pbQueue = pbQueue;
        c.sbMain = sbMain;
        c.ibMain = &ibMain;
        c.lstUniqueFiles = &lstUniqueFiles;
        c.mnuContextBasket = &mnuContextBasket;
        c.mnuContext = mnuContext;
        // The pane learns the listed folder through the host, so a test that changes folder must
        // change host.folder as well.
        host.folder = folder;
        pane = new BasketHandlers(c, flags, host, &window);
        pane->attach();
        pane->setOutputTargets(&host);
        // The pane is the context object, so the connection ends when the pane is destroyed and
        // the lambda cannot run on a deleted one.
        QObject::connect(cmdAddToQueue, &QPushButton::clicked, pane, [this] { pane->cmdAddToQueue_Click(); });
        for (int i = 0; i < 4; ++i)
            QObject::connect(cmdPages[i], &QPushButton::clicked, pane, [this, i] { pane->cmdPages_Click(int16_t(i)); });
        // The folder browser sets this flag in the program. There is no browser here, so the
        // fixture marks the file list as the active one itself.
        QObject::connect(lvFolder, &ListView::GotFocus, pane,
                         [this] { flags.strActiveList = QStringLiteral("lvFolder"); });
    }
    QString file(const QString& n) const { return folder + u'/' + n; }

    // The fixture folder: a JPEG, a PNG with a capital letter, a 3-page TIFF.
    void fillFolder()
    {
        using namespace basketfixture;
        solid(80, 60, QColor(200, 40, 40)).save(file("a.jpg"));
        solid(30, 70, QColor(40, 40, 200)).save(file("Holiday.png"));
        // The three pages differ in size and colour, so a test can tell which page a basket row or
        // a preview shows.
        writeMultipageTiff(file("doc.tif"), {QSize(40, 30), QSize(50, 20), QSize(60, 45)},
                           {Qt::red, Qt::green, Qt::blue});
        addFileRow(*lvFolder, file("a.jpg"), QStringLiteral("80 X 60 X 24"), 1);
        addFileRow(*lvFolder, file("Holiday.png"), QStringLiteral("30 X 70 X 24"), 1);
        // The row describes the first page, 40 x 30, and gives the page count as 3.
        addFileRow(*lvFolder, file("doc.tif"), QStringLiteral("40 X 30 X 24"), 3);
    }
    QStringList titles() const
    {
        QStringList t;
        for (int i = 1; i <= lvPages->Count(); ++i)
            t << lvPages->Item(i)->Text();
        return t;
    }
    // Takes a row number counted from 1, as ListView does, while the model counts from 0:
    // rowPoint(1) asks for model row 0. The point is in viewport coordinates, which is what
    // dropOnBasket expects.
    QPoint rowPoint(int index) const
    {
        const QModelIndex i = lvPages->model()->index(index - 1, 0);
        return lvPages->reportView()->visualRect(i).center();
    }
    // A drop of list rows onto the basket's viewport, as a drag from one of the program's lists ends.
    void dropOnBasket(QPoint viewportPos)
    {
        // The events only borrow this object. It may live on the stack because sendEvent delivers
        // each event before it returns.
        QMimeData data;
        // The format name marks the drag as list rows. The payload names no rows, so which ones
        // are meant has to come from elsewhere, such as the selection.
        data.setData(ListView::mimeType(), "rows");
        QWidget* vp = lvPages->reportView()->viewport();
        // Enter, move and drop are sent in the order of a real drag, so that the handlers for
        // entering and moving have run before the drop arrives.
        QDragEnterEvent enter(viewportPos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &enter);
        QDragMoveEvent move(viewportPos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        QDropEvent drop(QPointF(viewportPos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &drop);
    }
};
