/*
 * Runs Qt's print dialog on the caller's printer and reports whether it was accepted.
 */
#include "core/PrintDialog.h"
#include "core/Interaction.h"
#include <QPrintDialog>
#include <QPrinter>

bool askPrintDialog(QPrinter& printer, const QString& title)
{
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(title);
    return ui().execModal(dialog) == QDialog::Accepted;
}
