// Shutdown helpers: the window state copied into the settings records and the other windows unloaded,
// newest first.
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "platform/listview/ListView.h"
#include "core/LongOperation.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "foundation/settings/Settings.h"
#include "foundation/startup/WindowGeometry.h"
#include "controls/splitter/Splitter.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
// A stored width or size is a 16-bit number: an over-wide column is clamped rather than failing, so one
// odd width never costs the run's settings.
int16_t toStored(double v) { return int16_t(std::clamp(conv::roundHalfEven(v), -32768.0, 32767.0)); }
}

void frmMain::subCopyWindowStateToSettings()
{
    DividerSettings.mainContainer = toStored(splMain->SplitterPosition());
    DividerSettings.rightContainer = toStored(splRight->SplitterPosition());
    DividerSettings.leftContainer = toStored(splLeft->SplitterPosition());
    DividerSettings.viewContainer = toStored(splView->SplitterPosition());
    PreviewSettings.fit = mnuPreviewFit.value(0) && mnuPreviewFit[0]->isChecked() ? 0 : 1;
    PreviewSettings.viewType = mnuPreviewType.value(0) && mnuPreviewType[0]->isChecked() ? 0 : 1;
    BrowsePath = ftvBrowse->SelectedFolder();
    int16_t* folder[] = {&FolderSettings.columnWidth1, &FolderSettings.columnWidth2, &FolderSettings.columnWidth3,
                         &FolderSettings.columnWidth4, &FolderSettings.columnWidth5, &FolderSettings.columnWidth6,
                         &FolderSettings.columnWidth7, &FolderSettings.columnWidth8};
    for (int i = 0; i < 8; ++i)
        *folder[i] = toStored(lvFolder->ColumnWidth(i + 1));
    FolderSettings.ThumbnailWidth = toStored(FolderThumbWidth);
    FolderSettings.ThumbnailHeight = toStored(FolderThumbHeight);
    int16_t* queue[] = {&QueueSettings.columnWidth1, &QueueSettings.columnWidth2, &QueueSettings.columnWidth3,
                        &QueueSettings.columnWidth4, &QueueSettings.columnWidth5};
    for (int i = 0; i < 5; ++i)
        *queue[i] = toStored(lvPages->ColumnWidth(i + 1));
    QueueSettings.ThumbnailWidth = toStored(QueueThumbWidth);
    QueueSettings.ThumbnailHeight = toStored(QueueThumbHeight);
    MetadataSettings.EXIFcolumnWidth1 = toStored(lvExif->ColumnWidth(1));
    MetadataSettings.EXIFcolumnWidth2 = toStored(lvExif->ColumnWidth(2));
    MetadataSettings.IPTCcolumnWidth1 = toStored(lvIPTC->ColumnWidth(1));
    MetadataSettings.IPTCcolumnWidth2 = toStored(lvIPTC->ColumnWidth(2));
    subSaveWindowGeometry(*this);
}

void frmMain::subUnloadOtherForms()
{
    // The program's other windows, oldest first (the menu hosts, then the open top-level windows),
    // unloaded newest first; a window that refuses to close ends the loop. Windows that others own
    // are closed (they delete themselves when they ask to be); the menu hosts are deleted here.
    QList<QPointer<QWidget>> forms;
    if (m_frameDummy)
        forms << QPointer<QWidget>(m_frameDummy.data());
    if (m_dummy)
        forms << QPointer<QWidget>(m_dummy.data());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == this || w->parentWidget() || !w->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        forms << QPointer<QWidget>(w);
    }
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
        QWidget* w = forms[i];
        if (!w)
            continue;
        bool closed = false;
        ignoringErrors([&] { closed = w->close(); });
        if (!closed)
            break;
        if (w == m_frameDummy || w == m_dummy)
            delete w;
    }
}

void frmMain::subCloseWhenIdle()
{
    if (m_closePending)
        return;
    m_closePending = true;
    auto* poll = new QTimer(this);
    poll->setInterval(50);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (LongOperation::busy())
            return;
        poll->stop();
        poll->deleteLater();
        m_closePending = false;
        close();
    });
    poll->start();
}
