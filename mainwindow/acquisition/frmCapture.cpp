/*
 * Offers three capture modes and two ways to use them: the whole screen goes straight to the
 * owner, while a region is first grabbed into Picture1 and passed to the region picker. Mode 1
 * grabs at once; modes 0 and 2 first clear windows out of the way and grab from a timer,
 * timerCapture for the whole screen and Timer2 for a region. The dialog hides itself before either
 * way starts, and its timers go on running while it is hidden.
 */
#include "mainwindow/acquisition/frmCapture.h"
#include "core/Interaction.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/acquisition/DialogBanner.h"
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "platform/screengrab/modCapture.h"
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmCapture::frmCapture(Acquisition& owner, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_owner(owner), m_main(mainWindow)
{
    setObjectName(QStringLiteral("frmCapture"));
    setWindowTitle(QStringLiteral("Capture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);

    layout->addWidget(
        makeDialogBanner(this, QStringLiteral("Screen Capture"), QStringLiteral("Capture any region of the screen"))
            .frame);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    auto* text = new QLabel(
        QStringLiteral(" With this capture utility, you can capture full screen or your own defined area of your "
                       "computer desktop (such as dialog box, buttons etc.) and insert directly into the image "
                       "basket. For user-defined region, you have the option of adjusting the selected region."),
        this);
    text->setWordWrap(true);
    text->setFixedWidth(396);
    // The height of a wrapped label depends on its width, so the height it needs at 396 pixels is
    // asked for and kept as the least.
    text->setMinimumHeight(text->heightForWidth(396));
    body->addWidget(text);
    auto* group = new QGroupBox(QStringLiteral("Choose a screen to capture"), this);
    auto* gl = new QHBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    const char* captions[3] = {"Desktop", "Foreground", "Background"};
    for (int i = 0; i < 3; ++i) {
        optCapture[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), group);
        optCapture[size_t(i)]->setObjectName(QStringLiteral("optCapture%1").arg(i));
        // The button's id is the mode itself, so idClicked can be stored in intScreenType as it
        // is.
        buttons->addButton(optCapture[size_t(i)], i);
        gl->addWidget(optCapture[size_t(i)]);
    }
    connect(buttons, &QButtonGroup::idClicked, this, [this](int id) { optCapture_Click(id); });
    body->addWidget(group);

    auto* row = new QHBoxLayout;
    CmdCustom = new QPushButton(QStringLiteral("Select Region"), this);
    CmdCustom->setObjectName(QStringLiteral("CmdCustom"));
    cmdCapture = new QPushButton(QStringLiteral("Whole Screen"), this);
    cmdCapture->setObjectName(QStringLiteral("cmdCapture"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton* b : {CmdCustom, cmdCapture, cmdExit}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(CmdCustom, &QPushButton::clicked, this, [this] { CmdCustom_Click(); });
    connect(cmdCapture, &QPushButton::clicked, this, [this] { cmdCapture_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    body->addLayout(row);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Half a second gives the windows time to leave the screen before the grab. Both timers
    // repeat, so their handlers stop them.
    timerCapture.setInterval(500);
    Timer2.setInterval(500);
    connect(&timerCapture, &QTimer::timeout, this, [this] { timerCapture_Timer(); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    Form_Load();
}

void frmCapture::Form_Load()
{
    intScreenType = CaptureSettings.ScreenType;
    // A stored mode outside 0..2 checks no option; both roads then only bring the main window back.
    if (intScreenType >= 0 && intScreenType <= 2)
        optCapture[size_t(intScreenType)]->setChecked(true);
}

void frmCapture::showModal()
{
    adjustSize();
    ui().execModal(*this);
}

// Changes the mode of this dialog only; the stored setting is not written here.
void frmCapture::optCapture_Click(int Index) { intScreenType = int16_t(Index); }

void frmCapture::subShowDesktop() { modCapture::fncShowDesktop(); }

void frmCapture::cmdCapture_Click()
{
    hide();
    // subCapture() takes its argument by reference, so it gets a copy and the chosen mode cannot
    // change.
    int16_t index = intScreenType;
    subCapture(index);
}

// Mode 1 captures before this returns; modes 0 and 2 only start the timer, and the capture follows
// in timerCapture_Timer().
void frmCapture::subCapture(int16_t& Index)
{
    switch (Index) {
    case 0:
        subShowDesktop();
        timerCapture.start();
        break;
    case 1: capturePicture(1); break;
    case 2:
        if (m_main) {
            m_main->hide();
            m_main->setWindowState(m_main->windowState() | Qt::WindowMinimized);
        }
        timerCapture.start();
        break;
    default: break;
    }
    // In mode 2 the main window was marked minimized while hidden, so showing it brings it back
    // minimized and not over the windows to be grabbed. An unknown mode comes here directly.
    if (m_main && Index != 1)
        m_main->show();
}

void frmCapture::timerCapture_Timer()
{
    // Stopped first, as the timer would otherwise fire again and capture a second time.
    timerCapture.stop();
    capturePicture(0);
}

void frmCapture::CmdCustom_Click()
{
    setVisible(false);
    // Lets the hiding take effect before mode 1 grabs the screen, which it does without a timer.
    QCoreApplication::processEvents();
    switch (intScreenType) {
    case 0:
        subShowDesktop();
        Timer2.start();
        break;
    case 1:
        capturePic(1);
        subHandToPicker();
        break;
    case 2:
        if (m_main)
            m_main->hide();
        Timer2.start();
        break;
    default: break;
    }
}

void frmCapture::Timer2_Timer()
{
    Timer2.stop();
    // Filled before subHandToPicker(), which decides by Picture1 whether there is something to
    // show.
    capturePic(0);
    subHandToPicker();
}

void frmCapture::subHandToPicker()
{
    if (Picture1.isNull()) {
        // Nothing was grabbed: reported once by the capture; the main window comes back.
        m_owner.capturePicture(2, QImage());
    } else {
        m_owner.fncRegionPicker()->ShowPicture(Picture1);
    }
    // Comes last on both roads, since the picker has been given the picture by then and nothing
    // after it uses this dialog.
    m_owner.unloadCaptureDialog();
}

void frmCapture::capturePic(int16_t wnd)
{
    const QSize size = modCapture::screenSize();
    // Emptied first, so that a failed grab or an unknown value leaves a null picture and not the
    // one from an earlier grab.
    Picture1 = QImage();
    if (wnd == 0)
        Picture1 = modCapture::fncCaptureScreen();
    else if (wnd == 1)
        Picture1 = modCapture::fncCaptureWindowArea(0, 0, 0, size.width(), size.height());
}

void frmCapture::capturePicture(int16_t wnd) { m_owner.capturePicture(wnd); }

void frmCapture::cmdExit_Click() { hide(); }
