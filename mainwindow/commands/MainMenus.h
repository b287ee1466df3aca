#pragma once
// The main window's pop-up menus as tables, and their construction. Entries keep their index in the
// menu's control array (separators included), so a handler switches on the same numbers as the table.
#include <QList>
#include <QString>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace mainmenus {

struct MenuTable {
    const char* objectName;            // the anchor's name, e.g. "mnuPreviewParent"
    const char* caption;               // the anchor's caption
    const char* entryName;             // name of the entries' control array, e.g. "mnuPreview"
    std::vector<const char*> entries;  // "-" is a separator
};

const MenuTable& previewMenu();        // mnuPreviewParent, entries 0..5 (submenus follow them)
const MenuTable& savePreviewAsMenu();  // mnuSavePreviewAsParent
const MenuTable& previewFitMenu();     // mnuPreviewFitParent
const MenuTable& previewTypeMenu();    // mnuPreviewTypeParent
const MenuTable& contextFolderMenu();  // mnuContextFolderParent: 0 "Add to basket", 2 "Refresh"
const MenuTable& contextBasketMenu();  // mnuContextBasket
const MenuTable& saveAsMenu();         // mnuSaveAsParent
const MenuTable& aboutMenu();          // mnuAboutParent

// Builds the menu: every entry becomes an action named "<entryName>_<index>" and is appended to
// entries; triggering entry i calls onClick(i). Separators never trigger.
template <class F> QMenu* buildMenu(QWidget* parent, const MenuTable& table, QList<QAction*>& entries, F onClick);
QMenu* buildMenuImpl(QWidget* parent, const MenuTable& table, QList<QAction*>& entries,
                     const std::function<void(int)>& onClick);

// The entries of the About menu.
enum AboutEntry : int { OnlineTutorials = 0, VisitHomepage = 1, HelpManual = 3, AboutBox = 4 };
// The home page carries the product in the query key "product"; the tutorials page is the home page
// with "action=tutorial" added.
QString homePageAddress(const QString& site, const QString& product);
QString tutorialsAddress(const QString& site, const QString& product);
// "Help Manual": "Help.chm" in the program folder, whether or not the folder ends in "/".
QString helpManualPath(const QString& programFolder);
// Where the program's user manual is installed, under the data folder ("share"): velmora-tessivo/manual.
constexpr const char* kManualFolder = "velmora-tessivo/manual";
// The HTML user manual's start page (index.html), looked for in this order: "manual" beside the program
// (the build tree, a portable copy), share/velmora-tessivo/manual beside the program's bin folder (an
// installed program), the data folders of the desktop (XDG_DATA_DIRS), and last Help.chm in the program
// folder. "" when none of them exists.
QString fncFindHelpManual(const QString& programFolder);
// What the user is told when fncFindHelpManual finds nothing.
QString helpManualMissingText();
}

#include <functional>
template <class F>
QMenu* mainmenus::buildMenu(QWidget* parent, const MenuTable& table, QList<QAction*>& entries, F onClick)
{
    return buildMenuImpl(parent, table, entries, std::function<void(int)>(onClick));
}
