// What the Linux desktop adds around the window: the standard keys (one table, foundation/input), drops
// of files from file managers onto the file list, the preview and the basket, and the files and folders
// of the command line or of a second start.
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "foundation/input/Shortcuts.h"
#include "foundation/input/AccessibleNames.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "platform/desktop/FileDrops.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/browsepreview/BrowsePreview.h"
#include "mainwindow/preview/FullScreenPreview.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QProgressBar>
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

    subSetAccessibleNames();

    // Files from file managers: on the file list and the preview they are shown, on the basket added.
    lvFolder->setFileDropEnabled(true);
    connect(lvFolder, &ListView::FilesDropped, this,
            commandgate::guarded([this](const QStringList& paths, QPoint) { subOpenArguments(paths); }));
    new FileDropFilter(PicViewImage, [this](const QStringList& paths) {
        if (commandgate::admit())
            subOpenArguments(paths);
    });
}

// Names and descriptions for screen readers: the panes, dividers, lists and status panels, and every
// picture-only button by its tool tip.
void frmMain::subSetAccessibleNames()
{
    accessiblenames::install();
    struct Named {
        QWidget* widget;
        const char* name;
        const char* description;
    };
    const char* const divider = "Drag to change the sizes of the panes beside it";
    const Named named[] = {
        {splMain, "Divider between the upper and the lower panes", divider},
        {splRight, "Divider between the folders and the preview", divider},
        {splView, "Divider between the preview and the metadata", divider},
        {splLeft, "Divider between the folder view and the basket", divider},
        {ftvBrowse, "Folders", "Choose the folder to list"},
        {lvFolder, "Files", "Files of the chosen folder"},
        {lvPages, "Basket", "Images in the basket, in page order"},
        {lvExif, "EXIF tags", "EXIF tags of the previewed image"},
        {lvIPTC, "IPTC information", "IPTC information of the previewed image"},
        {ibMain, "Preview", "The previewed image"},
        {pbQueue, "Listing progress", "Files of the folder listed so far"},
        {pbAddToBasket, "Adding to the basket", "Files added to the basket so far"},
        {sbMain, "Status bar", ""},
    };
    for (const Named& n : named) {
        if (!n.widget)
            continue;
        n.widget->setAccessibleName(QString::fromLatin1(n.name));
        n.widget->setAccessibleDescription(QString::fromLatin1(n.description));
    }
    const char* const panels[][2] = {{"filename", "File name"}, {"pages", "Pages"},       {"resolution", "Resolution"},
                                     {"queue", "Basket"},       {"metadata", "Metadata"}, {"folder", "Folder"},
                                     {"status", "Zoom"}};
    for (const auto& p : panels)
        if (StatusPanel* panel = sbMain->find(QString::fromLatin1(p[0]))) {
            panel->setAccessibleName(QString::fromLatin1(p[1]));
            panel->setAccessibleDescription(panel->toolTip());
        }
    accessiblenames::nameButtonsBelow(this);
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
