// What a screen reader finds: the accessibility tree (QAccessible) of the main window and of every
// dialog holds no button without a name, and the window's dividers, lists, status panels and the date
// picker are named.
#include "controls/datepicker/ucDateTimePicker.h"
#include "foundation/errors/ErrorReport.h"
#include "foundation/forms/frmStatus.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/commands/MainMenus.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/sane/SourceSelectDialog.h"
#include "platform/statusbar/StatusBar.h"
#include "controls/splitter/Splitter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QAccessible>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace {
// Check boxes, radio buttons and the drop-down kinds count as buttons too, since each of them is
// useless to a listener without a name. Other roles are passed over.
bool isButton(QAccessible::Role r)
{
    return r == QAccessible::PushButton || r == QAccessible::ButtonMenu || r == QAccessible::ButtonDropDown
           || r == QAccessible::ButtonDropGrid || r == QAccessible::CheckBox || r == QAccessible::RadioButton;
}

// Builds a readable place for the failure message, outermost parent first, with the class name
// standing in where an object has no name. A null object gives an empty string, which still makes
// an entry in the list of unnamed buttons.
QString pathOf(QObject* o)
{
    QStringList parts;
    for (; o; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return parts.join(u'/');
}

// Every button of the tree below iface that a screen reader would read as nothing.
void collectUnnamed(QAccessibleInterface* iface, QStringList& out, int& buttons, int depth = 0)
{
    // A child may have no interface, and the depth limit ends the walk even if a tree should lead
    // back into itself.
    if (!iface || depth > 60)
        return;
    if (isButton(iface->role())) {
        // Counted before the name is looked at, so the total covers named and unnamed buttons
        // alike.
        ++buttons;
        // A name made of spaces is as silent as none, so it is trimmed first.
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            out << pathOf(iface->object());
    }
    // The walk goes on below buttons as well, because they can have children of their own.
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), out, buttons, depth + 1);
}

// An empty result means every button found has a name, but also comes from a tree without buttons;
// the optional count lets the caller tell the two apart.
QStringList unnamedButtons(QWidget* root, int* count = nullptr)
{
    QStringList out;
    int buttons = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(root), out, buttons);
    if (count)
        *count = buttons;
    return out;
}
}

// One long slot goes from the main window to the dialogs it opens, then to dialogs built directly,
// and ends with the date picker. Dialogs opened by the window run modally, so they can only be
// examined from inside a scripted handler; the others are simply shown and hidden here.
class tst_accessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowAndEveryDialog()
    {
        ScriptedInteraction seam;
        FileSystem = filesystemobject::create();
        frmMain w;
        w.resize(1200, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        int count = 0;
        QCOMPARE(unnamedButtons(&w, &count), QStringList());
        // Guards the check before it: a tree that was not built would have no unnamed buttons
        // either.
        QVERIFY2(count > 30, qPrintable(QString::number(count)));
        // Picture-only buttons are read by their tool tip, without its key.
        QCOMPARE(w.cmdPreviewPrevious->accessibleName(), QString("Previous file"));
        QCOMPARE(w.cmdPages[3]->accessibleName(), QString("Remove the selected file items from the image basket"));
        QCOMPARE(w.cmdPreviewPrint->text().trimmed(), QString("Print"));
        const QList<QWidget*> namedWidgets{w.splMain, w.splRight,  w.splView, w.splLeft, w.lvFolder,
                                           w.lvPages, w.ftvBrowse, w.ibMain,  w.sbMain};
        for (QWidget* named : namedWidgets)
            QVERIFY2(!QAccessible::queryAccessibleInterface(named)->text(QAccessible::Name).isEmpty(),
                     qPrintable(named->objectName()));
        // The key is also the failure message, so a missing name points to its panel.
        for (const char* key : {"filename", "pages", "resolution", "queue", "metadata", "folder", "status"})
            QVERIFY2(!w.sbMain->Panel(QString::fromLatin1(key))->accessibleName().isEmpty(), key);

        // The dialogs the window opens, walked while they are shown.
        QStringList walked;
        // The outcome is written to a list because QVERIFY expands to a plain return and cannot be
        // used in a lambda that returns a number. An entry is the bare object name when all is
        // well; a colon and the details follow otherwise. Rejected then closes the dialog as a
        // cancel would.
        auto walker = [&](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                walked << d.objectName() + ": not shown";
            const QStringList unnamed = unnamedButtons(&d);
            walked << d.objectName() + (unnamed.isEmpty() ? QString() : ": " + unnamed.join(", "));
            return int(QDialog::Rejected);
        };
        // One handler for each of the seven calls below. The size check after them shows that each
        // dialog really came up, since one that never opened would leave no entry.
        for (int i = 0; i < 7; ++i)
            seam.modalHandlers.push_back(walker);
        w.subShowSettings();
        w.mnuAbout_Click(mainmenus::AboutBox);
        w.subShowTwain();
        w.subShowCapture();
        w.subShowGreetingDemo();
        w.subShowScreensaverDemo(0);
        w.subShowSlideShow();
        QCOMPARE(walked.size(), 7);
        // The colon is the mark of a problem set by the walker.
        for (const QString& s : walked)
            QVERIFY2(!s.contains(':'), qPrintable(s));

        // The dialogs made elsewhere, each on its own.
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<frmSaveSinglePage>());
        // The callbacks do nothing: the dialog is only looked at, so its lists may stay empty.
        dialogs.push_back(std::make_unique<frmIPTCKeywords>([](const QListWidget&) {}));
        dialogs.push_back(std::make_unique<frmIPTCCategory>([](const QListWidget&, const QString&) {}));
        dialogs.push_back(std::make_unique<frmExifEditAttribute>());
        dialogs.push_back(std::make_unique<frmErrorReport>());
        dialogs.push_back(std::make_unique<frmStatus>());
        dialogs.push_back(
            std::make_unique<sane::SourceSelectDialog>(std::vector<sane::DeviceInfo>{}, QString(), nullptr));
        auto* panel = new frmDialogExtension;
        dialogs.push_back(std::make_unique<dialogbox::OutputFileDialog>(nullptr, "Save As", "PDF|*.pdf", false, panel));
        // Shown one at a time and hidden again, so no dialog covers the next one while its
        // exposure is awaited.
        for (auto& d : dialogs) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            QCOMPARE(unnamedButtons(d.get()), QStringList());
            d->hide();
        }

        // The date picker's parts.
        ucDateTimePicker picker;
        // The picker's names are set when it is built, so it need not be shown.
        QCOMPARE(picker.accessibleName(), QString("Date"));
        QVERIFY(!picker.btnDrop->accessibleName().isEmpty());
        QCOMPARE(unnamedButtons(&picker), QStringList());
        w.close();
    }
};

VT_QTEST_MAIN(tst_accessibility)
#include "accessibility_test.moc"
