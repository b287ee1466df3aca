#pragma once
// The main window. Its construction runs the window's load steps (settings loaded); closing it runs
// subEnd (settings written, program-wide objects released) and then deletes the temporary page files.
#include <QMainWindow>

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;
    // Shutdown: settings written, FileSystem released. Runs once; later calls do nothing.
    void subEnd();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    bool m_ended = false;
};
