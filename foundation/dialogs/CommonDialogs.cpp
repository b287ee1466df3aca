/*
 * Runs the file, colour and folder dialogs and keeps their state between calls. The file dialogs
 * take their settings from the global variables below and leave their results there, so a caller
 * sets them before the call and reads them after it. Custom and last colours live in one static
 * ChooserState, and the start folder reaches Folder_Browse through startFolder().
 */
#include "foundation/dialogs/CommonDialogs.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/OleColor.h"
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>

int32_t lngDialogOwner = 0;
QString strDialogFilter;
QString strDialogFileTitle;
int32_t lngDialogFilterIndex = 0;
// Result only: it is not passed to the dialog, and a Cancel leaves the old value, so a caller who
// tests for an empty name must clear it first.
QString strDialogFileName;
QString strDialogInitDir;
QString strDialogTitle;
int32_t lngDialogFlags = 0;

namespace {
void showFileDialog(bool save)
{
    FileDialogRequest r;
    r.save = save;
    r.title = strDialogTitle;
    r.filter = strDialogFilter;
    // Filters count from 1, so an unset 0 or a negative index selects the first.
    r.filterIndex = lngDialogFilterIndex <= 0 ? 1 : lngDialogFilterIndex;
    r.flags = lngDialogFlags;
    r.initialDir = strDialogInitDir;
    // The file-name box always starts blank.
    // No folder named: the platform's default, which dialogfolder supplies.
    const FileDialogResult res = dialogfolder::fileDialog(r);
    if (res.fileName.isEmpty())
        return;  // Cancel writes nothing
    strDialogFileName = res.fileName;
    strDialogFileTitle = QFileInfo(res.fileName).fileName();
    lngDialogFilterIndex = res.filterIndex;
}

QString& startFolder()
{
    static QString s;
    return s;
}

struct ChooserState {
    std::array<uint32_t, 16> custom;
    uint32_t color = 0;
    ChooserState() { custom.fill(ole::rgb(254, 254, 254)); }
};
ChooserState& chooser()
{
    static ChooserState s;
    return s;
}
}

void fncShowOpenDialog() { showFileDialog(false); }
void fncShowSaveDialog() { showFileDialog(true); }

namespace colorchooser {
std::array<uint32_t, 16>& customColors() { return chooser().custom; }
uint32_t lastColor() { return chooser().color; }
}

ColorDialogResult fncShowColorDialog(QWidget* owner, int16_t centring)
{
    ChooserState& st = chooser();
    // QColorDialog keeps one custom row for the whole application, so ours is loaded into it
    // before the dialog opens and read back afterwards.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ole::toQColor(st.custom[size_t(i)]));
    // Only -1 is passed on as true; 1 counts as false.
    const std::optional<QColor> chosen = ui().colorDialog(owner, ole::toQColor(st.color), centring == -1);
    // Whatever the user changed in the custom row stays for the next use, also after a Cancel.
    for (int i = 0; i < 16; ++i)
        st.custom[size_t(i)] = ole::fromQColor(QColorDialog::customColor(i));
    ColorDialogResult res;
    // A Cancel returns 0, which is also the value of black, so callers must test blnCancelled.
    // st.color keeps the last accepted colour for the next opening.
    if (!chosen || !chosen->isValid()) {
        res.lngColor = 0;
        res.blnCancelled = true;
        return res;
    }
    st.color = ole::fromQColor(*chosen);
    res.lngColor = int32_t(st.color);
    res.blnCancelled = false;
    return res;
}

QString Folder_Browse(QWidget* owner, const QString& prompt, int32_t /*flags*/)
{
    return runTrapped(QStringLiteral("modBrowseForFolder.Folder_Browse"), QString(), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Calling the Folder for Browse dialog");
        t.step(2);
        // A start folder that does not exist leaves the picker where the file dialogs would open.
        t.step(3);
        // The start folder is empty here unless the call came through fncBrowseDestinationFolder.
        const QString chosen = dialogfolder::folderDialog(owner, prompt, startFolder());
        TrappingString = QStringLiteral("Returning selected folder from the Browse dialog");
        t.step(4);
        return chosen;
    });
}

QString fncBrowseDestinationFolder(QWidget* owner, const QString& start)
{
    startFolder() = start;
    const QString r =
        Folder_Browse(owner, QStringLiteral("Please select a destination folder to save all the files!"), 68);
    // Cleared so that a later direct Folder_Browse does not begin in this caller's folder.
    startFolder().clear();
    // A result of blanks alone counts as no choice; any other is returned untrimmed, since a
    // folder name may end in a space.
    return r.trimmed().isEmpty() ? QString() : r;
}
