/*
 * Decides per call whether the desktop's dialogs or Qt's are used. File and folder requests go
 * through the same test, so the environment variable and the platform name steer both alike.
 */
#include "platform/desktop/DesktopDialogs.h"
#include <QFileDialog>
#include <QGuiApplication>

namespace desktopdialogs {
bool useDesktopDialogs()
{
    // Just the exact text "1" counts; unset or "0" goes on to the platform test.
    if (qEnvironmentVariable("VT_QT_FILE_DIALOGS") == QLatin1String("1"))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
}

FileDialogResult DesktopInteraction::fileDialog(const FileDialogRequest& r)
{
    return runFileDialog(r, !r.extensionPanel && desktopdialogs::useDesktopDialogs());
}

QString DesktopInteraction::folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    if (!desktopdialogs::useDesktopDialogs())
        return QtInteraction::folderDialog(owner, prompt, startFolder);
    return QFileDialog::getExistingDirectory(owner, prompt, startFolder, QFileDialog::ShowDirsOnly);
}
