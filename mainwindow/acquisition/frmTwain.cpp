/*
 * Runs the window that takes pages from a scanner and sends them either to the image basket or to
 * files on disk. The constructor builds the controls, hangs its callbacks on the image box and
 * fills the choices from TwainSettings. Acquire picks a source, prepares the page roads and starts
 * the image box, which hands pages back through ImageBox1_OnAcquire. The scanner's settings window
 * runs through fncShowScannerSettings, which also sets up the page filter before a scan. The
 * filter works on the scanning worker, while the widgets belong to the window's thread.
 */
#include "mainwindow/acquisition/frmTwain.h"
#include "controls/ocroption/ucOcrOption.h"
#include "output/pagerun/PageOcr.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "foundation/errors/ErrorReport.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/acquisition/DialogBanner.h"
#include "mainwindow/acquisition/frmScanSettings.h"
#include "platform/imagebox/box/ImageBox.h"
#include "sources/acquisition/AcquiredFiles.h"
#include "sources/acquisition/ScanProfileStore.h"
#include "sources/acquisition/ScannedPageFilter.h"
#include "sources/acquisition/TwainPageRoads.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// VbError number that cmdAcquire_Click shows as the device's own message instead of passing it to
// the general error handler.
constexpr int32_t kErrDevice = 57;
}

// Builds the window from top to bottom, then connects the image box, and loads the stored choices
// last, because loading them touches nearly every control made here.
frmTwain::frmTwain(Acquisition& owner) : QDialog(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_owner(owner)
{
    setObjectName(QStringLiteral("frmTwain"));
    setWindowTitle(QStringLiteral("Acquire"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);

    const DialogBanner banner =
        makeDialogBanner(this, QStringLiteral("Twain Devices"),
                         QStringLiteral("Acquire images from twain devices to generate documents"));
    Label18 = banner.heading;
    Label19 = banner.line;
    layout->addWidget(banner.frame);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(12, 6, 12, 0);
    auto* left = new QVBoxLayout;
    Label2 = new QLabel(
        QStringLiteral("If you have a Twain compatible scanner, video capture card or numeric camera, you can acquire "
                       "and create an image or multipage document or you can choose to place the acquired images "
                       "into the image basket for further processing. If you have several capture devices, select "
                       "the desired device from the Select Source dialog then click OK. An automatic document "
                       "feeder (ADF) is also supported."),
        this);
    Label2->setWordWrap(true);
    left->addWidget(Label2);
    auto* acquireGroup = new QButtonGroup(this);
    optAcquire[0] = new QRadioButton(QStringLiteral("Put acquired images to Basket"), this);
    optAcquire[1] = new QRadioButton(QStringLiteral("Save acquired images to Disk"), this);
    // The button ids equal the array indexes, so the click handlers can use the id directly as the
    // choice, 0 or 1.
    for (int i = 0; i < 2; ++i) {
        optAcquire[size_t(i)]->setObjectName(QStringLiteral("optAcquire%1").arg(i));
        acquireGroup->addButton(optAcquire[size_t(i)], i);
        left->addWidget(optAcquire[size_t(i)]);
    }
    // idClicked comes from a click, not from setChecked, so subSetupOptions has to call the
    // handler itself when it restores a stored choice.
    connect(acquireGroup, &QButtonGroup::idClicked, this, [this](int id) { optAcquire_Click(id); });

    FrameTwain = new QGroupBox(QStringLiteral("Options"), this);
    auto* fl = new QVBoxLayout(FrameTwain);
    picSave = new QWidget(FrameTwain);
    picSave->setObjectName(QStringLiteral("picSave"));
    auto* saveLayout = new QVBoxLayout(picSave);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    auto* fileGroup = new QButtonGroup(this);
    optFile[0] = new QRadioButton(QStringLiteral("Save as single-page files"), picSave);
    optFile[1] = new QRadioButton(QStringLiteral("Save as multi-page file"), picSave);
    for (int i = 0; i < 2; ++i) {
        optFile[size_t(i)]->setObjectName(QStringLiteral("optFile%1").arg(i));
        fileGroup->addButton(optFile[size_t(i)], i);
    }
    optFile[0]->setChecked(true);
    connect(fileGroup, &QButtonGroup::idClicked, this, [this](int id) { optFile_Click(id); });
    cboSinglepage = new QComboBox(picSave);
    cboSinglepage->setObjectName(QStringLiteral("cboSinglepage"));
    cboMultipage = new QComboBox(picSave);
    cboMultipage->setObjectName(QStringLiteral("cboMultipage"));
    auto* kinds = new QGridLayout;
    kinds->addWidget(optFile[0], 0, 0);
    kinds->addWidget(optFile[1], 1, 0);
    auto* formats = new QHBoxLayout;
    formats->addWidget(cboSinglepage);
    formats->addWidget(cboMultipage);
    formats->addStretch(1);
    // The two format boxes share one cell that spans both rows. optFile_Click shows one of them at
    // a time, so the visible one stands beside both radio buttons.
    kinds->addLayout(formats, 0, 1, 2, 1);
    kinds->setColumnStretch(1, 1);
    saveLayout->addLayout(kinds);
    // The names in a form of their own with the labels above the boxes, so that the folder box has the
    // whole width of the frame for the path.
    auto* names = new QFormLayout;
    names->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    names->setRowWrapPolicy(QFormLayout::WrapAllRows);
    lblFileName = new QLabel(QStringLiteral("File name:"), picSave);
    txtFileName = new QLineEdit(picSave);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    names->addRow(lblFileName, txtFileName);
    Label1 = new QLabel(QStringLiteral("Saved in:"), picSave);
    txtFolder = new QLineEdit(picSave);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    cmdBrowse = new QPushButton(QStringLiteral("Browse"), picSave);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    names->addRow(Label1, folderRow);
    saveLayout->addLayout(names);
    chkOverwrite = new QCheckBox(QStringLiteral("Overwrite if file exists"), picSave);
    chkOverwrite->setObjectName(QStringLiteral("chkOverwrite"));
    saveLayout->addWidget(chkOverwrite);
    picOcr = new ucOcrOption(picSave);
    saveLayout->addWidget(picOcr);
    // These signals also fire when the lists are filled and when a stored index is selected, not
    // just on a user's choice. The OCR options may therefore be switched several times during
    // loading, and the last call in subSetupOptions settles them.
    connect(cboSinglepage, &QComboBox::currentIndexChanged, this, [this] { subShowOcrOption(); });
    connect(cboMultipage, &QComboBox::currentIndexChanged, this, [this] { subShowOcrOption(); });
    fl->addWidget(picSave);
    left->addWidget(FrameTwain);
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    ImageBox1 = new ImageBox(this);
    ImageBox1->setObjectName(QStringLiteral("ImageBox1"));
    ImageBox1->setFixedSize(220, 260);
    ImageBox1->ImgFitToView(true);  // AutoZoom: each page fitted to the box
    right->addWidget(ImageBox1);
    auto* sizeRow = new QHBoxLayout;
    lblSize = new QLabel(QString(), this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    cmdfit = new QPushButton(QStringLiteral("       Best Fit"), this);
    cmdfit->setObjectName(QStringLiteral("cmdfit"));
    {
        // picFit: a frame with arrows to its corners.
        QPixmap pm(16, 16);
        // A new pixmap starts with undefined contents, so it has to be cleared before the lines
        // are drawn.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        // With a pen one pixel wide, a rectangle at 3 with size 9 has its far edges at 3 + 9 = 12,
        // which is where the corner lines below end.
        p.drawRect(3, 3, 9, 9);
        p.drawLine(0, 0, 3, 3);
        p.drawLine(15, 0, 12, 3);
        p.drawLine(0, 15, 3, 12);
        p.drawLine(15, 15, 12, 12);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        cmdfit->setIcon(QIcon(pm));
    }
    sizeRow->addWidget(lblSize, 1);
    sizeRow->addWidget(cmdfit);
    right->addLayout(sizeRow);
    columns->addLayout(right, 0);
    layout->addLayout(columns);

    mnuFitParent = new QMenu(QStringLiteral("Fit"), this);
    mnuFit[0] = mnuFitParent->addAction(QStringLiteral("Best Fit"));
    mnuFit[1] = mnuFitParent->addAction(QStringLiteral("Actual Size"));
    for (int i = 0; i < 2; ++i) {
        mnuFit[size_t(i)]->setCheckable(true);
        // triggered is not emitted by setChecked, so mnuFit_Click can set the check marks without
        // calling itself again.
        connect(mnuFit[size_t(i)], &QAction::triggered, this, [this, i] { mnuFit_Click(i); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 0);
    buttons->addStretch(1);
    cmdSettings = new QPushButton(QStringLiteral("Settings"), this);
    cmdSettings->setObjectName(QStringLiteral("cmdSettings"));
    cmdSettings->setToolTip(QStringLiteral("The scanner's own settings: source, mode, resolution, page size, area"));
    buttons->addWidget(cmdSettings);
    cmdAcquire = new QPushButton(QStringLiteral("Acquire"), this);
    cmdAcquire->setObjectName(QStringLiteral("cmdAcquire"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdAcquire);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the name or
    // folder box could then press one of these, for instance start a scan.
    for (QPushButton* b : {cmdSettings, cmdAcquire, cmdExit, cmdBrowse, cmdfit})
        b->setAutoDefault(false);
    connect(cmdSettings, &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
    connect(cmdAcquire, &QPushButton::clicked, this, [this] { cmdAcquire_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdfit, &QPushButton::clicked, this, [this] { cmdfit_Click(); });

    ImageBox1->OnAcquire = [this] { ImageBox1_OnAcquire(); };
    ImageBox1->twainOwner = this;
    // Has to exist before the page callback below is set, because that callback keeps the bare
    // pointer. Replacing m_filter later would leave the callback with a dead one.
    m_filter = std::make_unique<ScannedPageFilter>();
    // Passes true for forScan, so accepting the window also configures the filter and marks the
    // scan as started.
    ImageBox1->twainUserInterface = [this](const QString& device, sane::ScanProfile& profile) {
        return fncShowScannerSettings(device, profile, true);
    };
    // On the scanning worker: the filter reads only what configure() gave it before the scan.
    ImageBox1->twainAfterPage = [filter = m_filter.get()](QImage& page) { return filter->process(page); };
    // Only the width is fixed. The height follows the visible controls through adjustSize.
    setFixedWidth(700);
    Form_Load();
}

frmTwain::~frmTwain() { Form_Unload(); }

void frmTwain::Form_Load() { subSetupOptions(); }

void frmTwain::Form_Unload() {}

// Puts the stored choices into the controls. It appends to the format lists, so it is meant to run
// once per window; a second run would double the entries.
void frmTwain::subSetupOptions()
{
    cboSinglepage->addItems({QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF"), QStringLiteral("PDF"),
                             QStringLiteral("PSD"), QStringLiteral("GIF")});
    cboMultipage->addItems({QStringLiteral("TIF"), QStringLiteral("PDF")});
    // Stored indexes outside the lists select the first entry.
    auto pick = [](QComboBox* c, int i) { c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0); };
    pick(cboSinglepage, TwainSettings.singleIndex);
    // For example, a stored 2 lies past the two entries here, so index 0, TIF, is selected.
    pick(cboMultipage, TwainSettings.MultipageIndex);
    chkOverwrite->setChecked(TwainSettings.Overwrite != 0);
    // The result indexes a two-button array below, so a stored value above 1 falls back to 0; a 2
    // would read past the end.
    const int acquire = TwainSettings.OptionAcquireType <= 1 ? TwainSettings.OptionAcquireType : 0;
    const int save = TwainSettings.OptionSaveType <= 1 ? TwainSettings.OptionSaveType : 0;
    optAcquire[size_t(acquire)]->setChecked(true);
    // Called directly because setChecked sends no idClicked. Without it bytAcquireType and the
    // visibility of the save options would not match the checked button.
    optAcquire_Click(acquire);
    optFile[size_t(save)]->setChecked(true);
    optFile_Click(save);
    picOcr->setInstalledLanguages(pageocr::installedLanguages());
    picOcr->setChoice(TwainSettings.Ocr);
    subShowOcrOption();
    txtFileName->setText(TwainSettings.GenericName);
    QString folder = TwainSettings.folderPath;
    // A missing end slash is added, so "/data/scans" becomes "/data/scans/". A blank folder is
    // left alone, since a slash would turn it into the root directory.
    if (!folder.trimmed().isEmpty() && !folder.trimmed().endsWith(u'/'))
        folder += u'/';
    txtFolder->setText(folder);
}

// Copies the controls back into TwainSettings. It runs on Exit, after an acquisition, when no
// source was chosen, and after a device error. Leaving by Escape or the close box skips it.
void frmTwain::saveSetupOptions()
{
    TwainSettings.singleIndex = int16_t(cboSinglepage->currentIndex());
    TwainSettings.MultipageIndex = int16_t(cboMultipage->currentIndex());
    TwainSettings.Overwrite = chkOverwrite->isChecked() ? 1 : 0;
    // The two types come from the members kept by the click handlers, not from the radio buttons,
    // so each change of a button has to pass through its handler.
    TwainSettings.OptionAcquireType = bytAcquireType;
    TwainSettings.OptionSaveType = bytSaveType;
    TwainSettings.GenericName = txtFileName->text();
    TwainSettings.folderPath = txtFolder->text();
    TwainSettings.Ocr = picOcr->choice();
}

// Shows the OCR options when the format in use is PDF. It goes by bytSaveType to find the format
// box that counts, so that member has to be set before the call.
void frmTwain::subShowOcrOption()
{
    const QComboBox* format = bytSaveType == 0 ? cboSinglepage : cboMultipage;
    picOcr->setVisible(format->currentText() == u"PDF");
    // The window takes the height of what it shows now, instead of squeezing the rows.
    adjustSize();
}

// For the basket, Index 0, the whole save panel is hidden, and with it the file names, the formats
// and the OCR options that lie inside it.
void frmTwain::optAcquire_Click(int Index)
{
    bytAcquireType = uint8_t(Index);
    picSave->setVisible(Index == 1);
    adjustSize();
}

void frmTwain::optFile_Click(int Index)
{
    // Set before subShowOcrOption is called below, which would otherwise look at the format box of
    // the previous choice.
    bytSaveType = uint8_t(Index);
    cboMultipage->setVisible(Index != 0);
    cboSinglepage->setVisible(Index == 0);
    subShowOcrOption();
}

void frmTwain::cmdBrowse_Click()
{
    QString folder = dialogfolder::folderDialog(
        this, QStringLiteral("Please select a destination folder to save all the files!"), txtFolder->text());
    // A blank answer leaves the folder box as it was.
    if (!folder.trimmed().isEmpty())
        txtFolder->setText(fncAddBackslash(folder));
}

// Opens the menu at the lower left corner of the button, converted to screen coordinates.
void frmTwain::cmdfit_Click() { ui().popupMenu(*mnuFitParent, cmdfit->mapToGlobal(QPoint(0, cmdfit->height()))); }

// Makes the two fit entries behave like radio buttons, and passes the chosen one to the image box.
void frmTwain::mnuFit_Click(int Index)
{
    QAction* item = mnuFit[size_t(Index)];
    // The action toggled its own check on the way here; the check marks are set below.
    const bool wasChecked = !item->isChecked();
    // Choosing the entry that is already in force has just cleared its mark, so the mark is put
    // back and the view is left alone.
    if (wasChecked) {
        item->setChecked(true);
        return;
    }
    for (QAction* a : mnuFit)
        a->setChecked(false);
    item->setChecked(true);
    cmdfit->setText(QStringLiteral("    ") + item->text());
    cmdfit->repaint();
    // Index 0 is "Best Fit" and turns fitting on; index 1, "Actual Size", turns it off.
    ImageBox1->ImgFitToView(Index == 0);
}

// Runs one acquisition from the choice of source to the summary. The variable step records how far
// it got and goes to the error handler.
void frmTwain::cmdAcquire_Click()
{
    if (optAcquire[1]->isChecked()) {
        // The file name matters only when saving to disk. It is checked before the device is
        // chosen, so a refused name costs no scan.
        const QString refused = acquiredfiles::fncCheckFileStem(txtFileName->text());
        if (!refused.isEmpty()) {
            MsgBox(refused, vbmsg::vbInformation, {}, this);
            return;
        }
    }
    int step = 1;
    try {
        // When no source is chosen the scan is skipped, but the choices in the window are still
        // saved below.
        if (ImageBox1->ImgTwainSelectSource()) {
            step = 2;
            ImageBox1->ImgTwainFlag1 = true;
            ImageBox1->ImgTwainFlag2 = true;
            ImageBox1->ImgTwainFlag3 = true;
            // Made anew for each acquisition and before it starts, because ImageBox1_OnAcquire
            // uses m_roads for the pages that arrive.
            m_roads = std::make_unique<TwainPageRoads>(*ImageBox1);
            // The pages are encoded for their road while the device reads on, from the first page.
            m_roads->expect(roadChoice());
            // Cleared first, so that only a settings window accepted during this run sets it
            // again. If that window is cancelled, no summary of an earlier scan appears.
            m_scanStarted = false;
            // Exit, Settings and a second Acquire are shut off during the scan; another Acquire
            // would replace m_roads while pages still depend on it.
            for (QPushButton* b : {cmdSettings, cmdAcquire, cmdExit})
                b->setEnabled(false);
            try {
                ImageBox1->ImgTwainAcquire();
            } catch (...) {
                // The buttons are enabled again for any kind of exception, which then goes on to
                // the handler below. Otherwise a failed scan would leave the window without a
                // working Exit button.
                for (QPushButton* b : {cmdSettings, cmdAcquire, cmdExit})
                    b->setEnabled(true);
                throw;
            }
            for (QPushButton* b : {cmdSettings, cmdAcquire, cmdExit})
                b->setEnabled(true);
            subShowScanSummary();
        }
        step = 3;
        saveSetupOptions();
    } catch (const VbError& e) {
        // This error ends the run without a message, and without saving the choices or showing a
        // summary.
        if (e.number() == vb::errUnexpected)
            return;
        if (e.number() == kErrDevice) {
            // The device stopped: SANE's own words; the pages read before it stay where they went.
            MsgBox(e.description(), vbmsg::vbInformation, {}, this);
            // Pages read before the device stopped have been through the filter too, so their
            // summary follows the error message.
            subShowScanSummary();
            saveSetupOptions();
            return;
        }
        subGlobalErrorHandler(e.description(), e.number(), step, QStringLiteral("FrmTwain.cmdAcquire_Click"));
    }
}

// Gathers the state of the controls into one value. It is called before the scan and again for
// each page, so the choice passed with a page is what the window shows at that moment.
TwainRoadChoice frmTwain::roadChoice() const
{
    TwainRoadChoice choice;
    if (optAcquire[0]->isChecked()) {
        choice.road = TwainRoadChoice::Basket;
    } else if (optFile[0]->isChecked()) {
        choice.road = TwainRoadChoice::SinglePages;
        // The list text doubles as the file extension, so "TIF" gives "tif". Renaming an entry in
        // the list would change the extension as well.
        choice.extension = cboSinglepage->currentText().toLower();
    } else {
        choice.road = TwainRoadChoice::MultipageFile;
        choice.extension = cboMultipage->currentText().toLower();
    }
    choice.folder = txtFolder->text();
    choice.stem = txtFileName->text();
    choice.overwrite = chkOverwrite->isChecked();
    choice.ocr = picOcr->choice();
    return choice;
}

// Handles one page that the image box has delivered. A VbError is reported here and goes no
// further, so it does not reach the image box that made the call.
void frmTwain::ImageBox1_OnAcquire()
{
    // Paints at once instead of waiting for the event loop, so the window is up to date before the
    // page is written.
    repaint();
    int step = 1;
    try {
        const TwainRoadChoice choice = roadChoice();
        step = 2;
        // The returned path is used only for the basket. It is not const because
        // subAddItemToBasket takes it by non-const reference.
        QString path = m_roads->writePage(choice, ImageBox1->ImgTwainPageNumber);
        if (choice.road == TwainRoadChoice::Basket) {
            step = 3;
            subAddItemToBasket(path);
        }
        step = 5;
        lblSize->setText(QString::number(ImageBox1->ImgWidth()) + QStringLiteral(" X ")
                         + QString::number(ImageBox1->ImgHeight()));
    } catch (const VbError& e) {
        // Both error numbers get the same message about permissions; other numbers go to the
        // general handler with the step reached.
        if (e.number() == vb::errUnexpected || e.number() == vb::errPathFileAccess)
            MsgBox(acquiredfiles::kPermissionMessage, vbmsg::vbInformation, {}, this);
        else
            subGlobalErrorHandler(e.description(), e.number(), step, QStringLiteral("FrmTwain.ImageBox1_OnAcquire"));
    }
}

// Shows the scanner's settings, starting from those stored for this device, and returns true when
// they are accepted. On cancel, profile is left untouched and nothing is stored. With forScan it
// also prepares the filter for the scan to come.
bool frmTwain::fncShowScannerSettings(const QString& device, sane::ScanProfile& profile, bool forScan)
{
    sane::ScanProfile stored;
    try {
        stored = scanprofiles::fncLoadScanProfile(device);
    } catch (const VbError&) {
        // Unreadable stored settings: the device's own values.
    }
    frmScanSettings window(device, stored, forScan ? frmScanSettings::ForScan : frmScanSettings::ForSettings, this);
    const int answer = ui().execModal(window);
    window.finish();  // the device is closed before the scan opens it
    if (answer != QDialog::Accepted)
        return false;
    profile = window.profile();
    try {
        scanprofiles::subSaveScanProfile(device, profile);
    } catch (const VbError& e) {
        // Failing to store the settings is reported but does not stop the scan: profile already
        // holds them, and the function still returns true.
        MsgBox(QStringLiteral("The scanner's settings could not be kept: %1").arg(e.description()),
               vbmsg::vbInformation, {}, this);
    }
    if (forScan) {
        // Done here, before the scan begins, because the filter then runs on the worker thread
        // with these settings.
        m_filter->configure(profile);
        m_scanStarted = true;
    }
    return true;
}

// Opens the settings without scanning. A source is asked for only if none has been chosen yet, and
// nothing happens while the device is reading.
void frmTwain::cmdSettings_Click()
{
    if (ImageBox1->twainRunning())
        return;
    if (ImageBox1->twainSource.isEmpty() && !ImageBox1->ImgTwainSelectSource())
        return;
    // Only receives the result and is then dropped. The settings live on in the profile store,
    // from which the next window for this device loads them.
    sane::ScanProfile profile;
    fncShowScannerSettings(ImageBox1->twainSource, profile, false);
}

// Shows what the filter has to say about the last scan, if a scan was started and there is
// anything to tell.
void frmTwain::subShowScanSummary()
{
    if (!m_scanStarted)
        return;
    // Cleared before the message, so one scan is summed up at most once.
    m_scanStarted = false;
    const QString summary = m_filter->summary();
    if (!summary.isEmpty())
        MsgBox(summary, vbmsg::vbInformation, {}, this);
}

void frmTwain::subAddItemToBasket(QString& tempfile) { m_owner.subAddScannedPageToBasket(tempfile); }

void frmTwain::cmdExit_Click()
{
    saveSetupOptions();
    accept();
}

void frmTwain::reject()
{
    // Escape and the close box leave the stored choices as they were; not while a device reads.
    if (ImageBox1->twainRunning())
        return;
    QDialog::reject();
}

void frmTwain::closeEvent(QCloseEvent* event)
{
    if (ImageBox1->twainRunning()) {
        // A close event counts as accepted unless it is ignored, so this is what keeps the window
        // open during a scan.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
