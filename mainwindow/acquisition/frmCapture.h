#pragma once
// The capture dialog: three capture modes, "Whole Screen" and "Select Region". "Whole Screen" and "Exit"
// only hide it (it keeps its mode until the main window goes); the region road unloads it once the grab
// went to the region picker. The delayed grabs run from the timers of the hidden dialog.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <array>
#include <cstdint>

class Acquisition;
class QLabel;
class QPushButton;
class QRadioButton;

class frmCapture : public QDialog {
    Q_OBJECT
public:
    frmCapture(Acquisition& owner, QWidget* mainWindow);

    // Shown modally over the main window, through the user-interaction seam.
    void showModal();

    void CmdCustom_Click();
    void capturePic(int16_t wnd);
    void subCapture(int16_t& Index);
    void capturePicture(int16_t wnd);

    void optCapture_Click(int Index);
    void cmdCapture_Click();
    void cmdExit_Click();
    void timerCapture_Timer();
    void Timer2_Timer();

    int16_t intScreenType = 0;
    std::array<QRadioButton*, 3> optCapture{};
    QPushButton* CmdCustom = nullptr;
    QPushButton* cmdCapture = nullptr;
    QPushButton* cmdExit = nullptr;
    QTimer timerCapture;
    QTimer Timer2;
    QImage Picture1;

private:
    void Form_Load();
    // The desktop's other windows iconified (Desktop mode).
    void subShowDesktop();
    // Hands the grab to the picker and unloads this dialog.
    void subHandToPicker();

    Acquisition& m_owner;
    QWidget* m_main;
};
