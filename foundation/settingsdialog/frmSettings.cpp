/*
 * Shows the program's settings on four tabbed panels and writes the edited values back to the
 * shared settings records. The constructor builds every control, connects the signals and then
 * runs subSetup, which copies the records into the controls through fill. From then on edits live
 * only in the controls: the Browse buttons change just the text boxes, and Cancel leaves the
 * records as they were. OK copies the controls back into the records in memory and then tells the
 * host, if there is one, to update itself. The panels share one rectangle, so switching tabs is a
 * matter of hiding all and showing one.
 */
#include "foundation/settingsdialog/frmSettings.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "platform/listview/ListView.h"
#include "foundation/input/NumericInput.h"
#include "foundation/input/Shortcuts.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

SettingsFormHost::~SettingsFormHost() = default;

namespace {
// Limits for both thumbnail sides, used by the boxes' input filter and again on OK. The lower one
// is also what OK stores when a box's text cannot be converted.
constexpr int16_t kThumbMin = 20;
constexpr int16_t kThumbMax = 300;

// Builds the two-row panel that the Capture and Twain tabs have in common. The two edit boxes and
// the button are handed back through the reference parameters, so the caller's pointers are set on
// return; the panel owns the controls as their parent.
QWidget* folderRow(QWidget* parent, const QString& nameCaption, QLineEdit*& name, const QString& folderCaption,
                   QLineEdit*& folder, QPushButton*& browse)
{
    auto* panel = new QWidget(parent);
    auto* g = new QGridLayout(panel);
    g->addWidget(new QLabel(nameCaption, panel), 0, 0);
    name = new QLineEdit(panel);
    g->addWidget(name, 0, 1, 1, 2);
    g->addWidget(new QLabel(folderCaption, panel), 1, 0);
    folder = new QLineEdit(panel);
    g->addWidget(folder, 1, 1);
    browse = new QPushButton(QStringLiteral("Browse"), panel);
    g->addWidget(browse, 1, 2);
    // The empty third row takes all spare height, which keeps the two filled rows together at the
    // top.
    g->setRowStretch(2, 1);
    return panel;
}
}

frmSettings::frmSettings(SettingsFormHost* host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    tbsSettings = new QTabBar(this);
    for (const char* t : {"General", "Capture", "Twain", "Shortcuts"})
        tbsSettings->addTab(QString::fromLatin1(t));

    picGeneral = new QWidget(this);
    fraFolderFiles = new QGroupBox(QStringLiteral("Folder Files"), picGeneral);
    auto* fg = new QGridLayout(fraFolderFiles);
    lblFolderThumbnailWidth = new QLabel(QStringLiteral("Thumbnail Width"), fraFolderFiles);
    txtFolderThumbnailWidth = new QLineEdit(fraFolderFiles);
    lblFolderThumbnailHeight = new QLabel(QStringLiteral("Thumbnail Height"), fraFolderFiles);
    txtFolderThumbnailHeight = new QLineEdit(fraFolderFiles);
    chkFolderFullRowSelect = new QCheckBox(QStringLiteral("Enable Full Row Select"), fraFolderFiles);
    fg->addWidget(lblFolderThumbnailWidth, 0, 0);
    fg->addWidget(txtFolderThumbnailWidth, 0, 1);
    fg->addWidget(lblFolderThumbnailHeight, 1, 0);
    fg->addWidget(txtFolderThumbnailHeight, 1, 1);
    fg->addWidget(chkFolderFullRowSelect, 2, 0, 1, 2);
    // The array index is the stored FileSize value: 0 short, 1 long. Both buttons have the same
    // parent, so Qt makes them exclusive and checking one clears the other.
    optFileSize[0] = new QRadioButton(QStringLiteral("Show short file size"), picGeneral);
    optFileSize[1] = new QRadioButton(QStringLiteral("Show long file size"), picGeneral);
    chkAllowTip = new QCheckBox(QStringLiteral("Show Tips for controls"), picGeneral);
    chkWriteThumbnailCache =
        new QCheckBox(QStringLiteral("Save thumbnails to the desktop's shared thumbnail cache"), picGeneral);
    chkWriteThumbnailCache->setObjectName(QStringLiteral("chkWriteThumbnailCache"));
    auto* gl = new QVBoxLayout(picGeneral);
    gl->addWidget(fraFolderFiles);
    gl->addWidget(optFileSize[0]);
    gl->addWidget(optFileSize[1]);
    gl->addWidget(chkAllowTip);
    gl->addWidget(chkWriteThumbnailCache);
    gl->addStretch(1);
    for (QLineEdit* box : {txtFolderThumbnailWidth, txtFolderThumbnailHeight})
        NumericBoxFilter::install(box, kThumbMin, kThumbMax, QStringLiteral("20"));

    picCapture = folderRow(this, QStringLiteral("Generic Name"), txtCaptureGeneric,
                           QStringLiteral("Default Capture Folder"), txtCaptureFolder, cmdCaptureBrowse);
    picTwain = folderRow(this, QStringLiteral("Generic Name"), txtTwainGeneric, QStringLiteral("Default Twain Folder"),
                         txtTwainFolder, cmdTwainBrowse);

    picShortcuts = new QWidget(this);
    lvShortcuts = new ListView(picShortcuts);
    lvShortcuts->setObjectName(QStringLiteral("lvShortcuts"));
    lvShortcuts->setView(lvw::lvwReport);
    lvShortcuts->AddColumn(QStringLiteral("Action"), 230);
    lvShortcuts->AddColumn(QStringLiteral("Shortcut"), 110);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);

    // Both signals are needed: currentChanged also covers a change by keyboard, while
    // tabBarClicked fires even when the clicked tab is already current. Qt reports -1 when no tab
    // is meant, hence the test. Qt counts tabs from 0 and the handler from 1, so "Twain" arrives
    // as 2 and is passed on as 3. The connections come after the tabs and panels are made, because
    // adding the first tab already emits currentChanged.
    connect(tbsSettings, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            tbsSettings_Click(i + 1);
    });
    connect(tbsSettings, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            tbsSettings_Click(i + 1);
    });
    connect(cmdCaptureBrowse, &QPushButton::clicked, this, [this] { cmdCaptureBrowse_Click(); });
    connect(cmdTwainBrowse, &QPushButton::clicked, this, [this] { cmdTwainBrowse_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    resize(420, 330);
    subSetup();
}

// Copies the records into the controls and brings the General panel to the front, matching the tab
// bar's initial first tab. It can run twice during set-up, so each step must bear repeating.
void frmSettings::fill()
{
    chkAllowTip->setChecked(AllowTip != 0);
    chkWriteThumbnailCache->setChecked(DesktopSettings.WriteThumbnailCache);
    txtTwainGeneric->setText(TwainSettings.GenericName);
    txtTwainFolder->setText(TwainSettings.folderPath);
    txtCaptureGeneric->setText(CaptureSettings.GenericName);
    txtCaptureFolder->setText(CaptureSettings.folderPath);
    txtFolderThumbnailWidth->setText(QString::number(FolderSettings.ThumbnailWidth));
    txtFolderThumbnailHeight->setText(QString::number(FolderSettings.ThumbnailHeight));
    // Must come before the next statement, which uses the value as an index into the two radio
    // buttons; a stored 2, for example, would reach past the end.
    if (FolderSettings.FileSize > 1)
        vbRaise(vb::errControlArrayElementMissing,
                QStringLiteral("Control array element '%1' doesn't exist").arg(FolderSettings.FileSize));
    optFileSize[FolderSettings.FileSize]->setChecked(true);
    chkFolderFullRowSelect->setChecked(FolderSettings.FullRowSelect);
    // Without this, a second run of fill would list every shortcut twice.
    lvShortcuts->Clear();
    const char* rows[][2] = {{"Add Selected Files to basket", "Enter [Return]"},
                             {"Select all files", "Ctrl + A"},
                             {"Delete selected files from basket", "Delete"}};
    for (auto& r : rows)
        lvShortcuts->Add(0, {}, QString::fromLatin1(r[0]))->setSubItem(1, QString::fromLatin1(r[1]));
    for (const shortcuts::Entry& e : shortcuts::table())
        lvShortcuts->Add(0, {}, e.action)->setSubItem(1, e.keyText);
    picGeneral->show();
    picShortcuts->hide();
    picCapture->hide();
    picTwain->hide();
}

void frmSettings::subSetup()
{
    // A failing set-up is reported and run once more; a second failure ends it quietly.
    bool ok = runTrapped(QStringLiteral("frmSettings.subSetup"), false, [&](ErrorTrap& t) {
        t.step(1);
        fill();
        return true;
    });
    if (!ok)
        ignoringErrors([&] { fill(); });
}

// Takes the tab number counted from 1. All panels are hidden first, so at most one is visible; a
// number outside 1 to 4 leaves none.
void frmSettings::tbsSettings_Click(int tabIndex1)
{
    picGeneral->hide();
    picCapture->hide();
    picTwain->hide();
    picShortcuts->hide();
    switch (tabIndex1) {
    case 1: picGeneral->show(); break;
    case 2: picCapture->show(); break;
    case 3: picTwain->show(); break;
    case 4: picShortcuts->show(); break;
    default: break;
    }
}

void frmSettings::cmdCaptureBrowse_Click()
{
    const QString f = fncBrowseDestinationFolder(this, txtCaptureFolder->text());
    // An empty result keeps the folder already in the box.
    if (!f.isEmpty())
        txtCaptureFolder->setText(f);
}

void frmSettings::cmdTwainBrowse_Click()
{
    const QString f = fncBrowseDestinationFolder(this, txtTwainFolder->text());
    if (!f.isEmpty())
        txtTwainFolder->setText(f);
}

void frmSettings::cmdOK_Click()
{
    AllowTip = chkAllowTip->isChecked() ? 1 : 0;
    DesktopSettings.WriteThumbnailCache = chkWriteThumbnailCache->isChecked();
    CaptureSettings.folderPath = txtCaptureFolder->text();
    CaptureSettings.GenericName = txtCaptureGeneric->text();
    TwainSettings.folderPath = txtTwainFolder->text();
    TwainSettings.GenericName = txtTwainGeneric->text();
    // Clamped as on leaving the box, so a value confirmed with Enter while the box has the focus counts too.
    subLostFocusRange(txtFolderThumbnailWidth, kThumbMin, kThumbMax);
    subLostFocusRange(txtFolderThumbnailHeight, kThumbMin, kThumbMax);
    // Preset so that a failed conversion, whose error is swallowed, still leaves a valid size.
    int16_t w = kThumbMin, h = kThumbMin;
    ignoringErrors([&] { w = conv::toInteger(txtFolderThumbnailWidth->text()); });
    ignoringErrors([&] { h = conv::toInteger(txtFolderThumbnailHeight->text()); });
    // Folder and basket lists share one size. The boxes were filled from the folder record, so
    // with 100 there and 150 in the basket record, OK without edits sets both to 100.
    FolderSettings.ThumbnailWidth = QueueSettings.ThumbnailWidth = w;
    FolderSettings.ThumbnailHeight = QueueSettings.ThumbnailHeight = h;
    FolderSettings.FileSize = optFileSize[0]->isChecked() ? 0 : 1;
    FolderSettings.FullRowSelect = QueueSettings.FullRowSelect = chkFolderFullRowSelect->isChecked();
    // Called only after all records are set, so the host sees the new values.
    if (m_host)
        m_host->subUpdateForm();
    accept();
}

void frmSettings::cmdCancel_Click() { reject(); }

// Places everything by hand, since the dialog itself has no layout. The panels end 8 pixels above
// the buttons, whatever the tab bar's height. At a width of 420, OK spans 244 to 324 and Cancel
// 332 to 412, leaving 8 pixels between them and at the right edge.
void frmSettings::layoutPanels()
{
    const int top = tbsSettings->sizeHint().height();
    const int buttonsH = cmdOK->sizeHint().height() + 16;
    tbsSettings->setGeometry(8, 8, width() - 16, top);
    const QRect panel(8, 8 + top, width() - 16, height() - top - buttonsH - 16);
    for (QWidget* p : {picGeneral, picCapture, picTwain, picShortcuts})
        p->setGeometry(panel);
    // Coordinates are relative to picShortcuts, which has no layout to stretch the list, so it
    // starts at 0, 0.
    lvShortcuts->setGeometry(0, 0, panel.width(), panel.height());
    const int bw = 80, by = height() - buttonsH;
    cmdOK->setGeometry(width() - 2 * bw - 16, by, bw, cmdOK->sizeHint().height());
    cmdCancel->setGeometry(width() - bw - 8, by, bw, cmdCancel->sizeHint().height());
}

void frmSettings::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutPanels();
}
