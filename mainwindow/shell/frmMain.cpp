#include "frmMain.h"
#include "ErrorTrap.h"
#include "Globals.h"
#include "LongOperation.h"
#include "Settings.h"
#include "Startup.h"
#include <QCloseEvent>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora Tessivo"));
    resize(1024, 700);
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load()
{
    runTrappedSub(QStringLiteral("FrmMain.Form_Load"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Loading all controls and settings");
        t.step(5);
        subLoadSettings();
    });
}

void frmMain::subEnd()
{
    if (m_ended)
        return;
    m_ended = true;
    runTrappedSub(QStringLiteral("FrmMain.subEnd"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving Settings before termination");
        t.step(3);
        subShutdownSaveSettings();
        t.step(4);
        TrappingString = QStringLiteral("Trying to stop Graphic Engine");
        t.step(5);
        subShutdownRelease();
    });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Never shut down under a running long operation: ask it to stop; the user closes again after it.
    if (LongOperation::busy()) {
        bCancelProcess = -1;
        event->ignore();
        return;
    }
    subEnd();
    subShutdownDeleteTempFiles();
    event->accept();
}
