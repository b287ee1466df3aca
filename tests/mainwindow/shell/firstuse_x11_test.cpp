// The main window as a new user meets it, on a real X server at 1024 x 700 and at 1600 x 1000: the
// remembered folder scrolled into view, every file of the folder in the thumbnail view (a placeholder where
// no thumbnail can be made), no text cut in the file list's names and columns, the EXIF Attribute column,
// the watermark "Style" box and the preview toolbar, the upright size of a turned photo in the list, the
// status bar and the basket, the status window centred with Escape as Cancel, and the window's geometry
// kept from one start to the next. Screenshots are left in <build>/artifacts/firstuse_*.png.
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "foundation/forms/frmStatus.h"
#include "foundation/startup/WindowGeometry.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>

namespace {
QString iniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Korvane Imaging/Velmora Tessivo Free.ini");
}

void storeSettings(const QList<QPair<QString, QString>>& values)
{
    QFile::remove(iniPath());
    QSettings s(iniPath(), QSettings::IniFormat);
    for (const auto& v : values)
        s.setValue(v.first, v.second);
}

// A folder as a user has one: photos from a camera (one turned by its EXIF Orientation, with the tags
// cameras write), a long file name, and a 16-bit CMYK TIFF of two pages that no reader turns into a
// thumbnail.
QString makePhotoFolder()
{
    const QString dir = testenv::freshDir(QStringLiteral("photos"));
    testenv::writeTestPicture(dir + QStringLiteral("/harbour.jpg"), 1200, 900, QColor(30, 90, 200), "JPEG");
    testenv::writeTestPicture(dir + QStringLiteral("/turned.jpg"), 640, 480, QColor(200, 60, 40), "JPEG");
    testenv::writeTestPicture(dir + QStringLiteral("/holiday_2008_lighthouse_at_dusk.jpg"), 800, 600,
                              QColor(40, 160, 60), "JPEG");
    peer::exiftoolWrite(dir + QStringLiteral("/turned.jpg"),
                        {QStringLiteral("-Orientation#=6"), QStringLiteral("-Make=Canon"),
                         QStringLiteral("-Model=Canon EOS 400D DIGITAL"), QStringLiteral("-ExposureCompensation=0"),
                         QStringLiteral("-FocalPlaneResolutionUnit=inches"),
                         QStringLiteral("-DateTimeOriginal=2008:04:20 14:05:09")});
    peer::run(QStringLiteral("convert"),
              {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("gradient:navy-gold"),
               QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
               QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:red"), QStringLiteral("-depth"),
               QStringLiteral("16"), QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
               dir + QStringLiteral("/scan_cmyk16.tif")});
    return dir;
}

QStringList titles(const ListView& lv)
{
    QStringList t;
    for (int i = 1; i <= lv.Count(); ++i)
        t << lv.Item(i)->Text();
    return t;
}

// A column cuts nothing when it is at least as wide as its header, texts and pictures need.
void verifyColumnsWhole(ListView& lv, int columns, const char* what)
{
    auto* view = static_cast<QAbstractItemView*>(lv.reportView());
    for (int c = 0; c < columns; ++c) {
        const int needed = std::max(view->sizeHintForColumn(c), lv.reportView()->header()->sectionSizeHint(c));
        QVERIFY2(lv.reportView()->header()->sectionSize(c) >= needed,
                 qPrintable(QStringLiteral("%1: column %2 (%3) is %4 wide, needs %5")
                                .arg(QLatin1String(what))
                                .arg(c + 1)
                                .arg(lv.ColumnText(c + 1))
                                .arg(lv.reportView()->header()->sectionSize(c))
                                .arg(needed)));
    }
}

void clickRow(ListView& lv, ListItem* row)
{
    QAbstractItemView* view = lv.activeView();
    const QModelIndex index = view->model()->index(row->Index() - 1, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void saveShot(QWidget& w, const QString& name)
{
    QTest::qWait(100);  // pending layouts (the status bar's after new texts) done, as a user would see them
    const QString folder = qEnvironmentVariable("VT_BINARY_DIR") + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    QVERIFY(w.grab().save(folder + QStringLiteral("/firstuse_") + name + QStringLiteral(".png")));
}
}  // namespace

class tst_firstuse_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A closed main window releases FileSystem; every start has it again.
    void init() { FileSystem = filesystemobject::create(); }

    void aNewUsersFolderAtBothSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void aNewUsersFolderAtBothSizes()
    {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ScriptedInteraction seam;
        const QString dir = makePhotoFolder();
        // Deep in a long tree: the remembered folder must still be scrolled into view.
        storeSettings(
            {{QStringLiteral("Browse/browsePath"), dir}, {QStringLiteral("Folder/view"), QStringLiteral("0")}});
        frmMain w;
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.subResize();
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 4, 8000);
        QTRY_VERIFY(!w.fncFolderBrowser()->listing());

        // The folder tree shows the remembered folder, selected, inside its viewport.
        QTreeView* tree = w.ftvBrowse->view();
        QCOMPARE(w.ftvBrowse->SelectedFolder(), dir);
        QTRY_VERIFY_WITH_TIMEOUT(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())), 5000);

        // Thumbnail view: every file, the TIFF without a thumbnail with its placeholder; names whole.
        QCOMPARE(titles(*w.lvFolder),
                 (QStringList{"harbour.jpg", "holiday_2008_lighthouse_at_dusk.jpg", "scan_cmyk16.tif", "turned.jpg"}));
        QCOMPARE(w.ilFolder->Count(), 4);
        QCOMPARE(w.lvFolder->Item(3)->SubItem(3), QStringLiteral("2"));
        QCOMPARE(w.lvFolder->Item(4)->SubItem(1), QStringLiteral("480 x 640"));
        verifyColumnsWhole(*w.lvFolder, 5, "thumbnail view");
        saveShot(w, tag + QStringLiteral("_thumbnails"));

        // Details view: the turned photo's upright size, columns whole.
        w.cmdDetailFolder->click();
        w.ftvBrowse->setSelectedFolder(dir);
        w.fncFolderBrowser()->subShowFilesInFolder(dir);
        QCOMPARE(w.lvFolder->Count(), 4);
        ListItem* turned = w.lvFolder->find(dir + QStringLiteral("/turned.jpg"));
        QVERIFY(turned);
        QCOMPARE(turned->SubItem(1), QStringLiteral("480 X 640 X 24"));
        verifyColumnsWhole(*w.lvFolder, 8, "details view");

        // Shown: the status bar gives the upright size, the EXIF Attribute column fits its labels.
        clickRow(*w.lvFolder, turned);
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + QStringLiteral("/turned.jpg"), 5000);
        QVERIFY(w.sbMain->Panel(QStringLiteral("resolution"))->Text().startsWith(QStringLiteral("480 X 640 X 24")));
        QVERIFY(w.lvExif->Count() > 3);
        verifyColumnsWhole(*w.lvExif, 1, "EXIF list");

        // The preview toolbar: every caption whole, inside the pane, above the picture; one row when wide.
        int rows = 0, lastY = -1;
        const QList<QPushButton*> bar = w.picToolbarPreview->findChildren<QPushButton*>();
        QVERIFY(bar.size() >= 7);
        for (QPushButton* b : bar) {
            const QRect r(b->mapTo(w.picView, QPoint(0, 0)), b->size());
            QVERIFY2(w.picView->rect().contains(r), qPrintable(b->objectName()));
            QVERIFY2(r.bottom() < w.PicViewImage->geometry().top(), qPrintable(b->objectName()));
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().trimmed()) + 24 <= b->width(),
                     qPrintable(b->objectName()));
            if (r.y() != lastY)
                ++rows, lastY = r.y();
        }
        if (size.width() >= 1600)
            QCOMPARE(rows, 1);
        saveShot(w, tag + QStringLiteral("_details"));

        // A basket row made from the details row keeps the upright size.
        turned->setSelected(true);
        w.cmdAddToQueue_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 1, 5000);
        QVERIFY(w.lvPages->Item(1)->SubItem(1).startsWith(QStringLiteral("480 X 640")));
        QTest::qWait(50);
        verifyColumnsWhole(*w.lvPages, 5, "basket");

        // Edit view, watermark panel: the "Style" box shows its longest entry whole.
        w.CmdPreviewEdit_Click();
        w.fncTaskEditor()->eb_ItemClick(QStringLiteral("Special Group"), QStringLiteral("Watermark"));
        QCoreApplication::processEvents();
        QComboBox* style = w.cboMergeStyle;
        QVERIFY(style->isVisible());
        QStyleOptionComboBox opt;
        opt.initFrom(style);
        opt.editable = style->isEditable();
        const int room =
            style->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, style).width();
        for (int i = 0; i < style->count(); ++i)
            QVERIFY2(style->fontMetrics().horizontalAdvance(style->itemText(i)) <= room,
                     qPrintable(style->itemText(i)));
        saveShot(w, tag + QStringLiteral("_watermark"));
        w.CmdPreviewEdit_Click();
        QVERIFY(w.close());
    }

    // The status window opens centred on the main window and Escape in it is Cancel.
    void theStatusWindowIsCentredAndEscapeCancels()
    {
        ScriptedInteraction seam;
        storeSettings({});
        frmMain w;
        w.setGeometry(120, 90, 900, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        frmStatus status(&w);
        LongOperation op;
        status.setShown(true);
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        const QPoint offset = status.frameGeometry().center() - w.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 30, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QTest::keyClick(&status, Qt::Key_Escape);
        QCOMPARE(bCancelProcess, int16_t(-1));
        QCOMPARE(status.lblStatus->text(), QStringLiteral("Please wait...... cancelling operaration"));
        bCancelProcess = 0;
    }

    // Size, position and maximised state come back at the next start, from "Window/Geometry"; the
    // Window record's own keys stay as they were.
    void theWindowComesBackWhereItWasLeft()
    {
        ScriptedInteraction seam;
        storeSettings({{QStringLiteral("Window/Width"), QStringLiteral("12345")}});
        {
            frmMain w;
            subShowWindowAtStart(w);  // nothing stored yet: maximised, as the program always opened
            QVERIFY(w.windowState() & Qt::WindowMaximized);
            QVERIFY(w.close());
        }
        {
            frmMain w;
            w.setGeometry(140, 100, 880, 620);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.close());
        }
        QSettings stored(iniPath(), QSettings::IniFormat);
        QVERIFY(!stored.value(QStringLiteral("Window/Geometry")).toString().isEmpty());
        QCOMPARE(stored.value(QStringLiteral("Window/Width")).toString(), QStringLiteral("12345"));
        {
            frmMain w;
            subShowWindowAtStart(w);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!(w.windowState() & Qt::WindowMaximized));
            QTRY_COMPARE(w.geometry().size(), QSize(880, 620));
            QVERIFY((w.geometry().topLeft() - QPoint(140, 100)).manhattanLength() <= 40);
            QVERIFY(w.close());
        }
        {
            frmMain w;
            w.setWindowState(Qt::WindowMaximized);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.close());
        }
        frmMain w;
        subShowWindowAtStart(w);
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(w.close());
    }
};

VT_QTEST_MAIN(tst_firstuse_x11)
#include "firstuse_x11_test.moc"
