// What the Linux desktop adds around the window: the standard keys (one table, foundation/input), drops
// of files from file managers onto the file list, the preview and the basket, and the files and folders
// of the command line or of a second start.
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "foundation/input/Shortcuts.h"
#include "platform/desktop/FileDrops.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/browsepreview/BrowsePreview.h"
#include "mainwindow/preview/FullScreenPreview.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {
// Tool tips of the buttons that run a command with a key, and of the entries that show it.
void addKeyToTip(QWidget* w, shortcuts::Command c)
{
    if (w)
        w->setToolTip(shortcuts::tipWithKey(w->toolTip(), c));
}
}

void frmMain::subSetupDesktop()
{
    using namespace shortcuts;
    auto bind = [this](Command c, auto handler) {
        for (const QKeySequence& key : entry(c).keys) {
            auto* s = new QShortcut(key, this);
            s->setObjectName(QStringLiteral("shortcut_%1").arg(int(c)));
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, this, commandgate::guarded(handler));
        }
    };
    bind(ChooseFolder, [this] { subChooseFolder(); });
    bind(Quit, [this] { close(); });
    bind(PrintPreview, [this] { cmdPreviewPrint_Click(); });
    bind(SavePreviewAs, [this] { cmdPreviewSave_Click(); });
    bind(FullScreen, [this] { subFullScreenPreview(); });
    bind(ZoomIn, [this] { subZoomPreview(1); });
    bind(ZoomOut, [this] { subZoomPreview(-1); });
    bind(BestFit, [this] { subZoomPreview(0); });
    bind(Refresh, [this] { subRefreshFolder(); });

    addKeyToTip(cmdPreviewPrint, PrintPreview);
    addKeyToTip(cmdPreviewSave, SavePreviewAs);
    cmdPreviewView->setToolTip(
        cmdPreviewView->toolTip()
        + QStringLiteral(" (%1, %2, %3; %4 full screen)")
              .arg(entry(ZoomIn).keys.value(0).toString(), entry(ZoomOut).keys.value(0).toString(),
                   entry(BestFit).keys.value(0).toString(), entry(FullScreen).keys.value(0).toString()));
    if (mnuContextFolderRefresh) {
        // Shown in the menu; the window's shortcut runs it.
        mnuContextFolderRefresh->setShortcut(entry(Refresh).keys.value(0));
        mnuContextFolderRefresh->setShortcutContext(Qt::WidgetShortcut);
    }
    if (!cmdPages.isEmpty())
        cmdPages.last()->setToolTip(cmdPages.last()->toolTip() + QStringLiteral(" (Delete)"));

    // Files from file managers: on the file list and the preview they are shown, on the basket added.
    lvFolder->setFileDropEnabled(true);
    connect(lvFolder, &ListView::FilesDropped, this,
            commandgate::guarded([this](const QStringList& paths, QPoint) { subOpenArguments(paths); }));
    new FileDropFilter(PicViewImage, [this](const QStringList& paths) {
        if (commandgate::admit())
            subOpenArguments(paths);
    });
}

QList<QKeySequence> frmMain::shortcutKeys(int command) const
{
    QList<QKeySequence> keys;
    for (const QShortcut* s : findChildren<QShortcut*>(QStringLiteral("shortcut_%1").arg(command)))
        keys << s->key();
    return keys;
}

void frmMain::subOpenArguments(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (LongOperation::busy()) {
        // A second start while pages are written: shown once the run has ended.
        QTimer::singleShot(250, this, [this, paths] { subOpenArguments(paths); });
        return;
    }
    const QString folder = m_browsePreview->subOpenPaths(paths);
    if (!folder.isEmpty())
        ftvBrowse->setSelectedFolder(folder);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void frmMain::subChooseFolder()
{
    const QString folder =
        dialogfolder::folderDialog(this, QStringLiteral("Choose a folder to browse"), ftvBrowse->SelectedFolder());
    if (!folder.isEmpty())
        subOpenArguments({folder});
}

void frmMain::subRefreshFolder() { m_browsePreview->subRefresh(); }

void frmMain::subFullScreenPreview()
{
    if (!ibMain->ImgHasImage())
        return;
    FullScreenPreview::showPicture(ibMain->ImgPicture(), this);
}

void frmMain::subZoomPreview(int direction) { m_browsePreview->subZoomStep(direction); }
