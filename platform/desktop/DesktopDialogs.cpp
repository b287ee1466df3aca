#include "platform/desktop/DesktopDialogs.h"
#include <QFileDialog>
#include <QGuiApplication>

namespace desktopdialogs {
bool useDesktopDialogs()
{
    if (qEnvironmentVariable("VT_QT_FILE_DIALOGS") == QLatin1String("1"))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
}

FileDialogResult DesktopInteraction::fileDialog(const FileDialogRequest& r)
{
    if (r.extensionPanel || !desktopdialogs::useDesktopDialogs())
        return QtInteraction::fileDialog(r);
    QFileDialog dlg(r.owner, r.title);
    // The program asks before replacing a file itself, in its own words.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = convertDialogFilter(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.value(qBound(1, r.filterIndex, int(filters.size())) - 1));
    }
    if (!r.initialDir.isEmpty())
        dlg.setDirectory(r.initialDir);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    FileDialogResult res;
    res.filterIndex = r.filterIndex;
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        res.fileName = dlg.selectedFiles().first();
        const int chosen = int(filters.indexOf(dlg.selectedNameFilter()));
        if (chosen >= 0)
            res.filterIndex = chosen + 1;
    }
    return res;
}

QString DesktopInteraction::folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    if (!desktopdialogs::useDesktopDialogs())
        return QtInteraction::folderDialog(owner, prompt, startFolder);
    return QFileDialog::getExistingDirectory(owner, prompt, startFolder, QFileDialog::ShowDirsOnly);
}
