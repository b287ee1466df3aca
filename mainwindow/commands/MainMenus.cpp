#include "mainwindow/commands/MainMenus.h"
#include "foundation/files/FileHelpers.h"
#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace mainmenus {

const MenuTable& previewMenu()
{
    static const MenuTable t{"mnuPreviewParent",
                             "Preview",
                             "mnuPreview",
                             {"Edit/Enhance image", "-", "Previous file", "Next file", "Print", "-"}};
    return t;
}
const MenuTable& savePreviewAsMenu()
{
    static const MenuTable t{"mnuSavePreviewAsParent",
                             "Save Preview As",
                             "mnuSavePreviewAs",
                             {"Image document", "Save As greeting image", "Save as single-image screensaver"}};
    return t;
}
const MenuTable& previewFitMenu()
{
    static const MenuTable t{"mnuPreviewFitParent", "Preview zoom", "mnuPreviewFit", {"Best Fit", "Actual Size"}};
    return t;
}
const MenuTable& previewTypeMenu()
{
    static const MenuTable t{"mnuPreviewTypeParent", "Preview selection", "mnuPreviewType", {"Original", "Optimized"}};
    return t;
}
const MenuTable& contextFolderMenu()
{
    static const MenuTable t{
        "mnuContextFolderParent", "Context Folder", "mnuContextFolder", {"Add to basket", "-", "Refresh"}};
    return t;
}
const MenuTable& contextBasketMenu()
{
    static const MenuTable t{"mnuContextBasket",
                             "Context Basket",
                             "mnuContext",
                             {"Save as image document", "Save as greeting image", "Save as single-image screensaver",
                              "-", "Rename title", "Remove from basket"}};
    return t;
}
const MenuTable& saveAsMenu()
{
    static const MenuTable t{"mnuSaveAsParent",
                             "SaveAs",
                             "mnuSaveAs",
                             {"Single Page files (batch mode)", "Multi-page file ", "Screensaver", "Slide Show"}};
    return t;
}
const MenuTable& aboutMenu()
{
    static const MenuTable t{"mnuAboutParent",
                             "About",
                             "mnuAbout",
                             {"Online tutorials", "Visit homepage", "-", "Help Manual", "About Velmora Tessivo"}};
    return t;
}

QMenu* buildMenuImpl(QWidget* parent, const MenuTable& table, QList<QAction*>& entries,
                     const std::function<void(int)>& onClick)
{
    auto* menu = new QMenu(QString::fromLatin1(table.caption), parent);
    menu->setObjectName(QString::fromLatin1(table.objectName));
    for (int i = 0; i < int(table.entries.size()); ++i) {
        QAction* a = nullptr;
        if (QLatin1String(table.entries[size_t(i)]) == QLatin1String("-")) {
            a = menu->addSeparator();
        } else {
            a = menu->addAction(QString::fromLatin1(table.entries[size_t(i)]));
            QObject::connect(a, &QAction::triggered, menu, [onClick, i] { onClick(i); });
        }
        a->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(table.entryName)).arg(i));
        entries << a;
    }
    return menu;
}

QString homePageAddress(const QString& site, const QString& product)
{
    QUrl u(site);
    QUrlQuery q(u);
    q.addQueryItem(QStringLiteral("product"), product);
    u.setQuery(q);
    return u.toString();
}

QString tutorialsAddress(const QString& site, const QString& product)
{
    QUrl u(homePageAddress(site, product));
    QUrlQuery q(u);
    q.addQueryItem(QStringLiteral("action"), QStringLiteral("tutorial"));
    u.setQuery(q);
    return u.toString();
}

QString helpManualPath(const QString& programFolder)
{
    // One separator between folder and name, also for the root folder, which already ends in one.
    QString folder = programFolder;
    return fncAddBackslash(folder) + QStringLiteral("Help.chm");
}

QString fncFindHelpManual(const QString& programFolder)
{
    const QString start = QStringLiteral("index.html");
    const QDir program(programFolder);
    QStringList candidates{program.filePath(QStringLiteral("manual/") + start),
                           QDir::cleanPath(program.filePath(QStringLiteral("../share/") + QLatin1String(kManualFolder)
                                                            + QLatin1Char('/') + start))};
    const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     QLatin1String(kManualFolder) + QLatin1Char('/') + start);
    if (!installed.isEmpty())
        candidates << installed;
    candidates << helpManualPath(programFolder);
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

QString helpManualMissingText()
{
    return QStringLiteral("The help manual could not be found!\r\nIt is installed with the program in the folder "
                          "share/%1 (index.html). Please install the program again.")
        .arg(QLatin1String(kManualFolder));
}
}
