/*
 * Turns drags of file URLs into a callback with local paths. While the drag moves, the filter only
 * asks whether some URL is local; the full list, with its disk checks, is built at the drop and
 * may then turn out empty.
 */
#include "platform/desktop/FileDrops.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace filedrops {

bool hasLocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            return true;
    return false;
}

QStringList localFiles(const QMimeData* data)
{
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& u : data->urls()) {
        if (!u.isLocalFile())
            continue;
        const QFileInfo info(u.toLocalFile());
        if (!info.exists())
            continue;
        const QString path = info.absoluteFilePath();
        // The first place wins: a, b, a gives a, b. Links are not resolved, so a link and its
        // target count as two paths.
        if (!out.contains(path))
            out << path;
    }
    return out;
}

}  // namespace filedrops

FileDropFilter::FileDropFilter(QWidget* target, std::function<void(const QStringList&)> onDrop)
    : QObject(target), m_onDrop(std::move(onDrop))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* de = static_cast<QDragMoveEvent*>(event);
        if (filedrops::hasLocalFiles(de->mimeData())) {
            // Asks for a copy, so a sender that offered a move has no reason to remove its files
            // afterwards.
            de->setDropAction(Qt::CopyAction);
            de->accept();
        } else {
            de->ignore();
        }
        // The event stops here even when refused; the widget's own drag handlers do not see it.
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        const QStringList paths = filedrops::localFiles(de->mimeData());
        if (paths.isEmpty()) {
            de->ignore();
            return true;
        }
        de->setDropAction(Qt::CopyAction);
        de->accept();
        if (m_onDrop)
            m_onDrop(paths);
        return true;
    }
    default: return false;
    }
}
