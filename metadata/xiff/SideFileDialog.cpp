/*
 * Asks for a file name through the common dialog's global variables: set them, show the dialog,
 * read the name back.
 */
#include "metadata/xiff/SideFileDialog.h"
#include "foundation/dialogs/CommonDialogs.h"

namespace {
void prepare(const QString& title, const QString& filter)
{
    strDialogTitle = title;
    // Without this a cancelled dialog could return the name of an earlier one.
    strDialogFileName.clear();
    strDialogFilter = filter;
    lngDialogFlags = 5;
}
}  // namespace

QString fncAskOpenSideFile(const QString& title, const QString& filter)
{
    prepare(title, filter);
    fncShowOpenDialog();
    return strDialogFileName;
}

QString fncAskSaveSideFile(const QString& title, const QString& filter, const QString& extension)
{
    prepare(title, filter);
    fncShowSaveDialog();
    QString name = strDialogFileName;
    // Only the name is lowered, so the extension must be passed in lower case.
    if (!name.isEmpty() && name.right(extension.size()).toLower() != extension)
        name += extension;
    return name;
}
