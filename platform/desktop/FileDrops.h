#pragma once
// Drops from other programs: a file manager sends its files as text/uri-list (file:// addresses).
// These turn such a drop into the local paths it names, in the order the sender gave them.
#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace filedrops {
// True when the data names at least one local file or folder (and is not a drag of this program's own rows).
bool hasLocalFiles(const QMimeData* data);
// The local paths the data names, in its order, without duplicates; addresses of other schemes and
// paths that do not exist are left out.
QStringList localFiles(const QMimeData* data);
}

// Lets a widget take file drops: the widget accepts drags that carry local files and hands a drop's
// paths to onDrop. Owned by the widget.
class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* target, std::function<void(const QStringList&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> m_onDrop;
};
