#pragma once
// Hidden host of the "Save Batch" pop-up menu. Its entries forward to the output dispatcher and the
// basket commands of the main window by a fixed mapping (the menu's order is not the dispatcher's).
#include <QList>
#include <QWidget>
#include <cstdint>

class QMenu;
class QAction;
class MenuTargets;

class frmDummy : public QWidget {
    Q_OBJECT
public:
    explicit frmDummy(MenuTargets* targets = nullptr, QWidget* parent = nullptr);
    void setTargets(MenuTargets* targets) { m_targets = targets; }

    QMenu* mnuBatchParent;
    QList<QAction*> mnuBatch;  // index 0..13, separators included

    // What an entry does: a dispatcher index, a basket command, or nothing (separators).
    struct BatchTarget {
        enum Kind { None, GenerateDocument, Pages } kind = None;
        int16_t argument = 0;
    };
    static BatchTarget batchTarget(int index);

    void mnuBatch_Click(int index);

private:
    MenuTargets* m_targets;
};
