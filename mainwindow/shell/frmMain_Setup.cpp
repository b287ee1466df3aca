// The window's set-up before it is first shown, the settings applied to it, and the task pane's groups.
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "foundation/settings/Settings.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "core/VbError.h"
#include "foundation/input/ViewHelpers.h"
#include "mainwindow/shell/frmMain.h"
#include "controls/picturebuttons/modButtonPicture.h"
#include "controls/fonts/modFontsCombo.h"
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStyle>

// Brings the main window from built to ready for its first showing. subSetup is the fixed
// sequence: it has subApplySettings read the settings records and push them into splitters, menus
// and lists, then wires the panes together, gives the buttons their pictures and fills the option
// lists. subApplySettings ends in subUpdateForm, which handles thumbnail sizes, row selection and
// tips. The settings records and the thumbnail globals below are shared state;
// subCopyWindowStateToSettings writes the same values back at shutdown. The task editor must exist
// before subSetup runs.
int32_t FolderThumbWidth = 0, FolderThumbHeight = 0;
int32_t QueueThumbWidth = 0, QueueThumbHeight = 0;
uint8_t bytMetadataTab = 0;
QString strHelpFile;

namespace {
// The error a control array raises for an index it does not have.
constexpr int32_t errControlArrayElement = 340;

// A stored index passes this test before it reaches the list, so a bad settings value becomes an
// error that subApplySettings can recover from. With two entries, 0 and 1 pass, while -1 and 2
// raise error 340.
QAction* menuEntry(const QList<QAction*>& entries, int index)
{
    if (index < 0 || index >= entries.size())
        vbRaise(errControlArrayElement, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    return entries.at(index);
}
}

// Meant to run once per window: subFillOptionLists appends without clearing, so a second run would
// double its entries.
void frmMain::subSetup()
{
    runTrappedSub(QStringLiteral("FrmMain.subSetup"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Setting up Main Application");
        t.step(2);
        subApplySettings();
        t.step(3);
        bytMetadataTab = 0;
        t.step(4);
        bSnapshotShown = true;
        flags.bNoPreviewYet = true;
        t.step(5);
        bCancelProcess = 0;
        t.step(6);
        subSetupPreviewDrawing();
        t.step(7);
        FolderThumbWidth = FolderSettings.ThumbnailWidth;
        FolderThumbHeight = FolderSettings.ThumbnailHeight;
        QueueThumbWidth = QueueSettings.ThumbnailWidth;
        QueueThumbHeight = QueueSettings.ThumbnailHeight;
        t.step(8);
        subInitMetadataTables();
        t.step(9);
        subSetupTaskBar();
        t.step(10);
        subSetHelpFile();
        t.step(11);
        ibMain->ImgPrintDocName(QString::fromLatin1(kAppTitle));
        t.step(12);
        sbMain->Panel(4)->setPicture(imgQueue->pixmap());
        sbMain->Panel(5)->setPicture(imgMetadata->pixmap());
        sbMain->Panel(6)->setPicture(imgFolder->pixmap());
        sbMain->Panel(QStringLiteral("status"))->setPicture(picPreviewView->pixmap());
        t.step(13);
        // The splitters nest: splMain holds splRight and splLeft, and splRight in turn holds
        // picBrowse and splView. TaskEditorWindowHost takes three of these links apart for the
        // edit view and restores them by name, so a pairing changed here must change there too.
        splMain->setLeftOrTopControl(splRight);
        splMain->setRightOrBottomControl(splLeft);
        splRight->setLeftOrTopControl(picBrowse);
        splRight->setRightOrBottomControl(splView);
        splLeft->setLeftOrTopControl(picFolder);
        splLeft->setRightOrBottomControl(PicQueue);
        splView->setLeftOrTopControl(picView);
        splView->setRightOrBottomControl(PicMetadata);
        t.step(14);
        subSetupButtonPictures();
        t.step(15);
        subFillOptionLists();
        t.step(16);
        sbMain->Panel(QStringLiteral("queue"))->setText(QStringLiteral("No files in basket"));
    });
}

void frmMain::subApplySettings()
{
    // Each read is counted, so one call of subApplySettings adds 1 to m_settingsReads, or 2 when
    // it had to recover.
    auto readSettings = [this] {
        subLoadSettings();
        ++m_settingsReads;
    };
    readSettings();
    // The recovery reads the settings once more and starts again at the divider test; it runs at most
    // once per call, and a further error goes to the caller.
    bool recovered = false;
    for (;;) {
        DividerSettingsRecord& d = DividerSettings;
        // Both dividers at 10 are taken as a sign that the read gave no usable layout. The first
        // time round the records are read again; if they still say 10 and 10, the next pass puts
        // 70 and 30 in their place. A pair such as 10 and 40 is used as it stands.
        if (d.mainContainer == 10 && d.rightContainer == 10) {
            if (!recovered) {
                recovered = true;
                readSettings();
                continue;
            }
            d.mainContainer = 70;
            d.rightContainer = 30;
        }
        try {
            splMain->setSplitterPosition(d.mainContainer);
            splRight->setSplitterPosition(d.rightContainer);
            splLeft->setSplitterPosition(d.leftContainer);
            splView->setSplitterPosition(d.viewContainer);

            // The checked entry is also how shutdown learns the choice: it stores 0 when entry 0
            // is checked and 1 otherwise.
            QAction* type = menuEntry(mnuPreviewType, PreviewSettings.viewType);
            type->setChecked(true);
            cmdPreviewType->setText(QStringLiteral("    ") + type->text());
            flags.bOptimizedPreview = PreviewSettings.viewType != 0;
            QAction* fit = menuEntry(mnuPreviewFit, PreviewSettings.fit);
            fit->setChecked(true);
            cmdPreviewView->setText(QStringLiteral("  ") + fit->text());

            const int16_t folder[] = {FolderSettings.columnWidth1, FolderSettings.columnWidth2,
                                      FolderSettings.columnWidth3, FolderSettings.columnWidth4,
                                      FolderSettings.columnWidth5, FolderSettings.columnWidth6,
                                      FolderSettings.columnWidth7, FolderSettings.columnWidth8};
            // List columns count from 1 and the array from 0, so folder[0] is the width of column
            // 1 and folder[7] that of column 8. Shutdown reads the columns back in the same order.
            for (int i = 0; i < 8; ++i)
                lvFolder->setColumnWidth(i + 1, folder[i]);
            const int16_t queue[] = {QueueSettings.columnWidth1, QueueSettings.columnWidth2, QueueSettings.columnWidth3,
                                     QueueSettings.columnWidth4, QueueSettings.columnWidth5};
            for (int i = 0; i < 5; ++i)
                lvPages->setColumnWidth(i + 1, queue[i]);
            lvExif->setColumnWidth(1, MetadataSettings.EXIFcolumnWidth1);
            lvExif->setColumnWidth(2, MetadataSettings.EXIFcolumnWidth2);
            lvIPTC->setColumnWidth(1, MetadataSettings.IPTCcolumnWidth1);
            lvIPTC->setColumnWidth(2, MetadataSettings.IPTCcolumnWidth2);

            subUpdateForm();
            return;
        } catch (...) {
            if (recovered)
                throw;
            // Controls set before the error are simply set again from the top in the next pass. An
            // error in this second read leaves the function at once, since a handler is not
            // covered by its own try.
            recovered = true;
            readSettings();
        }
    }
}

// The thumbnail globals have to follow the records here: shutdown copies the globals back over the
// records, so a size changed only in a record would be lost.
void frmMain::subUpdateForm()
{
    runTrappedSub(QStringLiteral("FrmMain.subUpdateForm"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Updating settings to controls");
        t.step(2);
        FolderThumbWidth = FolderSettings.ThumbnailWidth;
        FolderThumbHeight = FolderSettings.ThumbnailHeight;
        QueueThumbWidth = QueueSettings.ThumbnailWidth;
        QueueThumbHeight = QueueSettings.ThumbnailHeight;
        t.step(3);
        fncListViewFullRowSelect(lvFolder, FolderSettings.FullRowSelect, false);
        fncListViewFullRowSelect(lvPages, QueueSettings.FullRowSelect, false);
        t.step(4);
        // Only the value 1 turns the tips on. Any other value sets an empty tip, which takes away
        // one set by an earlier call.
        const bool tips = AllowTip == 1;
        ftvBrowse->setToolTip(tips ? QStringLiteral("Choose the folder to list") : QString());
        lvFolder->setToolTip(tips ? QStringLiteral("Files of the chosen folder") : QString());
        lvExif->setToolTip(tips ? QStringLiteral("EXIF tags of the previewed image") : QString());
        lvIPTC->setToolTip(tips ? QStringLiteral("IPTC information of the previewed image") : QString());
        lvPages->setToolTip(tips ? QStringLiteral("Images in the basket, in page order") : QString());
        PicViewImage->setToolTip(tips ? QStringLiteral("Preview of the selected image") : QString());
    });
}

QString frmMain::fncAppPath()
{
    // Qt gives the folder without a closing slash, except for a root folder, so the slash is added
    // only when absent: /opt/app becomes /opt/app/, and / stays as it is.
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Plain joining works because fncAppPath ends in a slash.
void frmMain::subSetHelpFile() { strHelpFile = fncAppPath() + QStringLiteral("Help.chm"); }

void frmMain::subSetupPreviewDrawing()
{
    flags.intSelectionState = 0;
    ibMain->ImgDrawMode = 15;
    ibMain->ImgDrawStyle = 1;
    ibMain->ImgUseSelection = true;
    ibMain->ImgViewSetupFlag = true;
}

// The pictures come from labels on the window. subRemoveButtonPictures goes through the same
// buttons, so one added here belongs there as well.
void frmMain::subSetupButtonPictures()
{
    subSetButtonPicture(cmdSaveAs, picSaveMultiPage);
    subSetButtonPicture(cmdDetailFolder, picDetailFolder);
    subSetButtonPicture(cmdThumbnailFolder, picThumbnailFolder);
    subSetButtonPicture(cmdAddToQueue, picAddToQueue);
    subSetButtonPicture(cmdBrowseSettings, picBrowseSettings);
    subSetButtonPicture(cmdBrowseAbout, picBrowseAbout);
    subSetButtonPicture(cmdPreviewView, picPreviewView);
    subSetButtonPicture(cmdPreviewPrevious, picPreviewPrevious);
    subSetButtonPicture(cmdPreviewNext, picPreviewNext);
    subSetButtonPicture(cmdPreviewType, picPreviewType);
    subSetButtonPicture(cmdPreviewSave, picPreviewSave);
    for (int i = 0; i < 4; ++i)
        subSetButtonPicture(cmdPages[i], IconEditbar[i]);
    subSetButtonPicture(cmdReset, IconReset);
    subSetButtonPicture(cmdOriginalImage, IconOriginalImage);
    subSetButtonPicture(cmdBatchPrint, picBatchPrint);
    // The length of cmdEditBar drives both bars, so cmdEditPreview and IconEditbar need at least
    // as many elements.
    for (int i = 0; i < cmdEditBar.size(); ++i) {
        subSetButtonPicture(cmdEditBar[i], IconEditbar[i]);
        subSetButtonPicture(cmdEditPreview[i], IconEditbar[i]);
    }
    // Button order differs from icon order, hence the table: EXIF button 2 gets IconEditbar[3] and
    // button 3 gets IconEditbar[0].
    QLabel* const exif[] = {picMetadataEdit, picMetadataAdd, IconEditbar[3],
                            IconEditbar[0],  IconEditbar[1], IconEditbar[2]};
    for (int i = 0; i < 6; ++i)
        subSetButtonPicture(cmdEXIFBar[i], exif[i]);
    QLabel* const iptc[] = {picMetadataEdit, IconEditbar[1], IconEditbar[2], IconEditbar[3], IconEditbar[0]};
    for (int i = 0; i < 5; ++i)
        subSetButtonPicture(cmdIPTCBar[i], iptc[i]);
    subSetButtonPicture(CmdPreviewEdit, picPreviewEdit);
    subSetButtonPicture(cmdPreviewPrint, picPreviewPrint);
    subSetButtonPicture(cmdTwainAcquire, picTwainAcquire);
    subSetButtonPicture(cmdCapture, picCapture);
    subSetButtonPicture(cmdsaveAppend, picSaveAppend);
}

void frmMain::subRemoveButtonPictures()
{
    subRemoveButtonPicture(cmdSaveAs);
    for (QPushButton* b : cmdPages)
        subRemoveButtonPicture(b);
    for (QPushButton* b : {cmdDetailFolder, cmdThumbnailFolder, cmdAddToQueue, cmdBrowseSettings, cmdBrowseAbout,
                           cmdPreviewView, cmdPreviewPrevious, cmdPreviewNext, cmdPreviewType, cmdPreviewSave,
                           cmdBatchPrint, cmdReset, cmdOriginalImage})
        subRemoveButtonPicture(b);
    for (int i = 0; i < cmdEditBar.size(); ++i) {
        subRemoveButtonPicture(cmdEditBar[i]);
        subRemoveButtonPicture(cmdEditPreview[i]);
    }
    for (QPushButton* b : cmdEXIFBar)
        subRemoveButtonPicture(b);
    for (QPushButton* b : cmdIPTCBar)
        subRemoveButtonPicture(b);
    for (QPushButton* b : {CmdPreviewEdit, cmdPreviewPrint, cmdTwainAcquire, cmdCapture, cmdsaveAppend})
        subRemoveButtonPicture(b);
}

void frmMain::subFillOptionLists()
{
    for (const char* s : {"Custom position", "Centre", "Tile", "Wrap"})
        cboMergeStyle->addItem(QString::fromLatin1(s));
    for (const char* s : {"Bilinear", "Hermite", "Bell", "B-Spline", "Lanczos", "Mitchell"})
        ComboFilter->addItem(QString::fromLatin1(s));
    for (const char* s : {"Top-Left", "Top-Centre", "Top-Right", "Centre-Left", "Centre", "Centre-Right", "Bottom-Left",
                          "Bottom-Centre", "Bottom-Right", "Mouse-Click Position"})
        cboPosition->addItem(QString::fromLatin1(s));
    // In a list that starts empty, index and size differ by 8: index 0 reads 8, index 4 reads 12
    // and index 92 reads 100.
    for (int i = 8; i <= 100; ++i)
        comboFontSize->addItem(QString::number(i));
    fncFillFontsCombo(ComboFontFamily, true);
}
