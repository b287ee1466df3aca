#pragma once
// Hidden host of the EXIF, IPTC and task-basket pop-up menus and of the task processor's scratch image
// core ibTemp (distinct from the main window's). Menu entries forward to the main window's toolbar
// procedures with the entry's index.
#include <QList>
#include <QWidget>
#include <memory>

class QMenu;
class QAction;
class ImageCore;
class MenuTargets;

class frmFrameDummy : public QWidget {
    Q_OBJECT
public:
    explicit frmFrameDummy(MenuTargets* targets = nullptr, QWidget* parent = nullptr);
    ~frmFrameDummy() override;
    void setTargets(MenuTargets* targets) { m_targets = targets; }

    QMenu* mnuMetadata;  // "Metatada", never shown; holds the EXIF and IPTC menus
    QMenu* mnuEXIFParent;
    QList<QAction*> mnuEXIF;  // 0..5
    QMenu* mnuIPTCParent;
    QList<QAction*> mnuIPTC;  // 0..4
    QMenu* mnuTaskBasketParent;
    QList<QAction*> mnuTaskBasket;  // 0..3

    std::unique_ptr<ImageCore> ibTemp;  // a core without a widget: the processor only works on its pixels

    void mnuEXIF_Click(int index);
    void mnuIPTC_Click(int index);
    void mnuTaskBasket_Click(int index);

private:
    MenuTargets* m_targets;
};
