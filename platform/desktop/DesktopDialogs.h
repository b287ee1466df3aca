#pragma once
// The desktop's own file and folder dialogs. Qt shows the dialog of the platform theme in use (the
// xdg-desktop-portal, GTK or KDE one) when the theme has one, and its own dialog otherwise. Dialogs
// that carry a panel of the program's own controls stay Qt's, since a desktop dialog cannot host it.
#include "core/Interaction.h"

namespace desktopdialogs {
// False on the offscreen and minimal platforms, and when VT_QT_FILE_DIALOGS=1 asks for Qt's own.
bool useDesktopDialogs();
}

// The running program's seam: QtInteraction with the desktop's file and folder dialogs.
class DesktopInteraction : public QtInteraction {
public:
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    QString folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder) override;
};
