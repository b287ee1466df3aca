/*
 * Carries out one basket command per call, on the controls handed over in the target. New empties
 * the controls, Open and Save first ask for a file name and then pass it to the image-basket
 * reader or writer, and Remove hands on to the list code. The file dialogs take their title,
 * filter and flags from shared globals and leave the chosen name there, so those are set right
 * before each dialog and read right after it. Apart from the count panel, results reach the user
 * as message boxes.
 */
#include "mainwindow/basket/BasketCommands.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "foundation/files/FileHelpers.h"
#include "output/basket/BasketEntry.h"
#include "output/basket/BasketList.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"

namespace {
// Does nothing without a status bar, or when the bar has no "queue" panel.
void setQueuePanel(StatusBar* status, const QString& text)
{
    if (status)
        if (StatusPanel* p = status->find(QStringLiteral("queue")))
            p->setText(text);
}
}  // namespace

void subImageBasketCommand(int16_t Index, const BasketCommandTarget& target)
{
    if (!target.basket || !target.thumbnails)
        return;
    ListView& basket = *target.basket;
    switch (Index) {
    case 0:
        // Every step runs whatever the one before it did.
        ignoringErrors([&] { basket.Clear(); });
        ignoringErrors([&] { basket.setSmallIcons(nullptr); });
        ignoringErrors([&] { target.thumbnails->Clear(); });
        ignoringErrors([&] { setQueuePanel(target.status, QStringLiteral("New Basket")); });
        ignoringErrors([&] { subDeleteTempPageFiles(); });
        break;
    case 1: {
        if (LongOperation::busy() || !target.workImage)
            return;
        // Only a basket with rows raises the question. Nothing has been changed yet, so Cancel
        // leaves the basket as it was.
        if (basket.Count() > 0) {
            const int answer =
                MsgBox(QStringLiteral("There are currently files in the Basket!.\nDo you want to continue?"),
                       vbmsg::vbInformation | vbmsg::vbOKCancel);
            if (answer == vbmsg::vbCancel)
                return;
        }
        strDialogTitle = QStringLiteral("Open Image Basket");
        // Cleared so that a name left from an earlier dialog can't pass for a choice: still empty
        // afterwards means no file was picked.
        strDialogFileName.clear();
        strDialogFilter = QStringLiteral("Image basket formats (*.ibf;*.ibd)|*.ibf;*.ibd|"
                                         "Image basket favorite file (*.ibf)|*.ibf|"
                                         "Image basket description file (*.ibd)|*.ibd|");
        lngDialogFilterIndex = 1;
        lngDialogFlags = 5;
        fncShowOpenDialog();
        if (strDialogFileName.isEmpty())
            return;
        // The cancel flag is put back once the LongOperation exists, so the value it had before
        // outlasts the constructor.
        int16_t keptCancel = bCancelProcess;
        LongOperation busy;
        bCancelProcess = keptCancel;
        if (!fncOpenImageBasket(strDialogFileName, basket, *target.thumbnails, *target.workImage, target.progress,
                                target.style))
            MsgBox(QStringLiteral("Error opening image basket!\nPlease select a valid image basket file."),
                   vbmsg::vbInformation);
        // Also runs after a failed open, so the count follows whatever rows the basket then holds.
        subShowBasketCount(target.status, basket);
        break;
    }
    case 2: {
        if (basket.Count() == 0)
            return;
        strDialogTitle = QStringLiteral("Save image basket");
        strDialogFileName.clear();
        strDialogFilter = QStringLiteral("Image basket favorite file (*.ibf)|*.ibf|"
                                         "Image basket description file (*.ibd)|*.ibd|");
        lngDialogFlags = 5;
        fncShowSaveDialog();
        if (strDialogFileName.isEmpty())
            return;
        QStringList scratch;
        // The writer needs a list to work with; the local one stands in when the caller gave none,
        // and its content is dropped on return.
        QStringList& unique = target.uniquePaths ? *target.uniquePaths : scratch;
        QString name = strDialogFileName;
        // The second filter entry (*.ibd) gives kind 2; any other index gives kind 1 (*.ibf).
        const int kind = lngDialogFilterIndex == 2 ? 2 : 1;
        if (!fncSaveImageBasket(kind, name, basket, unique))
            MsgBox(fncSaveFailureText(QStringLiteral("Error saving image basket!\nPlease try again!")),
                   vbmsg::vbInformation);
        break;
    }
    case 3:
        subDeleteSelectedItems(basket, target.thumbnails);
        subShowBasketCount(target.status, basket);
        break;
    default: break;
    }
}
