/*
 * Stands in for the user: the constructor installs the object as the program's Interaction and the
 * destructor leaves none installed. Each request is first recorded, where a record is kept, and
 * then takes the front answer of its own queue. An empty queue gives a harmless default such as
 * cancel, so an unscripted question shows in the records instead of blocking the test.
 */
#include "tests/support/ScriptedInteraction.h"
#include <QAction>
#include <QMenu>

ScriptedInteraction::ScriptedInteraction() { setInteraction(this); }
ScriptedInteraction::~ScriptedInteraction() { setInteraction(nullptr); }

QStringList ScriptedInteraction::messagePrompts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.prompt;
    return out;
}

int ScriptedInteraction::messageBox(QWidget*, const QString& prompt, int style, const QString& title)
{
    messages.push_back({prompt, style, title});
    if (messageAnswers.empty())
        return vbmsg::defaultAnswer(style);
    const int a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
}

FileDialogResult ScriptedInteraction::fileDialog(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return {};
    FileDialogResult r = fileAnswers.front();
    fileAnswers.pop_front();
    return r;
}

std::optional<QColor> ScriptedInteraction::colorDialog(QWidget*, const QColor&, bool)
{
    ++colorRequests;
    if (colorAnswers.empty())
        return std::nullopt;
    auto c = colorAnswers.front();
    colorAnswers.pop_front();
    return c;
}

QString ScriptedInteraction::folderDialog(QWidget*, const QString&, const QString& startFolder)
{
    ++folderRequests;
    folderStarts << startFolder;
    if (folderAnswers.empty())
        return {};
    QString f = folderAnswers.front();
    folderAnswers.pop_front();
    return f;
}

int ScriptedInteraction::execModal(QDialog& dialog)
{
    modalTitles << dialog.windowTitle();
    if (modalHandlers.empty())
        return QDialog::Rejected;
    // The handler leaves the queue before it runs, so a handler that opens another modal dialog
    // gets the next one and not itself.
    auto h = std::move(modalHandlers.front());
    modalHandlers.pop_front();
    return h(dialog);
}

QAction* ScriptedInteraction::popupMenu(QMenu& menu, const QPoint&)
{
    if (menuAnswers.empty())
        return nullptr;
    const QString want = menuAnswers.front();
    menuAnswers.pop_front();
    for (QAction* a : menu.actions()) {
        // The text must match exactly, including any "&", and entries of submenus are not
        // searched. An answer without a match is used up and the menu counts as dismissed.
        if (!want.isEmpty() && a->text() == want) {
            a->trigger();
            return a;
        }
    }
    return nullptr;
}

bool ScriptedInteraction::openUrl(const QUrl& url)
{
    openedUrls << url;
    return true;
}
