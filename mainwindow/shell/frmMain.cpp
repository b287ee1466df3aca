#include "frmMain.h"

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora Tessivo"));
    resize(1024, 700);
}

frmMain::~frmMain() = default;
