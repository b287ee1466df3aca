// The composition of the main window: every pane, toolbar, list, progress bar, hidden scratch control
// and pop-up anchor, created by its name. Placement is the layout pass's (frmMain_Resize.cpp).
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/commands/MainMenus.h"
#include "controls/picturebuttons/ButtonIcons.h"
#include "core/LongOperation.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {
// Builds the main window's widgets and menus and stores them in its members, where the other
// concerns pick them up. Small helpers create the recurring kinds (picture buttons, lists, hidden
// boxes, captions), and subCompose calls one method per area in an order that creates parents and
// shared image lists before their users. Several button rows are filled from parallel arrays,
// where the position in the array is also the index the click handler receives. Most sizes here
// are starting values, while the fixed sizes of buttons and captions are set for good.
constexpr int kPictureRoom = 20;
// Tool tips of the two task-list bars: cmdEditBar's and cmdEditPreview's own texts for the four basket
// commands, then the two moves of the selected task.
const char* const kEditBarTips[] = {"Create a new task basket",
                                    "Open an existing task basket (.TBF)",
                                    "Save the current task basket to file (.TBF)",
                                    "Remove the current task from the basket",
                                    "Move the selected task up (it runs earlier)",
                                    "Move the selected task down (it runs later)"};
// Entry i describes button i, in the same order as kEditBarTips and the editIcons array. A button
// inserted in one of them has to go into the other two at the same position, or tips and pictures
// no longer match.
const char* const kEditPreviewTips[] = {"Create a new task basket",
                                        "Open an existing task basket from file (.TBF)",
                                        "Save the current task basket to file (.TBF)",
                                        "Remove the selected task item from the task basket",
                                        "Move the selected task up (it runs earlier)",
                                        "Move the selected task down (it runs later)"};
// The loops over both tip arrays and the icon names run to this count, so each of those arrays
// needs at least as many entries.
constexpr int kEditBarButtons = 6;

QPixmap stock(QStyle::StandardPixmap sp, int size = 16)
{
    // The pixmap comes from the application's style, so a QApplication must exist by now. Qt may
    // return a smaller picture than the size asked for, but not a larger one.
    return QApplication::style()->standardIcon(sp).pixmap(size, size);
}

// A picture button: fixed size so its padded caption fits; an empty caption makes an icon-only button.
QPushButton* pictureButton(const QString& name, const QString& caption, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // The button takes the focus by the Tab key but not by a mouse click, so clicking it leaves
    // the focus where it was, for instance in a list with a selection.
    b->setFocusPolicy(Qt::TabFocus);
    // A caption made of blanks alone counts as empty here, so past this test there is at least one
    // letter for the search below to stop at.
    if (caption.trimmed().isEmpty()) {
        b->setFixedSize(28, 24);
    } else {
        // The picture is drawn at the left edge: the caption's leading blanks and the padding together
        // make its room, so the text starts right of it and the button is no wider than it needs (a
        // toolbar then keeps to one row), and the blanks that pad it to the button's width run out on
        // the right.
        qsizetype firstLetter = 0;
        while (firstLetter < caption.size() && caption.at(firstLetter).isSpace())
            ++firstLetter;
        // Measured with the font the button has now. The size is fixed below, so a font set later
        // would not widen the button.
        const int lead = b->fontMetrics().horizontalAdvance(caption.left(firstLetter));
        // The text is to start 24 pixels from the left. Leading blanks 16 pixels wide leave 8 for
        // the padding; blanks 30 pixels wide would give -6, and the lower limit makes that 2.
        const int padding = std::max(2, kPictureRoom + 4 - lead);
        b->setStyleSheet(QStringLiteral("QPushButton { padding-left: %1px; text-align: left; }").arg(padding));
        // The caption's width already includes its leading blanks. With a caption 60 pixels wide
        // and a padding of 8 the button becomes 60 + 8 + 12 = 80 pixels wide.
        b->setFixedSize(b->fontMetrics().horizontalAdvance(caption) + padding + 12, 24);
    }
    return b;
}

ListView* listView(const QString& name, QWidget* parent, const QStringList& columns, int width = 100)
{
    auto* l = new ListView(parent);
    l->setObjectName(name);
    // All columns start with the same width. An empty list makes a view without columns, as the
    // hidden lvEditBatch and lvTemp use it.
    for (const QString& c : columns)
        l->AddColumn(c, width);
    return l;
}

PictureBox* hiddenBox(const QString& name, QWidget* parent)
{
    auto* p = new PictureBox(name, parent);
    // An explicit hide() outlasts the showing of the parent: the box stays hidden until something
    // calls show() on it.
    p->hide();
    return p;
}

ClickLabel* caption(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new ClickLabel(name, text, parent);
    // A plain child widget does not paint its own background, so without this the Window colour
    // set below would not appear.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    // Both colours are taken from roles of the current palette, so the caption matches the
    // desktop's theme as it is when the label is created.
    pal.setColor(QPalette::Window, pal.color(QPalette::Mid));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::BrightText));
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setFixedHeight(26);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}
}

// Has to run before subConnectCommands and the subSetup methods, which connect these members or
// copy their pointers.
void frmMain::subCompose()
{
    setObjectName(QStringLiteral("frmMain"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // The order follows the dependencies. The splitters are the parents of the panes, the hidden
    // controls include the ilEdit image list that the browse and task panes use, and the task pane
    // is built inside picView from the preview pane.
    subComposeStatusBar(client);
    subComposeSplitters(client);
    subComposeHiddenControls(client);
    subComposeBrowsePane();
    subComposePreviewPane();
    subComposeTaskPane();
    subComposeMetadataPane();
    subComposeFolderPane();
    subComposeBasketPane();
    subComposeMenus();
}

// The status bar, seven keyed panels.
void frmMain::subComposeStatusBar(QWidget* client)
{
    sbMain = new StatusBar(client);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    struct PanelDef {
        const char* key;
        const char* text;
        const char* tip;
        sbr::AutoSize size;
        int width;
    };
    // The key is how other code finds a panel again: the refusal notice in subConnectCommands asks
    // for "folder". Since it skips a panel it cannot find, renaming a key here would make that
    // message disappear without an error.
    const PanelDef panels[] = {
        {"filename", "No file selected", "Filename of the previewed image", sbr::sbrSpring, 100},
        {"pages", "", "Total number of pages", sbr::sbrContents, 30},
        {"resolution", "", "Width, Height, Depth, Type of the previewed image", sbr::sbrContents, 60},
        {"queue", "", "", sbr::sbrContents, 60},
        {"metadata", "", "", sbr::sbrContents, 30},
        {"folder", "", "Path of the current working folder", sbr::sbrSpring, 60},
        {"status", "", "", sbr::sbrContents, 50},
    };
    for (const PanelDef& d : panels) {
        StatusPanel* p = sbMain->Add(0, QString::fromLatin1(d.key), QString::fromLatin1(d.text), d.size, d.width);
        // The texts are converted as Latin-1, so characters outside that set cannot be written
        // directly in the table.
        p->setToolTipText(QString::fromLatin1(d.tip));
    }
}

// The splitters.
void frmMain::subComposeSplitters(QWidget* client)
{
    // The splitters are nested. splMain holds splRight and splLeft, and splRight holds splView.
    // The browse pane goes into splRight, the preview and metadata panes into splView, and the
    // folder and basket panes into splLeft.
    splMain = new Splitter(client);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setOrientation(1);
    splRight = new Splitter(splMain);
    splRight->setObjectName(QStringLiteral("splRight"));
    splLeft = new Splitter(splMain);
    splLeft->setObjectName(QStringLiteral("splLeft"));
    splView = new Splitter(splRight);
    splView->setObjectName(QStringLiteral("splView"));
}

// The hidden window controls and pictures.
void frmMain::subComposeHiddenControls(QWidget* client)
{
    fileMain = new QListWidget(client);
    fileMain->setObjectName(QStringLiteral("fileMain"));
    fileMain->hide();
    // Not shown, but still in use: the browse-preview and builders concerns both receive this list
    // through their controls.
    lvEditBatch = listView(QStringLiteral("lvEditBatch"), client, {});
    lvEditBatch->hide();
    pTemp = makePictureHolder(QStringLiteral("pTemp"), {}, client);
    LTemp = makePictureHolder(QStringLiteral("LTemp"), {}, client);
    imgQueue = makePictureHolder(QStringLiteral("imgQueue"), stock(QStyle::SP_DirClosedIcon), client);
    imgMetadata = makePictureHolder(QStringLiteral("imgMetadata"), stock(QStyle::SP_FileDialogInfoView), client);
    imgFolder = makePictureHolder(QStringLiteral("imgFolder"), stock(QStyle::SP_DirOpenIcon), client);
    auto holder = [client](const char* name, const QPixmap& pm) {
        return makePictureHolder(QString::fromLatin1(name), pm, client);
    };
    // The picture buttons' pictures: scalable icons by meaning, drawn in the palette's colours.
    auto icon = [client](const char* name, const char* iconName) {
        // The label starts with an empty pixmap and gets its picture as an icon on the next line,
        // unlike holder above, which takes a finished pixmap of one size.
        QLabel* l = makePictureHolder(QString::fromLatin1(name), {}, client);
        subSetPictureIcon(l, fncButtonIcon(QString::fromLatin1(iconName)));
        return l;
    };
    picSaveMultiPage = icon("picSaveMultiPage", "save");
    picDetailFolder = icon("picDetailFolder", "view-details");
    picThumbnailFolder = icon("picThumbnailFolder", "view-thumbnails");
    picAddToQueue = icon("picAddToQueue", "basket-add");
    picBrowseSettings = icon("picBrowseSettings", "settings");
    picBrowseAbout = icon("picBrowseAbout", "help");
    picPreviewView = icon("picPreviewView", "fit");
    picPreviewPrevious = icon("picPreviewPrevious", "go-previous");
    picPreviewNext = icon("picPreviewNext", "go-next");
    picPreviewType = icon("picPreviewType", "preview-type");
    picPreviewSave = icon("picPreviewSave", "save");
    picBatchPrint = icon("picBatchPrint", "print");
    picMetadataEdit = icon("picMetadataEdit", "edit");
    picMetadataAdd = icon("picMetadataAdd", "add");
    picPreviewEdit = icon("picPreviewEdit", "edit");
    picPreviewPrint = icon("picPreviewPrint", "print");
    picTwainAcquire = icon("picTwainAcquire", "scanner");
    picCapture = icon("picCapture", "capture");
    picSaveAppend = icon("picSaveAppend", "append");
    // Rendered once at 32 by 32 pixels, so it does not scale as the icons above do.
    picMultiPage = holder("picMultiPage", fncButtonIcon(QStringLiteral("pages")).pixmap(32, 32));
    // Same order as the two tip arrays: position 0 is the new basket and position 5 the move down.
    const char* const editIcons[] = {"document-new", "document-open", "save", "remove", "go-up", "go-down"};
    for (int i = 0; i < kEditBarButtons; ++i) {
        QLabel* l = makePictureHolder(QStringLiteral("IconEditbar_%1").arg(i), {}, client);
        subSetPictureIcon(l, fncButtonIcon(QString::fromLatin1(editIcons[i])));
        // Appended in loop order, so IconEditbar[i] is the picture for button i of the task bars.
        IconEditbar << l;
    }
    IconReset = icon("IconReset", "reset");
    IconOriginalImage = icon("IconOriginalImage", "original");
    // Shared by lvEdit and lvEditPreview, which are built later and take the pointer at that time.
    // Created after them, it would reach them unset.
    ilEdit = new ImageList(QSize(16, 16), this);
    ilEdit->setObjectName(QStringLiteral("ilEdit"));
}

// The browse pane.
void frmMain::subComposeBrowsePane()
{
    picBrowse = new PictureBox(QStringLiteral("picBrowse"), splRight);
    lblBrowse = caption(QStringLiteral("lblBrowse"), QStringLiteral(" Browse File System"), picBrowse);
    tbsBrowse = new TabStrip(QStringLiteral("tbsBrowse"), picBrowse);
    tbsBrowse->addTab(QStringLiteral("File System"));
    picFileSystem = new PictureBox(QStringLiteral("picFileSystem"), picBrowse);
    ftvBrowse = new FolderTree(QStringLiteral("ftvBrowse"), picFileSystem);
    timerShowFiles = new QTimer(picFileSystem);
    timerShowFiles->setObjectName(QStringLiteral("timerShowFiles"));
    // Starting a single-shot timer that is already running begins its interval anew. Starts at 0,
    // 100 and 150 ms therefore give one timeout, at 350 ms, so a quick series of triggers ends in
    // a single run.
    timerShowFiles->setInterval(200);
    timerShowFiles->setSingleShot(true);
    lvEdit = listView(QStringLiteral("lvEdit"), picBrowse, {QStringLiteral("Task")}, 160);
    lvEdit->setSmallIcons(ilEdit);
    // The tree and this task list share the browse pane; the pane starts with the file system, so
    // the list and its button bar are hidden.
    lvEdit->hide();
    picEditBar = hiddenBox(QStringLiteral("picEditBar"), picBrowse);
    for (int i = 0; i < kEditBarButtons; ++i) {
        QPushButton* b =
            pictureButton(QStringLiteral("cmdEditBar_%1").arg(i), {}, QString::fromLatin1(kEditBarTips[i]), picEditBar);
        // The buttons are 28 pixels wide and set 30 apart, which leaves a gap of 2. The sixth
        // starts at 150 and ends at 178.
        b->move(i * 30, 0);
        cmdEditBar << b;
    }
    // The bar is a plain box that gets its width by hand: 6 buttons at 30 pixels make 180, enough
    // for the last one to end inside it.
    picEditBar->resize(kEditBarButtons * 30, 24);
}

// The preview pane.
void frmMain::subComposePreviewPane()
{
    picView = new PictureBox(QStringLiteral("picView"), splView);
    picView->setAutoFillBackground(true);  // covers the panes below it in the layouts that enlarge it
    Label4 = caption(QStringLiteral("Label4"), QStringLiteral("Preview"), picView);
    picToolbarPreview = new FlowBar(QStringLiteral("picToolbarPreview"), picView);
    cmdPreviewSave = pictureButton(QStringLiteral("cmdPreviewSave"), QStringLiteral("    Save"),
                                   QStringLiteral("Save preview as"), picToolbarPreview);
    cmdPreviewType = pictureButton(QStringLiteral("cmdPreviewType"), QStringLiteral("    Optimized"),
                                   QStringLiteral("Preview selection"), picToolbarPreview);
    cmdPreviewPrint = pictureButton(QStringLiteral("cmdPreviewPrint"), QStringLiteral("    Print"),
                                    QStringLiteral("Print the previewed image"), picToolbarPreview);
    cmdPreviewView = pictureButton(QStringLiteral("cmdPreviewView"), QStringLiteral("  Actual Size"),
                                   QStringLiteral("Preview zoom"), picToolbarPreview);
    cmdPreviewPrevious =
        pictureButton(QStringLiteral("cmdPreviewPrevious"), {}, QStringLiteral("Previous file"), picToolbarPreview);
    cmdPreviewNext =
        pictureButton(QStringLiteral("cmdPreviewNext"), {}, QStringLiteral("Next file"), picToolbarPreview);
    CmdPreviewEdit = pictureButton(QStringLiteral("CmdPreviewEdit"), QStringLiteral("    Edit"),
                                   QStringLiteral("Edit/Enhance image"), picToolbarPreview);
    // The order of this list is the order in which the buttons are added to the bar, so moving an
    // entry here moves the button.
    for (QPushButton* b : {cmdPreviewSave, cmdPreviewType, cmdPreviewPrint, cmdPreviewView, cmdPreviewPrevious,
                           cmdPreviewNext, CmdPreviewEdit})
        picToolbarPreview->addWidget(b);
    PicViewImage = new PictureBox(QStringLiteral("PicViewImage"), picView);
    PicViewImage->setAutoFillBackground(true);
    {
        QPalette pal = PicViewImage->palette();
        // Takes effect because the box fills its own background, set just above.
        pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
        PicViewImage->setPalette(pal);
    }
    ibMain = new ImageBox(PicViewImage);
    ibMain->setObjectName(QStringLiteral("ibMain"));
    // A second image box beside ibMain in the same parent, kept hidden. It is handed to the
    // builders concern, while ibMain shows the preview.
    ibTemp = new ImageBox(PicViewImage);
    ibTemp->setObjectName(QStringLiteral("ibTemp"));
    ibTemp->hide();
    // Never meant for display at this point: the box starts hidden, and the acquisition host
    // stores the path of the shown file in its Tag.
    PicTiff = hiddenBox(QStringLiteral("PicTiff"), PicViewImage);
    hsbView = new QScrollBar(Qt::Horizontal, picView);
    hsbView->setObjectName(QStringLiteral("hsbView"));
    vsbView = new QScrollBar(Qt::Vertical, picView);
    vsbView->setObjectName(QStringLiteral("vsbView"));
    // Just the thickness of each scroll bar is set, from its size hint: the height of the
    // horizontal one and the width of the vertical one. Their lengths stay as they are for the
    // layout pass.
    hsbView->resize(hsbView->width(), hsbView->sizeHint().height());
    vsbView->resize(vsbView->sizeHint().width(), vsbView->height());
}

// The task pane of the edit view: the task groups, the option panels with their buttons, and the
// edit view's task list.
void frmMain::subComposeTaskPane()
{
    eb = new ExplorerBar(QStringLiteral("eb"), picView);
    eb->resize(250, 400);
    eb->hide();
    picDialog = new PictureBox(QStringLiteral("picDialog"), picView);
    picDialog->setMinimumHeight(150);
    // Holds the addresses of the members, so the loop below can store each new panel in its own
    // member. Entry i must stand for the same panel as entry i of panelNames, or a panel would
    // carry another one's object name.
    PictureBox** panels16[] = {&picContrast, &picBrightness, &picSharpen,   &picBlur,  &picFlip,    &picResize,
                               &picRotate,   &picCrop,       &picWatermark, &picText,  &picNothing, &picCanvas,
                               &picFrame,    &picMask,       &picShadow,    &picRedEye};
    const char* const panelNames[] = {
        "picContrast",  "picBrightness", "picSharpen", "picBlur",   "picFlip",  "picResize", "picRotate", "picCrop",
        "picWatermark", "picText",       "picNothing", "picCanvas", "picFrame", "picMask",   "picShadow", "picRedEye"};
    // The count is written out, so a new panel needs an entry in both arrays and a higher limit
    // here; otherwise its member is left unset.
    for (int i = 0; i < 16; ++i) {
        *panels16[i] = new PictureBox(QString::fromLatin1(panelNames[i]), picDialog);
        (*panels16[i])->resize(210, 100);
        (*panels16[i])->hide();
    }
    auto* nothing = new QLabel(QStringLiteral("Select a task above to see its options."), picNothing);
    nothing->setWordWrap(true);
    nothing->setGeometry(4, 4, 200, 40);
    // The loop above hid this panel along with the others. It is shown again so that the options
    // area opens with the hint instead of an empty space.
    picNothing->show();
    // The caller picks the row. Each box is 24 pixels high and the rows are 28 apart, so the three
    // boxes in picText at 4, 32 and 60 keep a gap of 4 and end at 84, inside the panel's height of
    // 100.
    auto combo = [](const char* name, QWidget* parent, int y) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(4, y, 200, 24);
        return c;
    };
    cboMergeStyle = combo("cboMergeStyle", picWatermark, 4);
    ComboFilter = combo("ComboFilter", picResize, 4);
    cboPosition = combo("cboPosition", picText, 4);
    ComboFontFamily = combo("ComboFontFamily", picText, 32);
    comboFontSize = combo("comboFontSize", picText, 60);
    picEditPanel = new PictureBox(QStringLiteral("picEditPanel"), picDialog);
    cmdApply = new QPushButton(QStringLiteral("Preview"), picEditPanel);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdOK = new QPushButton(QStringLiteral("Confirm"), picEditPanel);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdReset = pictureButton(QStringLiteral("cmdReset"), QStringLiteral("    Reset"),
                             QStringLiteral("Reset the options"), picEditPanel);
    cmdOriginalImage = pictureButton(QStringLiteral("cmdOriginalImage"), QStringLiteral("    Original"),
                                     QStringLiteral("Back to the original image"), picEditPanel);
    // Two columns of 100 pixels with a gap of 6 give 206, the width of picEditPanel. The second
    // row starts at 28 and ends at 52, within its height of 54.
    cmdApply->setGeometry(0, 0, 100, 24);
    cmdOK->setGeometry(106, 0, 100, 24);
    cmdReset->move(0, 28);
    cmdOriginalImage->move(106, 28);
    // pictureButton fixed the width by the caption. Setting it again lines Reset and Original up
    // with the two buttons above them; the height of 24 stays.
    cmdReset->setFixedWidth(100);
    cmdOriginalImage->setFixedWidth(100);
    // Placed 4 pixels below the option panels, which are 100 high, so the buttons stay visible
    // whichever panel is open.
    picEditPanel->setGeometry(0, 104, 206, 54);
    // Both buttons start disabled. The browse-preview concern receives them through its controls.
    cmdApply->setEnabled(false);
    cmdOK->setEnabled(false);
    picEditPreview = new PictureBox(QStringLiteral("picEditPreview"), picView);
    picEditPreview->setMinimumHeight(150);
    lvEditPreview = listView(QStringLiteral("lvEditPreview"), picEditPreview, {QStringLiteral("Task")}, 160);
    lvEditPreview->setSmallIcons(ilEdit);
    // Starts below the row of buttons, which is 24 high, and ends at 28 + 120 = 148, just inside
    // the minimum height of 150 set for the pane.
    lvEditPreview->setGeometry(0, 28, 210, 120);
    for (int i = 0; i < kEditBarButtons; ++i) {
        QPushButton* b = pictureButton(QStringLiteral("cmdEditPreview_%1").arg(i), {},
                                       QString::fromLatin1(kEditPreviewTips[i]), picEditPreview);
        b->move(i * 30, 0);
        // The position in this list is the index that cmdEditPreview_Click receives, as
        // subConnectCommands passes the loop counter.
        cmdEditPreview << b;
    }
}

// The metadata pane.
void frmMain::subComposeMetadataPane()
{
    PicMetadata = new PictureBox(QStringLiteral("PicMetadata"), splView);
    lblMetadata = caption(QStringLiteral("lblMetadata"), QStringLiteral(" Metadata"), PicMetadata);
    tbsMetadata = new TabStrip(QStringLiteral("tbsMetadata"), PicMetadata);
    // The order of the two tabs matters: lblMetadata_Click takes tab 1 to be EXIF and opens the
    // IPTC menu for anything else.
    tbsMetadata->addTab(QStringLiteral("EXIF Tags"));
    tbsMetadata->addTab(QStringLiteral("IPTC File Info"));
    ilMetadata = new ImageList(QSize(16, 16), this);
    ilMetadata->setObjectName(QStringLiteral("ilMetadata"));
    ilMetadata->Add(QStringLiteral("edit"), stock(QStyle::SP_FileDialogDetailedView));
    lvExif = listView(QStringLiteral("lvExif"), PicMetadata, {QStringLiteral("Attribute"), QStringLiteral("Value")});
    lvIPTC = listView(QStringLiteral("lvIPTC"), PicMetadata, {QStringLiteral("Attribute"), QStringLiteral("Value")});
    lvExif->setSmallIcons(ilMetadata);
    lvIPTC->setSmallIcons(ilMetadata);
    // The EXIF tab comes first, so the IPTC list starts hidden, and so does its button bar at the
    // end of this method. The two have to agree with the selected tab.
    lvIPTC->hide();
    picEXIFBar = new FlowBar(QStringLiteral("picEXIFBar"), PicMetadata, true);
    picIPTCBar = new FlowBar(QStringLiteral("picIPTCBar"), PicMetadata, true);
    // The position of a tip is also the index passed to cmdEXIFBar_Click, so reordering the tips
    // alone would put the wrong text on a button.
    const char* const exifTips[] = {"Edit the selected EXIF tag",
                                    "Create a new editable EXIF tag",
                                    "Remove the selected EXIF tag from the image",
                                    "Empty all EXIF tags from the image ( all EXIF tags will be discarded)",
                                    "Open an existing EXIF file (.XIFF)",
                                    "Save the current EXIF tags from the image to file (.XIFF)"};
    // The IPTC bar has its own numbering and no create button. Opening a file is index 1 here but
    // 4 on the EXIF bar, so an index cannot be carried from one bar to the other.
    const char* const iptcTips[] = {"Edit the selected IPTC tag", "Open an existing IPTC file (.FFO)",
                                    "Save the current IPTC tags from the image to file (.FFO)",
                                    "Delete the selected IPTC tag from the image",
                                    "Empty all IPTC tags from the image (all tags will be discarded)"};
    for (int i = 0; i < 6; ++i) {
        QPushButton* b =
            pictureButton(QStringLiteral("cmdEXIFBar_%1").arg(i), {}, QString::fromLatin1(exifTips[i]), picEXIFBar);
        // Replaces the 28 by 24 size that pictureButton gives a button without a caption, so it
        // must come after that call. The IPTC buttons get the same size.
        b->setFixedSize(mainlayout::kMetadataBarWidth, 22);
        picEXIFBar->addWidget(b);
        cmdEXIFBar << b;
    }
    for (int i = 0; i < 5; ++i) {
        QPushButton* b =
            pictureButton(QStringLiteral("cmdIPTCBar_%1").arg(i), {}, QString::fromLatin1(iptcTips[i]), picIPTCBar);
        b->setFixedSize(mainlayout::kMetadataBarWidth, 22);
        picIPTCBar->addWidget(b);
        cmdIPTCBar << b;
    }
    picIPTCBar->hide();
}

// The folder pane.
void frmMain::subComposeFolderPane()
{
    picFolder = new PictureBox(QStringLiteral("picFolder"), splLeft);
    lblFolder = caption(QStringLiteral("lblFolder"), QStringLiteral(" Folder view"), picFolder);
    PicToolbarFolder = new FlowBar(QStringLiteral("PicToolbarFolder"), picFolder);
    cmdBrowseSettings = pictureButton(QStringLiteral("cmdBrowseSettings"), QStringLiteral("     Settings"),
                                      QStringLiteral("Adjust setting"), PicToolbarFolder);
    cmdBrowseAbout = pictureButton(QStringLiteral("cmdBrowseAbout"), QStringLiteral("      Help"),
                                   QStringLiteral("Help and other resources"), PicToolbarFolder);
    cmdThumbnailFolder = pictureButton(QStringLiteral("cmdThumbnailFolder"), {},
                                       QStringLiteral("Thumbnail view of files"), PicToolbarFolder);
    cmdDetailFolder =
        pictureButton(QStringLiteral("cmdDetailFolder"), {}, QStringLiteral("Detail view of files"), PicToolbarFolder);
    for (QPushButton* b : {cmdBrowseSettings, cmdBrowseAbout, cmdThumbnailFolder, cmdDetailFolder})
        PicToolbarFolder->addWidget(b);
    lvFolder = listView(QStringLiteral("lvFolder"), picFolder,
                        {QStringLiteral("File Name"), QStringLiteral("Resolution"), QStringLiteral("Size"),
                         QStringLiteral("Pages"), QStringLiteral("Type"), QStringLiteral("Date Created"),
                         QStringLiteral("Date Modified"), QStringLiteral("Date Accessed")});
    // Two image lists for the same folder view: this one has room for 55 by 55 pictures and starts
    // empty, while the 16 by 16 one below already holds a general file picture under the key
    // "file".
    ilFolder = new ImageList(QSize(55, 55), this);
    ilFolder->setObjectName(QStringLiteral("ilFolder"));
    illvFolder = new ImageList(QSize(16, 16), this);
    illvFolder->setObjectName(QStringLiteral("illvFolder"));
    illvFolder->Add(QStringLiteral("file"), stock(QStyle::SP_FileIcon));
}

// The basket pane.
void frmMain::subComposeBasketPane()
{
    PicQueue = new PictureBox(QStringLiteral("PicQueue"), splLeft);
    lblQueue = caption(QStringLiteral("lblQueue"), QStringLiteral(" Basket"), PicQueue);
    picLiveBar = new FlowBar(QStringLiteral("picLiveBar"), PicQueue, true);
    cmdAddToQueue =
        pictureButton(QStringLiteral("cmdAddToQueue"), {},
                      QStringLiteral("Add the selected files from the folder view to the image basket."), picLiveBar);
    // The add button takes the first place in the bar but is not part of cmdPages, so the button
    // for cmdPages[0] is the second one the user sees.
    picLiveBar->addWidget(cmdAddToQueue);
    const char* const pagesTips[] = {"Create a new image basket", "Open an existing image basket from file (.IBF)",
                                     "Save the current image basket to file (.IBF)",
                                     "Remove the selected file items from the image basket"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b =
            pictureButton(QStringLiteral("cmdPages_%1").arg(i), {}, QString::fromLatin1(pagesTips[i]), picLiveBar);
        picLiveBar->addWidget(b);
        // cmdPages[i] reports i to the basket's cmdPages_Click, so these four have to stay in the
        // order of the tips: new, open, save, remove.
        cmdPages << b;
    }
    lvPages = listView(QStringLiteral("lvPages"), PicQueue,
                       {QStringLiteral("File Name"), QStringLiteral("Resolution"), QStringLiteral("Size"),
                        QStringLiteral("Type"), QStringLiteral("Path")});
    PicToolBarQueue = new FlowBar(QStringLiteral("PicToolBarQueue"), PicQueue);
    cmdBatchPrint = pictureButton(QStringLiteral("cmdBatchPrint"), QStringLiteral("    Print"),
                                  QStringLiteral("Print all images in basket"), PicToolBarQueue);
    cmdsaveAppend = pictureButton(QStringLiteral("cmdsaveAppend"), QStringLiteral("      Append"),
                                  QStringLiteral("Append an existing TIFF/PDF file with the files from the basket"),
                                  PicToolBarQueue);
    cmdCapture = pictureButton(QStringLiteral("cmdCapture"), {},
                               QStringLiteral("Source raw images from capture utility"), PicToolBarQueue);
    cmdTwainAcquire = pictureButton(QStringLiteral("cmdTwainAcquire"), {},
                                    QStringLiteral("Source raw images from twain devices"), PicToolBarQueue);
    cmdSaveAs = pictureButton(QStringLiteral("cmdSaveAs"), QStringLiteral("       Save As"),
                              QStringLiteral("Save the files in the basket into a multi-page file (TIFF/PDF)"),
                              PicToolBarQueue);
    for (QPushButton* b : {cmdBatchPrint, cmdsaveAppend, cmdCapture, cmdTwainAcquire, cmdSaveAs})
        PicToolBarQueue->addWidget(b);
    pbQueue = new QProgressBar(PicQueue);
    pbQueue->setObjectName(QStringLiteral("pbQueue"));
    pbQueue->setTextVisible(false);
    pbQueue->hide();
    pbAddToBasket = new QProgressBar(PicQueue);
    pbAddToBasket->setObjectName(QStringLiteral("pbAddToBasket"));
    pbAddToBasket->setTextVisible(false);
    pbAddToBasket->hide();
    // Without the filter the window's eventFilter would not see clicks on this bar, and
    // pbQueue_Click could not raise the cancel flag. The bar for adding to the basket gets no
    // filter here.
    pbQueue->installEventFilter(this);
    // The acquisition concern is given this list together with lvPages.
    ilPages = new ImageList(QSize(55, 55), this);
    ilPages->setObjectName(QStringLiteral("ilPages"));
    lstUniqueFiles = new QListWidget(PicQueue);
    lstUniqueFiles->setObjectName(QStringLiteral("lstUniqueFiles"));
    lstUniqueFiles->hide();
    lvTemp = listView(QStringLiteral("lvTemp"), PicQueue, {});
    lvTemp->hide();
}

void frmMain::subComposeMenus()
{
    using namespace mainmenus;
    // The Preview menu: its own entries, then the three submenus that the toolbar also opens alone.
    // Entries that change the basket, write files or start a run pass the door of the long operations;
    // Previous and Next only browse.
    const auto previewCommand = commandgate::guarded([this](int i) { mnuPreview_Click(i); });
    // The index decides the path: 2 and 3, Previous and Next, call the handler directly, and the
    // rest go through the guarded copy. previewCommand is captured by value because the local
    // variable is gone by the time an entry is chosen.
    mnuPreviewParent = buildMenu(this, previewMenu(), mnuPreview, [this, previewCommand](int i) {
        if (i == 2 || i == 3)
            mnuPreview_Click(i);
        else
            previewCommand(i);
    });
    mnuSavePreviewAsParent = buildMenu(this, savePreviewAsMenu(), mnuSavePreviewAs,
                                       commandgate::guarded([this](int i) { mnuSavePreviewAs_Click(i); }));
    mnuPreviewFitParent = buildMenu(this, previewFitMenu(), mnuPreviewFit, [this](int i) { mnuPreviewFit_Click(i); });
    mnuPreviewTypeParent =
        buildMenu(this, previewTypeMenu(), mnuPreviewType, [this](int i) { mnuPreviewType_Click(i); });
    // Runs after both menus are built, since buildMenu fills the two lists. It makes the entries
    // able to carry a check mark but sets none.
    for (QAction* a : mnuPreviewFit + mnuPreviewType)
        a->setCheckable(true);
    // QMenu::addMenu does not take ownership of a menu passed to it, so the same object can be a
    // submenu here and still be opened alone below its toolbar button.
    mnuPreviewParent->addMenu(mnuSavePreviewAsParent);
    mnuPreviewParent->addSeparator();
    mnuPreviewParent->addMenu(mnuPreviewFitParent);
    mnuPreviewParent->addMenu(mnuPreviewTypeParent);

    QList<QAction*> folderEntries;
    mnuContextFolderParent = buildMenu(this, contextFolderMenu(), folderEntries, commandgate::guarded([this](int i) {
                                           // Entry 2 refreshes the folder; any other entry goes to
                                           // mnuContextFolder_Click, which is not told which one
                                           // was chosen.
                                           if (i == 2)
                                               subRefreshFolder();
                                           else
                                               mnuContextFolder_Click();
                                       }));
    // value() gives a null pointer instead of failing when the menu has fewer entries. The 2 on
    // the next line is the same position the handler above tests for, so the two must change
    // together.
    mnuContextFolder = folderEntries.value(0);
    mnuContextFolderRefresh = folderEntries.value(2);
    mnuContextBasket =
        buildMenu(this, contextBasketMenu(), mnuContext, commandgate::guarded([this](int i) { mnuContext_Click(i); }));
    mnuSaveAsParent =
        buildMenu(this, saveAsMenu(), mnuSaveAs, commandgate::guarded([this](int i) { mnuSaveAs_Click(i); }));
    // Left unguarded, so help stays available during a long operation. The index is compared with
    // the named entries of mainmenus in mnuAbout_Click.
    mnuAboutParent = buildMenu(this, aboutMenu(), mnuAbout, [this](int i) { mnuAbout_Click(i); });
}
