/*
 * Builds a pop-up menu from one constant table and turns a triggered entry into a call on
 * MenuTargets. The constructor makes one action per row, and the action of a captioned row
 * captures its row number; mnuBatch_Click looks that number up through batchTarget and dispatches
 * on the kind it finds. The row number is the only link between caption, action and target.
 */
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/MenuTargets.h"
#include "core/LongOperation.h"
#include <QAction>
#include <QMenu>

namespace {
struct Entry {
    const char* caption;
    frmDummy::BatchTarget target;
};
// The order here is the menu's order. Row 5, the printing entry, carries argument 6 while row 7
// carries 4, so the argument has to move with its caption when rows are rearranged.
const Entry kBatch[] = {
    {"Save basket into single-page TIFF/PDF in batch", {frmDummy::BatchTarget::GenerateDocument, 0}},
    {"Save basket into multipage TIFF/PDF", {frmDummy::BatchTarget::GenerateDocument, 1}},
    {"Generate multi-images screensaver from basket", {frmDummy::BatchTarget::GenerateDocument, 2}},
    {"Generate slide show from basket", {frmDummy::BatchTarget::GenerateDocument, 3}},
    {"-", {}},
    {"Print all images in basket", {frmDummy::BatchTarget::GenerateDocument, 6}},
    {"-", {}},
    {"Acquire from twain devices", {frmDummy::BatchTarget::GenerateDocument, 4}},
    {"Capture..", {frmDummy::BatchTarget::GenerateDocument, 5}},
    {"-", {}},
    {"New Image Basket", {frmDummy::BatchTarget::Pages, 0}},
    {"Open Image Basket", {frmDummy::BatchTarget::Pages, 1}},
    {"Save Image Basket", {frmDummy::BatchTarget::Pages, 2}},
    {"Remove selected images", {frmDummy::BatchTarget::Pages, 3}},
};
}

frmDummy::frmDummy(MenuTargets* targets, QWidget* parent) : QWidget(parent), m_targets(targets)
{
    setObjectName(QStringLiteral("frmDummy"));
    hide();
    mnuBatchParent = new QMenu(QStringLiteral("Save Batch"), this);
    mnuBatchParent->setObjectName(QStringLiteral("mnuBatchParent"));
    for (int i = 0; i < int(std::size(kBatch)); ++i) {
        QAction* a = nullptr;
        if (QLatin1String(kBatch[i].caption) == QLatin1String("-")) {
            a = mnuBatchParent->addSeparator();
        } else {
            a = mnuBatchParent->addAction(QString::fromLatin1(kBatch[i].caption));
            // Every entry writes, changes the basket or starts a run: it passes the door of the long operations.
            connect(a, &QAction::triggered, this, commandgate::guarded([this, i] { mnuBatch_Click(i); }));
        }
        // Separators are named and appended too, which keeps mnuBatch[i] in step with kBatch[i].
        a->setObjectName(QStringLiteral("mnuBatch_%1").arg(i));
        mnuBatch << a;
    }
}

frmDummy::BatchTarget frmDummy::batchTarget(int index)
{
    // An index outside the table yields the default target of kind None, which mnuBatch_Click
    // ignores.
    if (index < 0 || index >= int(std::size(kBatch)))
        return {};
    return kBatch[index].target;
}

void frmDummy::mnuBatch_Click(int index)
{
    if (!m_targets)
        return;
    const BatchTarget t = batchTarget(index);
    switch (t.kind) {
    case BatchTarget::GenerateDocument: m_targets->subGenerateDocument(t.argument); break;
    case BatchTarget::Pages: m_targets->cmdPages_Click(t.argument); break;
    case BatchTarget::None: break;
    }
}
