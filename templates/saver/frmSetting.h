#pragma once
// The settings dialog of a built screensaver ("/C"): four number boxes with their scroll bars, the
// background colour, the five burst shapes, music and desktop background. "Ok" writes every key.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

class QSettings;

namespace saver {

class frmSetting : public QDialog {
    Q_OBJECT
public:
    explicit frmSetting(QSettings& store, QWidget* parent = nullptr);

    QLineEdit* tLaunchRate;
    QScrollBar* VLaunchRate;
    QLineEdit* tRocketSpeed;
    QScrollBar* VRocketSpeed;
    QLineEdit* tTailLength;
    QScrollBar* VTailLength;
    QLineEdit* tTransition;
    QScrollBar* vTransition;
    QPushButton* cmdbg;
    QCheckBox* chkShape[5];
    QCheckBox* chkPlayMusic;
    QCheckBox* chkUseDesktop;
    QPushButton* SaveSettings;
    QPushButton* cmdCancel;
    QLabel* lblKorvane;
    QLabel* lblSample;

    uint32_t backColor() const { return m_bg; }
    void SaveSettings_Click();
    void cmdbg_Click();
    // Digits and Backspace only; any other key is dropped.
    static bool subNumericKeyFilter(int key, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pair {
        QLineEdit* box;
        QScrollBar* bar;
        bool followsEveryEdit;
    };
    void Form_Load();
    void boxChanged(const Pair& p);
    void boxLostFocus(const Pair& p);
    void setBackColor(uint32_t ole);
    QSettings& m_store;
    QVector<Pair> m_pairs;
    uint32_t m_bg = 0x80000007u;
};

}  // namespace saver
