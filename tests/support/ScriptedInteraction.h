#pragma once
// A responder for the user-interaction seam: records every question and answers from a script, so no test
// ever blocks on a dialog. Installed for the lifetime of the object.
#include "core/Interaction.h"
#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

class ScriptedInteraction : public Interaction {
public:
    struct Shown {
        QString prompt;
        int style = 0;
        QString title;
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // Queued answers, taken in order; a message box without a queued answer gets its default button.
    std::deque<int> messageAnswers;
    std::deque<FileDialogResult> fileAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<QString> folderAnswers;
    // Each modal dialog is handed to the next function (which may fill it in); its return is exec()'s.
    // Without one the dialog is rejected.
    std::deque<std::function<int(QDialog&)>> modalHandlers;
    // Picks an action from a pop-up menu by its text; "" dismisses it.
    std::deque<QString> menuAnswers;

    // What was asked.
    std::vector<Shown> messages;
    std::vector<FileDialogRequest> fileRequests;
    QStringList modalTitles;
    QList<QUrl> openedUrls;
    int colorRequests = 0;
    int folderRequests = 0;
    QStringList folderStarts;  // the start folder of each folder picker

    QStringList messagePrompts() const;

    int messageBox(QWidget* owner, const QString& prompt, int style, const QString& title) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    std::optional<QColor> colorDialog(QWidget* owner, const QColor& initial, bool centreOnOwner) override;
    QString folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder) override;
    int execModal(QDialog& dialog) override;
    QAction* popupMenu(QMenu& menu, const QPoint& globalPos) override;
    bool openUrl(const QUrl& url) override;
};
