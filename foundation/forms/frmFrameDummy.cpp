/*
 * Builds the metadata and task-basket menus and passes each triggered entry on as a plain index.
 * The helper fill turns a caption list into actions whose callbacks carry their position; the
 * click methods narrow that position to 16 bits and hand it to the matching MenuTargets procedure.
 * No table lies between, so the order of the captions is itself the contract with those
 * procedures.
 */
#include "foundation/forms/frmFrameDummy.h"
#include "platform/imagebox/control/ImageCore.h"
#include "foundation/forms/MenuTargets.h"
#include "core/LongOperation.h"
#include <QAction>
#include <QMenu>

namespace {
// Returns the actions in caption order. ctx is the connection's context object: Qt drops the
// connection when it is destroyed, which matters because the click callbacks passed in capture the
// form.
QList<QAction*> fill(QMenu* menu, const QStringList& captions, QObject* ctx, const std::function<void(int)>& click)
{
    QList<QAction*> out;
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = menu->addAction(captions.at(i));
        // Every entry edits the metadata or the task basket: it passes the door of the long operations.
        QObject::connect(a, &QAction::triggered, ctx, commandgate::guarded([click, i] { click(i); }));
        out << a;
    }
    return out;
}
}

frmFrameDummy::frmFrameDummy(MenuTargets* targets, QWidget* parent) : QWidget(parent), m_targets(targets)
{
    setObjectName(QStringLiteral("frmFrameDummy"));
    hide();
    mnuMetadata = new QMenu(QStringLiteral("Metatada"), this);
    mnuEXIFParent = mnuMetadata->addMenu(QStringLiteral("EXIF"));
    mnuEXIF =
        fill(mnuEXIFParent,
             {QStringLiteral("Edit the selected tag"), QStringLiteral("Create a new editable EXIF tag"),
              QStringLiteral("Remove the selected EXIF tag"), QStringLiteral("Discard all EXIF tags from the image"),
              QStringLiteral("Import an existing EXIF file (.XIFF)"), QStringLiteral("Export to file (.XIFF)")},
             this, [this](int i) { mnuEXIF_Click(i); });
    mnuIPTCParent = mnuMetadata->addMenu(QStringLiteral("IPTC"));
    mnuIPTC = fill(mnuIPTCParent,
                   {QStringLiteral("Edit the selected IPTC tag"), QStringLiteral("Import an existing IPTC file (.FFO)"),
                    QStringLiteral("Export to file (.FFO)"), QStringLiteral("Remove the selected IPTC tag"),
                    QStringLiteral("Discard all IPTC tags from the image")},
                   this, [this](int i) { mnuIPTC_Click(i); });
    mnuTaskBasketParent = new QMenu(QStringLiteral("Task Basket"), this);
    mnuTaskBasket = fill(mnuTaskBasketParent,
                         {QStringLiteral("New Task Basket"), QStringLiteral("Open Task Basket"),
                          QStringLiteral("Save Task Basket"), QStringLiteral("Remove selected Task")},
                         this, [this](int i) { mnuTaskBasket_Click(i); });

    ibTemp = std::make_unique<ImageCore>();
}

// Defined here because the header only forward-declares ImageCore, and unique_ptr needs the
// complete type to delete it.
frmFrameDummy::~frmFrameDummy() = default;

void frmFrameDummy::mnuEXIF_Click(int index)
{
    // Without targets the click is dropped; setTargets can supply them after construction.
    if (m_targets)
        m_targets->cmdEXIFBar_Click(int16_t(index));
}

void frmFrameDummy::mnuIPTC_Click(int index)
{
    if (m_targets)
        m_targets->cmdIPTCBar_Click(int16_t(index));
}

// Positions 0 to 3 go to cmdEditBar_Click unchanged, so a new caption belongs at the end unless
// that procedure changes too.
void frmFrameDummy::mnuTaskBasket_Click(int index)
{
    if (m_targets)
        m_targets->cmdEditBar_Click(int16_t(index));
}
