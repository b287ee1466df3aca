/*
 * Builds the dialog from code, fills it from the shared record SaveSingleSettings and writes the
 * user's choices back to that record. The constructor creates the controls, installs the key
 * filters, loads the settings and then connects the handlers. Naming and destination clicks go
 * into the record at once, while the remaining fields are read from the controls when the save
 * button is pressed. That handler also checks the count and the text recognition language, and a
 * failed check leaves the dialog open. Only a save that passes fills m_chosen, so a caller can
 * tell it from an exit.
 */
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "controls/ocroption/ucOcrOption.h"
#include "output/pagerun/PageOcr.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "core/Conversions.h"
#include "foundation/files/FileHelpers.h"
#include "core/Interaction.h"
#include "foundation/input/NumericInput.h"
#include "foundation/settings/Settings.h"
#include "output/naming/modSaveBatch.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The object name equals the member name, so a control can be found by it.
QComboBox* makeCombo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    // Text typed into an editable box is a value for this save only; without NoInsert, pressing
    // Enter would add it to the drop-down list.
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Hands back the same pointer with its full type, so a widget can be created, named and assigned
// in one expression.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
}  // namespace

frmSaveSinglePage::frmSaveSinglePage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSaveSinglePage"));
    setWindowTitle(QStringLiteral("Save single-page files"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    // The dialog object survives closing, which lets the caller still read chosen() afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    QWidget* formatBox = buildFormat();
    // Returns nothing because the frame is itself a member, frameMetadata; it is placed in the
    // left column below.
    buildMetadata();
    QGroupBox* destBox = buildDestination();
    QGroupBox* nameBox = buildFileName();
    QHBoxLayout* buttons = buildButtons();
    auto* left = new QVBoxLayout;
    left->addWidget(formatBox);
    left->addWidget(frameMetadata);
    left->addWidget(destBox);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(nameBox, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(columns);
    root->addLayout(buttons);

    // Needs the name boxes to exist already, as it takes the line edits out of them.
    filterNameKeys();
    // Runs the click handlers itself for the initial state, so it does not depend on the
    // connections made next.
    subSetUp();
    connectHandlers();
    setFixedSize(sizeHint());
}

// The output format and its TIFF options: the three lists stand in the window itself, in no frame.
QWidget* frmSaveSinglePage::buildFormat()
{
    auto* formatBox = new QWidget(this);
    cboFormat = makeCombo(formatBox, "cboFormat", false);
    cboTIFFCompression = makeCombo(formatBox, "cboTIFFCompression", false);
    cboColorFormat = makeCombo(formatBox, "cboColorFormat", false);
    auto* fg = new QGridLayout(formatBox);
    fg->addWidget(new QLabel(QStringLiteral("Select a format"), formatBox), 0, 0);
    fg->addWidget(cboFormat, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("Compression:"), formatBox), 1, 0);
    fg->addWidget(cboTIFFCompression, 1, 1);
    fg->addWidget(new QLabel(QStringLiteral("Color Format:"), formatBox), 2, 0);
    fg->addWidget(cboColorFormat, 2, 1);
    picOcr = named(new ucOcrOption(formatBox), "picOcr");
    // Shown for PDF only; its row keeps its place, so the window does not change size with the format.
    QSizePolicy keep = picOcr->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    picOcr->setSizePolicy(keep);
    fg->addWidget(picOcr, 3, 0, 1, 2);
    return formatBox;
}

// The metadata templates imported into every output file (TIFF only).
void frmSaveSinglePage::buildMetadata()
{
    frameMetadata =
        named(new QGroupBox(QStringLiteral("Import Metadata EXIF/IPTC to all output files "), this), "frameMetadata");
    chkImportEXIF =
        named(new QCheckBox(QStringLiteral("Import a .XIFF (EXIF file info)"), frameMetadata), "chkImportEXIF");
    cmdImportEXIF = named(new QPushButton(QStringLiteral("Browse"), frameMetadata), "cmdImportEXIF");
    txtImportEXIF = named(new QLineEdit(frameMetadata), "txtImportEXIF");
    chkImportIPTC =
        named(new QCheckBox(QStringLiteral("Import a .FFO (IPTC file info)"), frameMetadata), "chkImportIPTC");
    cmdImportIPTC = named(new QPushButton(QStringLiteral("Browse"), frameMetadata), "cmdImportIPTC");
    txtImportIPTC = named(new QLineEdit(frameMetadata), "txtImportIPTC");
    auto* mg = new QGridLayout(frameMetadata);
    mg->addWidget(chkImportEXIF, 0, 0, 1, 2);
    mg->addWidget(txtImportEXIF, 1, 0);
    mg->addWidget(cmdImportEXIF, 1, 1);
    mg->addWidget(chkImportIPTC, 2, 0, 1, 2);
    mg->addWidget(txtImportIPTC, 3, 0);
    mg->addWidget(cmdImportIPTC, 3, 1);
    // Hidden import rows keep their place, so the frame does not jump as boxes are ticked.
    for (QWidget* w : {static_cast<QWidget*>(txtImportEXIF), static_cast<QWidget*>(cmdImportEXIF),
                       static_cast<QWidget*>(txtImportIPTC), static_cast<QWidget*>(cmdImportIPTC)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

QGroupBox* frmSaveSinglePage::buildDestination()
{
    auto* destBox = new QGroupBox(QStringLiteral("Destination Folder"), this);
    // The position in this list is the value kept in OptionDestinationFolder, so the order of the
    // two buttons must not change.
    optDestinationFolder
        << named(new QRadioButton(QStringLiteral("Place the output files to the source folder"), destBox),
                 "optDestinationFolder0")
        << named(new QRadioButton(QStringLiteral("Place the output files to the following folder"), destBox),
                 "optDestinationFolder1");
    txtDestinationFolder = named(new QLineEdit(destBox), "txtDestinationFolder");
    cmdBrowseFolder = named(new QPushButton(QStringLiteral("Browse"), destBox), "cmdBrowseFolder");
    chkOverwrite = named(new QCheckBox(QStringLiteral("Overwrite existing files"), destBox), "chkOverwrite");
    chkProcessEditingList =
        named(new QCheckBox(QStringLiteral("Process Tasks Basket"), destBox), "chkProcessEditingList");
    auto* dg = new QGridLayout(destBox);
    dg->addWidget(optDestinationFolder[0], 0, 0, 1, 2);
    dg->addWidget(optDestinationFolder[1], 1, 0, 1, 2);
    dg->addWidget(txtDestinationFolder, 2, 0);
    dg->addWidget(cmdBrowseFolder, 2, 1);
    dg->addWidget(chkOverwrite, 3, 0, 1, 2);
    dg->addWidget(chkProcessEditingList, 4, 0, 1, 2);
    return destBox;
}

// The three naming schemes: original name, prefix/original/postfix, generic name with a counter.
QGroupBox* frmSaveSinglePage::buildFileName()
{
    auto* nameBox = new QGroupBox(QStringLiteral("File name"), this);
    // The position in this list is the value kept in OptionNaming, and subEnableNaming compares
    // against the same numbers.
    OptName << named(new QRadioButton(QStringLiteral("Retain the original filename (extension will differ)"), nameBox),
                     "OptName0")
            << named(new QRadioButton(QStringLiteral("Hybrid"), nameBox), "OptName1")
            << named(new QRadioButton(QStringLiteral("Generic "), nameBox), "OptName2");
    cboRenamePrefix = makeCombo(nameBox, "cboRenamePrefix", true);
    cboSeparator1 = makeCombo(nameBox, "cboSeparator1", true);
    cboSeparator2 = makeCombo(nameBox, "cboSeparator2", true);
    cboRenameSuffix = makeCombo(nameBox, "cboRenameSuffix", true);
    txtRenameGeneric = named(new QLineEdit(nameBox), "txtRenameGeneric");
    cboRenameGeneric = makeCombo(nameBox, "cboRenameGeneric", true);
    auto* ng = new QGridLayout(nameBox);
    ng->addWidget(OptName[0], 0, 0, 1, 4);
    ng->addWidget(new QLabel(QStringLiteral("Eg. sample.tif"), nameBox), 1, 1, 1, 3);
    ng->addWidget(OptName[1], 2, 0, 1, 4);
    ng->addWidget(new QLabel(QStringLiteral("Prefix"), nameBox), 3, 0);
    ng->addWidget(cboRenamePrefix, 3, 1);
    ng->addWidget(new QLabel(QStringLiteral("Separator"), nameBox), 3, 2);
    ng->addWidget(cboSeparator1, 3, 3);
    ng->addWidget(new QLabel(QStringLiteral("Original filename"), nameBox), 4, 1, 1, 3, Qt::AlignHCenter);
    ng->addWidget(new QLabel(QStringLiteral("Separator"), nameBox), 5, 0);
    ng->addWidget(cboSeparator2, 5, 1);
    ng->addWidget(new QLabel(QStringLiteral("Postfix"), nameBox), 5, 2);
    ng->addWidget(cboRenameSuffix, 5, 3);
    ng->addWidget(new QLabel(QStringLiteral("Eg. Prefix_sample_Postfix.tif"), nameBox), 6, 1, 1, 3);
    ng->addWidget(OptName[2], 7, 0, 1, 4);
    ng->addWidget(new QLabel(QStringLiteral("Specify a generic name"), nameBox), 8, 0);
    ng->addWidget(txtRenameGeneric, 8, 1);
    ng->addWidget(new QLabel(QStringLiteral("Count (identity token)"), nameBox), 8, 2);
    ng->addWidget(cboRenameGeneric, 8, 3);
    ng->addWidget(new QLabel(QStringLiteral("Eg. Sample1.tif"), nameBox), 9, 1, 1, 3);
    ng->setRowStretch(10, 1);
    return nameBox;
}

QHBoxLayout* frmSaveSinglePage::buildButtons()
{
    cmdStarConversion = named(new QPushButton(QStringLiteral("Save"), this), "cmdStarConversion");
    cmdCancel = named(new QPushButton(QStringLiteral("E&xit"), this), "cmdCancel");
    // Enter in the dialog presses this button unless another button has taken over as default.
    cmdStarConversion->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdStarConversion);
    buttons->addWidget(cmdCancel);
    return buttons;
}

// The name boxes drop characters a file name cannot hold; the count box takes digits only.
void frmSaveSinglePage::filterNameKeys()
{
    // Keys typed into an editable combo box arrive at its inner line edit, so the filter goes
    // there and not on the combo. These combos must stay editable, since lineEdit() gives null
    // otherwise.
    m_nameKeyBoxes = {cboRenamePrefix->lineEdit(), cboRenameSuffix->lineEdit(), cboSeparator1->lineEdit(),
                      cboSeparator2->lineEdit(), txtRenameGeneric};
    for (QObject* o : m_nameKeyBoxes)
        o->installEventFilter(this);
    // Kept apart from the name boxes because eventFilter applies a different key rule to it.
    m_countBox = cboRenameGeneric->lineEdit();
    m_countBox->installEventFilter(this);
}

void frmSaveSinglePage::connectHandlers()
{
    // The signals activated and clicked come from user action only. Setting an index or a check
    // mark from code does not run these handlers, which is why subSetUp calls those it needs.
    connect(cboFormat, &QComboBox::activated, this, [this] { cboFormat_Click(); });
    // The index is captured by value, so each button keeps its own number after the loop has
    // ended.
    for (int i = 0; i < OptName.size(); ++i)
        connect(OptName[i], &QRadioButton::clicked, this, [this, i] { OptName_Click(i); });
    for (int i = 0; i < optDestinationFolder.size(); ++i)
        connect(optDestinationFolder[i], &QRadioButton::clicked, this, [this, i] { optDestinationFolder_Click(i); });
    connect(chkImportEXIF, &QCheckBox::clicked, this, [this] { chkImportEXIF_Click(); });
    connect(chkImportIPTC, &QCheckBox::clicked, this, [this] { chkImportIPTC_Click(); });
    connect(cmdBrowseFolder, &QPushButton::clicked, this, [this] { cmdBrowseFolder_Click(); });
    connect(cmdImportEXIF, &QPushButton::clicked, this, [this] { cmdImportEXIF_Click(); });
    connect(cmdImportIPTC, &QPushButton::clicked, this, [this] { cmdImportIPTC_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdStarConversion, &QPushButton::clicked, this, [this] { cmdStarConversion_Click(); });
}

// Loads every control from the shared record. Lists are cleared before they are filled, so a
// repeated call does not double their entries.
void frmSaveSinglePage::subSetUp()
{
    SaveSingleSettingsRecord& s = SaveSingleSettings;
    cboFormat->clear();
    cboFormat->addItems({QStringLiteral("TIFF"), QStringLiteral("PDF")});
    // The list position is the stored value: 0 is TIFF and 1 is PDF. Saving writes the position
    // back, so reordering the entries would change the meaning of stored settings.
    cboFormat->setCurrentIndex(s.FileType);
    frameMetadata->setVisible(s.FileType == 0);
    picOcr->setInstalledLanguages(pageocr::installedLanguages());
    picOcr->setChoice(s.Ocr);
    picOcr->setVisible(s.FileType == 1);

    cboTIFFCompression->clear();
    cboTIFFCompression->addItems(
        {QStringLiteral("None"), QStringLiteral("PackBits (RLE)"), QStringLiteral("CCITT Group 4")});
    // Stored by position as well, so 2 selects the third entry, CCITT Group 4.
    cboTIFFCompression->setCurrentIndex(s.compression);
    cboColorFormat->clear();
    cboColorFormat->addItems({QStringLiteral("24 bit"), QStringLiteral("256 Color"), QStringLiteral("256 Grayscale"),
                              QStringLiteral("16 Color"), QStringLiteral("16 Grayscale"), QStringLiteral("Mono"),
                              QStringLiteral("Mono BW")});
    cboColorFormat->setCurrentIndex(s.colorFormat);

    // A stored value outside 0 to 2 falls back to 0, for example 3 becomes 0, so that OptName is
    // not indexed past its end.
    const int naming = (s.OptionNaming >= 0 && s.OptionNaming <= 2) ? s.OptionNaming : 0;
    OptName[naming]->setChecked(true);
    // Checking the button from code emits no clicked signal; this call enables the matching boxes
    // and writes the corrected number back to the record.
    OptName_Click(naming);

    for (QComboBox* c : {cboRenamePrefix, cboRenameSuffix}) {
        c->clear();
        c->addItems(namingTokens());
    }
    // The text is set after the list is filled, because adding the first entry to an empty combo
    // box selects it and would replace the text.
    cboRenamePrefix->setEditText(s.Prefix);
    cboRenameSuffix->setEditText(s.Suffix);
    for (QComboBox* c : {cboSeparator1, cboSeparator2}) {
        c->clear();
        c->addItems(separatorEntries());
    }
    cboSeparator1->setEditText(s.Separator1);
    cboSeparator2->setEditText(s.Separator2);

    txtRenameGeneric->setText(s.GenericName);
    cboRenameGeneric->clear();
    cboRenameGeneric->addItems({QStringLiteral("[Starting 1]"), QStringLiteral("[Starting 1001]")});
    cboRenameGeneric->setEditText(s.GenericIdentityToken);

    // Any stored value other than 1 counts as the source folder.
    const int dest = s.OptionDestinationFolder == 1 ? 1 : 0;
    optDestinationFolder[dest]->setChecked(true);
    optDestinationFolder_Click(dest);
    txtDestinationFolder->setText(s.DestinationFolderPath);

    chkOverwrite->setChecked(s.Overwrite == 1);
    chkProcessEditingList->setChecked(s.ProcessEditingList == 1);
    chkImportEXIF->setChecked(s.ImportEXIF == 1);
    chkImportIPTC->setChecked(s.ImportIPTC == 1);
    // The check marks must be set before these two calls, since they read them to show or hide the
    // path boxes.
    chkImportEXIF_Click();
    chkImportIPTC_Click();
    txtImportEXIF->setText(s.EXIFFile);
    txtImportIPTC->setText(s.IPTCFile);
}

// Changes only what is visible; the record gets the format when the save button is pressed.
void frmSaveSinglePage::cboFormat_Click()
{
    frameMetadata->setVisible(cboFormat->currentIndex() == 0);
    picOcr->setVisible(cboFormat->currentIndex() == 1);
}

// Reads the record and not the radio buttons, so OptionNaming has to be stored before the call.
// With 1 the four hybrid boxes are enabled, with 2 the two generic ones, and with 0 none of them.
void frmSaveSinglePage::subEnableNaming()
{
    const int naming = SaveSingleSettings.OptionNaming;
    for (QWidget* w : {static_cast<QWidget*>(cboRenamePrefix), static_cast<QWidget*>(cboRenameSuffix),
                       static_cast<QWidget*>(cboSeparator1), static_cast<QWidget*>(cboSeparator2)})
        w->setEnabled(naming == 1);
    txtRenameGeneric->setEnabled(naming == 2);
    cboRenameGeneric->setEnabled(naming == 2);
}

// Stores first and enables afterwards, as subEnableNaming takes the number from the record.
// Leaving with the exit button does not undo the stored choice.
void frmSaveSinglePage::OptName_Click(int Index)
{
    SaveSingleSettings.OptionNaming = int16_t(Index);
    subEnableNaming();
}

// The folder box and its browse button are usable only for choice 1; the path text stays in the
// box when choice 0 disables it.
void frmSaveSinglePage::optDestinationFolder_Click(int Index)
{
    SaveSingleSettings.OptionDestinationFolder = uint8_t(Index);
    txtDestinationFolder->setEnabled(Index == 1);
    cmdBrowseFolder->setEnabled(Index == 1);
}

// Clearing the tick only hides the path; the text is kept and comes back when the box is ticked
// again.
void frmSaveSinglePage::chkImportEXIF_Click()
{
    const bool on = chkImportEXIF->isChecked();
    cmdImportEXIF->setVisible(on);
    txtImportEXIF->setVisible(on);
}

void frmSaveSinglePage::chkImportIPTC_Click()
{
    const bool on = chkImportIPTC->isChecked();
    cmdImportIPTC->setVisible(on);
    txtImportIPTC->setVisible(on);
}

// The current text is passed along to the folder dialog, and an empty result leaves it as it was.
void frmSaveSinglePage::cmdBrowseFolder_Click()
{
    const QString folder = fncBrowseDestinationFolder(this, txtDestinationFolder->text());
    if (!folder.isEmpty())
        txtDestinationFolder->setText(folder);
}

// The open dialog is driven through shared variables, so title, filter and flags have to be set
// before it is shown.
void frmSaveSinglePage::cmdImportEXIF_Click()
{
    strDialogTitle = QStringLiteral("Open EXIF .xiff file");
    strDialogFilter = QStringLiteral("EXIF file (*.xiff)|*.xiff");
    // Emptied first so that a name left by an earlier use is not mistaken for a new pick; if it is
    // still empty afterwards, the path box keeps its text.
    strDialogFileName.clear();
    lngDialogFlags = 5;
    fncShowOpenDialog();
    if (!strDialogFileName.isEmpty())
        txtImportEXIF->setText(strDialogFileName);
}

// Sets each shared dialog variable again, because the EXIF button or another user of the dialog
// may have left different values in them.
void frmSaveSinglePage::cmdImportIPTC_Click()
{
    strDialogTitle = QStringLiteral("Open IPTC .ffo file");
    strDialogFilter = QStringLiteral("IPTC file (*.ffo)|*.ffo");
    strDialogFileName.clear();
    lngDialogFlags = 5;
    fncShowOpenDialog();
    if (!strDialogFileName.isEmpty())
        txtImportIPTC->setText(strDialogFileName);
}

// Leaves m_chosen empty, so chosen() reports that nothing was accepted.
void frmSaveSinglePage::cmdCancel_Click()
{
    SaveSingleSettings.save = false;
    reject();
}

// Copies the controls into the record, checks the count and then the language, and closes the
// dialog only if both pass. Each failed check shows one message and returns with the dialog still
// open.
void frmSaveSinglePage::cmdStarConversion_Click()
{
    SaveSingleSettingsRecord& s = SaveSingleSettings;
    s.FileType = uint8_t(cboFormat->currentIndex());
    s.compression = int16_t(cboTIFFCompression->currentIndex());
    s.colorFormat = int16_t(cboColorFormat->currentIndex());
    s.Suffix = cboRenameSuffix->currentText();
    s.Prefix = cboRenamePrefix->currentText();
    s.Separator1 = cboSeparator1->currentText();
    s.Separator2 = cboSeparator2->currentText();
    s.GenericName = txtRenameGeneric->text();
    s.GenericIdentityToken = cboRenameGeneric->currentText();
    s.Overwrite = chkOverwrite->isChecked() ? 1 : 0;

    const QString count = cboRenameGeneric->currentText();
    // The trimmed copy decides whether the box is empty and whether it holds one of the two
    // tokens, so a box of three blanks counts as empty.
    const QString trimmed = count.trimmed();
    if (trimmed.isEmpty()) {
        MsgBox(QStringLiteral("The count variable cannot be empty!"), vbmsg::vbInformation, {}, this);
        return;
    }
    // Accepts the two list entries or a number: 25 passes and abc is stopped. The check runs for
    // every naming scheme, so the count must be valid even while its box is disabled.
    if (!(trimmed == QLatin1String("[Starting 1]") || trimmed == QLatin1String("[Starting 1001]")
          || conv::isNumeric(count))) {
        MsgBox(QStringLiteral("Count should be numeric!"), vbmsg::vbInformation, {}, this);
        return;
    }
    // The language matters only for PDF output with added text; for TIFF, or with AddText at 0, a
    // language problem does not stop the save.
    if (s.FileType == 1 && picOcr->choice().AddText != 0 && !picOcr->languageProblem().isEmpty()) {
        MsgBox(picOcr->languageProblem(), vbmsg::vbInformation, {}, this);
        return;
    }
    s.Ocr = picOcr->choice();
    QString folder = txtDestinationFolder->text();
    // The stored path is the result of fncAddBackslash, not the raw text of the box.
    s.DestinationFolderPath = fncAddBackslash(folder);
    s.EXIFFile = txtImportEXIF->text();
    s.IPTCFile = txtImportIPTC->text();
    s.ImportEXIF = chkImportEXIF->isChecked() ? 1 : 0;
    s.ImportIPTC = chkImportIPTC->isChecked() ? 1 : 0;
    s.ProcessEditingList = chkProcessEditingList->isChecked() ? 1 : 0;
    // Set after the last check, so an early return above does not reach it.
    s.save = true;
    // Copied last so that it holds every field set above as well as the naming and destination
    // choices the click handlers stored earlier. Later changes to the shared record do not reach
    // this copy.
    m_chosen = s;
    accept();
}

// Sees events of the watched line edits before they do. Returning true swallows a key, so the
// character never gets into the box.
bool frmSaveSinglePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only keys that give exactly one character are checked. Arrow keys give no text, and
        // combinations with Ctrl or Alt, such as Ctrl+C, are passed on.
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Codes from 0x8000 up would turn negative in int16_t, so 0x7FFF stands in for them
            // during the check: A gives 65, while 0x9000 gives 0x7FFF. The box still receives the
            // character that was typed.
            int16_t ascii = int16_t(text.at(0).unicode() < 0x8000 ? text.at(0).unicode() : 0x7FFF);
            if (m_nameKeyBoxes.contains(watched))
                subFilterFileNameKey(ascii);
            else if (watched == m_countBox)
                subKeyPressNumeric(ascii, -1);
            // The key filters reject a character by setting the code to 0.
            if (ascii == 0)
                return true;
        }
    }
    // Other events, and keys that passed the filter, get the default handling.
    return QDialog::eventFilter(watched, event);
}
